// Text from messages and matrices measured and laid out by the font
// engine: any bytes, as UTF-8 and as wide characters, through Advance,
// BBox and the simple layout's wrapping, without reading past the text's
// terminator, without a crash and with every wrap ending.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/FTSimpleLayout.h"
#include "zel/host/jgraphics.h"
#include "zel/zel.h"

namespace {

class MeasuredGlyph : public vek::FTGlyph {
 public:
  explicit MeasuredGlyph(vek::FT_GlyphSlot slot) : vek::FTGlyph(new vek::FTGlyphImpl(slot)) {}
  const vek::FTPoint &Render(const vek::FTPoint &, int) override { return impl_->Advance(); }
};

class MeasuredFont : public vek::FTFont {
 public:
  MeasuredFont() : vek::FTFont("Liberation Sans") {}
  vek::FTGlyph *MakeGlyph(vek::FT_GlyphSlot slot) override { return new MeasuredGlyph(slot); }
};

struct World {
  MeasuredFont *font;
  World() {
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(0x21);
    jgraphics_init();
    font = new MeasuredFont;
    font->FaceSize(12);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static World *world = new World;  // kept: its glyphs serve every input
  if (size > 4096) return 0;
  // Exactly the input and its terminator, so a read past it is caught.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  vek::FTFont &font = *world->font;
  font.Advance(text.data());
  font.BBox(text.data());
  font.Render(text.data());
  std::vector<wchar_t> wide;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u = u << 8 | data[i + k];
    wide.push_back((wchar_t)u);
  }
  wide.push_back(0);
  font.Advance(wide.data());
  font.BBox(wide.data());
  vek::FTSimpleLayout layout;
  layout.SetFont(&font);
  layout.SetLineLength(size > 0 ? (float)(data[0] % 200) : 100.0f);
  for (int a = 0; a < 4; ++a) {
    layout.SetAlignment((vek::FTGL::TextAlignment)a);
    layout.BBox(text.data());
    layout.Render(text.data());
    layout.Render(wide.data());
  }
  return 0;
}
