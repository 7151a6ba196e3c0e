// What the open and save panels share: the rules for which items a panel
// lists, the modal window holding JUCE's file browser with an optional
// accessory beneath it, and the scope that remembers the active window and
// holds the edit-menu override while a panel shows. Main thread only,
// except the filter, which the browser's listing thread calls.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <string>

namespace zel::platform {

// The filters of a pattern text: "," and ":" separate like ";", pieces
// trimmed, empty ones dropped.
juce::StringArray panelFilters(const std::string &patterns);

// A folder holding Contents/Info.plist is a bundle, shown as one item.
bool isFilePackage(const juce::File &folder);

// Where a chain of symbolic links ends; false for a broken chain or one
// longer than 40 links (a cycle).
bool resolveLinks(const juce::File &link, juce::File &target);

// Whether a panel lists the item: with no filters everything; a name that
// matches a filter (last to first, ignoring case); a link to a folder, or to
// a file whose resolved path matches; a folder that is no bundle (any
// folder while packages are browsed as folders). Nothing else.
bool panelShows(const juce::File &item, const juce::StringArray &filters, bool packagesAsFolders);

class PanelFilter : public juce::FileFilter {
 public:
  explicit PanelFilter(juce::StringArray filters) : juce::FileFilter({}), filters_(std::move(filters)) {}
  bool isFileSuitable(const juce::File &f) const override;
  bool isDirectorySuitable(const juce::File &f) const override;
  void setPackagesAsFolders(bool on) { packages_ = on; }
  const juce::StringArray &filters() const { return filters_; }

 private:
  juce::StringArray filters_;
  std::atomic<bool> packages_{false};
};

// The browser asks its filter about folders too (JUCE's own lists every
// folder), so that bundles and links to nowhere stay out of the list.
// Set before the browser starts listing, so a base of its own.
struct PanelBrowserFilter {
  explicit PanelBrowserFilter(const juce::FileFilter *filter) : filter_(filter) {}
  std::atomic<const juce::FileFilter *> filter_;
};

class PanelBrowser : private PanelBrowserFilter, public juce::FileBrowserComponent {
 public:
  // The listing the base began while it was being built asked the base;
  // it is made again.
  PanelBrowser(int flags, const juce::File &start, const juce::FileFilter *filter)
      : PanelBrowserFilter(filter), juce::FileBrowserComponent(flags, start, filter, nullptr) {
    refresh();
  }
  bool isDirectorySuitable(const juce::File &f) const override {
    const juce::FileFilter *filter = filter_;
    return !filter || filter->isDirectorySuitable(f);
  }
  void setPanelFilter(const juce::FileFilter *filter) {
    filter_ = filter;
    setFileFilter(filter);
  }
};

// The folder a panel starts in: the path id's folder, else the home folder.
juce::File panelFolder(short path);

// Remembers the active window and switches the edit-menu override on; on
// leaving switches it off and makes the window active again.
class PanelScope {
 public:
  PanelScope();
  ~PanelScope();
  PanelScope(const PanelScope &) = delete;
  PanelScope &operator=(const PanelScope &) = delete;

 private:
  juce::Component::SafePointer<juce::Component> active_;
};

// The panel's content: the browser, the accessory (may be null) under it,
// and the confirm and Cancel buttons. confirm decides whether the panel
// closes confirmed; Escape, Cancel and the close button cancel.
class FilePanel : public juce::Component, private juce::FileBrowserListener {
 public:
  FilePanel(int browserFlags, const juce::File &start, const juce::FileFilter *filter, const juce::String &confirmTitle,
            juce::Component *accessory);
  ~FilePanel() override;
  // 1 when confirmed, else 0.
  int run(const juce::String &title);
  PanelBrowser &browser() { return browser_; }
  std::function<bool()> confirm = [] { return true; };
  std::function<void()> nameChanged;
  void resized() override;
  bool keyPressed(const juce::KeyPress &key) override;

 private:
  void selectionChanged() override;
  void fileClicked(const juce::File &, const juce::MouseEvent &) override {}
  void fileDoubleClicked(const juce::File &f) override;
  void browserRootChanged(const juce::File &) override {}
  void tryConfirm();
  void exitModalStateOf(int result);

  PanelBrowser browser_;
  juce::Component *accessory_;
  juce::TextButton confirm_, cancel_;
};

}  // namespace zel::platform
