// File and folder operations on path objects, for the kernel files of the
// path system, and the helpers the file operations share. Not part of the
// host API.
#pragma once

#include <string>

#include "kernel/files/pathobject_internal.h"
#include "zel/path_file.h"

namespace zel::files {

// The native path of name inside the folder; false for an empty name or one
// that climbs out of the folder.
bool childNative(const PathObject &folder, const char *name, std::string &out);
// Where path_createsysfile puts name: its native path, the folder's id and
// the file's name in it (with path 0 or the default path, name may be an
// absolute path text). False when there is no such folder.
bool path_creationtarget(const char *name, short path, std::string &native, short *folder,
                         std::string *filename);

// Where a file replacing target is written: an existing file where it lies
// (a link: at its target), else where path_createsysfile would make it. 0,
// -1 when there is no such place, or the code of a target that cannot be
// written; folder and filename (may be null) as path_creationtarget.
short path_replacementtarget(const char *target, short path, std::string &native, short *folder,
                             std::string *filename);

// Copies or moves one file; 0 or an error, posted.
short pathobject_copyfile(PathObject &from, const char *name, PathObject &to, const char *newname);
short pathobject_movefile(PathObject &from, const char *name, PathObject &to, const char *newname);
// Makes sure the folder name exists in parent (with replace: anew, empty);
// out (may be null: then -1 after creating) describes it. 0 or an error.
short pathobject_createfolder(PathObject &parent, const char *name, PathObject *out, bool replace);
// The application's temporary folder, prepared on the first call of a run.
short pathobject_tempfolder(PathObject &out);
// The main bundle's identifier ("" when the program is no bundle).
std::string path_mainbundleidentifier();

}  // namespace zel::files
