// The next-dialog settings, the dialog memory and its file
// "zeldialogpaths.txt" (one "zel setdialogpath <key> <folder>;" line per
// remembered key). Reading the file runs only its "setdialogpath" lines.
// An entry is written back only when its last dialog was confirmed.
#include <cstring>

#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "uikit/jdialog.h"
#include "zel/host/symbols.h"
#include "zel/textpreferences.h"
#include "zel/zel.h"

namespace zel::uikit::filedialogs {
namespace {

constexpr const char *kFileName = "zeldialogpaths.txt";

// Filled by the setters at the end and spent by the dialogs through next(), so a setting stays
// until a dialog uses it or another call replaces it.
NextDialog g_next;
std::vector<MemoryEntry> g_memory;

const Panels kRealPanels = {jdialog_getfile_filetypelist, jdialog_choosefolder, jdialog_savefile_filetypelist};
const Panels *g_panels = &kRealPanels;

// The key's characters from the most significant byte, up to the first blank.
std::string keyText(uint32_t key) {
  // The reverse of keyOf for keys without inner blanks: 0x61622020 gives "ab". A key that starts
  // with a blank gives an empty text, and writeLine then skips the entry.
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = (char)((key >> shift) & 0xFF);
    if (c == ' ' || c == 0) break;
    out += c;
  }
  return out;
}

void writeLine(t_binbuf *list, const MemoryEntry &e) {
  char folder[MAX_PATH_CHARS] = "";
  // Cancelled dialogs, folder 0 and folders that no longer convert to a path name leave no line in
  // the file.
  if (e.unsaved || !e.path || path_topathname(e.path, "", folder) != 0) return;
  const std::string key = keyText(e.key);
  if (key.empty()) return;
  textpreferences_add(list, "sss", ps_setdialogpath, gensym(key.c_str()), gensym(folder));
}

}  // namespace

NextDialog &next() { return g_next; }
std::vector<MemoryEntry> &memory() { return g_memory; }

// Adds an entry when the key is new. The reference points into the vector, so a later call that
// adds another key may invalidate it: use it at once.
MemoryEntry &entryFor(uint32_t key) {
  for (MemoryEntry &e : g_memory)
    if (e.key == key) return e;
  g_memory.push_back({key, 0, 0});
  return g_memory.back();
}

// Unlike entryFor, a lookup adds nothing; an unknown key gives 0, the same as an entry without a
// folder.
short rememberedPath(uint32_t key) {
  for (const MemoryEntry &e : g_memory)
    if (e.key == key) return e.path;
  return 0;
}

void setPanels(const Panels *p) { g_panels = p ? p : &kRealPanels; }
const Panels &panels() { return *g_panels; }
bool suppressed() { return jdialog_getsuppress() != 0; }

void reset() {
  g_next = NextDialog{};
  g_memory.clear();
}

// Short texts are padded with blanks and long ones cut to four bytes: "ab" gives 0x61622020, and
// "folder" gives the same key as "fold". Null gives four blanks. The unsigned char keeps bytes
// above 127 from spilling into the higher ones.
uint32_t keyOf(const char *text) {
  uint32_t key = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = text && std::strlen(text) > (size_t)i ? (unsigned char)text[i] : ' ';
    key = key << 8 | c;
  }
  return key;
}

}  // namespace zel::uikit::filedialogs

using namespace zel::uikit::filedialogs;

extern "C" {

void fileutils_init(void) {
  // The symbol carries a plain function address here, not an object, so its s_thing must not be
  // sent messages.
  ps_dialog_setkey->s_thing = reinterpret_cast<t_object *>(dialog_setkey);
  g_memory.clear();
  // The message has to be allowed before the read, or the file's lines would not run.
  textpreferences_allow(ps_zel, ps_setdialogpath);
  textpreferences_read(kFileName, 0, 0);
}

void fileutils_saveprefs(void) {
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) != 0 || !folder) return;
  t_binbuf *list = textpreferences_open();
  if (!list) return;
  for (const MemoryEntry &e : g_memory) writeLine(list, e);
  textpreferences_close(list, kFileName, folder);
}

void fileutils_setdialogpath(t_symbol *key, t_symbol *folder) {
  if (!key || !folder) return;
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // A name left over means the text did not resolve to a folder alone, so the entry is not
  // touched.
  if (path_frompathname(folder->s_name, &path, name) != 0 || name[0]) return;
  MemoryEntry &e = entryFor(keyOf(key->s_name));
  e.path = path;
  // Marked as confirmed, so a folder read from the file is written out again even if no dialog
  // uses its key this session.
  e.unsaved = 0;
}

void dialog_setkey(uint32_t key) { g_next.key = key; }
void opendialog_pathset(short path) { g_next.openPath = path; }
// Without force the path counts only while setToFilePath is on; otherwise the call changes
// nothing.
void saveasdialog_pathset(short path, short force) {
  if (force || g_next.setToFilePath) g_next.savePath = path;
}
void open_promptset(const char *text) { g_next.openPrompt = text ? text : ""; }
void open_messageset(const char *text) { g_next.openMessage = text ? text : ""; }
void saveas_promptset(const char *text) { g_next.savePrompt = text ? text : ""; }
void saveas_messageset(const char *text) { g_next.saveMessage = text ? text : ""; }
void saveas_autoextension(short on) { g_next.autoExtension = on; }
void saveas_setselectedtype(t_fourcc type) { g_next.selectedType = type; }
void fileutils_setdlgtofilepath(long on) { g_next.setToFilePath = on != 0; }
long fileutils_getdlgtofilepath(void) { return g_next.setToFilePath; }

}  // extern "C"
