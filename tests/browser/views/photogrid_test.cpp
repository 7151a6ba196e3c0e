// The thumbnail grid: its layout, the load that takes one result per queue
// pass, the shared item cache, fitting pictures into cells, snippets, SVG
// and placeholder items, hover, selection, previews and drags.
#include <cstring>

#include "browser/views/photogrid_testing.h"
#include "browser/views/views_neighbours_internal.h"
#include "graphics/jgraphics_internal.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/jgraphics_surface.h"
#include "zel/path.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

using dataview::near;

struct Supplier {
  t_object ob;
  std::vector<std::string> *log;
};

// The class is built once, on the first call, since the static is initialised by the lambda. The
// plus sign before each handler turns a captureless lambda into a plain function pointer, so a
// handler can reach its state through x alone.
t_class *supplierClass() {
  static t_class *c = [] {
    t_class *k = class_new("viewstestsupplier", nullptr, nullptr, sizeof(Supplier), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Supplier *x, long w, long h) {
                      x->log->push_back("imagedimensions " + std::to_string(w) + " " + std::to_string(h));
                    }),
                    "imagedimensions", atomtype_cant, 0);
    // Answers with a new 40 x 40 orange picture for any index and keeps no reference to the
    // surface it passes out.
    class_addmethod(k, zel::asMethod(+[](Supplier *x, long index, const char *, long, t_jsurface **out) {
                      x->log->push_back("supplyimage " + std::to_string(index));
                      juce::Image img(juce::Image::RGB, 40, 40, true);
                      img.clear(img.getBounds(), juce::Colours::orange);
                      *out = jgraphics_image_surface_create_from_juce_image(img);
                    }),
                    "supplyimage", atomtype_cant, 0);
    // Logs the index and then the play flag, so "playpreview 1 0" means that item 1 is told to
    // stop.
    class_addmethod(k, zel::asMethod(+[](Supplier *x, t_object *, long index, const char *, long, long play) {
                      x->log->push_back("playpreview " + std::to_string(index) + " " + std::to_string(play));
                    }),
                    "playpreview", atomtype_cant, 0);
    return k;
  }();
  return c;
}

