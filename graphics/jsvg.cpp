// SVG objects: parsed from a file, a text or a named resource into one
// JUCE drawable, measured, and drawn through the context's transforms or
// placed into a rectangle of its base coordinates. Parsing never reaches
// outside the text: no input source resolves external references, and a
// document that declares entities (which JUCE expands without a limit) is
// refused.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "graphics/jsvg_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/host/symbols.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using namespace zel::graphics;

namespace {

constexpr int kCentredFit = 36;  // RectanglePlacement: centred both ways, no stretching
constexpr juce::int64 kMaxSvgBytes = 64 * 1024 * 1024;

// A rectangle some whole-pixel rectangle can hold.
bool clippable(const juce::Rectangle<float> &r) {
  constexpr float kLimit = 1.0e9f;
  for (float v : {r.getX(), r.getY(), r.getRight(), r.getBottom()})
    if (!std::isfinite(v) || std::abs(v) > kLimit) return false;
  return true;
}

// The drawable's protected offsets, read through member pointers.
struct DrawableParts : juce::Drawable {
  static constexpr auto origin = &DrawableParts::originRelativeToComponent;
  static constexpr auto clipPath = &DrawableParts::drawableClipPath;
};

bool finite(const juce::AffineTransform &t) {
  for (float v : {t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12})
    if (!std::isfinite(v)) return false;
  return true;
}

// Whole-pixel reach both ways through one transform: the area onto the
// device and the device's clip back into the area's coordinates.
bool reachable(const juce::Rectangle<float> &area, const juce::AffineTransform &toDevice,
               const juce::Rectangle<float> &clip) {
  if (!finite(toDevice) || !clippable(area) || !clippable(area.transformedBy(toDevice))) return false;
  // A flat transform draws nothing; JUCE maps through it unchanged.
  return toDevice.getDeterminant() == 0.0f || clippable(clip.transformedBy(toDevice.inverted()));
}

// Painting maps the clip into every shape's own coordinates and each
// shape's bounds onto the device, both in whole pixels: a group whose
// transform shrinks or grows without measure (a file's broken numbers)
// overflows those conversions, so every level of the tree must stay within
// reach both ways. `toDevice` maps the component's coordinates, as JUCE
// paints it.
bool reachable(const juce::Component &c, const juce::AffineTransform &toDevice,
               const juce::Rectangle<float> &clip, int depth) {
  if (depth > 256 || !reachable(c.getLocalBounds().toFloat(), toDevice, clip)) return false;
  if (const auto *d = dynamic_cast<const juce::Drawable *>(&c)) {
    // Shapes and texts paint from the drawable's origin.
    const auto paintToDevice = juce::AffineTransform::translation((d->*DrawableParts::origin).toFloat()).followedBy(toDevice);
    if (!reachable(d->getDrawableBounds(), paintToDevice, clip)) return false;
    if (const auto &clipPath = d->*DrawableParts::clipPath)
      if (!reachable(clipPath->getDrawableBounds(), paintToDevice, clip) ||
          !reachable(clipPath->getDrawableBounds(), toDevice, clip))
        return false;
  }
  for (const juce::Component *child : c.getChildren()) {
    if (!child->isVisible()) continue;
    const auto childToDevice = juce::AffineTransform::translation(child->getPosition().toFloat())
                                   .followedBy(child->getTransform())
                                   .followedBy(toDevice);
    if (!reachable(*child, childToDevice, clip, depth + 1)) return false;
  }
  return true;
}

// Whether the drawable can be painted through `transform` (from the
// context's current coordinates), placed as Drawable::draw places it.
bool drawable(const juce::Drawable &d, const juce::AffineTransform &transform, const juce::Graphics &g) {
  const auto toDevice = juce::AffineTransform::translation(-(d.*DrawableParts::origin).toFloat())
                            .followedBy(d.getTransform())
                            .followedBy(transform);
  return reachable(d, toDevice, g.getClipBounds().toFloat(), 0);
}

// JUCE's reader never returns from a processing instruction that text
// follows inside an element ("<svg><?x?>b"). Drawing needs none of them, so
// those after the document element's start are dropped; an unclosed one
// ends the text there.
juce::String withoutInnerInstructions(const juce::String &text) {
  int root = -1;
  for (int i = text.indexOfChar('<'); i >= 0; i = text.indexOfChar(i + 1, '<')) {
    const juce::juce_wchar next = text[i + 1];
    if (next != '?' && next != '!') {
      root = i;
      break;
    }
  }
  if (root < 0 || text.indexOf(root, "<?") < 0) return text;
  juce::String out = text.substring(0, root);
  for (int from = root;;) {
    const int open = text.indexOf(from, "<?");
    if (open < 0) return out + text.substring(from);
    out += text.substring(from, open);
    const int close = text.indexOf(open + 2, "?>");
    if (close < 0) return out;
    from = close + 2;
  }
}

// JUCE reads, draws and frees elements by recursion: a document nested
// deeper than any drawing needs would overflow the stack.
constexpr int kMaxSvgNesting = 256;

// Whether no element of the text lies deeper than the bound. One pass over
// the text, skipping comments, character data, instructions, declarations
// and quoted attribute values.
bool nestingWithinBound(const char *p) {
  auto skipPast = [](const char *from, const char *end) {
    const char *at = std::strstr(from, end);
    return at ? at + std::strlen(end) : nullptr;
  };
  int depth = 0;
  while (p && *p) {
    if (*p != '<') {
      ++p;
    } else if (!std::strncmp(p, "<!--", 4)) {
      p = skipPast(p + 4, "-->");
    } else if (!std::strncmp(p, "<![CDATA[", 9)) {
      p = skipPast(p + 9, "]]>");
    } else if (p[1] == '?') {
      p = skipPast(p + 2, "?>");
    } else if (p[1] == '!') {
      // A declaration; an inner subset sits in brackets.
      int brackets = 0;
      for (++p; *p && (brackets > 0 || *p != '>'); ++p) brackets += *p == '[' ? 1 : *p == ']' ? -1 : 0;
    } else {
      const bool closing = p[1] == '/';
      char quote = 0;
      for (++p; *p && (quote || *p != '>'); ++p) {
        if (quote)
          quote = *p == quote ? 0 : quote;
        else if (*p == '"' || *p == '\'')
          quote = *p;
      }
      if (!*p) break;
      if (closing)
        --depth;
      else if (p[-1] != '/' && ++depth > kMaxSvgNesting)
        return false;
      ++p;
    }
  }
  return true;
}

// JUCE turns shapes into whole-pixel bounds while it reads them, so a
// document whose numbers, or whose transforms multiplied down the tree,
// reach far beyond any drawing overflows its integer arithmetic before
// anything is drawn. Such documents are refused.
constexpr double kMaxSvgNumber = 1.0e5;
constexpr double kMaxSvgScale = 1.0e3;

bool identifierChar(juce::juce_wchar c) {
  return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '#' || c == '-';
}

// The largest magnitude among the numbers of a value; a path's data counts
// the numbers that follow its command letters too.
double largestNumber(const juce::String &value, bool pathData) {
  double largest = 0;
  const juce::String::CharPointerType start = value.getCharPointer();
  for (auto p = start; !p.isEmpty();) {
    const juce::juce_wchar c = *p;
    const bool numberStarts = juce::CharacterFunctions::isDigit(c) || (c == '.' && juce::CharacterFunctions::isDigit(p[1]));
    if (!numberStarts) {
      // A number inside a name or a colour ("g12", "#123456") is no number.
      if (!pathData && identifierChar(c) && c != '-')
        while (!p.isEmpty() && identifierChar(*p)) ++p;
      else
        ++p;
      continue;
    }
    auto end = p;
    while (juce::CharacterFunctions::isDigit(*end) || *end == '.') ++end;
    if ((*end == 'e' || *end == 'E') &&
        (juce::CharacterFunctions::isDigit(end[1]) ||
         ((end[1] == '-' || end[1] == '+') && juce::CharacterFunctions::isDigit(end[2])))) {
      end += 2;
      while (juce::CharacterFunctions::isDigit(*end)) ++end;
    }
    const juce::String token(p, end);
    const double v = std::strtod(token.toRawUTF8(), nullptr);
    largest = std::isfinite(v) ? std::max(largest, std::abs(v)) : HUGE_VAL;
    p = end;
  }
  return largest;
}

// How much a transform attribute can grow lengths, from above.
double transformGrowth(const juce::String &value) {
  double growth = 1;
  int from = 0;
  for (int open = value.indexOfChar('('); open >= 0; open = value.indexOfChar(from, '(')) {
    const int close = value.indexOfChar(open, ')');
    const juce::String name = value.substring(from, open).trim().toLowerCase().retainCharacters("abcdefghijklmnopqrstuvwxyz");
    juce::StringArray args;
    args.addTokens(value.substring(open + 1, close < 0 ? value.length() : close), ", \t\r\n", "");
    args.removeEmptyStrings();
    std::vector<double> n;
    for (const auto &a : args) n.push_back(std::abs(a.getDoubleValue()));
    double g = 1;
    if (name.endsWith("matrix") && n.size() >= 4)
      g = n[0] + n[1] + n[2] + n[3];
    else if (name.endsWith("scale") && !n.empty())
      g = n.size() > 1 ? std::max(n[0], n[1]) : n[0];
    else if ((name.endsWith("skewx") || name.endsWith("skewy")) && !n.empty())
      g = 1 + std::abs(std::tan(n[0] * juce::MathConstants<double>::pi / 180.0));
    if (!std::isfinite(g)) return HUGE_VAL;
    growth *= std::max(1.0, g);
    if (close < 0) break;
    from = close + 1;
  }
  return growth;
}

// How much an element's viewport grows its view box.
double viewBoxGrowth(const juce::XmlElement &e) {
  juce::StringArray box;
  box.addTokens(e.getStringAttribute("viewBox"), ", \t\r\n", "");
  box.removeEmptyStrings();
  if (box.size() < 4) return 1;
  const double w = std::abs(box[2].getDoubleValue()), h = std::abs(box[3].getDoubleValue());
  if (w <= 0 || h <= 0) return 1;
  const double width = std::max(std::abs(e.getDoubleAttribute("width", w)), std::abs(e.getDoubleAttribute("height", h)));
  return std::max(1.0, std::max(width, 1.0) / std::min(w, h));
}

bool withinMeasure(const juce::XmlElement &e, double growth) {
  if (e.isTextElement()) return true;
  const bool style = e.hasTagNameIgnoringNamespace("style");
  for (int i = 0; i < e.getNumAttributes(); ++i) {
    const juce::String name = e.getAttributeName(i);
    const juce::String &value = e.getAttributeValue(i);
    if (name.containsIgnoreCase("href") || name == "id" || name == "class") continue;
    if (largestNumber(value, name == "d" || name == "points") > kMaxSvgNumber) return false;
    if (name.endsWithIgnoreCase("transform")) growth *= transformGrowth(value);
  }
  growth *= viewBoxGrowth(e);
  if (!(growth <= kMaxSvgScale)) return false;
  for (const auto *child : e.getChildIterator()) {
    if (style && child->isTextElement() && largestNumber(child->getText(), false) > kMaxSvgNumber) return false;
    if (!withinMeasure(*child, growth)) return false;
  }
  return true;
}

std::unique_ptr<juce::XmlElement> parseDocument(const juce::String &text) {
  if (text.containsIgnoreCase("<!ENTITY")) return nullptr;
  if (!nestingWithinBound(text.toRawUTF8())) {
    error("svg: elements nested more than %d deep, the document is refused", kMaxSvgNesting);
    return nullptr;
  }
  juce::XmlDocument document(withoutInnerInstructions(text));
  std::unique_ptr<juce::XmlElement> root = document.getDocumentElement();
  if (root && !withinMeasure(*root, 1.0)) {
    error("svg: numbers or transforms beyond any drawing's reach, the document is refused");
    return nullptr;
  }
  return root;
}

t_jsvg *svgFromText(const juce::String &text) {
  const std::unique_ptr<juce::XmlElement> root = parseDocument(text);
  if (!root) return nullptr;
  return jsvg_from_drawable(juce::Drawable::createFromSVG(*root));
}

// Text from outside is taken only as valid UTF-8: JUCE's conversion reads
// past the end of a damaged multibyte sequence.
t_jsvg *svgFromUtf8(const char *bytes, int size) {
  if (!bytes || size < 0 || !juce::CharPointer_UTF8::isValidString(bytes, size)) return nullptr;
  return svgFromText(juce::String::fromUTF8(bytes, size));
}

t_jsvg *svgFromNativePath(const char *pathname) {
  char native[MAX_PATH_CHARS] = {0};
  if (path_nameconform(pathname, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || !juce::File::isAbsolutePath(native))
    return nullptr;
  const juce::File file(juce::String::fromUTF8(native));
  if (!file.existsAsFile() || file.getSize() > kMaxSvgBytes) return nullptr;
  juce::MemoryBlock bytes;
  if (!file.loadFileAsData(bytes)) return nullptr;
  return svgFromUtf8(static_cast<const char *>(bytes.getData()), (int)bytes.getSize());
}

}  // namespace

t_jsvg *jsvg_from_drawable(std::unique_ptr<juce::Drawable> drawable) {
  auto *svg = new _jsvg;
  svg->drawable = std::move(drawable);
  return svg;
}

t_jsvg *jsvg_create_from_file(const char *filename, short path) {
  if (!filename) return nullptr;
  char name[MAX_PATH_CHARS];
  strncpy_zero(name, filename, sizeof name);
  bool temporary = false;
  if (path > 0) {
    short tempPath = 0;
    char tempName[MAX_PATH_CHARS] = {0};
    if (path_copytotempfile(path, name, &tempPath, tempName) != 0) {
      error("jsvg_create_from_file: unable to write temp file");
      return nullptr;
    }
    path = tempPath;
    strncpy_zero(name, tempName, sizeof name);
    temporary = true;
  }
  t_jsvg *svg = nullptr;
  char pathname[MAX_PATH_CHARS] = {0};
  if (path_topathname(path, name, pathname) != 0)
    error("jsvg_create_from_file: can't get pathname");
  else
    svg = svgFromNativePath(pathname);
  if (temporary) path_deletefile(name, path);
  return svg;
}

t_jsvg *jsvg_create_from_xmlstring(const char *text) {
  return text ? svgFromUtf8(text, (int)std::strlen(text)) : nullptr;
}

t_jsvg *jsvg_create_from_resource(const void *module, const char *name) {
  t_atom type;
  atom_setsym(&type, ps_svg);
  void *data = nullptr;
  size_t size = 0;
  jgraphics_get_resource_data(module, name, 1, &type, &data, &size);
  if (!data) return nullptr;
  t_jsvg *svg = size ? svgFromUtf8(static_cast<const char *>(data), (int)size) : nullptr;
  sysmem_freeptr(data);
  return svg;
}

void jsvg_get_size(t_jsvg *svg, double *width, double *height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!svg || !svg->drawable) return;
  const juce::Rectangle<int> bounds = svg->drawable->getBounds();
  if (width) *width = bounds.getRight();
  if (height) *height = bounds.getBottom();
}

