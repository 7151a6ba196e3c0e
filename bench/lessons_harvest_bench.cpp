// The harvest the first lessons sidebar of a run waits for: 200 lesson files
// in 5 package "lessons" folders (two levels deep), each with a 400 x 300
// PNG cover picture. Anchor: reading the same 200 files as dictionaries.
// Goal: the harvest within 300 ms.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "browser/learning/learning_testing.h"
#include "browser/learning/lessonbrowser.h"
#include "zel/dictionary.h"
#include "zel/path.h"

namespace {

constexpr int kFolders = 5, kPerFolder = 40;

struct Fixture {
  // One path id for each package's "lessons" folder, the only folders handed to the harvest.
  std::vector<short> folders;
  // Each lesson as the id of the folder it lies in, which may be a "topic" folder, and its file
  // name.
  std::vector<std::pair<short, std::string>> files;
};

Fixture &fixture() {
  // Built on the first call and kept until the process ends, so both benchmarks share one set of
  // files. Each asks for it before its timed loop, which keeps the set-up out of the figures.
  static Fixture *f = [] {
    static auto *gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    zel_bench::startKernel(0x21, "/tmp/zelbench-lessons-XXXXXX");
    auto *fx = new Fixture;
    const juce::File root =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zellessonsbench");
    // The folder's name is fixed, so files left by an earlier run go first; leftovers would upset
    // the exact count checked after the harvest.
    root.deleteRecursively();
    juce::Image cover(juce::Image::RGB, 400, 300, true);
    {
      juce::Graphics g(cover);
      g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0, 0, juce::Colours::blue, 400, 300, false));
      g.fillAll();
    }
    for (int p = 0; p < kFolders; ++p) {
      const juce::File lessons = root.getChildFile("package" + juce::String(p)).getChildFile("lessons");
      const juce::File deep = lessons.getChildFile("topic");
      deep.createDirectory();
      for (int i = 0; i < kPerFolder; ++i) {
        // Even numbers go to "lessons" and odd ones to "topic", 20 each per package. The picture
        // lies beside its lesson: l2_3.png and l2_3.zellesson are both in package2/lessons/topic.
        const juce::File dir = i % 2 ? deep : lessons;
        const std::string base = "l" + std::to_string(p) + "_" + std::to_string(i);
        {
          // The inner block ends the stream's life here, which flushes and closes the picture.
          juce::FileOutputStream out(dir.getChildFile(juce::String(base) + ".png"));
          juce::PNGImageFormat().writeImageToStream(cover, out);
        }
        const std::string json =
            "{\"metadata\":{\"title\":\"Lesson " + base + "\",\"description\":\"What " + base +
            " teaches\",\"id\":\"" + base + "\",\"sequence\":" + std::to_string(i) +
            ",\"estimated_time\":10,\"level\":\"intro\",\"topics\":[\"sound\"]},\"files\":{\"start_patcher\":\"" +
            base + ".zelpat\",\"coverimage\":\"" + base + ".png\"}}";
        dir.getChildFile(juce::String(base) + ".zellesson").replaceWithText(json);
        short path = 0;
        char name[MAX_FILENAME_CHARS] = "";
        path_frompathname(dir.getFullPathName().toRawUTF8(), &path, name);
        fx->files.emplace_back(path, base + ".zellesson");
      }
      short path = 0;
      char name[MAX_FILENAME_CHARS] = "";
      path_frompathname(lessons.getFullPathName().toRawUTF8(), &path, name);
      fx->folders.push_back(path);
    }
    return fx;
  }();
  return *f;
}

void BM_LessonsHarvest(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) zel::learning::lessonbrowser_harvestfolders(f.folders);
  // Exactly 5 x 40 = 200 must be listed after the last pass. A harvest that stayed in the top
  // folders would give 100, and one that added to the previous pass's list would give too many.
  if (zel::learning::lessonbrowser_lessons().size() != size_t(kFolders * kPerFolder))
    state.SkipWithError("the harvest did not list every lesson");
}
BENCHMARK(BM_LessonsHarvest)->Unit(benchmark::kMillisecond);

void BM_LessonsReadAsDictionaries(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state)
    for (const auto &file : f.files) {
      // Null again for each file, so a read that sets nothing leaves nothing to free. Freeing
      // counts in the measured time.
      t_dictionary *d = nullptr;
      dictionary_read(file.second.c_str(), file.first, &d);
      benchmark::DoNotOptimize(d);
      if (d) object_free(d);
    }
}
BENCHMARK(BM_LessonsReadAsDictionaries)->Unit(benchmark::kMillisecond);

}  // namespace
