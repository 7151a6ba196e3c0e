// The code editors' colouring: 1 MB of JavaScript and of expression text
// read token by token by the two own tokenisers, against JUCE's C++
// tokeniser over the same bytes (the anchor: within 1.5 times it), and a
// coloured JavaScript editor repainting its 60 visible lines after each
// scroll (within 8 ms, inside a 60 Hz frame). Run under xvfb-run (fonts).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "texteditor/editor/ExprCodeTokeniser.h"
#include "texteditor/editor/JSCodeTokeniser.h"
#include "texteditor/editor/JedCodeEditorComponent.h"
#include "zel/zel.h"

namespace {

// 1,048,576 bytes is the least text a pass reads and the figure the throughput is worked out from.
constexpr size_t kBytes = 1 << 20;
constexpr int kVisibleLines = 60;

// Nine lines mixing both comment styles, a hex and an exponent number, an escaped quote and
// multi-character operators, so that a pass takes many different token branches.
const char kJavaScript[] =
    "// move every point of the list by its step\n"
    "function step(points, dt) {\n"
    "\tvar total = 0x1f, scale = 1.5e-3;\n"
    "\tfor (var i = 0; i < points.length; i++) {\n"
    "\t\tpoints[i].x += points[i].dx * dt >>= 1; /* kept */\n"
    "\t\tif (points[i].name != \"origin\") total -= 1;\n"
    "\t}\n"
    "\treturn total;\n"
    "}\n";

const char kExpression[] =
    "// a one-pole filter with a named constant\n"
    "Param gain(0.5);\n"
    "History last(0);\n"
    "coeff = exp(-twopi * 440 / samplerate);\n"
    "out1 = in1 * (1 - coeff) + last * coeff;\n"
    "last = out1 * gain;\n"
    "if (out1 > 0.99) { out2 = 1; } else { out2 = 0; }\n";

void startOnce() {
  // Held by a static pointer and never deleted, so JUCE is set up once however many benchmarks run
  // and is not torn down at exit.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  zel_bench::startKernel(ZEL_TARGET_EDITOR);
}

std::string repeated(const char *text) {
  std::string s;
  // Whole copies are appended, so the text can pass kBytes by less than one sample. Both samples
  // are shorter than 512 characters, so the string never reallocates.
  s.reserve(kBytes + 512);
  while (s.size() < kBytes) s += text;
  return s;
}

// The document is filled once, outside the timing; each iteration then walks the whole text with a
// new iterator. Every tokeniser goes through this same loop, so their times differ only by
// readNextToken.
template <class Tokeniser>
void tokenise(benchmark::State &state, const char *sample) {
  startOnce();
  juce::CodeDocument document;
  document.replaceAllContent(juce::String::fromUTF8(repeated(sample).c_str()));
  Tokeniser tokeniser;
  for (auto _ : state) {
    juce::CodeDocument::Iterator source(document);
    int tokens = 0;
    // JUCE's tokeniser does not move at the end of the text: stop there.
    for (int at = -1; !source.isEOF() && source.getPosition() != at; ++tokens) {
      at = source.getPosition();
      benchmark::DoNotOptimize(tokeniser.readNextToken(source));
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}

void BM_JavaScriptTokeniser(benchmark::State &state) { tokenise<JSCodeTokeniser>(state, kJavaScript); }
void BM_ExpressionTokeniser(benchmark::State &state) { tokenise<ExprCodeTokeniser>(state, kExpression); }
void BM_AnchorCPlusPlusTokeniserOverJavaScript(benchmark::State &state) {
  tokenise<juce::CPlusPlusCodeTokeniser>(state, kJavaScript);
}
void BM_AnchorCPlusPlusTokeniserOverExpression(benchmark::State &state) {
  tokenise<juce::CPlusPlusCodeTokeniser>(state, kExpression);
}
BENCHMARK(BM_JavaScriptTokeniser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorCPlusPlusTokeniserOverJavaScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpressionTokeniser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorCPlusPlusTokeniserOverExpression)->Unit(benchmark::kMillisecond);

void BM_ScrollRepaintOfSixtyLines(benchmark::State &state) {
  startOnce();
  juce::CodeDocument document;
  std::string text;
  // 40 copies of nine lines give about 360 lines, which leaves about 300 for scrolling once a
  // screenful is taken off.
  for (int i = 0; i < 40; ++i) text += kJavaScript;
  document.replaceAllContent(juce::String::fromUTF8(text.c_str()));
  JSCodeTokeniser tokeniser;
  // Declared after the document and the tokeniser it is given, so it is destroyed before them.
  JedCodeEditorComponent editor(document, &tokeniser);
  const int height = editor.getLineHeight() * kVisibleLines;
  editor.setBounds(0, 0, 800, height);
  juce::Image canvas(juce::Image::ARGB, 800, height, true);
  // Must stay above zero, since it is the divisor below: the text has to be longer than
  // kVisibleLines.
  const int range = document.getNumLines() - kVisibleLines;
  int line = 0;
  for (auto _ : state) {
    // Moves on 7 lines and wraps before the last screenful, so successive frames start at
    // different lines and stay full of text.
    line = (line + 7) % range;
    editor.scrollToLine(line);
    juce::Graphics g(canvas);
    editor.paintEntireComponent(g, false);
  }
}
BENCHMARK(BM_ScrollRepaintOfSixtyLines)->Unit(benchmark::kMillisecond);

}  // namespace
