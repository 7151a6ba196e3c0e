// Which items an open panel lists. Runs on the browser's listing thread for
// every item of a folder, so it asks the file system only what it must:
// the name first, then lstat for links.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/filepanel_internal.h"

namespace zel::platform {
namespace {

constexpr int kMaxLinks = 40;

bool isLink(const juce::File &f) {
  struct stat st {};
  return ::lstat(f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool matchesAny(const juce::String &text, const juce::StringArray &filters) {
  for (int i = filters.size(); --i >= 0;)
    if (text.matchesWildcard(filters[i], true)) return true;
  return false;
}

}  // namespace

juce::StringArray panelFilters(const std::string &patterns) {
  juce::String text = juce::String::fromUTF8(patterns.c_str()).replaceCharacter(',', ';').replaceCharacter(':', ';');
  juce::StringArray pieces;
  pieces.addTokens(text, ";", "");
  pieces.trim();
  pieces.removeEmptyStrings();
  return pieces;
}

bool isFilePackage(const juce::File &folder) {
  return folder.isDirectory() && folder.getChildFile("Contents").getChildFile("Info.plist").existsAsFile();
}

bool resolveLinks(const juce::File &link, juce::File &target) {
  juce::File at = link;
  for (int i = 0; i < kMaxLinks; ++i) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(at.getFullPathName().toRawUTF8(), buffer, sizeof buffer - 1);
    if (n < 0) {
      // Not a link (any more): the end of the chain, when it exists.
      if (!at.exists()) return false;
      target = at;
      return true;
    }
    buffer[n] = 0;
    at = at.getParentDirectory().getChildFile(juce::String::fromUTF8(buffer));
  }
  return false;
}

bool panelShows(const juce::File &item, const juce::StringArray &filters, bool packagesAsFolders) {
  if (filters.isEmpty()) return true;
  if (matchesAny(item.getFileName(), filters)) return true;
  if (isLink(item)) {
    juce::File target;
    if (!resolveLinks(item, target)) return false;
    if (target.isDirectory()) return true;
    return matchesAny(target.getFullPathName(), filters);
  }
  if (item.isDirectory()) return packagesAsFolders || !isFilePackage(item);
  return false;
}

bool PanelFilter::isFileSuitable(const juce::File &f) const { return panelShows(f, filters_, packages_); }
bool PanelFilter::isDirectorySuitable(const juce::File &f) const { return panelShows(f, filters_, packages_); }

}  // namespace zel::platform
