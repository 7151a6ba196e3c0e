// The font engine over host fonts: Advance and BBox of a 10,000-character
// text whose glyphs exist, laying that text out at line length 500, and
// making the glyphs of the 95 printable ASCII characters the first time.
// Anchor: a text object lays its text out again whenever it changes, often
// every frame. Targets: the measurements within 2 ms, the layout within
// 10 ms, the first-use glyphs within 50 ms.
// Also the extruded glyphs of the printable characters at depth 0.2 (faces,
// walls and chunks, with a state bound; the target only answers the face's
// attributes, so the faces make no geometries)
// and gathering a 200-glyph line's chunks into one triangle chunk. Anchor:
// 3-D text is rebuilt when its font or size changes. Targets: the glyphs
// within 200 ms, the gathering within 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/core/gl_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/text/FTExtrudeFont.h"
#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/gl_text_collect.h"
#include "engine/objects/text/FTSimpleLayout.h"
#include "zel/application.h"
#include "zel/host/jgraphics.h"
#include "zel/zel.h"

namespace {

// The text object's default "fontsize": faces made without a target size
// their glyph image for it, so glyphs are laid out whole at this size.
constexpr unsigned kSize = 9;

// A glyph of the host's measures that draws nothing.
class MeasuredGlyph : public vek::FTGlyph {
 public:
  explicit MeasuredGlyph(vek::FT_GlyphSlot slot) : vek::FTGlyph(new vek::FTGlyphImpl(slot)) {}
  const vek::FTPoint &Render(const vek::FTPoint &, int) override { return impl_->Advance(); }
};

class MeasuredFont : public vek::FTFont {
 public:
  explicit MeasuredFont(const char *family) : vek::FTFont(family) {}
  vek::FTGlyph *MakeGlyph(vek::FT_GlyphSlot slot) override { return new MeasuredGlyph(slot); }
};

void start() {
  static const bool started = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-font-bench-XXXXXX");
    jgraphics_init();
    return true;
  }();
  (void)started;
}

// Words of the printable characters, 10,000 in all.
std::string text() {
  std::string s;
  for (int i = 0; s.size() < 10000; ++i) s += (i % 7 == 6) ? ' ' : (char)(33 + (i * 13) % 94);
  return s;
}

std::string printable() {
  std::string s;
  for (char c = 32; c < 127; ++c) s += c;
  return s;
}