// Colours each pixel through the callback, which gets x and y in picture coordinates.
void writePng(const std::string &file, int w, int h, const std::function<juce::Colour(int, int)> &colour) {
  juce::Image img(juce::Image::RGB, w, h, true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelAt(x, y, colour(x, y));
  juce::File f(file);
  // A juce::FileOutputStream on an existing file starts at its end, so without the delete a second
  // picture of the same name would be appended after the first one.
  f.deleteFile();
  juce::FileOutputStream out(f);
  juce::PNGImageFormat().writeImageToStream(img, out);
}

juce::Colour solid(juce::Colour c, int, int) { return c; }

// Each test gets its own folder of pictures and fills state.results and state.rows, the
// controller's answers to the grid. A usual test writes files, adds results, makes a box, listens
// to it, shows it and then calls load().
class PhotoGrid : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &folderId, name), 0);
    // The old default path is kept for TearDown, as the setting outlives the test. With the test
    // folder as default, a bare file name such as the one given to additem can be found there.
    previous = path_getdefault();
    path_setdefault(folderId, 0);
  }
  void TearDown() override {
    // The fixture owns the suppliers. They go before the base class tears down, while the log they
    // point to is still there.
    for (t_object *s : suppliers) freeobject(s);
    ViewsTest::TearDown();
    path_setdefault(previous, 0);
  }
  // A result of the file in the folder.
  void result(const std::string &filename, const std::string &in = "") {
    // Adds one entry to both lists, so that row n stays the title of result n. An empty folder
    // argument stands for the fixture's own folder.
    t_dictionary *d = dictionary_new();
    t_dictionary *meta = dictionary_new();
    // The browser model writes the folder as a string.
    dictionary_appendstring(meta, gensym("path"), (in.empty() ? folder.path() : in).c_str());
    dictionary_appendsym(d, gensym("filename"), gensym(filename.c_str()));
    dictionary_appenddictionary(d, gensym("metadata"), reinterpret_cast<t_object *>(meta));
    state.results.push_back(d);
    state.rows.push_back(filename);
  }
  // Writes a picture of one colour, into the fixture's folder unless another is given.
  void picture(const std::string &name, int w, int h, juce::Colour c, TempFolder *in = nullptr) {
    writePng((in ? in : &folder)->file(name), w, h, [c](int x, int y) { return solid(c, x, y); });
  }
  // Runs the main queue one pass at a time until the load has told its clients.
  int load(t_object *b) {
    // The refresh message starts a load that is carried on by the queue. The box must have been
    // passed to listen() before, or its results_refreshed is not counted and the loop runs to its
    // limit.
    object_method(b, gensym("refresh"));
    int passes = 0;
    // Ends when one more notification has been heard than at the end of the previous load, or
    // after 500 passes so that a stalled load cannot hang the test.
    for (; passes < 500 && heardCount("results_refreshed") == refreshedBefore; ++passes) {
      // The controller logs its calls, so the growth of the getnthresult entries over one
      // sched_dequeue() is the number of results fetched in that pass.
      const size_t before = std::count_if(state.log.begin(), state.log.end(),
                                          [](const std::string &l) { return l.rfind("getnthresult", 0) == 0; });
      sched_dequeue();
      const size_t after = std::count_if(state.log.begin(), state.log.end(),
                                         [](const std::string &l) { return l.rfind("getnthresult", 0) == 0; });
      EXPECT_LE(after - before, 1u) << "one result per pass";
    }
    // Stored for the next call: a second load in the same test must wait for its own notification
    // and not be satisfied by this one.
    refreshedBefore = heardCount("results_refreshed");
    settle();
    return passes;
  }
  t_object *supplier() {
    auto *s = static_cast<Supplier *>(object_alloc(supplierClass()));
    s->log = &state.log;
    suppliers.push_back(&s->ob);
    return &s->ob;
  }
  // Gives null when the box has no view in the patcher view, so callers assert on it before use.
  PhotoGrid2ContentComponent *content(t_object *pv, t_object *b) {
    auto *g = in<PhotoGrid2Component>(pv, b);
    return g ? &g->content() : nullptr;
  }
  // Paints the grid so that every item makes its thumbnail.
  static void paintAll(PhotoGrid2ContentComponent *c) {
    // The size is kept at 1 or more because a JUCE image without area is not valid to draw into.
    // The picture itself is thrown away; the call matters for the thumbnails the items make while
    // painting.
    juce::Image img(juce::Image::ARGB, std::max(1, c->getWidth()), std::max(1, c->getHeight()), true);
    juce::Graphics g(img);
    c->paintEntireComponent(g, false);
  }

  TempFolder folder;
  short folderId = 0, previous = 0;
  // The number of results_refreshed notifications heard up to the end of the last load().
  long refreshedBefore = 0;
  std::vector<t_object *> suppliers;
};

// The extra text goes straight after the rectangle inside the JSON object, so it has to begin with
// a comma, as in ,"itemsize":80.
std::string gridBox(int w, int h, const std::string &extra = "") {
  return R"({"zelclass":"photogrid","controllername":"gc","kind":"imagefile","patching_rect":[10,10,)" +
         std::to_string(w) + "," + std::to_string(h) + "]" + extra + "}";
}

// Two grids on one controller share the cached items, so the order of the loads matters: the
// narrow grid is measured first, while it still holds them.
TEST_F(PhotoGrid, LayoutColumnsCellsAndContentHeight) {
  controller("gc");
  for (int i = 0; i < 11; ++i) {
    picture("p" + std::to_string(i) + ".png", 10, 10, juce::Colours::red);
    result("p" + std::to_string(i) + ".png");
  }
  t_object *narrow = box(R"({"zelclass":"photogrid","controllername":"gc","patching_rect":[10,10,100,300]})");
  t_object *wide = box(gridBox(400, 300, R"(,"itemsize":80)"));
  t_object *empty = box(R"({"zelclass":"photogrid","patching_rect":[10,320,400,300]})");
  t_object *s = supplier();
  // Set before the load, so that the layout of the wide grid can report its cell size to the
  // supplier.
  object_attr_setobj(wide, gensym("imagesupplier"), s);
  t_object *pv = show();
  PhotoGrid2ContentComponent *n = content(pv, narrow), *w = content(pv, wide), *e = content(pv, empty);
  ASSERT_TRUE(n && w && e);
  EXPECT_EQ(e->getHeight(), 100) << "an empty grid";
  listen(wide);
  listen(narrow);
  load(narrow);
  EXPECT_EQ(n->columns, 2);
  EXPECT_EQ(n->items[0]->getWidth(), 50);
  // With two columns of 50, item 3 is in column 1 of row 1, which puts its corner at 50, 50.
  EXPECT_EQ(n->items[3]->getBounds(), juce::Rectangle<int>(50, 50, 50, 50));
  load(wide);
  EXPECT_EQ(w->columns, 5);
  EXPECT_EQ(w->items.size(), 11u) << "taken over from the first grid";
  EXPECT_EQ(n->items.size(), 0u) << "no grid keeps an item another took";
  // Eleven items in five columns need three rows, and 3 x 80 is 240. Item 10 opens the third row,
  // hence its corner at 0, 160.
  EXPECT_EQ(w->getHeight(), 240);
  EXPECT_EQ(w->items[10]->getBounds(), juce::Rectangle<int>(0, 160, 80, 80));
  EXPECT_GT(logged("imagedimensions 80 80"), 0);
}

