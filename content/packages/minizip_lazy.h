// minizip, opened by its versioned name on the first archive call instead
// of linked, so a process that never touches an archive maps neither it nor
// the zlib it pulls in (as the kernel does for zlib itself).
#pragma once

#include <unzip.h>
#include <zip.h>

namespace zel::zlib {

struct Minizip {
  decltype(&::unzOpen64) unzOpen64;
  decltype(&::unzClose) unzClose;
  decltype(&::unzGetGlobalInfo64) unzGetGlobalInfo64;
  decltype(&::unzGoToFirstFile) unzGoToFirstFile;
  decltype(&::unzGoToNextFile) unzGoToNextFile;
  decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64;
  decltype(&::unzGetOffset64) unzGetOffset64;
  decltype(&::unzSetOffset64) unzSetOffset64;
  decltype(&::unzLocateFile) unzLocateFile;
  decltype(&::unzOpenCurrentFile) unzOpenCurrentFile;
  decltype(&::unzReadCurrentFile) unzReadCurrentFile;
  decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;
  decltype(&::zipOpen64) zipOpen64;
  decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64;
  decltype(&::zipWriteInFileInZip) zipWriteInFileInZip;
  decltype(&::zipCloseFileInZip) zipCloseFileInZip;
  decltype(&::zipClose) zipClose;
};

// The functions (opened once, from any thread), or null when the library
// or one of them is missing; that is logged once.
const Minizip *minizip();

}  // namespace zel::zlib
