// The per-format scan caches: JUCE's known-plug-in list of each format in a
// file of the settings folder, so that a plug-in is loaded for scanning once
// and found by its path afterwards. Scanning runs in the program's process.
#include <atomic>

#include "platform/jpluginwrapper_internal.h"
#include "platform/jpluginwrapper_testing.h"
#include "zel/path.h"

namespace zel::platform::pluginhost {
namespace {

// Looks up a plug-in's description in an XML file kept for each format, collects types through the
// format itself and picks one type by id. Lookup and addition both read the file anew, so no list
// stays in memory between calls. A lookup that finds nothing doesn't start a scan: the caller runs
// findTypes and hands the result to addDescriptionToCache.
std::atomic<long> g_scans{0};

void loadList(juce::KnownPluginList &list, const juce::File &file) {
  if (file.existsAsFile())
    if (auto xml = juce::parseXML(file)) list.recreateFromXml(*xml);
}

}  // namespace

// JUCE wants absolute paths, so a folder that doesn't conform to one starting with a slash gives
// no cache at all. A format named "VST3" gets "VST3_Scanned_64.xml".
std::optional<juce::File> scanCacheFile(juce::AudioPluginFormat &format) {
  short folder = 0;
  if (preferences_path(nullptr, 1, &folder) != 0 || !folder) return std::nullopt;
  char text[MAX_PATH_CHARS] = "";
  char native[MAX_PATH_CHARS] = "";
  if (path_topathname(folder, "", text) != 0) return std::nullopt;
  if (path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || native[0] != '/') return std::nullopt;
  juce::String dir{juce::CharPointer_UTF8(native)};
  if (!dir.endsWithChar('/')) dir << "/";
  return juce::File(dir + format.getName() + "_Scanned_64.xml");
}

// JUCE matches an identifier by its ending, so the format and plug-in name in front can be left
// out.
juce::String identifierString(const juce::String &path, int64_t id) {
  return "-" + juce::String::toHexString(path.hashCode()) + "-" + juce::String::toHexString((int)id);
}

std::unique_ptr<juce::PluginDescription> descriptionFromCache(juce::AudioPluginFormat &format, const juce::String &path,
                                                              const juce::String &filename, int64_t id) {
  auto file = scanCacheFile(format);
  if (!file) return nullptr;
  juce::KnownPluginList list;
  loadList(list, *file);
  std::unique_ptr<juce::PluginDescription> found;
  if (list.isListingUpToDate(path, format)) {
    if (id != 0) {
      found = list.getTypeForIdentifierString(identifierString(path, id));
      // A wanted id that isn't listed ends the search, as the fallbacks below go by file alone and
      // could return another type.
      if (!found) return nullptr;
    } else {
      found = list.getTypeForFile(path);
    }
  }
  if (!found && filename.isNotEmpty() && list.isListingUpToDate(filename, format)) found = list.getTypeForFile(filename);
  if (!found && path.startsWith("AudioUnit:") && path.containsChar('/')) {
    // The tail keeps its slash, so "AudioUnit:Effects/aufx,a,b" also finds
    // "AudioUnit:Synths/aufx,a,b".
    const juce::String tail = path.fromFirstOccurrenceOf("/", true, false);
    for (const auto &d : list.getTypes()) {
      if (d.fileOrIdentifier.startsWith("AudioUnit:") && d.fileOrIdentifier.endsWith(tail) &&
          list.isListingUpToDate(d.fileOrIdentifier, format)) {
        found = std::make_unique<juce::PluginDescription>(d);
        break;
      }
    }
  }
  return found;
}

void addDescriptionToCache(juce::AudioPluginFormat &format, const juce::PluginDescription &d) {
  auto file = scanCacheFile(format);
  if (!file) return;
  juce::KnownPluginList list;
  loadList(list, *file);
  // Replaces an entry for the same plug-in instead of adding a second.
  list.addType(d);
  if (auto xml = list.createXml()) {
    juce::XmlElement::TextFormat form;
    form.dtd = {};
    form.customEncoding = "UTF-8";
    form.lineWrapLength = 60;
    xml->writeTo(*file, form);
  }
}

void findTypes(juce::AudioPluginFormat &format, juce::OwnedArray<juce::PluginDescription> &out,
               const juce::String &fileOrIdentifier) {
  g_scans.fetch_add(1, std::memory_order_relaxed);
  format.findAllTypesForFile(out, fileOrIdentifier);
}

long scanCount() { return g_scans.load(std::memory_order_relaxed); }

// Without a match the answer is 0, also for an empty array, so check its size before indexing.
int chooseType(const juce::OwnedArray<juce::PluginDescription> &types, int64_t id) {
  if (id != 0)
    for (int i = 0; i < types.size(); ++i)
      if ((int64_t)types[i]->deprecatedUid == id) return i;
  return 0;
}

}  // namespace zel::platform::pluginhost