void BM_FontAdvance(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  const std::string t = text();
  font.Advance(t.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(font.Advance(t.c_str()));
}
BENCHMARK(BM_FontAdvance)->Unit(benchmark::kMillisecond);

void BM_FontBBox(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  const std::string t = text();
  font.BBox(t.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(font.BBox(t.c_str()));
}
BENCHMARK(BM_FontBBox)->Unit(benchmark::kMillisecond);

void BM_LayoutAtLineLength500(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  vek::FTSimpleLayout layout;
  layout.SetFont(&font);
  layout.SetLineLength(500);
  const std::string t = text();
  layout.Render(t.c_str());
  for (auto _ : state) layout.Render(t.c_str());
}
BENCHMARK(BM_LayoutAtLineLength500)->Unit(benchmark::kMillisecond);

void BM_FirstUseOfThePrintableGlyphs(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  const std::string p = printable();
  for (auto _ : state) {
    font.FaceSize(kSize);  // drops every glyph
    benchmark::DoNotOptimize(font.Advance(p.c_str()));
  }
}
BENCHMARK(BM_FirstUseOfThePrintableGlyphs)->Unit(benchmark::kMillisecond);

// The engine started, a 64 x 48 context current and a state bound, as while
// a text object draws; false without a GL display.
// The attributes of a "3d" text object that a face reads: its glyphs are
// outlines then.
struct SolidTarget {
  t_object ob;
  t_symbol *mode;
  t_atom_long slant, weight, fontsize;
  float precision, tracking;
};

t_object *solidTarget() {
  static t_object *target = [] {
    t_class *k = class_new("fontbench_target", (method) nullptr, (method) nullptr, sizeof(SolidTarget), 0L, 0);
    class_addattr(k, attr_offset_new("mode", gensym("symbol"), 0, nullptr, nullptr, offsetof(SolidTarget, mode)));
    class_addattr(k, attr_offset_new("slant", gensym("long"), 0, nullptr, nullptr, offsetof(SolidTarget, slant)));
    class_addattr(k, attr_offset_new("weight", gensym("long"), 0, nullptr, nullptr, offsetof(SolidTarget, weight)));
    class_addattr(k,
                  attr_offset_new("fontsize", gensym("long"), 0, nullptr, nullptr, offsetof(SolidTarget, fontsize)));
    class_addattr(k, attr_offset_new("precision", gensym("float32"), 0, nullptr, nullptr,
                                     offsetof(SolidTarget, precision)));
    class_addattr(k, attr_offset_new("tracking", gensym("float32"), 0, nullptr, nullptr,
                                     offsetof(SolidTarget, tracking)));
    class_register(gensym("nobox"), k);
    auto *t = static_cast<SolidTarget *>(object_alloc(k));
    t->mode = gensym("3d");
    t->slant = t->weight = 0;
    t->fontsize = kSize;
    t->precision = t->tracking = 1.0f;
    return &t->ob;
  }();
  return target;
}

bool drawing() {
  static const bool ok = [] {
    start();
    m_obj_init();
    ext_main(nullptr);
    // The matrix framework makes its classes and symbols (the chunks'
    // "float32") on its first object call: ask it for a class it lacks.
    if (rvx_object_new(gensym("fontbench_no_such_class"))) return false;
    if (vekstatus_initgl() != KERR_NONE || !rvx_gl_available()) return false;
    t_rvx_gl_context *context = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
    if (!context) return false;
    rvx_gl_set_context(context);
    t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
    if (!s) return false;
    rvx_gl_state_begin(s);
    return true;
  }();
  return ok;
}

void BM_ExtrudedPrintableGlyphs(benchmark::State &state) {
  if (!drawing()) {
    state.SkipWithError("no GL display");
    return;
  }
  vek::setFontTarget(solidTarget());
  vek::FTExtrudeFont font("Liberation Sans");
  font.Depth(0.2f);
  const std::string p = printable();
  for (auto _ : state) {
    font.FaceSize(kSize);  // drops every glyph
    benchmark::DoNotOptimize(font.Advance(p.c_str()));
  }
  vek::setFontTarget(nullptr);
}
BENCHMARK(BM_ExtrudedPrintableGlyphs)->Unit(benchmark::kMillisecond);

void BM_GatherChunksOfA200GlyphLine(benchmark::State &state) {
  if (!drawing()) {
    state.SkipWithError("no GL display");
    return;
  }
  vek::setFontTarget(solidTarget());
  vek::FT_Face face = nullptr;
  if (vek::FT_New_Face(nullptr, "Liberation Sans", 0, &face, solidTarget()) != 0) {
    state.SkipWithError("no face");
    return;
  }
  vek::FT_Set_Char_Size(face, 0, (long)kSize, 72, 72);
  vek::FT_Load_Glyph(face, 'O', 0);
  vek::FTExtrudeGlyph glyph(face->glyph, 0.2f, 0, 0, true);
  t_rvx_glchunk *chain = glyph.Impl()->Chunks();
  if (!chain) {
    state.SkipWithError("no chunks");
    return;
  }
  t_rvx_gl_text text{};
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) rvx_gl_text_addchunks(&text, chain, 10.0f * (float)i, 0.0f);
    if (!text.chunk_chain) state.SkipWithError("nothing gathered");
    state.PauseTiming();
    rvx_gl_text_collect_free(&text);
    state.ResumeTiming();
  }
  t_rvx_glchunk *copy = nullptr;
  rvx_glchunk_copy(&copy, chain);
  glchunk_flatten(copy);
  t_rvx_matrix_info info;
  object_method(copy->m_vertex, _rvx_sym_getinfo, &info);
  state.counters["vertices_a_glyph"] = (double)info.dim[0];
  rvx_glchunk_delete(copy);
  vek::FT_Done_Face(face);
  vek::setFontTarget(nullptr);
}
BENCHMARK(BM_GatherChunksOfA200GlyphLine)->Unit(benchmark::kMillisecond);

}  // namespace
