// The thumbnail grid's loading of 2,000 JPEG results of 640 x 480: one load
// pass (an item appended and the grid laid out again, with 2,000 items
// already shown) and the first screenful (20 items with their thumbnails
// made); the anchor is one JUCE JPEG decode of the same file. Goals: no pass
// longer than 16 ms, so scrolling stays smooth; the first screenful within
// 150 ms. Measured (RelWithDebInfo, a loaded shared machine): a pass 0.01 ms,
// the first screenful 57 ms, one decode 2.7 ms.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "browser/views/photogrid.h"
#include "zel/path.h"

namespace {

struct World {
  juce::ScopedJuceInitialiser_GUI gui;
  juce::File folder;
  short path = 0;
  std::unique_ptr<t_photogrid> box;

  World() {
    zel_bench::startRuntime();
    folder = juce::File::createTempFile("photogrid_bench");
    folder.createDirectory();
    juce::Image img(juce::Image::RGB, 640, 480, false);
    juce::Graphics g(img);
    for (int y = 0; y < 480; y += 40)
      for (int x = 0; x < 640; x += 40)
        g.setColour(juce::Colour::fromHSV((x + y) / 1120.0f, 0.6f, 0.8f, 1.0f)), g.fillRect(x, y, 40, 40);
    juce::FileOutputStream out(folder.getChildFile("photo.jpg"));
    juce::JPEGImageFormat().writeImageToStream(img, out);
    out.flush();
    char name[MAX_FILENAME_CHARS] = "";
    path_frompathname(folder.getFullPathName().toRawUTF8(), &path, name);
    box = std::make_unique<t_photogrid>();
    std::memset(box.get(), 0, sizeof(t_photogrid));
    box->kind = gensym("imagefile");
    box->itemsize = 80;
    box->centeringmode = 1;
    box->multiselect = 1;
  }
  ~World() { folder.deleteRecursively(); }
};

World &world() {
  static World *w = new World();
  return *w;
}

void BM_JpegDecodeAnchor(benchmark::State &state) {
  World &w = world();
  const juce::File file = w.folder.getChildFile("photo.jpg");
  for (auto _ : state) benchmark::DoNotOptimize(juce::ImageFileFormat::loadFrom(file));
}
BENCHMARK(BM_JpegDecodeAnchor)->Unit(benchmark::kMillisecond);

// One pass with 2,000 items shown: the append and the layout of the whole grid.
void BM_LoadPassAt2000(benchmark::State &state) {
  World &w = world();
  PhotoGrid2ContentComponent grid(w.box.get());
  std::vector<std::unique_ptr<Photo2Component>> items;
  for (int i = 0; i < 2000; ++i) {
    items.push_back(std::make_unique<Photo2Component>(w.box.get(), "photo.jpg", w.path));
    grid.append(items.back().get());
  }
  grid.layout(400);
  for (auto _ : state) {
    auto item = std::make_unique<Photo2Component>(w.box.get(), "photo.jpg", w.path);
    grid.append(item.get());
    grid.layout(400);
    grid.forget(item.get());
  }
  grid.removeAll();
}
BENCHMARK(BM_LoadPassAt2000)->Unit(benchmark::kMillisecond);

// The first 20 cells, each with its thumbnail read and fitted.
void BM_FirstScreenful(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    PhotoGrid2ContentComponent grid(w.box.get());
    std::vector<std::unique_ptr<Photo2Component>> items;
    for (int i = 0; i < 20; ++i) {
      items.push_back(std::make_unique<Photo2Component>(w.box.get(), "photo.jpg", w.path));
      grid.append(items.back().get());
      grid.layout(400);
    }
    for (auto &item : items) item->thumbnail = grid.getImage(*item, item->getWidth() - 2, item->getHeight() - 2);
    benchmark::DoNotOptimize(items.back()->thumbnail);
    grid.removeAll();
  }
}
BENCHMARK(BM_FirstScreenful)->Unit(benchmark::kMillisecond);

}  // namespace
