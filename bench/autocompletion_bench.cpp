// The object box's completion queries, run on every keystroke: modes 0, 1
// and 2 in an ordinary patcher with 5,000 names in the name table and 2,000
// typing-history entries, and the name-space query over 3,000 registered
// classes. A keystroke must show within one frame, so each should stay
// under 1 ms.
//
// A fifth of the names begin with the typed "ab" and another fifth hold it
// later, so modes 0 and 1 list 1,000 names each, half of them in the
// history table: a harsh case. RelWithDebInfo, pinned to one core of a
// shared 15-core machine with other builds running (load 13-14), medians
// of 5 from two runs:
//   BM_BoxQuery/0         810-1,000 µs   BM_NamespaceQuery/0   320-370 µs
//   BM_BoxQuery/1         690-960 µs     BM_NamespaceQuery/1   270-310 µs
//   BM_BoxQuery/2          74-94 µs      BM_NamespaceQuery/2   200-220 µs
// What is left of modes 0 and 1 is the name table's scan of all 5,000 names
// (about 40%) and making and freeing the history table (about 30%).
// The completion window's whole pass over "ab" (both queries, both rankings
// of 1,000 names, the list's update) measured 2.5 ms and a 200-run
// description's layout 0.2 ms, under Xvfb on the same machine.
// Before: 15 ms each for the box query (the history was read by index,
// walking the list from its front each time) and 1 ms for the name-space
// query (all 3,000 names sorted on every keystroke).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_editing.h"
#include "patcherview/AutoCompletionComponent.h"
#include "uikit/HypertextComponent.h"
#include "zel/zel.h"

namespace {

// Name families: a fifth of the names begin with "ab", another fifth hold
// "ab" later on.
const char *const kFamilies[] = {"abc", "xab", "mix", "jit", "zel"};
constexpr long kNames = 5000, kHistory = 2000, kClasses = 3000;

std::string nameAt(long i) {
  char s[64];
  std::snprintf(s, sizeof s, "%s.name%ld", kFamilies[i % 5], i);
  return s;
}

t_object *boxIn(const char *space) {
  gensym("#P")->s_thing = nullptr;
  const char *json = R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"accell","id":"obj-1"}}]}})";
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json, (long)std::strlen(json), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  if (!p) return nullptr;
  if (space) object_method(p, gensym("setclassnamespace"), gensym(space));
  return jpatcher_getboxfromid(p, gensym("obj-1"));
}

void setUp() {
  static bool done = [] {
    zel_bench::startEditingWithCells("/tmp/zel-acbench-XXXXXX", "accell");
    for (long i = 0; i < kNames; ++i) nametab_add(gensym(nameAt(i).c_str()), gensym("acfile"), nullptr, nullptr);
    for (long i = 0; i < kHistory; ++i)
      userhistory_add(gensym("newobj"), gensym(nameAt(i * 2).c_str()), gensym("object"), nullptr);
    for (long i = 0; i < kClasses; ++i) {
      t_class *k = class_new(nameAt(i).c_str(), nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_register(gensym("acbenchcode"), k);
    }
    return true;
  }();
  (void)done;
}

void query(benchmark::State &state, t_object *box, const char *text) {
  const long mode = (long)state.range(0);
  long found = 0;
  for (auto _ : state) {
    long count = 0, sort = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *history = nullptr;
    object_method(box, gensym("autocompletion_query"), text, (void *)(t_ptr_int)mode, &count, &names, &kinds,
                  &history, &sort);
    found = count;
    benchmark::DoNotOptimize(names);
    sysmem_freeptr(names);
    sysmem_freeptr(kinds);
    if (history) object_free(history);
  }
  state.counters["found"] = (double)found;
}

void BM_BoxQuery(benchmark::State &state) {
  setUp();
  static t_object *box = boxIn(nullptr);
  query(state, box, "ab");
}
BENCHMARK(BM_BoxQuery)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_NamespaceQuery(benchmark::State &state) {
  setUp();
  static t_object *box = boxIn("acbenchcode");
  query(state, box, "ab");
}
BENCHMARK(BM_NamespaceQuery)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One completion pass as a keystroke runs it: the box's two queries, both
// rankings and the list's update, in the window over an editor holding "ab"
// (a pass must show within one frame; goal under 10 ms). Needs a display.
void BM_CompletionPass(benchmark::State &state) {
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display");
    return;
  }
  setUp();
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static t_object *box = boxIn(nullptr);
  juce::TextEditor editor;
  editor.setBounds(100, 100, 200, 22);
  editor.setText("ab", false);
  editor.setCaretPosition(2);
  AutoCompletionComponent window(nullptr, &editor, box, 2);
  long rows = 0;
  for (auto _ : state) {
    window.tryToComplete(false);
    rows = window.getNumRows();
  }
  window.removeListBox();
  state.counters["rows"] = (double)rows;
}
BENCHMARK(BM_CompletionPass)->Unit(benchmark::kMillisecond);

// Laying out a description of 200 runs, a tenth of them links.
void BM_HypertextRelayout(benchmark::State &state) {
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  HypertextComponent view(nullptr);
  view.setSize(350, 60);
  const juce::Font font(11.0f);
  for (int i = 0; i < 200; ++i) {
    if (i % 10 == 0)
      view.appendLink("metro", "object metro", "", font, juce::Colours::blue);
    else
      view.appendText(i % 7 == 0 ? ", and" : "words", font, juce::Colours::black);
  }
  for (auto _ : state) view.relayout();
}
BENCHMARK(BM_HypertextRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