TEST_F(PhotoGrid, LoadingSkipsResultsWithoutFileOrFolderAndTellsTheClientsAtTheEnd) {
  controller("gc");
  picture("a.png", 10, 10, juce::Colours::red);
  picture("b.png", 10, 10, juce::Colours::blue);
  result("a.png");
  // The row below is added by hand to keep both lists in step, which result() does for the others.
  state.results.push_back(dictionary_new());  // no metadata, no file name
  state.rows.push_back("none");
  result("b.png", folder.path() + "/no/such/folder");
  result("b.png");
  t_object *b = box(gridBox(400, 300));
  listen(b);
  t_object *pv = show();
  PhotoGrid2ContentComponent *c = content(pv, b);
  ASSERT_NE(c, nullptr);
  const int passes = load(b);
  // Each result costs a pass even when it is skipped, and finding the end takes one more: 4 + 1 =
  // 5. The check is a lower bound, as other work may share the queue.
  EXPECT_GE(passes, 5) << "four results, then the end";
  EXPECT_EQ(heardCount("results_refreshed"), 1);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[0]->name, "a.png");
  EXPECT_EQ(c->items[1]->name, "b.png");
  EXPECT_EQ(logged("results_itemselected -1"), 1) << "a refresh clears the controller's selection";
}

TEST_F(PhotoGrid, TheCacheKeepsItemsAcrossRefreshesAndKeysThemByFolderAndName) {
  controller("gc");
  TempFolder other;
  picture("same.png", 10, 10, juce::Colours::red);
  // The second file differs in colour, so a cache keyed by name alone would show red where blue is
  // expected.
  picture("same.png", 10, 10, juce::Colours::blue, &other);
  result("same.png");
  result("same.png", other.path());
  t_object *b = box(gridBox(400, 300));
  listen(b);
  t_object *pv = show();
  PhotoGrid2ContentComponent *c = content(pv, b);
  ASSERT_NE(c, nullptr);
  load(b);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_NE(c->items[0], c->items[1]) << "two files of one name are two items";
  paintAll(c);
  EXPECT_TRUE(near(c->items[0]->thumbnail.getPixelAt(5, 5), juce::Colours::red));
  EXPECT_TRUE(near(c->items[1]->thumbnail.getPixelAt(5, 5), juce::Colours::blue));
  // Taken after the first paint, because thumbnails are made on painting. Counted earlier, the
  // first reads would be mistaken for reads of the second load.
  const long reads = photogrid2_filereads();
  Photo2Component *first = c->items[0];
  load(b);
  paintAll(c);
  EXPECT_EQ(photogrid2_filereads(), reads) << "a repeated query reads no file";
  EXPECT_EQ(c->items[0], first);

  // Replacing a cache entry takes the old item out of the grid first.
  t_symbol *key = photogrid2_cachekey(folderId, "same.png");
  ASSERT_EQ(Photo2ComponentCache::get().find(key), first);
  // The cache takes ownership of the new item, and the pointer in first must not be used after
  // this call. The new item is not put into the grid, so the grid drops from two items to one.
  Photo2ComponentCache::get().store(key, std::make_unique<Photo2Component>(reinterpret_cast<t_photogrid *>(b),
                                                                            "same.png", folderId));
  ASSERT_EQ(c->items.size(), 1u);
  // The remaining item was number 1 and has moved up. Painting once more shows that the grid keeps
  // no pointer to the replaced item.
  EXPECT_EQ(c->items[0]->index, 0);
  paintAll(c);
}

