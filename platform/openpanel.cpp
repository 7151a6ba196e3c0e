// The open panels: JUCE's file browser in a modal dialog window, listing
// what the panel filter allows, with a "Show Package Contents" check box
// when device documents are among the filters; and the readers that turn
// the chosen items into path ids, names, types and result lists.
#include <cstring>

#include "platform/cocoa_utils.h"
#include "platform/filepanel_internal.h"
#include "uikit/jdialog.h"
#include "zel/console.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/jdialog.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::platform {
namespace {

// Type code that marks a chosen folder in the multiple-file result list, where the entry's name is
// left empty.
constexpr t_fourcc kFolderType = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
constexpr int kPanelWidth = 600, kPanelHeight = 440, kButtonWidth = 90, kButtonHeight = 24, kGap = 8;

juce::String tr(const char *text) { return juce::String::fromUTF8(str_tr(text)); }

// The modal window around a FilePanel. The panel is a local object of the dialog function, so the
// window holds it as non-owned content and must not delete it.
class PanelWindow : public juce::DialogWindow {
 public:
  PanelWindow(const juce::String &title, juce::Component &content)
      : juce::DialogWindow(title, juce::LookAndFeel::getDefaultLookAndFeel().findColour(
                                      juce::ResizableWindow::backgroundColourId),
                           true, true) {
    // Passing true sizes the window to its content, so the width and height read two lines below
    // already fit the panel.
    setContentNonOwned(&content, true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
  }
  // Closing the window counts as Cancel: the modal loop then returns 0, which callers take as no
  // answer.
  void closeButtonPressed() override { exitModalState(0); }
};

// The browser's flags for the panel's: 1 files, 2 folders, 4 several.
int browserFlags(long flags) {
  using B = juce::FileBrowserComponent;
  // The bits add up: flags 5 (1 + 4) gives open mode with files and multiple selection, but no
  // folders.
  int out = B::openMode;
  if (flags & 1) out |= B::canSelectFiles;
  if (flags & 2) out |= B::canSelectDirectories;
  if (flags & 4) out |= B::canSelectMultipleItems;
  return out;
}

// The items chosen: the list's selection, or with one item the typed or
// selected name (a folder panel with nothing selected answers its folder).
std::vector<std::string> chosenItems(juce::FileBrowserComponent &b, long flags) {
  std::vector<std::string> out;
  // With several allowed, the selection can mix files and folders, so each item is kept only if
  // its own kind was asked for. With flags 5 a selected folder is dropped, and the result may be
  // empty.
  if (flags & 4) {
    juce::DirectoryContentsDisplayComponent *list = b.getDisplayComponent();
    for (int i = 0; list && i < list->getNumSelectedFiles(); ++i) {
      const juce::File f = list->getSelectedFile(i);
      if (f.isDirectory() ? (flags & 2) : (flags & 1)) out.push_back(f.getFullPathName().toStdString());
    }
    return out;
  }
  if (b.currentFileIsValid()) out.push_back(b.getSelectedFile(0).getFullPathName().toStdString());
  return out;
}

// The path id and name of an item; false when the kernel has no id for it.
bool toKernel(const std::string &full, short *path, char *name) {
  // The kernel's path style is tried first. If that fails, the full name is used as it is; the
  // buffer starts zeroed and its last byte is never written, so the text stays terminated.
  char text[MAX_PATH_CHARS] = "";
  if (path_nameconform(full.c_str(), text, PATH_STYLE_ZEL, PATH_TYPE_BOOT) != 0) std::strncpy(text, full.c_str(), sizeof text - 1);
  short folder = 0;
  char found[MAX_PATH_CHARS] = "";
  // Both outputs are written only after this lookup succeeds, so a false answer leaves the
  // caller's path and name untouched.
  if (path_frompathname(text, &folder, found) != 0) return false;
  *path = folder;
  // The name found may fill MAX_PATH_CHARS, but the caller's buffer must offer only
  // MAX_FILENAME_CHARS, so the copy is bounded by the smaller size.
  zel::uikit::dialogs::copyUtf8Bounded(name, MAX_FILENAME_CHARS, found);
  return true;
}

}  // namespace

// The folder a panel starts in. Path id 0, an id that cannot be turned into an absolute native
// path, or a path that is no longer a directory falls back to the home folder, so the browser gets
// a usable start.
juce::File panelFolder(short path) {
  char text[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
  if (path && path_topathname(path, "", text) == 0 &&
      path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) == 0 && native[0] == '/') {
    juce::File f(juce::String::fromUTF8(native));
    if (f.isDirectory()) return f;
  }
  return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

// Held for the whole life of a dialog. It remembers the window that was active before and turns
// the edit menu override on; the destructor undoes both on every way out, early returns included.
PanelScope::PanelScope() : active_(juce::TopLevelWindow::getActiveTopLevelWindow()) {
  interface_editmenuoverride_enable(1);
}

PanelScope::~PanelScope() {
  interface_editmenuoverride_enable(0);
  // Gives focus back to the window that was in front before the panel; there may have been none.
  if (active_) active_->toFront(true);
}

// Builds the panel from the browser, an optional accessory and the two buttons. The filter and
// accessory come in as plain pointers, so callers declare them before the panel to let them
// outlive it.
FilePanel::FilePanel(int browserFlags, const juce::File &start, const juce::FileFilter *filter,
                     const juce::String &confirmTitle, juce::Component *accessory)
    : browser_(browserFlags, start, filter), accessory_(accessory), confirm_(confirmTitle), cancel_(tr("Cancel")) {
  addAndMakeVisible(browser_);
  if (accessory_) addAndMakeVisible(accessory_);
  addAndMakeVisible(confirm_);
  addAndMakeVisible(cancel_);
  browser_.addListener(this);
  confirm_.onClick = [this] { tryConfirm(); };
  cancel_.onClick = [this] { exitModalStateOf(0); };
  // The name field keeps Escape to itself otherwise.
  for (juce::Component *c : browser_.getChildren())
    if (auto *field = dynamic_cast<juce::TextEditor *>(c)) field->onEscapeKey = [this] { exitModalStateOf(0); };
  // The accessory must already have its size here, since its height is added to the panel: a 24
  // high check box makes it 440 + 24 = 464 high, and the browser loses no room.
  const int extra = accessory_ ? accessory_->getHeight() : 0;
  setSize(juce::jmax(kPanelWidth, accessory_ ? accessory_->getWidth() : 0), kPanelHeight + extra);
}

FilePanel::~FilePanel() { browser_.removeListener(this); }

// Ends the modal loop of whatever dialog window holds the panel; outside one it does nothing.
void FilePanel::exitModalStateOf(int result) {
  if (auto *w = findParentComponentOfClass<juce::DialogWindow>()) w->exitModalState(result);
}

// Blocks until the dialog ends and returns its result: 1 after an accepted confirm, 0 after
// Cancel, Escape or the close button. The confirm callback must be set before this, because
// tryConfirm calls it unchecked.
int FilePanel::run(const juce::String &title) {
  PanelWindow window(title, *this);
  window.setVisible(true);
  const int result = window.runModalLoop();
  // The window goes away on return while the panel lives on in the caller, so the panel is
  // detached first.
  window.clearContentComponent();
  return result;
}

void FilePanel::resized() {
  // Space is cut from the bottom up and the browser takes the rest. At 600 x 440 the inner area is
  // 584 x 424, the confirm button starts at x 502, Cancel at 404, and the browser is 392 high.
  auto area = getLocalBounds().reduced(kGap);
  auto buttons = area.removeFromBottom(kButtonHeight);
  confirm_.setBounds(buttons.removeFromRight(kButtonWidth));
  buttons.removeFromRight(kGap);
  cancel_.setBounds(buttons.removeFromRight(kButtonWidth));
  area.removeFromBottom(kGap);
  if (accessory_) accessory_->setBounds(area.removeFromBottom(accessory_->getHeight()));
  browser_.setBounds(area);
}

bool FilePanel::keyPressed(const juce::KeyPress &key) {
  if (key.isKeyCode(juce::KeyPress::returnKey)) {
    tryConfirm();
    return true;
  }
  if (key.isKeyCode(juce::KeyPress::escapeKey)) {
    exitModalStateOf(0);
    return true;
  }
  return false;
}

// The callback is optional: the save dialog sets it to follow the name, and the open dialog leaves
// it empty.
void FilePanel::selectionChanged() {
  if (nameChanged) nameChanged();
}

void FilePanel::fileDoubleClicked(const juce::File &f) {
  // Double-clicking a file confirms it; a folder is left to the browser, which navigates into it.
  if (!f.isDirectory()) tryConfirm();
}

// The confirm callback decides: false keeps the dialog open, true closes it with result 1. By then
// the callback has stored the choice in its caller's variables.
void FilePanel::tryConfirm() {
  if (confirm()) exitModalStateOf(1);
}

}  // namespace zel::platform

using namespace zel::platform;

// Returns no value when the dialog was cancelled or there is no message manager. An empty vector
// is different: the user confirmed with several items allowed but none selected.
std::optional<std::vector<std::string>> cocoa_utils_do_openfiledialog_withpatterns(const char *title, short initial,
                                                                                  const std::string &patterns,
                                                                                  long flags) {
  JUCE_ASSERT_MESSAGE_THREAD
  if (!juce::MessageManager::getInstanceWithoutCreating()) return std::nullopt;
  PanelScope scope;
  PanelFilter filter(panelFilters(patterns));
  std::unique_ptr<juce::ToggleButton> packages;
  // The check box appears only when this exact pattern, case included, is among the filters.
  if (filter.filters().contains("*.tzdv", false)) {
    packages = std::make_unique<juce::ToggleButton>(tr("Show Package Contents"));
    packages->setSize(200, 24);
    packages->changeWidthToFitText();
  }
  FilePanel panel(browserFlags(flags), panelFolder(initial), &filter, tr("Open"), packages.get());
  if (packages)
    packages->onClick = [&] {
      // The filter must change before the refresh, since the refresh lists the folder again
      // through it.
      filter.setPackagesAsFolders(packages->getToggleState());
      panel.browser().refresh();
    };
  std::vector<std::string> chosen;
  panel.confirm = [&] {
    // Open on a folder where only files are chosen goes into it.
    const juce::File highlighted = panel.browser().getHighlightedFile();
    // Bits 2 and 4 must both be clear. With flags 1 a highlighted folder is entered and false
    // keeps the dialog open; with 2 or 4 set, the folder can be part of the answer.
    if (!(flags & 6) && highlighted.isDirectory()) {
      panel.browser().setRoot(highlighted);
      return false;
    }
    chosen = chosenItems(panel.browser(), flags);
    // One item must be there; several may also be none.
    return (flags & 4) || !chosen.empty();
  };
  if (!panel.run(juce::String::fromUTF8(title ? title : ""))) return std::nullopt;
  return chosen;
}

// Turns an answer into a path id and name, using only its first item. Returns 0 on success and 1
// for cancel, an empty answer or an item without a path id. The name buffer must hold
// MAX_FILENAME_CHARS bytes, because the whole local buffer is copied.
short cocoa_utils_openfiledialog_impl(const std::optional<std::vector<std::string>> &answer, char *name,
                                      short *path, t_filetypelist_entry *entry, const t_filetypelist *list) {
  if (!answer || answer->empty() || !name || !path) return 1;
  short folder = 0;
  char found[MAX_FILENAME_CHARS] = "";
  if (!toKernel(answer->front(), &folder, found)) return 1;
  *path = folder;
  std::memcpy(name, found, sizeof found);
  t_filetypelist_entry matched{};
  // The entry is left alone when no type matches, so a caller can preset it to detect that.
  if (entry && fileformat_filetypelist_containsfiletype(found, &matched, list)) *entry = matched;
  return 0;
}

short cocoa_utils_openfiledialog_filetypelist(const char *title, short initial, char *name, short *path,
                                              t_filetypelist_entry *entry, const t_filetypelist *list,
                                              short folder) {
  std::string patterns;
  cocoa_utils_typelist_topatterns(list, patterns);
  return cocoa_utils_openfiledialog_impl(cocoa_utils_do_openfiledialog_withpatterns(title, initial, patterns, folder ? 2 : 1),
                                         name, path, entry, list);
}

short cocoa_utils_openfiledialog(const char *title, short initial, char *name, short *path, t_fourcc *type,
                                 const t_fourcc *types, long count, short folder) {
  t_filetypelist *list = types && count > 0 ? filetypelist_from_types(types, count) : nullptr;
  t_filetypelist_entry entry{};
  // No match leaves this -1 in place, and then the caller's type is not touched. A match by suffix
  // rather than by type code reports type 0.
  entry.kind = -1;
  const short result = cocoa_utils_openfiledialog_filetypelist(title, initial, name, path, &entry, list, folder);
  if (result == 0 && type && entry.kind != -1) *type = entry.kind == FILETYPELIST_TYPE ? entry.value.type : 0;
  if (list) sysmem_freeptr(list);
  return result;
}

// Returns 1 for cancel and 0 otherwise. A result of 0 may come with a null list, for example when
// nothing was selected, so callers must check the list too.
short cocoa_utils_openmultiplefiledialog(const char *title, short initial, t_linklist **list, void *,
                                         const t_fourcc *types, long count, long flags) {
  if (list) *list = nullptr;
  t_filetypelist *typelist = types && count > 0 ? filetypelist_from_types(types, count) : nullptr;
  std::string patterns;
  cocoa_utils_typelist_topatterns(typelist, patterns);
  // The patterns are a separate string by now, so the type list can go before the dialog blocks.
  if (typelist) sysmem_freeptr(typelist);
  const auto answer = cocoa_utils_do_openfiledialog_withpatterns(title, initial, patterns, flags);
  if (!answer) return 1;
  if (answer->empty() || !list) return 0;
  t_linklist *out = linklist_new();
  if (!out) return 0;
  // The list owns its entries, so freeing it frees them as well.
  linklist_flags(out, ownflag_memory);
  for (const std::string &full : *answer) {
    auto *e = static_cast<t_jdialog_fileentry *>(sysmem_newptrclear(sizeof(t_jdialog_fileentry)));
    if (!e) break;
    char found[MAX_FILENAME_CHARS] = "";
    if (!toKernel(full, &e->path, found)) {
      // An item without a path id is skipped and the rest still count. It was not appended yet, so
      // it is freed here.
      sysmem_freeptr(e);
      continue;
    }
    zel::uikit::dialogs::copyUtf8Bounded(e->name, sizeof e->name, found);
    if (juce::File(juce::String::fromUTF8(full.c_str())).isDirectory()) {
      e->name[0] = 0;
      e->type = kFolderType;
    } else {
      fileformat_type(e->name, &e->type);
    }
    linklist_append(out, e);
  }
  // Set last, since the entries have to be appended first.
  linklist_readonly(out, 1);
  *list = out;
  return 0;
}
