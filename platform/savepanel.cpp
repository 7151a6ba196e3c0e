// The save dialog: JUCE's file browser in save mode with a "Filetypes:"
// pop-up beneath it. The offered types become pop-up items (extensions that
// share a description share an item); the item, the extensions the browser
// lists and the typed name are kept in step, and the confirmed name comes
// back as a path id, a name and the type-list entry of its extension.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cocoa_utils.h"
#include "platform/filepanel_internal.h"
#include "uikit/jdialog.h"
#include "zel/console.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::platform {
namespace {

constexpr t_fourcc kTextType = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';
constexpr size_t kDefaultNameBytes = 2048;  // at most 2047 bytes of the default name are kept
constexpr int kAccessoryWidth = 400, kPopUpWidth = 192, kLabelWidth = 64, kMargin = 8, kLabelBottom = 12,
              kPopUpHeight = 24, kLabelHeight = 16;

// One pop-up item: the extensions (without their dot) and what it shows.
struct TypePair {
  // Extensions are never empty, as addTypeMapping rejects those. An empty extension from a typed
  // name therefore matches no item.
  std::vector<std::string> first;
  std::string second;
  // The comparison is exact, case included.
  bool holds(const std::string &extension) const {
    for (const std::string &e : first)
      if (e == extension) return true;
    return false;
  }
};

// The entry that offered each extension, for the whole process: the last
// one stored stays.
std::map<std::string, t_filetypelist_entry> &typeOfExtension() {
  static std::map<std::string, t_filetypelist_entry> s_type2type;
  return s_type2type;
}

// Files one extension under its description: ".wav" is stored as "wav", joining the item with the
// same description or starting a new one. A missing suffix, a missing or blank description, or a
// bare "." adds nothing.
void addTypeMapping(std::vector<TypePair> &pairs, const t_symbol *suffix, const t_symbol *description,
                    const t_filetypelist_entry &entry) {
  if (!suffix || !description || !*description->s_name) return;
  std::string extension = suffix->s_name[0] == '.' ? suffix->s_name + 1 : suffix->s_name;
  if (extension.empty()) return;
  // Stored before the duplicate check, so an extension offered twice maps to the later entry even
  // though its item lists it once.
  typeOfExtension()[extension] = entry;
  for (TypePair &p : pairs)
    if (p.second == description->s_name) {
      if (!p.holds(extension)) p.first.push_back(extension);
      return;
    }
  pairs.push_back({{extension}, description->s_name});
}

// Generic means that any name is accepted and no extension is enforced. That holds for a null or
// empty list, and for a single entry whose type is 0 or TEXT.
bool isGeneric(const t_filetypelist *list) {
  if (!list || list->count <= 0) return true;
  const t_filetypelist_entry &e = list->entries[0];
  return list->count == 1 && e.kind == FILETYPELIST_TYPE && (e.value.type == 0 || e.value.type == kTextType);
}

std::vector<TypePair> pairsOf(const t_filetypelist *list) {
  std::vector<TypePair> pairs;
  // Both the list's own count and the fixed capacity bound the index.
  for (long i = 0; list && i < list->count && i < FILETYPELIST_MAX; ++i) {
    const t_filetypelist_entry &e = list->entries[i];
    if (e.kind == FILETYPELIST_SUFFIX) {
      if (e.value.suffix) addTypeMapping(pairs, e.value.suffix, fileformat_suffixtodesc(e.value.suffix), e);
      continue;
    }
    long count = 0;
    // The first call passes no arrays and only learns the count; the second fills arrays of that
    // size. The loop below checks the array size again because the second call may change the
    // count.
    fileformat_typetosuffix_description(e.value.type, nullptr, nullptr, &count);
    if (count <= 0) continue;
    std::vector<t_symbol *> suffixes(static_cast<size_t>(count)), descriptions(static_cast<size_t>(count));
    fileformat_typetosuffix_description(e.value.type, suffixes.data(), descriptions.data(), &count);
    for (long k = 0; k < count && k < static_cast<long>(suffixes.size()); ++k)
      addTypeMapping(pairs, suffixes[k], descriptions[k], e);
  }
  return pairs;
}

std::string extensionOf(const std::string &name) {
  // The suffix comes back with its dot, which is dropped: "take.wav" gives "wav". A name without a
  // suffix gives an empty string.
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  fileformat_suffix(name.c_str(), suffix);
  return suffix[0] == '.' ? suffix + 1 : std::string();
}

// An empty filter list makes the panel show everything, which is what generic mode wants.
juce::StringArray filtersOf(const TypePair &pair, bool generic) {
  juce::StringArray out;
  if (!generic)
    for (const std::string &e : pair.first) out.add("*." + juce::String::fromUTF8(e.c_str()));
  return out;
}

// "Filetypes:" and the pop-up, the pop-up centred with 8 above and below.
class TypeAccessory : public juce::Component {
 public:
  explicit TypeAccessory(const std::vector<TypePair> &pairs) {
    label_.setText("Filetypes:", juce::dontSendNotification);
    label_.setEditable(false);
    label_.setJustificationType(juce::Justification::centredRight);
    label_.setColour(juce::Label::textColourId, juce::Colours::lightgrey);
    label_.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label_.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label_.setFont(juce::Font(11.0f));
    label_.setBorderSize({});
    addAndMakeVisible(label_);
    // Item ids are the pair index plus 1, because a JUCE combo box uses id 0 for no selection.
    for (size_t i = 0; i < pairs.size(); ++i) popUp_.addItem(juce::String::fromUTF8(pairs[i].second.c_str()), (int)i + 1);
    popUp_.setSelectedId(1, juce::dontSendNotification);
    addAndMakeVisible(popUp_);
    setSize(kAccessoryWidth, kMargin + kPopUpHeight + kMargin);
  }
  void resized() override {
    // The width stays between 192 and 320. At 584 wide, 584 - 160 = 424 is cut to 320, so the
    // pop-up starts at x 132 and the label at 60. At 400 wide it is 240, with the label at 8.
    const int width = juce::jmax(kPopUpWidth, juce::jmin(getWidth() - 2 * (kLabelWidth + 2 * kMargin), 320));
    popUp_.setBounds((getWidth() - width) / 2, kMargin, width, getHeight() - 2 * kMargin);
    label_.setBounds(popUp_.getX() - kMargin - kLabelWidth, getHeight() - kLabelBottom - kLabelHeight, kLabelWidth,
                    kLabelHeight);
  }
  juce::Label label_;
  juce::ComboBox popUp_;
};

}  // namespace
}  // namespace zel::platform

