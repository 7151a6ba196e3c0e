// The font engine's tests: the kernel, the engine and the host's fonts started once, a
// target object with the attributes a face reads, and fonts whose glyph
// kind records where each glyph renders: glyphs of the host's measures, or
// glyphs all 10 wide that advance 10 (so line breaks come out exact).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/FTFontImpl.h"
#include "engine/objects/text/ft_source.h"
#include "tests/engine/core/vek_testing.h"
#include "tests/support/faces.h"
#include "zel/host/jgraphics.h"
#include "zel/zel.h"

namespace fonttest {

inline void startFonts() {
  static const bool started = [] {
    vek::test::startEngine();
    // The matrix framework makes its classes and symbols (the chunks'
    // "float32") on its first object call, which the program makes long
    // before any text: ask it for a class it does not have.
    EXPECT_EQ(rvx_object_new(gensym("fonttest_no_such_class")), nullptr);
    jgraphics_init();
    return true;
  }();
  (void)started;
}

// The attributes of the text object that a face reads, and what its
// "addgeometrydata" was last given (it makes no geometry).
struct Target {
  t_object ob;
  t_symbol *mode;
  t_atom_long slant, weight, fontsize;
  float precision, tracking;
  long geometryCalls;
  t_ptr_int vertexBytes, indexBytes, normalZ;
};

inline void *targetAddGeometryData(Target *x, float *, t_ptr_int vbytes, int *, t_ptr_int ibytes, t_ptr_int nz) {
  ++x->geometryCalls;
  x->vertexBytes = vbytes;
  x->indexBytes = ibytes;
  x->normalZ = nz;
  return nullptr;
}

inline t_class *targetClass() {
  static t_class *c = [] {
    t_class *k = class_new("fonttest_target", (method) nullptr, (method) nullptr, sizeof(Target), 0L, 0);
    class_addattr(k, attr_offset_new("mode", gensym("symbol"), 0, nullptr, nullptr, offsetof(Target, mode)));
    class_addattr(k, attr_offset_new("slant", gensym("long"), 0, nullptr, nullptr, offsetof(Target, slant)));
    class_addattr(k, attr_offset_new("weight", gensym("long"), 0, nullptr, nullptr, offsetof(Target, weight)));
    class_addattr(k, attr_offset_new("fontsize", gensym("long"), 0, nullptr, nullptr, offsetof(Target, fontsize)));
    class_addattr(k, attr_offset_new("precision", gensym("float32"), 0, nullptr, nullptr,
                                     offsetof(Target, precision)));
    class_addattr(k, attr_offset_new("tracking", gensym("float32"), 0, nullptr, nullptr, offsetof(Target, tracking)));
    class_addmethod(k, reinterpret_cast<method>(targetAddGeometryData), "addgeometrydata", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A target with the text object's defaults, freed by the caller
// (object_free), made the font target while the test runs.
inline Target *makeTarget(const char *mode = "2d", t_atom_long fontsize = 9) {
  auto *t = static_cast<Target *>(object_alloc(targetClass()));
  t->mode = gensym(mode);
  t->slant = t->weight = 0;
  t->fontsize = fontsize;
  t->precision = 1.0f;
  t->tracking = 1.0f;
  t->geometryCalls = 0;
  t->vertexBytes = t->indexBytes = t->normalZ = 0;
  vek::setFontTarget(&t->ob);
  return t;
}

struct Rendered {
  long code;
  double x, y;
};

// Glyphs record their character (as the host laid it out when the glyph
// was made) and every pen they render at.
class RecordingGlyphImpl : public vek::FTGlyphImpl {
 public:
  RecordingGlyphImpl(vek::FT_GlyphSlot slot, bool fixed) : vek::FTGlyphImpl(slot) {
    if (fixed) {
      bbox_ = vek::FTBBox(vek::FTPoint(0, 0, 0), vek::FTPoint(10, 10, 0));
      advance_ = vek::FTPoint(10, 0, 0);
    }
  }
};

class RecordingGlyph : public vek::FTGlyph {
 public:
  RecordingGlyph(vek::FT_GlyphSlot slot, bool fixed, std::vector<Rendered> *log)
      : vek::FTGlyph(new RecordingGlyphImpl(slot, fixed)), log_(log) {
    t_atom_long c = -1;
    jtextlayout_getchar(slot->face->layout, 0, &c);
    code_ = (long)c;
  }
  const vek::FTPoint &Render(const vek::FTPoint &pen, int) override {
    log_->push_back({code_, pen.X(), pen.Y()});
    return impl_->Advance();
  }

 private:
  std::vector<Rendered> *log_;
  long code_;
};

class RecordingFont : public vek::FTFont {
 public:
  explicit RecordingFont(const char *family, bool fixed = false) : vek::FTFont(family), fixed_(fixed) {}
  vek::FTGlyph *MakeGlyph(vek::FT_GlyphSlot slot) override {
    ++made;
    if (refuse) return nullptr;
    return new RecordingGlyph(slot, fixed_, &rendered);
  }
  vek::FTFontImpl *impl() { return impl_; }
  size_t glyphCount() { return impl_->Glyphs() ? impl_->Glyphs()->GlyphCount() : 0; }

  std::vector<Rendered> rendered;
  int made = 0;
  bool refuse = false;

 private:
  bool fixed_;
};

// The rendered characters as text, and the pens of one line (by y).
inline std::string renderedText(const std::vector<Rendered> &log) {
  std::string s;
  for (const Rendered &r : log) s += (char)r.code;
  return s;
}

}  // namespace fonttest