// Mode 0 fills the square and crops: 200 x 100 becomes 156 x 78, and centring cuts 39 from the
// left. Pixel 5 then shows source column (5 + 39) / 0.78 = 56, in the green band; uncentred it
// shows column 6, in the red one.
TEST_F(PhotoGrid, FittingCropsOrFitsThePicture) {
  controller("gc");
  // 200 x 100: red, green and blue bands of 50, 100 and 50.
  writePng(folder.file("wide.png"), 200, 100, [](int x, int) {
    return x < 50 ? juce::Colours::red : x < 150 ? juce::Colour(0, 255, 0) : juce::Colours::blue;
  });
  picture("small.png", 20, 20, juce::Colours::red);
  picture("large.png", 300, 150, juce::Colours::blue);
  result("wide.png");
  // One case: box attributes, picture, the pixel to probe and its colour. In mode 1 the 20 x 20
  // picture is not enlarged and lies at the top left, so 40, 40 is background. The 300 x 150
  // picture shrinks to 78 x 39, so row 30 is blue and row 45 is background.
  struct Row {
    const char *extra;
    const char *file;
    juce::Point<int> at;
    juce::Colour want;
  } rows[] = {
      {R"(,"scalingmode":0,"centeringmode":1)", "wide.png", {5, 39}, juce::Colour(0, 255, 0)},
      {R"(,"scalingmode":0,"centeringmode":1)", "wide.png", {72, 39}, juce::Colour(0, 255, 0)},
      {R"(,"scalingmode":0,"centeringmode":0)", "wide.png", {5, 39}, juce::Colours::red},
      {R"(,"scalingmode":0,"centeringmode":0)", "wide.png", {72, 39}, juce::Colour(0, 255, 0)},
      {R"(,"scalingmode":1,"imagebgcolor":[1,1,1,1])", "small.png", {5, 5}, juce::Colours::red},
      {R"(,"scalingmode":1,"imagebgcolor":[1,1,1,1])", "small.png", {40, 40}, juce::Colours::white},
      {R"(,"scalingmode":1,"imagebgcolor":[1,1,1,1])", "large.png", {70, 30}, juce::Colours::blue},
      {R"(,"scalingmode":1,"imagebgcolor":[1,1,1,1])", "large.png", {70, 45}, juce::Colours::white},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.extra) + r.file);
    t_object *b = box(gridBox(400, 300, r.extra));
    auto *x = reinterpret_cast<t_photogrid *>(b);
    // The grid content is built directly on the box object, without a patcher view, so the test
    // decides when layout and image making happen.
    PhotoGrid2ContentComponent grid(x);
    Photo2Component item(x, r.file, folderId);
    grid.append(&item);
    grid.layout(400);
    // The cells are 80 wide here, and the picture gets 78 of that.
    const juce::Image t = grid.getImage(item, 78, 78);
    ASSERT_TRUE(t.isValid());
    EXPECT_TRUE(near(t.getPixelAt(r.at.x, r.at.y), r.want, 8));
    // The grid holds a plain pointer to an item on the stack, so the item is taken out before its
    // scope ends.
    grid.forget(&item);
    object_free(b);
  }
}

