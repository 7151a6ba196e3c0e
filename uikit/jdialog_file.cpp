// The open, save and folder panels of jdialog.h. Each turns the folder id
// into a native folder, runs JUCE's own chooser modally (never the native
// helper programs), and turns the chosen file back into a folder id and a
// name; a file that has no path id counts as cancelled.
#include <cstddef>
#include <cstring>

#include "uikit/jdialog.h"
#include "zel/fileformat.h"
#include "zel/console.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::uikit::dialogs {
namespace {

long g_suppress = 0;
const PanelFunctions *g_panels = nullptr;
constexpr int kMaxSuffixes = 32;

juce::File folderOf(short path) {
  char native[MAX_PATH_CHARS] = "";
  if (path && path_toabsoluteplatformpath(path, "", native, 0) == 0 && native[0]) return juce::File(native);
  return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// The chosen file as a folder id and a name; false when it has none.
bool toPath(const juce::File &f, short *path, char *name) {
  short folder = 0;
  char ignored[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(f.getParentDirectory().getFullPathName().toRawUTF8(), &folder, ignored) != 0) return false;
  *path = folder;
  std::strncpy(name, f.getFileName().toRawUTF8(), MAX_FILENAME_CHARS - 1);
  name[MAX_FILENAME_CHARS - 1] = 0;
  return true;
}

void addPatterns(juce::StringArray &out, const t_filetypelist_entry &e) {
  if (e.kind == FILETYPELIST_SUFFIX) {
    if (e.value.suffix) out.addIfNotAlreadyThere(juce::String("*") + e.value.suffix->s_name);
    return;
  }
  t_symbol *suffixes[kMaxSuffixes] = {};
  long count = 0;
  if (fileformat_typetosuffix(e.value.type, nullptr, &count) > kMaxSuffixes) return;
  fileformat_typetosuffix(e.value.type, suffixes, &count);
  for (long i = 0; i < count && i < kMaxSuffixes; ++i)
    if (suffixes[i]) out.addIfNotAlreadyThere(juce::String("*") + suffixes[i]->s_name);
}

// The first suffix of the selected entry (else of the list's first type).
juce::String firstSuffix(const t_filetypelist_entry *selected, const t_filetypelist *list) {
  juce::StringArray patterns;
  if (selected) addPatterns(patterns, *selected);
  if (patterns.isEmpty() && list && list->count > 0) addPatterns(patterns, list->entries[0]);
  return patterns.isEmpty() ? juce::String() : patterns[0].substring(1);
}

// The entry that describes the chosen file for the caller.
void describe(const char *name, const t_filetypelist *list, t_filetypelist_entry *type) {
  if (!type) return;
  t_filetypelist_entry found{};
  if (fileformat_filetypelist_containsfiletype(name, &found, list)) *type = found;
}

// Runs one chooser with the edit-menu override held.
template <typename Run>
bool runPanel(Run run) {
  interface_editmenuoverride_enable(1);
  const bool chosen = run();
  interface_editmenuoverride_enable(0);
  return chosen;
}

constexpr t_fourcc kFolderType = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
static_assert(sizeof(t_jdialog_fileentry) == 520 && offsetof(t_jdialog_fileentry, type) == 516,
              "a result entry is 520 bytes with its type at byte 516");

// Runs a browser for several items with the given choice flags; false when
// cancelled.
bool browseMany(t_linklist **list, short initial, int flags, const juce::String &patterns) {
  if (!list) return false;
  JUCE_ASSERT_MESSAGE_THREAD
  juce::FileChooser chooser(kOpenTitle, folderOf(initial), patterns, false);
  if (!runPanel([&] { return chooser.showDialog(juce::FileBrowserComponent::openMode | flags, nullptr); }))
    return false;
  t_linklist *chosen = listOfChosen(chooser.getResults());
  if (!chosen) return false;
  *list = chosen;
  return true;
}

}  // namespace

void copyUtf8Bounded(char *to, size_t size, const char *text) {
  if (!to || size == 0) return;
  size_t n = text ? std::strlen(text) : 0;
  if (n >= size) {
    n = size - 1;
    // Back off continuation bytes so that no character is cut in two.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
  }
  if (n) std::memcpy(to, text, n);
  to[n] = 0;
}

t_linklist *listOfChosen(const juce::Array<juce::File> &chosen) {
  t_linklist *list = linklist_new_readonly(1);
  if (!list) return nullptr;
  linklist_flags(list, ownflag_memory);
  bool reported = false;
  for (const juce::File &f : chosen) {
    const juce::String name = f.getFileName();
    short folder = 0;
    char ignored[MAX_FILENAME_CHARS] = "";
    if (name.getNumBytesAsUTF8() >= JDIALOG_FILENAME_CHARS) {
      if (!reported) object_error(nullptr, "jdialog: a chosen name is longer than %d bytes: left out", JDIALOG_FILENAME_CHARS - 1);
      reported = true;
      continue;
    }
    if (path_frompathname(f.getParentDirectory().getFullPathName().toRawUTF8(), &folder, ignored) != 0) continue;
    auto *e = static_cast<t_jdialog_fileentry *>(sysmem_newptrclear(sizeof(t_jdialog_fileentry)));
    if (!e) break;
    e->path = folder;
    copyUtf8Bounded(e->name, sizeof e->name, name.toRawUTF8());
    if (f.isDirectory()) e->type = kFolderType;
    else fileformat_filetype_foldertest(e->name, folder, &e->type, nullptr, 0, 1, 1);
    linklist_append(list, e);
  }
  if (linklist_getsize(list) == 0) {
    object_free(list);
    return nullptr;
  }
  return list;
}

void installPanels(const PanelFunctions *table) { g_panels = table; }
const PanelFunctions *installedPanels() { return g_panels; }

juce::String patternsOf(const t_filetypelist *list) {
  juce::StringArray patterns;
  for (long i = 0; list && i < list->count && i < FILETYPELIST_MAX; ++i) addPatterns(patterns, list->entries[i]);
  return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

}  // namespace zel::uikit::dialogs

using namespace zel::uikit::dialogs;

extern "C" {

void jdialog_setsuppress(long on) { g_suppress = on; }
long jdialog_getsuppress(void) { return g_suppress; }

short jdialog_getfile_filetypelist(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list,
                                   short initial, void *, const char *prompt) {
  if (g_suppress) return -1;
  if (!name || !path) return 1;
  JUCE_ASSERT_MESSAGE_THREAD
  if (g_panels && g_panels->openFile) return g_panels->openFile(prompt && *prompt ? prompt : kOpenTitle, initial, name, path, type, list, 0) ? 1 : 0;
  juce::FileChooser chooser(prompt && *prompt ? prompt : kOpenTitle, folderOf(initial), patternsOf(list), false);
  if (!runPanel([&] { return chooser.browseForFileToOpen(); })) return 1;
  if (!toPath(chooser.getResult(), path, name)) return 1;
  describe(name, list, type);
  return 0;
}

short jdialog_choosefolder(short *path, short initial) {
  if (g_suppress) return -1;
  if (!path) return 1;
  JUCE_ASSERT_MESSAGE_THREAD
  if (g_panels && g_panels->openFile) {
    char ignored[MAX_FILENAME_CHARS] = "";
    return g_panels->openFile(kFolderTitle, initial, ignored, path, nullptr, nullptr, 1) ? 1 : 0;
  }
  juce::FileChooser chooser(kFolderTitle, folderOf(initial), "*", false);
  if (!runPanel([&] { return chooser.browseForDirectory(); })) return 1;
  char name[MAX_FILENAME_CHARS] = "";
  short folder = 0;
  if (path_frompathname(chooser.getResult().getFullPathName().toRawUTF8(), &folder, name) != 0) return 1;
  *path = folder;
  return 0;
}

short jdialog_savefile_filetypelist(char *name, short *path, t_filetypelist_entry *type, const t_filetypelist *list,
                                    short initial, const char *defaultname, const char *prompt, short autoextension) {
  if (g_suppress) return -1;
  if (!name || !path) return -1;
  JUCE_ASSERT_MESSAGE_THREAD
  if (g_panels && g_panels->saveFile) {
    if (g_panels->saveFile(nullptr, name, MAX_FILENAME_CHARS, path, type, list, initial, defaultname,
                          prompt && *prompt ? prompt : kSaveTitle) != 0) return -1;
    // The platform adds the chosen type's extension itself; only a name it
    // left bare (any file allowed) gets the type's first suffix here.
    char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
    if (autoextension && !fileformat_suffix(name, suffix)) {
      const juce::String add = firstSuffix(type, list);
      if (add.isNotEmpty() && std::strlen(name) + (size_t)add.getNumBytesAsUTF8() < MAX_FILENAME_CHARS)
        std::strcat(name, add.toRawUTF8());
    }
    return 0;
  }
  const juce::File start = folderOf(initial).getChildFile(defaultname ? defaultname : "");
  juce::FileChooser chooser(prompt && *prompt ? prompt : kSaveTitle, start, patternsOf(list), false);
  if (!runPanel([&] { return chooser.browseForFileToSave(true); })) return -1;
  juce::File chosen = chooser.getResult();
  if (autoextension && chosen.getFileExtension().isEmpty()) {
    const juce::String suffix = firstSuffix(type, list);
    if (suffix.isNotEmpty()) chosen = chosen.withFileExtension(suffix);
  }
  if (!toPath(chosen, path, name)) return -1;
  describe(name, list, type);
  return 0;
}

short jdialog_open_dialog_multi(t_linklist **list, short initial, const t_fourcc *types, short count) {
  using B = juce::FileBrowserComponent;
  if (!types || count <= 0) return browseMany(list, initial, B::canSelectFiles | B::canSelectMultipleItems, "*") ? 0 : 1;
  int flags = 0;
  for (short i = 0; i < count; ++i) flags |= types[i] == kFolderType ? B::canSelectDirectories : B::canSelectFiles;
  t_filetypelist *typelist = filetypelist_from_types(types, count);
  const juce::String patterns = (flags & B::canSelectFiles) ? patternsOf(typelist) : juce::String("*");
  if (typelist) sysmem_freeptr(typelist);
  return browseMany(list, initial, flags, patterns) ? 0 : 1;
}

short jdialog_choosefilesandfolders(t_linklist **list, short initial) {
  using B = juce::FileBrowserComponent;
  if (g_panels && g_panels->openMultiple) {
    if (!list) return 1;
    return g_panels->openMultiple(nullptr, initial, list, nullptr, nullptr, 0, 7);
  }
  return browseMany(list, initial, B::canSelectFiles | B::canSelectDirectories | B::canSelectMultipleItems, "*") ? 0
                                                                                                              : 1;
}

}  // extern "C"
