// A markup text of 5,000 words with a hundred links and font runs laid out
// into a 300-pixel-wide view, the size of the reference sidebar's details
// pane, which lays out at every selection: the parse and the layout
// together (BM_ParseAndLayout), against the anchor of the same runs handed
// to the hypertext view directly and laid out (BM_RunsLayout). Target: the
// parse and layout within twice the anchor and under 16 ms. Run under
// xvfb-run (JUCE fonts).
//
// RelWithDebInfo on a shared machine under load (13): both about 52 ms, so
// the parse adds next to nothing to the layout. Both miss the 16 ms: the
// view builds its text layout twice when the text is taller than the
// viewport (once at the full width, once beside the scroll bar), and JUCE's
// layout of 5,000 words takes about 25 ms each time. Before, the component
// laid the text out five times per pass (135 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "texteditor/markup/layout.h"
#include "texteditor/markup/markup.h"

namespace {

struct Piece {
  juce::String text;
  juce::Font font;
  juce::Colour colour;
  bool link = false;
  juce::String target;
};

void startOnce() {
  // Kept to the end of the run: JUCE shut down among the statics at exit
  // would free its shut-down list twice.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-markup-bench-XXXXXX",
                         [] { markup_initclass(); }, false);
}

// 5,000 words: every 50th word a link, every 50th (offset) word in a font
// run, a bold word now and then and a line break every 500 words.
std::string source() {
  std::string s;
  for (int i = 0; i < 5000; ++i) {
    const std::string word = "word" + std::to_string(i % 97);
    if (i % 50 == 0)
      s += "<a href=\"object " + word + "\">" + word + "</a> ";
    else if (i % 50 == 25)
      s += "<font face=\"Liberation Serif\" size=\"14\" color=\"#336699\">" + word + "</font> ";
    else if (i % 13 == 0)
      s += "<b>" + word + "</b> ";
    else
      s += word + " ";
    if (i % 500 == 499) s += "<br/>\n";
  }
  return s;
}

bool layOut(MarkupComponent &view, const std::string &text) {
  auto *l = static_cast<t_layout *>(object_new(gensym("nobox"), gensym("layout")));
  if (!l) return false;
  const t_jrgba black{0, 0, 0, 1}, blue{0, 0, 1, 1};
  object_method(l, gensym("setcomponent"), &view);
  object_method(l, gensym("setinitialfont"), gensym("Liberation Sans"), (void *)(intptr_t)12, &black);
  object_method(l, gensym("setlinkstyle"), (void *)(intptr_t)0, (void *)(intptr_t)1, &blue);
  object_method(l, gensym("initparsing"), text.c_str(), nullptr);
  const bool ok = object_method(l, gensym("parse")) != nullptr;
  freeobject(&l->ob);
  view.resized();
  return ok;
}

void BM_ParseAndLayout(benchmark::State &state) {
  startOnce();
  const std::string text = source();
  MarkupComponent view(nullptr, true);
  view.setSize(300, 120);
  for (auto _ : state) {
    if (!layOut(view, text)) {
      state.SkipWithError("the text did not parse");
      break;
    }
  }
  state.counters["links"] = view.getLayout()->getNumLinks();
  state.counters["height"] = view.getLayout()->getHeight();
}
BENCHMARK(BM_ParseAndLayout)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void BM_RunsLayout(benchmark::State &state) {
  startOnce();
  MarkupComponent view(nullptr, true);
  view.setSize(300, 120);
  layOut(view, source());
  // The runs the parse handed over, replayed.
  HypertextComponent *h = view.getLayout();
  std::vector<Piece> pieces;
  const juce::AttributedString &s = h->getText();
  for (int i = 0; i < s.getNumAttributes(); ++i) {
    const auto &a = s.getAttribute(i);
    Piece p{s.getText().substring(a.range.getStart(), a.range.getEnd()), a.font, a.colour};
    for (int k = 0; k < h->getNumLinks(); ++k)
      if (h->getLink(k)->start == a.range.getStart()) {
        p.link = true;
        p.target = h->getLink(k)->target;
      }
    pieces.push_back(p);
  }
  for (auto _ : state) {
    h->clear();
    for (const Piece &p : pieces) {
      if (p.link)
        h->appendLink(p.text, p.target, {}, p.font, p.colour);
      else
        h->appendText(p.text, p.font, p.colour);
    }
    h->relayout();
  }
  state.counters["links"] = h->getNumLinks();
}
BENCHMARK(BM_RunsLayout)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// A hostile text: 1 MB of font tags, each opened inside the one before
// with a word in it, then all closed. Every run asks for the style in force,
// so a style looked up by walking the tags made this cubic (4,600 tags took
// 74 s). Target: parse and layout of the 1 MB well under a second; with the
// resolved style on top of the stack, 232 ms (207 ms CPU) on the shared
// machine under load, RelWithDebInfo.
std::string nestedFonts() {
  std::string open, close;
  for (int i = 0; open.size() + close.size() < (1 << 20); ++i) {
    open += i % 7 == 0 ? "<font size=\"13\">a " : "<font>a ";
    close += "</font>";
  }
  return open + close;
}

void BM_NestedFontTags(benchmark::State &state) {
  startOnce();
  const std::string text = nestedFonts();
  MarkupComponent view(nullptr, true);
  view.setSize(300, 120);
  for (auto _ : state) {
    if (!layOut(view, text)) {
      state.SkipWithError("the text did not parse");
      break;
    }
  }
  state.counters["bytes"] = (double)text.size();
}
BENCHMARK(BM_NestedFontTags)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