TEST_F(PhotoGrid, SnippetsSvgAndPlaceholderItems) {
  controller("gc");
  juce::Image img(juce::Image::RGB, 16, 16, true);
  img.clear(img.getBounds(), juce::Colours::red);
  juce::MemoryOutputStream png;
  juce::PNGImageFormat().writeImageToStream(img, png);
  const juce::String b64 = juce::Base64::toBase64(png.getData(), png.getDataSize());
  ASSERT_TRUE(folder.write("s.zelsnippet", R"({"patcher":{"snippetinfo":{"image":")" + b64.toStdString() + R"("}}})"));
  // Sixteen characters past the limit, so the text has to be turned down.
  std::string huge(kSnippetImageTextLimit + 16, 'A');
  ASSERT_TRUE(folder.write("huge.zelsnippet", R"({"patcher":{"snippetinfo":{"image":")" + huge + R"("}}})"));
  ASSERT_TRUE(folder.write("icon.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                       R"(<rect width="10" height="10" fill="#000000"/></svg>)"));
  t_object *b = box(R"({"zelclass":"photogrid","controllername":"gc","kind":"snippetfile","patching_rect":[10,10,400,300]})");
  auto *x = reinterpret_cast<t_photogrid *>(b);
  PhotoGrid2ContentComponent grid(x);
  Photo2Component snippet(x, "s.zelsnippet", folderId), big(x, "huge.zelsnippet", folderId), svg(x, "icon.svg", folderId),
      missing(x, "gone.png", folderId);
  // The order of appending gives the indices 0 to 3, which must match the rows set next: the
  // missing file is item 3 and gets the title "gone".
  for (Photo2Component *i : {&snippet, &big, &svg, &missing}) grid.append(i);
  state.rows = {"s", "huge", "icon", "gone"};
  grid.layout(400);
  EXPECT_TRUE(near(grid.getImage(snippet, 78, 78).getPixelAt(4, 4), juce::Colours::red));
  EXPECT_TRUE(grid.getImage(big, 78, 78).isNull()) << "a text beyond the limit is refused";
  // A snapshot runs the item's paint, and with it the attempt to load the picture. That is why the
  // failed flag is looked at after the snapshot.
  const juce::Image shownSvg = svg.createComponentSnapshot(svg.getLocalBounds());
  juce::Colour theme;
  jcolor_getjucecolor(gensym("patcherbrowser_results_lightrowbg"), theme);
  EXPECT_TRUE(near(shownSvg.getPixelAt(40, 40), theme.withAlpha(1.0f), 8)) << "recoloured from black";
  const juce::Image shownMissing = missing.createComponentSnapshot(missing.getLocalBounds());
  EXPECT_TRUE(missing.failed);
  // Counts nearly white pixels instead of comparing an image, so the check does not hang on the
  // exact shape of the font.
  int white = 0;
  for (int y = 0; y < 80; ++y)
    for (int xx = 0; xx < 80; ++xx) white += near(shownMissing.getPixelAt(xx, y), juce::Colours::white, 40);
  EXPECT_GT(white, 10) << "the title";
  // Taken over by another grid it stays a placeholder and reads nothing.
  PhotoGrid2ContentComponent other(x);
  // Appending to a second grid takes the item out of the first, which leaves three there. The
  // failed flag moves with the item.
  other.append(&missing);
  other.layout(400);
  EXPECT_EQ(grid.items.size(), 3u);
  const long reads = photogrid2_filereads();
  const juce::Image again = missing.createComponentSnapshot(missing.getLocalBounds());
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(photogrid2_filereads(), reads);
  int whiteAgain = 0;
  for (int y = 0; y < 80; ++y)
    for (int xx = 0; xx < 80; ++xx) whiteAgain += near(again.getPixelAt(xx, y), juce::Colours::white, 40);
  EXPECT_GT(whiteAgain, 10);
  other.forget(&missing);
  // The missing item is already gone from this grid, so forget() has to accept an item it does not
  // hold.
  for (Photo2Component *i : {&snippet, &big, &svg, &missing}) grid.forget(i);
  object_free(b);
}

TEST_F(PhotoGrid, HoverOverlayTitleAndPlayButton) {
  t_object *b = box(gridBox(400, 300, R"(,"playpreview":1)"));
  auto *x = reinterpret_cast<t_photogrid *>(b);
  PhotoGrid2ContentComponent grid(x);
  Photo2Component item(x, "gone.png", folderId);
  grid.append(&item);
  grid.layout(400);
  const juce::MouseEvent *none = nullptr;
  (void)none;
  juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {10, 10}, {}, 0, 0, 0, 0, 0, &item, &item,
                     juce::Time::getCurrentTime(), {10, 10}, juce::Time::getCurrentTime(), 1, false);
  // The handlers are called directly, so the fade is stepped without waiting for real time.
  // Entering sets 0.2 at once, one tick brings 0.4 and stops the timer; after leaving, two ticks
  // go back to 0.
  item.mouseEnter(e);
  EXPECT_FLOAT_EQ(item.overlayAlpha, 0.2f);
  EXPECT_TRUE(item.isTimerRunning());
  EXPECT_EQ(item.getTimerInterval(), 100);
  item.timerCallback();
  // Compared with a tolerance, since adding and subtracting 0.2 in floating point does not land
  // exactly on the round value.
  EXPECT_NEAR(item.overlayAlpha, 0.4f, 1e-4);
  EXPECT_FALSE(item.isTimerRunning());
  item.mouseExit(e);
  item.timerCallback();
  EXPECT_NEAR(item.overlayAlpha, 0.2f, 1e-4);
  item.timerCallback();
  EXPECT_NEAR(item.overlayAlpha, 0.0f, 1e-4);
  EXPECT_FALSE(item.isTimerRunning());
  // The button's area: x from w/2 - 12 to w/2 + 12, y from 20 to 44.
  struct Hit {
    int x, y;
    bool in;
  } hits[] = {{28, 20, true}, {51, 43, true}, {27, 30, false}, {52, 30, false}, {40, 19, false}, {40, 44, false}};
  for (const Hit &h : hits) EXPECT_EQ(item.overPlayButton({h.x, h.y}), h.in) << h.x << "," << h.y;
  grid.forget(&item);
  object_free(b);
}

TEST_F(PhotoGrid, TheTitleFillsTheUpperHalfAndTheSecondLineTheLower) {
  controller("gc");
  // A black picture, so that nearly white pixels can be taken for text.
  picture("t.png", 80, 80, juce::Colours::black);
  state.rows = {"Title"};
  t_object *b = box(gridBox(400, 300));
  auto *x = reinterpret_cast<t_photogrid *>(b);
  PhotoGrid2ContentComponent grid(x);
  Photo2Component item(x, "t.png", folderId);
  grid.append(&item);
  grid.layout(400);
  // Puts the item into the fully faded-in hover state by hand, paints it and counts the nearly
  // white pixels in rows y0 up to but not including y1.
  auto whiteIn = [&](int y0, int y1) {
    item.hover = true;
    item.overlayAlpha = 0.4f;
    const juce::Image img = item.createComponentSnapshot(item.getLocalBounds());
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int xx = 0; xx < 78; ++xx) n += near(img.getPixelAt(xx, y), juce::Colours::white, 60);
    return n;
  };
  EXPECT_EQ(whiteIn(1, 39), 0) << "a lone title sits in the lower half";
  EXPECT_GT(whiteIn(39, 78), 10);
  // Set between two snapshots without a new layout, so the text has to be asked for again on
  // painting. With a second line present the title moves to the upper half.
  state.dbl = "Second";
  EXPECT_GT(whiteIn(1, 39), 10);
  EXPECT_GT(whiteIn(39, 78), 10);
  EXPECT_GT(logged("results_getitem 0"), 0);
  grid.forget(&item);
  object_free(b);
}

