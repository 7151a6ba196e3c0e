// The installed fonts by name, the platform's names for a font, and the
// system queries and retired settings that belong with fonts.

#include <atomic>
#include <string>
#include <vector>

#include "zel/host/fontmatch.h"
#include "graphics/FontFamilies.h"
#include "graphics/jfont_internal.h"
#include "zel/atom_text.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// The platform's default sans name, filled once at start-up.
char g_platformFontName[128];

// The regular style is left out of the name: "Arial" with "Regular" gives "Arial", with "Bold" it
// gives "Arial Bold".
t_symbol *listEntry(const juce::String &family, const juce::String &style) {
  return gensym((style.equalsIgnoreCase("Regular") ? family : family + " " + style).toRawUTF8());
}

std::atomic<int> g_familyListRequests{0};

}  // namespace

namespace zel::graphics {

// The system is searched on the first call only, so fonts installed later do not appear until the
// program restarts. The counter goes up on each call, not on each search.
const juce::StringArray &installedFontFamilies() {
  ++g_familyListRequests;
  static const juce::StringArray families = juce::Font::findAllTypefaceNames();
  return families;
}

// Asks for the family's styles instead of going through the list, so it neither builds the list
// nor raises the counter.
bool isInstalledFontFamily(const juce::String &family) {
  return !family.isEmpty() && !juce::Font::findAllTypefaceStyles(family).isEmpty();
}

int fontFamilyListRequests() { return g_familyListRequests; }

}  // namespace zel::graphics

t_zel_err jfont_getfontlist(t_atom_long *count, t_symbol ***names) {
  if (!count || !names) return -1;
  std::vector<t_symbol *> entries;
  for (const juce::String &family : zel::graphics::installedFontFamilies())
    for (const juce::String &style : juce::Font::findAllTypefaceStyles(family)) entries.push_back(listEntry(family, style));
  // Room for at least one entry is requested, so an empty list does not ask for a block of zero
  // bytes. The block passes to the caller, who frees it with sysmem_freeptr.
  auto **array = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(std::max<size_t>(1, entries.size()) * sizeof(t_symbol *))));
  if (!array) {
    *count = 0;
    *names = nullptr;
    return -1;
  }
  for (size_t i = 0; i < entries.size(); ++i) array[i] = entries[i];
  *count = (t_atom_long)entries.size();
  *names = array;
  return 0;
}

// Either output may be null. Without a match the name itself is the family and the style is the
// empty symbol.
void jfont_normalizefontname(t_symbol *name, t_symbol **family, t_symbol **style) {
  if (!name) return;
  const auto m = zel::graphics::fontmatch::match(juce::String::fromUTF8(name->s_name), {});
  if (family) *family = m.found ? gensym(m.family.toRawUTF8()) : name;
  if (style) *style = gensym(m.found ? m.style.toRawUTF8() : "");
}

// The answer is that of the matched font, which for a family that is not installed is its
// substitute.
long jfont_isfixedwidth(const char *family) {
  if (!family) return 0;
  return zel::graphics::fontmatch::match(juce::String::fromUTF8(family), {}).fixedWidth;
}

// Worked out once and kept in a static string, so the returned pointer stays valid and must not be
// freed. The resolver is installed first because the name is taken from the face actually found.
const char *jfont_get_default_fixedwidth_name() {
  static const std::string name = [] {
    zel::graphics::installTypefaceResolver();
    const juce::Font mono(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
    const juce::Typeface::Ptr face = mono.getTypefacePtr();
    return (face ? face->getName() : mono.getTypefaceName()).toStdString();
  }();
  return name.c_str();
}

// A null dest stores the name, any other dest receives a copy of it. Until the storing call has
// been made, the copy is empty.
void jfont_copy_juce_platform_fontname(char *dest, long size) {
  if (!dest) {
    strncpy_zero(g_platformFontName, juce::Font::getDefaultSansSerifFontName().toRawUTF8(), sizeof g_platformFontName);
    return;
  }
  strncpy_zero(dest, g_platformFontName, size);
}

long jgraphics_system_canantialiastexttotransparentbg() { return 1; }

void jgraphics_setdebugrepaints(long) { error("debugrepaints message is no longer supported!"); }

void jgraphics_setcoalescerepaintrectangles(long) { error("coalescerepaintrectangles message is no longer supported!"); }

void jgraphics_settriggerrepaintsfrommainthread(long) {
  error("triggerrepaintsfrommainthread message is no longer supported!");
}
