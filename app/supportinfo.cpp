// The support report of "zel": one dictionary bound to "#zel:supportinfo"
// with the build and system texts, refreshed with the current settings
// before each use, that a user copies to the clipboard or a patcher asks
// for by name. Also the report of plug-ins that did not come with the
// program, the one-copy box class and the empty update-checker hook.

#include <cstring>
#include <string>

#include "app/supportinfo.h"
#include "app/leastforms.h"
#include "app/zelurl.h"
#include "app/zelobj_internal.h"
#include "zel/apphooks.h"
#include "zel/classfilename.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/projects.h"
#include "zel/jsonwriter.h"
#include "zel/object.h"
#include "zel/path_folder.h"
#include "zel/sysinfo.h"
#include "zel/systemclip.h"
#include "zel/value_registry.h"
#include "zel_version.h"

namespace {

using zel::asMethod;
using zel::app::Listed;
using zel::app::MessageRow;

// Binds one dictionary to a symbol and lets two messages of the class hand it out, one as JSON
// text on the clipboard, the other by its registered name. The registration hook must run first,
// since both handlers look the dictionary up through the symbol and do nothing while none is
// bound. Apart from the report stand a recursive plug-in check, a box class registered on demand,
// and a download into the temporary folder with a completion that unpacks a project from there.
constexpr t_fourcc kFolder = 0x666F6C64;  // 'fold'
constexpr t_fourcc kPlugin = 0x694C6158;  // 'iLaX'

// Null until zelobj_register_zelgui has bound the dictionary, so callers test the result. The cast
// is unchecked: nothing but a t_dictionary may be bound to this symbol.
t_dictionary *supportInfo() { return reinterpret_cast<t_dictionary *>(ps_pound_zel_supportinfo->s_thing); }

// The dictionary's JSON text, empty when it cannot be written.
std::string jsonText(t_dictionary *d) {
  std::string out;
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return out;
  t_handle text = nullptr;
  // Output is asked for only after writing succeeded. The handle points to a character pointer, so
  // both levels are tested before the text is copied; a failure leaves out empty and still reaches
  // the freeing below.
  if (jsonwriter_writedictionary(w, d) == 0 && jsonwriter_getoutput(w, &text) == 0 && text && *text) out = *text;
  // jsonwriter_free is only the class's destructor: the writer goes with freeobject.
  freeobject(reinterpret_cast<t_object *>(w));
  return out;
}

void copySupportInfo(t_zelobj *) {
  t_dictionary *d = supportInfo();
  if (!d) return;
  zel_makesupportinfo();
  std::string text = jsonText(d);
  systemclip_puttext_open(text.c_str(), (t_ptr_size)text.size());
}

void getSupportInfo(t_zelobj *, t_symbol *receiver) {
  t_dictionary *d = supportInfo();
  if (!d || !receiver || !receiver->s_thing) return;
  zel_makesupportinfo();
  t_symbol *name = dictobj_namefromptr(reinterpret_cast<t_object *>(d));
  if (!name) {
    name = nullptr;
    // The null name goes in by address so that registering can fill one in; if it stays null,
    // nothing is sent to the receiver.
    dictobj_register(reinterpret_cast<t_object *>(d), &name);
  }
  if (!name) return;
  t_atom a;
  atom_setsym(&a, name);
  typedmess(receiver->s_thing, ps_dictionary, 1, &a);
}

void *onecopyNew(void);
void onecopyFree(t_object *) {}
t_class *g_onecopy = nullptr;

void *onecopyNew(void) {
  if (!g_onecopy) onecopy_init();
  // onecopy_init leaves g_onecopy null when the class cannot be made, hence this second test; the
  // next call then tries again.
  return g_onecopy ? object_alloc(g_onecopy) : nullptr;
}

}  // namespace