TEST_F(PhotoGrid, SelectionByModifierKeys) {
  t_object *b = box(gridBox(400, 300));
  auto *x = reinterpret_cast<t_photogrid *>(b);
  PhotoGrid2ContentComponent grid(x);
  std::vector<std::unique_ptr<Photo2Component>> items;
  for (int i = 0; i < 6; ++i) {
    items.push_back(std::make_unique<Photo2Component>(x, "p.png", folderId));
    grid.append(items.back().get());
  }
  const auto cmd = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
  const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
  const juce::ModifierKeys plain;
  // One click with its modifiers, and the selection and anchor expected after it. Shift adds the
  // range from the anchor: with the anchor at 3, a click on 5 adds 4 and 5 and leaves 1 selected.
  struct Step {
    int index;
    juce::ModifierKeys mods;
    std::vector<int> selected;
    int anchor;
  } steps[] = {
      {1, plain, {1}, 1},
      {3, cmd, {1, 3}, 3},
      {5, shift, {1, 3, 4, 5}, 5},
      {4, plain, {1, 3, 4, 5}, 5},  // a click on a selected item changes nothing
      {5, cmd, {1, 3, 4}, 1},       // the anchor removed: the lowest selected
      {2, plain, {2}, 2},
      {9, plain, {}, -1},  // beyond the items
  };
  // The steps run on one grid, each starting from the selection the last one left, so they cannot
  // be reordered on their own. The counter names the failing step.
  int n = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE(n++);
    grid.selectItemsBasedOnModifierKeys(s.index, s.mods);
    EXPECT_EQ(grid.selectedIndices(), s.selected);
    EXPECT_EQ(grid.anchor, s.anchor);
  }
  grid.multiselect = 0;
  grid.selectItemsBasedOnModifierKeys(1, plain);
  grid.selectItemsBasedOnModifierKeys(3, cmd);
  EXPECT_EQ(grid.selectedIndices(), std::vector<int>{3}) << "without multiselect a click selects one";
  // There are six items, so 17 is dropped and the rest comes back in ascending order, with the
  // lowest as anchor. Multiselect is still 0 here: it limits clicks, not this call.
  grid.setSelection({4, 2, 17});
  EXPECT_EQ(grid.selectedIndices(), (std::vector<int>{2, 4}));
  EXPECT_EQ(grid.anchor, 2);
  // The items belong to the vector, which is destroyed before the grid, so the grid has to let go
  // of them first.
  grid.removeAll();
  object_free(b);
}

