// SVG objects: parsed from a file, a text or a named resource into one
// JUCE drawable, measured, and drawn through the context's transforms or
// placed into a rectangle of its base coordinates. Parsing never reaches
// outside the text: no input source resolves external references, and a
// document that declares entities (which JUCE expands without a limit) is
// refused.

#include <cmath>
#include <cstring>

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

std::unique_ptr<juce::XmlElement> parseDocument(const juce::String &text) {
  if (text.containsIgnoreCase("<!ENTITY")) return nullptr;
  if (!nestingWithinBound(text.toRawUTF8())) {
    error("svg: elements nested more than %d deep, the document is refused", kMaxSvgNesting);
    return nullptr;
  }
  juce::XmlDocument document(withoutInnerInstructions(text));
  return document.getDocumentElement();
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
  svg->drawable->draw(*graphicsOf(g), 1.0f, fullTransform(g->state));
}

void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *rect, int flags, double opacity) {
  if (!g || !svg || !svg->drawable || !rect || rect->width == 0 || rect->height == 0 || !graphicsOf(g)) return;
  juce::Graphics &jg = *graphicsOf(g);
  juce::Drawable &drawable = *svg->drawable;
  const juce::Rectangle<float> dest((float)rect->x, (float)rect->y, (float)rect->width, (float)rect->height);
  const juce::RectanglePlacement placement(kCentredFit);
  // Shapes that land outside whole-pixel reach (a file's huge or broken
  // numbers) overflow the renderer's edge tables, so nothing is drawn.
  if (!(flags & JGRAPHICS_SVG_PLACE_VIEWBOX)) {
    const auto toDevice = placement.getTransformToFit(drawable.getDrawableBounds(), dest).followedBy(g->state->base);
    if (!clippable(drawable.getDrawableBounds().transformedBy(toDevice))) return;
    drawable.draw(jg, (float)opacity, toDevice);
    return;
  }
  const auto *composite = dynamic_cast<const juce::DrawableComposite *>(&drawable);
  const juce::Rectangle<float> area = composite ? composite->getContentArea() : drawable.getDrawableBounds();
  // A view box no whole-pixel rectangle can hold cannot be clipped to.
  if (!clippable(area)) return;
  const auto toDevice = placement.getTransformToFit(area, dest).followedBy(g->state->base);
  if (!clippable(drawable.getDrawableBounds().transformedBy(toDevice))) return;
  juce::Graphics::ScopedSaveState saved(jg);
  jg.addTransform(g->state->base);
  jg.addTransform(placement.getTransformToFit(area, dest));
  jg.reduceClipRegion(area.getSmallestIntegerContainer());
  drawable.draw(jg, (float)opacity);
}