extern "C" {

void zelobj_register_zelgui(t_class *c) {
  if (!supportInfo()) {
    t_dictionary *d = dictionary_new();
    if (d) {
      dictionary_appendsym(d, ps_version, gensym(ZEL_VERSION_TEXT));
      dictionary_appendsym(d, ps_platform, ps_linux);
      dictionary_appendsym(d, ps_arch, ps_x64);
      dictionary_appendsym(d, ps_osversion, gensym(sysinfo_getosversionstring()));
      ps_pound_zel_supportinfo->s_thing = reinterpret_cast<t_object *>(d);
    }
  }
  // Each type list must match its handler's parameters after the object: none for copySupportInfo,
  // one symbol for getSupportInfo.
  const MessageRow rows[] = {
      {"copysupportinfotoclipboard", asMethod(copySupportInfo), Listed::no, {}},
      {"getsupportinfo", asMethod(getSupportInfo), Listed::yes, {atomtype_sym}},
  };
  zel::app::addMessages(c, rows);
}

void zel_reportnonfactoryexternals_infolder(short path) {
  t_folderstate *dir = path_openfolder(path);
  if (!dir) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(dir, &type, name, 0)) {
    if (type == kFolder) {
      short sub = 0;
      // The entry's name is resolved against the folder being walked. Each level keeps its own
      // walk open while the deeper one runs.
      if (path_getpath(path, name, &sub) == 0 && sub) zel_reportnonfactoryexternals_infolder(sub);
      continue;
    }
    if (type != kPlugin) continue;
    // Symbols are unique per text, so comparing pointers compares the words; a null or different
    // answer counts as non-factory.
    t_symbol *factory = classfilename_getproperty_forfile(gensym(name), path, ps_trvfactoryexternal);
    if (factory != ps_yes) post("%s: non-factory external\n", name);
  }
  path_closefolder(dir);
}

void onecopy_init(void) {
  if (g_onecopy) return;
  t_class *c = class_new("onecopy", asMethod(onecopyNew), asMethod(onecopyFree), sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_register(ps_box, c);
  g_onecopy = c;
}

void *onecopy_new(void) { return onecopyNew(); }
void onecopy_free(t_object *x) { onecopyFree(x); }

long zel_debug_is_debugger_attached(void) { return 0; }

void zelupdatechecker_init(void) {}

// Returns 0 once the request has been handed to the download object, which says nothing about the
// transfer's outcome; -1 means that no request was sent.
long zel_openurl(const char *address, const char *filename, t_zelurl_completion completion) {
  static t_object *downloader = nullptr;
  // The name lands in the temporary folder: nothing that leaves it.
  if (!address || !filename || !*filename || std::strchr(filename, '/') || !std::strcmp(filename, ".") ||
      !std::strcmp(filename, "..")) {
    object_error(nullptr, "url: %s is not a plain file name", filename ? filename : "");
    return -1;
  }
  zelurl_initclass();
  if (!downloader) downloader = static_cast<t_object *>(object_new(ps_nobox, ps_zelurl));
  short temp = path_tempfolder();
  char full[MAX_PATH_CHARS] = {};
  if (!downloader) {
    object_error(nullptr, "url: no download object for %s", address);
    return -1;
  }
  if (!temp || path_toabsoluteplatformpath(temp, "", full, 0) != 0) {
    object_error(nullptr, "url: no temporary folder for %s", address);
    return -1;
  }
  std::string target = full;
  // With "a.zip", both "/tmp" and "/tmp/" give "/tmp/a.zip".
  if (target.empty() || target.back() != '/') target += "/";
  target += filename;
  t_dictionary *request = dictionary_new();
  if (!request) return -1;
  // Entries set one by one: the address never becomes part of any text
  // that is parsed.
  dictionary_appendsym(request, ps_http_method, ps_get);
  dictionary_appendsym(request, ps_url, gensym(address));
  dictionary_appendsym(request, ps_filename_out, gensym(target.c_str()));
  dictionary_appendlong(request, ps_overwrite_output_file, 1);
  // The request is freed right after this call, so the downloader must take what it needs before
  // returning. The plain file name goes along for the completion, not the full path.
  object_method(downloader, ps_set_dictionary, request, completion, gensym(filename));
  object_free(request);
  return 0;
}

void zel_urlcompletion_project(t_object *, t_dictionary *response, t_symbol *filename) {
  if (!response || !dictionary_hasentry(response, ps_status) || !dictionary_hasentry(response, ps_body)) return;
  t_atom_long status = 0, length = 0;
  dictionary_getlong(response, ps_status, &status);
  // A length of 0 or an unreadable one returns quietly, as with a 304 that brought no content. A
  // 404 goes on to the error below, and so does a status that cannot be read, which stays 0.
  if (status == 200 || status == 304) {
    if (dictionary_getlong(response, ps_content_length_download, &length) == 0 && length != 0 && filename)
      project_unpack(filename->s_name, path_tempfolder());
    return;
  }
  object_error(nullptr, "url: status reponse %ld", (long)status);
}

}  // extern "C"
