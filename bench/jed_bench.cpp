// The text editor window: opening a 5 MB UTF-8 text file (read, UTF-8
// check, document load, first paint of the frame) against the anchor, the
// same file read and loaded into a bare JUCE document (within 1.5 times
// it); and one keystroke in a 50,000-line document (insertion, the "dirty"
// update, the repaint of the changed line; within 4 ms). Run under
// xvfb-run (fonts and the window object).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "patcheredit/clipboard.h"
#include "texteditor/editor/JedFrameComponent.h"
#include "texteditor/editor/jed.h"
#include "zel/charset.h"
#include "zel/jwind.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace {

// 5u << 20 is 5 x 1,048,576 = 5,242,880 bytes. It is the lower bound for the generated file and
// also the per-run figure given to SetBytesProcessed, so the reported throughput leaves out the
// few bytes by which the last line overshoots.
constexpr size_t kBytes = 5u << 20;

// Each benchmark here calls this before its loop, so start-up is never timed. The function-local
// statics run once per process and in this order: JUCE is up before the window, clipboard and
// editor classes register. The initialiser is allocated and not deleted, which keeps JUCE alive
// until the process ends.
void startOnce() {
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static bool ready = [] {
    zel_bench::startKernel(ZEL_TARGET_EDITOR, "/tmp/zeljedbenchXXXXXX");
    jwind_initclass();
    zel::patcheredit::clipboard_initclass();
    jed_initclass();
    return true;
  }();
  (void)ready;
}

// A 5 MB file of code-like UTF-8 lines in the temporary folder: its folder
// id and name.
struct BigFile {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "big.txt";
  BigFile() {
    const std::string folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                   .getChildFile("zeljedbench")
                                   .getFullPathName()
                                   .toStdString();
    juce::File(folder).createDirectory();
    std::string text;
    // The loop stops after the line that reaches kBytes, so the text can overshoot by part of a
    // line. With a six-digit i a line is 44 bytes, well within the 128 spare, so the string does
    // not reallocate.
    text.reserve(kBytes + 128);
    for (int i = 0; text.size() < kBytes; ++i)
      text += "var line" + std::to_string(i) + " = \"caf\xc3\xa9\" + compute(" + std::to_string(i) + ");\n";
    juce::File(folder).getChildFile(name).replaceWithData(text.data(), text.size());
    char ignored[MAX_FILENAME_CHARS];
    path_frompathname(folder.c_str(), &path, ignored);
  }
};

// The file is written on the first call and shared by both opening benchmarks, which call this
// ahead of their timed loops.
BigFile &bigFile() {
  static BigFile f;
  return f;
}

void BM_OpenFiveMegabyteFileInAnEditor(benchmark::State &state) {
  startOnce();
  BigFile &f = bigFile();
  juce::Image canvas(juce::Image::ARGB, 640, 480, true);
  // A new editor is made in each run, so every paint measured is a first paint. The canvas is
  // reused because its allocation is not part of opening a file.
  for (auto _ : state) {
    char **h = nullptr;
    long size = 0;
    readtohandle(f.name, f.path, &h, &size);
    benchmark::DoNotOptimize(charset_isvalidutf8(*h, (t_ptr_size)size, nullptr));
    t_object *x = jed_new(nullptr, 1);
    object_method(x, gensym("settextwithlength"), (void *)*h, (void *)(intptr_t)size, gensym("utf-8"));
    sysmem_freehandle(h);
    JedFrameComponent *frame = nullptr;
    object_method(x, gensym("getcomponent"), &frame);
    frame->setBounds(0, 0, 640, 480);
    juce::Graphics g(canvas);
    frame->paintEntireComponent(g, false);
    // Freeing the editor is kept out of the figure, which covers opening alone.
    state.PauseTiming();
    object_free(x);
    state.ResumeTiming();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_OpenFiveMegabyteFileInAnEditor)->Unit(benchmark::kMillisecond);

void BM_AnchorReadAndReplaceAllContent(benchmark::State &state) {
  startOnce();
  BigFile &f = bigFile();
  for (auto _ : state) {
    char **h = nullptr;
    long size = 0;
    readtohandle(f.name, f.path, &h, &size);
    juce::CodeDocument document;
    // The byte count is passed explicitly, so the conversion does not depend on a terminating zero
    // in the handle.
    document.replaceAllContent(juce::String::fromUTF8(*h, (int)size));
    sysmem_freehandle(h);
    benchmark::DoNotOptimize(document.getNumLines());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_AnchorReadAndReplaceAllContent)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInFiftyThousandLines(benchmark::State &state) {
  startOnce();
  t_object *x = jed_new(nullptr, 1);
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "\tvalue" + std::to_string(i) + " = value + " + std::to_string(i) + ";\n";
  object_method(x, gensym("settext"), (void *)text.c_str(), gensym("utf-8"));
  JedFrameComponent *frame = nullptr;
  object_method(x, gensym("getcomponent"), &frame);
  frame->setBounds(0, 0, 800, 600);
  JedCodeEditorComponent &code = frame->getEditor().getCodeEditor();
  // Lines count from 0 and the tab is column 0, so index 3 lies after "va": the first run turns
  // "value25000" into "vaxvalue"-style text within the word, and later runs keep typing from
  // there. The document therefore grows by one character per run.
  code.moveCaretTo(juce::CodeDocument::Position(frame->getEditor().getDocument(), 25000, 3), false);
  code.scrollToKeepCaretOnScreen();
  juce::Image canvas(juce::Image::ARGB, 800, 600, true);
  for (auto _ : state) {
    code.insertTextAtCaret("x");
    const int line = code.getCaretLine() - code.getFirstLineOnScreen();
    juce::Graphics g(canvas);
    g.reduceClipRegion(0, line * code.getLineHeight(), code.getWidth(), code.getLineHeight());
    code.paintEntireComponent(g, false);
  }
  object_attr_setchar(x, gensym("scratch"), 1);
  object_free(x);
}
BENCHMARK(BM_KeystrokeInFiftyThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