using namespace zel::platform;

// Runs the whole save dialog. Returns 0 on success and -1 for bad arguments, cancel or a name that
// does not fit; name, path and entry are written only on success.
short cocoa_utils_savedialog_impl(void *, char *name, long namesize, short *path, t_filetypelist_entry *entry,
                                  const t_filetypelist *list, short initial, const char *defaultname,
                                  const char *title) {
  if (!name || namesize <= 0 || !path) return -1;
  if (!juce::MessageManager::getInstanceWithoutCreating()) return -1;
  JUCE_ASSERT_MESSAGE_THREAD
  PanelScope scope;
  bool generic = isGeneric(list);
  std::vector<TypePair> pairs = generic ? std::vector<TypePair>{} : pairsOf(list);
  char kept[kDefaultNameBytes] = "";
  if (defaultname) zel::uikit::dialogs::copyUtf8Bounded(kept, sizeof kept, defaultname);
  std::string shown = kept;
  const size_t dot = shown.rfind('.');
  // The item holding the default name's extension is swapped to the front, because item 0 is the
  // one selected at the start. With "take.aif" and AIFF third, AIFF trades places with the first
  // item.
  if (defaultname && dot != std::string::npos && pairs.size() >= 2) {
    const std::string extension = shown.substr(dot + 1);
    for (size_t i = 1; i < pairs.size(); ++i)
      if (pairs[i].holds(extension)) {
        std::swap(pairs[0], pairs[i]);
        break;
      }
  }
  // Also reached when the list was not generic but none of its types yielded an extension; the
  // dialog then behaves as generic.
  if (pairs.empty()) {
    generic = true;
    pairs.push_back({{"*"}, "File (*.*)"});
  } else {
    // The patterns join the text only now, since pairsOf groups extensions by comparing bare
    // descriptions. "AIFF" with aif and aiff becomes "AIFF (*.aif, *.aiff)".
    for (TypePair &p : pairs) {
      std::string patterns;
      for (const std::string &e : p.first) patterns += (patterns.empty() ? "*." : ", *.") + e;
      p.second += " (" + patterns + ")";
    }
  }
  // With types offered, the name is shown without its extension: "take.wav" appears as "take".
  // Confirming adds the selected item's first extension if none of its own was typed.
  if (!generic && dot != std::string::npos) shown.erase(dot);

  // One item leaves nothing to choose, so there is no accessory then and later uses check for
  // null.
  std::unique_ptr<TypeAccessory> accessory = pairs.size() >= 2 ? std::make_unique<TypeAccessory>(pairs) : nullptr;
  size_t selected = 0;
  // Replaced filters are kept until the dialog is over, because the browser's listing thread may
  // still be asking one. Declared before the panel, they also outlive it, and the pointers keep
  // their addresses as the vector grows.
  std::vector<std::unique_ptr<PanelFilter>> filters;
  filters.push_back(std::make_unique<PanelFilter>(filtersOf(pairs[0], generic)));
  using B = juce::FileBrowserComponent;
  FilePanel panel(B::saveMode | B::canSelectFiles, panelFolder(initial), filters.back().get(),
                  juce::String::fromUTF8(str_tr("Save")), accessory.get());
  panel.browser().setFileName(juce::String::fromUTF8(shown.c_str()));

  // The single place where the item changes, keeping the index, pop-up and browser filter in step.
  // The pop-up is set without notification, so its onChange does not call back into this.
  auto select = [&](size_t index) {
    if (index == selected || index >= pairs.size()) return;
    selected = index;
    if (accessory) accessory->popUp_.setSelectedId((int)index + 1, juce::dontSendNotification);
    filters.push_back(std::make_unique<PanelFilter>(filtersOf(pairs[index], generic)));
    panel.browser().setPanelFilter(filters.back().get());
  };
  // A typed name with an offered extension selects its item.
  auto follow = [&](const std::string &typed) {
    const std::string extension = extensionOf(typed);
    if (generic || extension.empty()) return;
    // If two items hold the extension, the first one wins.
    for (size_t i = 0; i < pairs.size(); ++i)
      if (pairs[i].holds(extension)) return select(i);
  };
  // With no selection the id is 0, and 0 - 1 wraps to a huge index that select ignores.
  if (accessory) accessory->popUp_.onChange = [&] { select((size_t)accessory->popUp_.getSelectedId() - 1); };
  panel.nameChanged = [&] { follow(panel.browser().getSelectedFile(0).getFileName().toStdString()); };

  std::string chosenPath;
  bool tooLong = false;
  // Runs on each attempt to save. Returning false keeps the dialog open; the path and length
  // verdict are stored only once every question is settled.
  panel.confirm = [&] {
    const juce::File target = panel.browser().getSelectedFile(0);
    std::string typed = target.getFileName().toStdString();
    if (typed.empty() || target.isDirectory()) return false;
    // Follows the name before its extension is checked, so typing "take.aif" while a WAVE item is
    // selected switches to the AIFF item instead of becoming "take.aif.wav".
    follow(typed);
    // A name without one of the item's extensions gets its first, as the
    // allowed extensions of the panel ask.
    if (!generic && !pairs[selected].holds(extensionOf(typed))) typed += "." + pairs[selected].first[0];
    char conformed[MAX_PATH_CHARS] = "";
    // The path is rebuilt from the completed name, so the replace question below concerns the file
    // that will really be written: "take" asks about "take.wav".
    const std::string full = target.getParentDirectory().getChildFile(juce::String::fromUTF8(typed.c_str()))
                                 .getFullPathName().toStdString();
    // If the path cannot be conformed, the native one is passed on, cut to the buffer.
    if (path_nameconform(full.c_str(), conformed, PATH_STYLE_ZEL, PATH_TYPE_BOOT) != 0)
      zel::uikit::dialogs::copyUtf8Bounded(conformed, sizeof conformed, full.c_str());
    // Replacing a file is asked first; No keeps the dialog open.
    if (juce::File(juce::String::fromUTF8(full.c_str())).existsAsFile()) {
      const std::string question = std::string(str_tr("Replace")) + " \"" + typed + "\"?";
      if (wind_advise_impl(nullptr, question.c_str(), str_tr("A file of that name is already in this folder."),
                           str_tr("Replace"), str_tr("Cancel"), nullptr, 1, 1, 1) != 1)
        return false;
    }
    chosenPath = conformed;
    // The terminator counts too: "take.wav" needs 9 bytes, so a namesize of 8 is too small. The
    // error waits until the dialog has closed.
    tooLong = typed.size() + 1 > static_cast<size_t>(namesize);
    return true;
  };
  const int result = panel.run(juce::String::fromUTF8(title && *title ? title : str_tr("Save As")));
  if (!result || chosenPath.empty()) return -1;
  if (tooLong) {
    object_error(nullptr, "save dialog: the chosen name is longer than %ld bytes", namesize - 1);
    return -1;
  }
  short folder = 0;
  char found[MAX_PATH_CHARS] = "";
  if (path_frompotentialpathname(chosenPath.c_str(), &folder, found) != 0) {
    object_error(nullptr, "save dialog: no folder for %s", chosenPath.c_str());
    return -1;
  }
  // Checked again because this is the name the path lookup returned, which need not equal the
  // typed one. It also bounds the strcpy below.
  if (std::strlen(found) + 1 > static_cast<size_t>(namesize)) {
    object_error(nullptr, "save dialog: the chosen name is longer than %ld bytes", namesize - 1);
    return -1;
  }
  std::strcpy(name, found);
  *path = folder;
  if (entry) {
    // Cleared first, so a caller never sees old contents when no entry applies.
    std::memset(entry, 0, sizeof *entry);
    if (generic) {
      // Generic mode has no extension to look up, so the first entry offered is reported; with a
      // null or empty list the entry stays zero.
      if (list && list->count > 0) *entry = list->entries[0];
    } else {
      const std::string extension = extensionOf(found);
      for (const TypePair &p : pairs)
        if (p.holds(extension)) {
          // Only extensions offered in this dialog reach the process-wide map, so leftovers of
          // earlier dialogs cannot be returned.
          auto it = typeOfExtension().find(extension);
          if (it != typeOfExtension().end()) *entry = it->second;
          break;
        }
    }
  }
  return 0;
}

short cocoa_utils_savedialog_filetypelist(void *view, char *name, long namesize, short *path,
                                          t_filetypelist_entry *entry, const t_filetypelist *list, short initial,
                                          const char *defaultname, const char *title) {
  return cocoa_utils_savedialog_impl(view, name, namesize, path, entry, list, initial, defaultname, title);
}
