// The dialog settings and memory shared by fileutils.cpp (settings, memory
// and its file) and dialogs.cpp (the dialogs), and the panels the dialogs
// show, which tests replace with stand-ins through setPanels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/filedialog.h"

namespace zel::uikit::filedialogs {

// The one-shot settings of the next dialog.
struct NextDialog {
  uint32_t key = 0;
  short openPath = 0;
  short savePath = 0;
  std::string openPrompt, openMessage, savePrompt, saveMessage;
  short autoExtension = 1;
  t_fourcc selectedType = 0;
  long setToFilePath = 1;
};
NextDialog &next();

// One remembered folder.
struct MemoryEntry {
  uint32_t key;
  short path;
  uint8_t unsaved;
};
std::vector<MemoryEntry> &memory();
// The key's entry, appended when missing.
MemoryEntry &entryFor(uint32_t key);
// The key's remembered folder, 0 when none.
short rememberedPath(uint32_t key);

// The panels (uikit/jdialog.h) the dialogs show.
struct Panels {
  short (*open)(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list, short initial,
                void *unused, const char *prompt);
  short (*folder)(short *path, short initial);
  short (*save)(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list, short initial,
                const char *defaultname, const char *prompt, short autoextension);
};
// The panels shown (the real ones unless the test seam,
// filedialogs_testing.h, put others in place).
const Panels &panels();
bool suppressed();

// "abcd" as a big-endian code; shorter texts are padded with blanks.
uint32_t keyOf(const char *text);

}  // namespace zel::uikit::filedialogs