void jsvg_destroy(t_jsvg *svg) { delete svg; }

void jsvg_render(t_jsvg *svg, t_jgraphics *g) {
  if (!svg || !g || !svg->drawable || !graphicsOf(g)) return;
  const auto transform = fullTransform(g->state);
  if (!drawable(*svg->drawable, transform, *graphicsOf(g))) return;
  svg->drawable->draw(*graphicsOf(g), 1.0f, transform);
}

void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *rect, int flags, double opacity) {
  if (!g || !svg || !svg->drawable || !rect || rect->width == 0 || rect->height == 0 || !graphicsOf(g)) return;
  juce::Graphics &jg = *graphicsOf(g);
  juce::Drawable &svgDrawable = *svg->drawable;
  const juce::Rectangle<float> dest((float)rect->x, (float)rect->y, (float)rect->width, (float)rect->height);
  const juce::RectanglePlacement placement(kCentredFit);
  // Shapes that land outside whole-pixel reach (a file's huge or broken
  // numbers) overflow the renderer's edge tables, so nothing is drawn.
  if (!(flags & JGRAPHICS_SVG_PLACE_VIEWBOX)) {
    const auto toDevice = placement.getTransformToFit(svgDrawable.getDrawableBounds(), dest).followedBy(g->state->base);
    if (!drawable(svgDrawable, toDevice, jg)) return;
    svgDrawable.draw(jg, (float)opacity, toDevice);
    return;
  }
  const auto *composite = dynamic_cast<const juce::DrawableComposite *>(&svgDrawable);
  const juce::Rectangle<float> area = composite ? composite->getContentArea() : svgDrawable.getDrawableBounds();
  // A view box no whole-pixel rectangle can hold cannot be clipped to.
  if (!clippable(area)) return;
  const auto toDevice = placement.getTransformToFit(area, dest).followedBy(g->state->base);
  if (!finite(toDevice) || !clippable(area.transformedBy(toDevice))) return;
  juce::Graphics::ScopedSaveState saved(jg);
  jg.addTransform(toDevice);
  jg.reduceClipRegion(area.getSmallestIntegerContainer());
  if (!drawable(svgDrawable, {}, jg)) return;
  svgDrawable.draw(jg, (float)opacity);
}