TEST_F(PhotoGrid, SelectedAttributeAndAPreviewOnASecondItemStopsTheFirst) {
  controller("gc");
  for (const char *n : {"a.png", "b.png", "c.png"}) {
    picture(n, 10, 10, juce::Colours::red);
    result(n);
  }
  t_object *b = box(gridBox(400, 300, R"(,"playpreview":1)"));
  t_object *s = supplier();
  listen(b);
  t_object *pv = show();
  PhotoGrid2ContentComponent *c = content(pv, b);
  ASSERT_NE(c, nullptr);
  load(b);
  ASSERT_EQ(c->items.size(), 3u);
  // Connected after the load, in time for the preview messages below.
  object_attr_setobj(b, gensym("imagesupplier"), s);
  t_atom set[2];
  atom_setlong(set, 2);
  // Index 7 is beyond the three items and is dropped, so reading the attribute back gives one
  // value.
  atom_setlong(set + 1, 7);
  object_attr_setvalueof(b, gensym("selected"), 2, set);
  // A zero count and a null pointer ask the getter to allocate the atoms, which the caller then
  // frees.
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(b, gensym("selected"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 2);
  sysmem_freeptr(av);

  Photo2Component *first = c->items[0], *second = c->items[1];
  // The middle of the width at height 30 is inside the play button, so the click toggles the
  // preview instead of selecting the item.
  ui::click(*first, {first->getWidth() / 2, 30});
  settle();
  EXPECT_TRUE(first->playing);
  EXPECT_EQ(logged("playpreview 0 1"), 1);
  ui::pump(400);
  ui::click(*second, {second->getWidth() / 2, 30});
  settle();
  EXPECT_FALSE(first->playing) << "the first stops showing as playing";
  EXPECT_TRUE(second->playing);
  EXPECT_EQ(logged("playpreview 1 1"), 1);
  ui::pump(400);
  ui::click(*second, {second->getWidth() / 2, 30});
  settle();
  EXPECT_FALSE(second->playing);
  EXPECT_EQ(logged("playpreview 1 0"), 1);
  EXPECT_EQ(c->selectedIndices(), std::vector<int>{2}) << "the play button leaves the selection";
}

TEST_F(PhotoGrid, TheDragImageCoversTheSelectedCellsAndTheControllerHearsDragStartAndEnd) {
  t_object *b = box(gridBox(400, 300));
  t_object *ctl = controller("gc");
  auto *x = reinterpret_cast<t_photogrid *>(b);
  // The grid is not shown in a view here, so the controller is put into the box directly.
  x->controller = ctl;
  PhotoGrid2ContentComponent grid(x);
  std::vector<std::unique_ptr<Photo2Component>> items;
  for (int i = 0; i < 10; ++i) {
    items.push_back(std::make_unique<Photo2Component>(x, "p.png", folderId));
    // Ready-made thumbnails, as no file p.png is written in this test.
    items.back()->thumbnail = juce::Image(juce::Image::RGB, 78, 78, true);
    items.back()->thumbnail.clear({0, 0, 78, 78}, juce::Colours::red);
    grid.append(items.back().get());
  }
  grid.layout(400);
  grid.setSelection({1, 7});
  juce::Point<int> offset;
  // In five columns of 80, item 1 starts at 80, 0 and item 7 at 160, 80. The area around both runs
  // from 80, 0 to 240, 160, so the image is 160 square and item 7 sits at 80, 80 in it.
  const juce::Image img = grid.dragImage(*items[7], offset);
  EXPECT_EQ(img.getWidth(), 160);
  EXPECT_EQ(img.getHeight(), 160);
  EXPECT_EQ(offset, juce::Point<int>(80, 80));
  // 60 % of 255 is 153. The pixel at 90, 10 belongs to the cell of item 2, which is inside the
  // area but not selected.
  EXPECT_NEAR(img.getPixelAt(10, 10).getAlpha(), 153, 2) << "60 % opaque";
  EXPECT_EQ(img.getPixelAt(90, 10).getAlpha(), 0) << "a cell not selected";
  object_method(b, gensym("dragstart"));
  object_method(b, gensym("dragend"));
  // The whole log is compared, so a further call to the controller would fail the test too.
  EXPECT_EQ(state.log, (std::vector<std::string>{"enableclickscreen 0", "enableclickscreen 1"}));
  grid.removeAll();
  // Set by hand above, so cleared by hand before the box is freed.
  x->controller = nullptr;
  object_free(b);
}

TEST_F(PhotoGrid, ItemsAreAddedByNameOnlyWithoutController) {
  controller("gc");
  picture("dropped.png", 10, 10, juce::Colours::red);
  t_object *free = box(R"({"zelclass":"photogrid","kind":"imagefile","patching_rect":[10,10,200,200]})");
  t_object *held = box(gridBox(200, 200));
  t_object *pv = show();
  PhotoGrid2ContentComponent *a = content(pv, free), *h = content(pv, held);
  ASSERT_TRUE(a && h);
  EXPECT_EQ((long)(t_atom_long)object_method(free, gensym("acceptsdrag")), 1);
  EXPECT_EQ((long)(t_atom_long)object_method(held, gensym("acceptsdrag")), 0);
  t_atom name;
  atom_setsym(&name, gensym("dropped.png"));
  // Both boxes get the same message. The one with a controller ignores it, because its items come
  // from the controller's results.
  object_method_typed(free, gensym("additem"), 1, &name, nullptr);
  object_method_typed(held, gensym("additem"), 1, &name, nullptr);
  // A name with no file in the folder adds nothing, so the count for the free box stays at 1.
  atom_setsym(&name, gensym("nothere.png"));
  object_method_typed(free, gensym("additem"), 1, &name, nullptr);
  EXPECT_EQ(a->items.size(), 1u);
  EXPECT_EQ(h->items.size(), 0u);
}

TEST_F(PhotoGrid, TwelvePicturesForAPerson) {
  controller("gc");
  for (int i = 0; i < 12; ++i) {
    const std::string n = "g" + std::to_string(i) + ".png";
    writePng(folder.file(n), 120, 90, [i](int px, int py) {
      // Each picture has its own hue and a checkerboard of 15-pixel tiles with brightness 0.4 or
      // 0.9, so neighbouring cells can be told apart.
      return juce::Colour::fromHSV(i / 12.0f, 0.7f, 0.4f + 0.5f * ((px / 15 + py / 15) % 2), 1.0f);
    });
    result(n);
  }
  t_object *b = box(gridBox(400, 300));
  listen(b);
  t_object *pv = show();
  PhotoGrid2ContentComponent *c = content(pv, b);
  ASSERT_NE(c, nullptr);
  load(b);
  ASSERT_EQ(c->items.size(), 12u);
  c->setSelection({2, 8});
  ui::mouseMove(*c->items[6], {40, 40});
  // Leaves time for the hover fade, which runs on a 100 ms timer, before the grid is captured.
  ui::pump(400);
  settle();
  auto *g = in<PhotoGrid2Component>(pv, b);
  const juce::Image shot = ui::snapshot(*g);
  // With cells of 80 the two points lie in items 2 and 1, which have different hues; an undrawn
  // grid would give the same background at both.
  EXPECT_FALSE(near(shot.getPixelAt(200, 10), shot.getPixelAt(120, 10), 2)) << "pictures are drawn";
  EXPECT_GT(c->items[6]->overlayAlpha, 0.0f);
  ui::saveSnapshotIfAsked(*g, "photogrid_twelve");
}

}  // namespace
}  // namespace zel::test::views
