// The drag list's grid of square pictures in real patcher views: columns
// by width, rebuilding, pictures read from generated files, items without
// picture painted by the client, selection frames, the client's mouse
// messages, drags the client keeps, and the name's tooltip.
#include <cstdint>
#include <string>
#include <vector>

#include "dataview/PhotoGridComponent.h"
#include "dataview/draglist.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/patcherview.h"

namespace zel::test::dataview {
namespace {

// Carries a plain number through the pointer-sized slots that untyped object_method arguments and
// void * returns use. The step through intptr_t keeps the cast well-formed where long is narrower
// than a pointer.
void *gridP(long v) { return reinterpret_cast<void *>((intptr_t)v); }

// The client: a box holding a grid-style drag list, answering the items'
// sources and logging what it is asked.
struct GridClient {
  // Has to stay the first member: the tests cast the t_object pointer of a new box straight to
  // GridClient, which works only while both start at the same address.
  t_jbox box;
  t_object *list;
  // Points into the fixture, as sources does; the box owns neither. Both are null from
  // gridClientNew until PhotoGrid::client() sets them.
  std::vector<std::string> *log;
  std::vector<std::string> *sources;
  // The answer to photomanagecontent. With 1 the grid leaves the names empty and has the client
  // paint every item.
  long manage;
  // At 0, paintphoto returns before it draws or logs anything.
  long paints;
  t_jrgba bgcolor;
};

void gridNote(GridClient *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// Declared ahead because the class's new method calls it, while its own body stands after the
// class function.
void *gridClientNew(t_class *c, long argc, t_atom *argv);

// The class is built once, on the first call. Its new method calls this function again for each
// box, but by then the static is set, so the initialiser isn't entered a second time.
t_class *gridClientClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "pgtestclient",
        zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          return gridClientNew(gridClientClass(), argc, argv);
        }),
        zel::asMethod(+[](GridClient *x) {
          // The list is freed before the box it was created with as its owner. The null test
          // covers a box released before gridClientNew got as far as making its list.
          if (x->list) freeobject(x->list);
          jbox_free(&x->box.ob);
        }),
        sizeof(GridClient), nullptr, atomtype_gimme, 0);
    k->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, 0);
    // atomtype_cant methods are called with raw C arguments and no type check, so each lambda's
    // parameters must match in number and type what the caller passes.
    auto cant = [k](method f, const char *name) { class_addmethod(k, f, name, atomtype_cant, 0); };
    cant(zel::asMethod(jbox_notify), "notify");
    // The list is a nobox object held by the client, so the client hands the opening and closing
    // of each patcher view on to it.
    cant(zel::asMethod(+[](GridClient *x, t_object *v) { object_method(x->list, gensym("newpatcherview"), v); }),
         "newpatcherview");
    cant(zel::asMethod(+[](GridClient *x, t_object *v) { object_method(x->list, gensym("freepatcherview"), v); }),
         "freepatcherview");
    cant(zel::asMethod(+[](GridClient *, t_object *) {}), "patcherview_vis");
    cant(zel::asMethod(+[](GridClient *, t_object *) {}), "patcherview_invis");
    // Without sources the answer is 0 items, so getitem_source, which doesn't test the pointer or
    // the index, relies on being asked only for indices below this count.
    cant(zel::asMethod(+[](GridClient *x) -> void * { return gridP(x->sources ? (long)x->sources->size() : 0); }),
         "getnumitems");
    cant(zel::asMethod(+[](GridClient *x, long i) -> void * {
           gridNote(x, "getitem_source " + std::to_string(i));
           return gensym((*x->sources)[(size_t)i].c_str());
         }),
         "getitem_source");
    cant(zel::asMethod(+[](GridClient *x) -> long { return x->manage; }), "photomanagecontent");
    // The log line comes after the fill, so a "paintphoto" entry proves that there was a graphics
    // context and that the orange was drawn. The components 1, 0.5, 0 are the (255, 128, 0) the
    // tests look for.
    cant(zel::asMethod(+[](GridClient *x, t_object *view, long index, long, long w, long h) {
           if (!x->paints) return;
           t_jgraphics *g = patcherview_get_jgraphics(view);
           if (!g) return;
           jgraphics_set_source_rgba(g, 1, 0.5, 0, 1);
           jgraphics_rectangle(g, 0, 0, (double)w, (double)h);
           jgraphics_fill(g);
           gridNote(x, "paintphoto " + std::to_string(index) + " " + std::to_string(w) + " " + std::to_string(h));
         }),
         "paintphoto");
// A macro because the unary plus needs lambdas without captures, so the name has to be pasted in
// as a literal. Each line reads name, index, x, y, width, modifiers; "photomousedown 2 10 20 100
// 16" is a left press at (10, 20) on item 2 with width 100. Positions are cut to whole pixels.
#define ZEL_PHOTO_MOUSE(name)                                                                                    \
  cant(zel::asMethod(+[](GridClient *x, long i, double px, double py, double *w, long *mods) {                  \
         gridNote(x, std::string(name) + " " + std::to_string(i) + " " + std::to_string((int)px) + " " +       \
                         std::to_string((int)py) + " " + std::to_string((int)*w) + " " + std::to_string(*mods)); \
       }),                                                                                                       \
       name)
    ZEL_PHOTO_MOUSE("photomousedown");
    ZEL_PHOTO_MOUSE("photomouseup");
    ZEL_PHOTO_MOUSE("photomousedrag");
    ZEL_PHOTO_MOUSE("photomouseenter");
    ZEL_PHOTO_MOUSE("photomouseexit");
    ZEL_PHOTO_MOUSE("photomousemove");
#undef ZEL_PHOTO_MOUSE
    // Exposes the four doubles of the colour as one attribute, which lets attr_dictionary_process
    // replace the white default from the box's dictionary.
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(GridClient, bgcolor)));
    // The name in the box namespace is what the "zelclass" entry in client()'s JSON refers to.
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Without a dictionary it gives up before allocating. After that the order matters: the box is set
// up first, then the defaults, the saved attributes and the list, and jbox_ready comes last.
void *gridClientNew(t_class *c, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<GridClient *>(object_alloc(c));
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->log = nullptr;
  x->sources = nullptr;
  x->manage = 0;
  x->paints = 1;
  x->bgcolor = {1, 1, 1, 1};
  // Runs after the defaults above, which would otherwise overwrite what the dictionary supplied.
  attr_dictionary_process(x, d);
  // Made before jbox_ready because the view methods forward to x->list without testing it.
  x->list = static_cast<t_object *>(object_new(gensym("nobox"), gensym("draglist"), x, 1L));
  jbox_ready(&x->box.ob);
  return x;
}

// Indexed by item number. The colours differ by a full 255 in at least one channel, far beyond the
// tolerance of 4 used with near(), so a picture in the wrong cell can't pass.
const juce::Colour kColours[] = {juce::Colour(255, 0, 0),   juce::Colour(0, 255, 0),   juce::Colour(0, 0, 255),
                                 juce::Colour(255, 255, 0), juce::Colour(0, 255, 255), juce::Colour(255, 0, 255)};

// All clients of a test share one sources vector and one log. A change to sources reaches the
// client at once, but the grid takes it up when the list is refreshed.
class PhotoGrid : public UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    draglist_initclass();
    gridClientClass();
    // Six generated pictures, larger than their cells.
    for (int i = 0; i < 6; ++i) {
      // Width and height differ, so swapping them would show up in the checks of getPictureWidth
      // and getPictureHeight.
      juce::Image img(juce::Image::RGB, 240, 160, false);
      img.clear(img.getBounds(), kColours[i]);
      juce::MemoryOutputStream out;
      ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(img, out));
      const std::string name = "pic" + std::to_string(i) + ".png";
      // The string is built with an explicit size because PNG data contains zero bytes, at which a
      // plain C string would end.
      ASSERT_TRUE(folder.write(name, std::string((const char *)out.getData(), out.getDataSize())));
      // Position i in sources matches kColours[i] and the name "pic<i>.png"; the tests compare by
      // that index.
      sources.push_back(folder.file(name));
    }
  }
  // The arguments fill the rectangle as x, 10, width, height: client(300) gives [10,10,300,200].
  // Log and sources are attached after the box exists, so a count asked for during creation is 0.
  GridClient *client(int width, int height = 200, int x = 10) {
    auto *b = box(R"({"zelclass":"pgtestclient","patching_rect":[)" + std::to_string(x) + ",10," +
                  std::to_string(width) + "," + std::to_string(height) + "]}");
    auto *c = reinterpret_cast<GridClient *>(b);
    if (c) {
      c->log = &said;
      c->sources = &sources;
    }
    return c;
  }
  // Gives null when the list has no grid component at the moment or holds one of another type. The
  // tests assert on it before going on.
  static PhotoGridComponent *gridOf(GridClient *x) {
    auto *dl = reinterpret_cast<t_draglist *>(x->list);
    return dynamic_cast<PhotoGridComponent *>(dl->grid->getComponent());
  }
  // Call it after show(), since the grid component belongs to an open view. Settling afterwards
  // lets the switch to the grid finish before the pointer is fetched.
  PhotoGridComponent *shownGrid(GridClient *x) {
    object_method(x->list, gensym("showview"), gridP(1));
    settle();
    return gridOf(x);
  }
  // Matches whole lines; saidPrefix serves where the trailing width or modifiers are left open.
  long saidCount(const std::string &line) const { return (long)std::count(said.begin(), said.end(), line); }
  long saidPrefix(const std::string &prefix) const {
    return (long)std::count_if(said.begin(), said.end(),
                               [&](const std::string &s) { return s.rfind(prefix, 0) == 0; });
  }
  // A pixel of an item, as the grid shows it.
  static juce::Colour itemPixel(PhotoGridComponent &grid, int item, int x, int y) {
    // A missing item yields the default colour, transparent black, rather than a crash in the
    // middle of a comparison.
    PhotoComponent *p = grid.getContent().getItem(item);
    if (!p) return {};
    // The whole content, rows scrolled out of sight too.
    const juce::Image img = ui::snapshot(grid.getContent());
    // x and y are relative to the item, but the snapshot covers the content, so the point is moved
    // by the item's position. Pixel (50, 50) of item 4 in a 300-wide grid is (150, 150) in the
    // image.
    const juce::Point<int> at = grid.getContent().getLocalPoint(p, juce::Point<int>(x, y));
    return img.getPixelAt(at.x, at.y);
  }

  zel::test::TempFolder folder;
  std::vector<std::string> sources;
  std::vector<std::string> said;
};

// Cells are the width divided by the columns, rounded down. At 250 that is 3 columns of 83, and
// item 4 sits at (83, 83). At 480 all six fit in one row of 80, yet the content keeps a height of
// 100.
TEST_F(PhotoGrid, ColumnsFollowTheWidthAndCellsAreSquare) {
  const struct {
    int width, columns, cell;
  } rows[] = {{300, 3, 100}, {200, 2, 100}, {100, 2, 50}, {250, 3, 83}, {480, 6, 80}};
  std::vector<GridClient *> clients;
  int x = 10;
  for (const auto &r : rows) {
    clients.push_back(client(r.width, 200, x));
    ASSERT_NE(clients.back(), nullptr);
    // Puts the boxes side by side with 10 pixels between them, at 10, 320, 530, 640 and 900.
    x += r.width + 10;
  }
  show();
  for (size_t i = 0; i < clients.size(); ++i) {
    const auto &r = rows[i];
    SCOPED_TRACE(r.width);
    PhotoGridComponent *grid = shownGrid(clients[i]);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getWidth(), r.width);
    PhotoGridContentComponent &content = grid->getContent();
    EXPECT_EQ(content.getColumns(), r.columns);
    ASSERT_EQ(content.getNumItems(), 6);
    // Division rounded up: 6 items in 3 columns give 8 / 3 = 2 rows, and in 2 columns 7 / 2 = 3.
    const int rowsOfItems = (6 + r.columns - 1) / r.columns;
    EXPECT_EQ(content.getHeight(), std::max(100, r.cell * rowsOfItems));
    PhotoComponent *fifth = content.getItem(4);
    EXPECT_EQ(fifth->getBounds(), juce::Rectangle<int>((4 % r.columns) * r.cell, (4 / r.columns) * r.cell, r.cell,
                                                       r.cell));
  }
}

TEST_F(PhotoGrid, RefreshingTwiceShowsEachItemOnce) {
  GridClient *x = client(300);
  ASSERT_NE(x, nullptr);
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  // The grid was already filled once when shown, so a rebuild that merely appended would end with
  // more than six items.
  for (int round = 0; round < 2; ++round) {
    object_method(x->list, gensym("refresh"));
    settle();
  }
  PhotoGridContentComponent &content = grid->getContent();
  ASSERT_EQ(content.getNumItems(), 6);
  // Checked apart from the item count, as a component dropped from the list but left as a child
  // would still be painted.
  EXPECT_EQ(content.getNumChildComponents(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(content.getItem(i)->getIndex(), i);
    EXPECT_EQ(content.getItem(i)->getItemName(), juce::String("pic" + std::to_string(i) + ".png"));
    EXPECT_NE(content.getItem(i)->getItemPath(), 0);
  }
  // A client whose items went shows none of the old ones.
  sources.clear();
  object_method(x->list, gensym("refresh"));
  settle();
  EXPECT_EQ(content.getNumItems(), 0);
  EXPECT_EQ(content.getNumChildComponents(), 0);
}

TEST_F(PhotoGrid, PicturesFillTheirCellsAndAPressSelectsOneItemWithAFrame) {
  GridClient *x = client(300);
  ASSERT_NE(x, nullptr);
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  PhotoGridContentComponent &content = grid->getContent();
  ASSERT_EQ(content.getNumItems(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(near(itemPixel(*grid, i, 50, 50), kColours[i], 4));
    EXPECT_TRUE(content.getItem(i)->hasThumbnail());
    EXPECT_EQ(content.getItem(i)->getPictureWidth(), 240u);
    EXPECT_EQ(content.getItem(i)->getPictureHeight(), 160u);
  }
  EXPECT_EQ(content.getSelectedIndex(), -1);
  // 255 * (1 - 0.4) = 153 in the green channel.
  const juce::Colour framedGreen(0, 153, 0);  // black at 0.4 over green
  EXPECT_TRUE(near(itemPixel(*grid, 1, 2, 2), kColours[1], 4)) << "no frame before a press";
  said.clear();
  ui::mouseDown(*content.getItem(1), {30, 40});
  ui::mouseUp(*content.getItem(1), {30, 40});
  settle();
  EXPECT_EQ(content.getSelectedIndex(), 1);
  ui::saveSnapshotIfAsked(*grid, "photogrid_selected");
  // In a cell of 100 a 3-pixel frame covers 0 to 2 and 97 to 99. (2, 2) is the innermost pixel of
  // the corner, (96, 2) lies in the top edge, (97, 50) is the first pixel of the right edge, and
  // (3, 50) below is already picture.
  for (juce::Point<int> p : {juce::Point<int>(2, 2), juce::Point<int>(96, 2), juce::Point<int>(97, 50)})
    EXPECT_TRUE(near(itemPixel(*grid, 1, p.x, p.y), framedGreen, 4)) << p.toString();
  EXPECT_TRUE(near(itemPixel(*grid, 1, 3, 50), kColours[1], 4)) << "the frame is 3 pixels thick";
  // The client hears the press with the event's modifier bits (16: the
  // left button).
  ASSERT_EQ(saidPrefix("photomousedown 1 30 40 "), 1);
  // Dereferencing the result is valid because the assertion above has ended the test if no such
  // line was logged.
  const std::string down = *std::find_if(said.begin(), said.end(),
                                         [](const std::string &s) { return s.rfind("photomousedown", 0) == 0; });
  // The modifiers are the last field. Testing just bit 16 lets other bits be set as well.
  EXPECT_EQ(std::stol(down.substr(down.rfind(' ') + 1)) & 16, 16) << down;
  // Another press moves the frame.
  ui::mouseDown(*content.getItem(4), {50, 50});
  ui::mouseUp(*content.getItem(4), {50, 50});
  settle();
  EXPECT_EQ(content.getSelectedIndex(), 4);
  EXPECT_TRUE(near(itemPixel(*grid, 1, 2, 2), kColours[1], 4));
  EXPECT_TRUE(near(itemPixel(*grid, 4, 2, 2), juce::Colour(0, 153, 153), 4));
}

TEST_F(PhotoGrid, AnItemWithoutPictureIsPaintedByTheClientWithItsArea) {
  // Leaves items 0 and 1 with real pictures and makes the missing file item 2, so both kinds
  // appear in one grid.
  sources.resize(2);
  sources.push_back(folder.file("nosuchpicture.png"));
  GridClient *x = client(300);
  ASSERT_NE(x, nullptr);
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  PhotoGridContentComponent &content = grid->getContent();
  ASSERT_EQ(content.getNumItems(), 3);
  const juce::Colour orange(255, 128, 0);
  EXPECT_TRUE(near(itemPixel(*grid, 2, 50, 50), orange, 4));
  EXPECT_FALSE(content.getItem(2)->hasThumbnail());
  // At least once, since each repaint, including the one for a snapshot, may log another line. The
  // size is the cell: 300 / 3 = 100.
  EXPECT_GE(saidCount("paintphoto 2 100 100"), 1);
  EXPECT_TRUE(near(itemPixel(*grid, 0, 50, 50), kColours[0], 4)) << "a picture covers what the client paints";
  // Its mouse messages carry the width last offered to paint.
  said.clear();
  ui::mouseDown(*content.getItem(2), {10, 20});
  ui::mouseUp(*content.getItem(2), {10, 20});
  settle();
  EXPECT_EQ(saidCount("photomousedown 2 10 20 100 16"), 1);
  EXPECT_EQ(saidCount("photomouseup 2 10 20 100 16"), 1) << ::testing::PrintToString(said);  // the button let go
}

TEST_F(PhotoGrid, AClientThatManagesTheContentPaintsEveryItem) {
  GridClient *x = client(200);
  ASSERT_NE(x, nullptr);
  // Set before the view opens, so the first build of the grid already finds it.
  x->manage = 1;
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  object_method(x->list, gensym("refresh"));
  settle();
  PhotoGridContentComponent &content = grid->getContent();
  ASSERT_EQ(content.getNumItems(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The sources still name six readable pictures, so empty names show that the grid didn't take
    // its items from them.
    EXPECT_TRUE(content.getItem(i)->getItemName().isEmpty());
    // Two columns of 100 make three rows, 300 high in a box of 200. The last row is reached
    // because itemPixel draws the whole content.
    EXPECT_TRUE(near(itemPixel(*grid, i, 50, 50), juce::Colour(255, 128, 0), 4));
  }
}

TEST_F(PhotoGrid, WithAClientADragIsTheClientsAndStartsNoDragOfItsOwn) {
  GridClient *x = client(300);
  ASSERT_NE(x, nullptr);
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  PhotoComponent *item = grid->getContent().getItem(0);
  auto *container = juce::DragAndDropContainer::findParentDragContainerFor(item);
  said.clear();
  bool draggedByTheToolkit = false;
  ui::mouseDown(*item, {20, 20});
  // Eight moves, from 25 to 60; the test asks for at least five logged drags.
  for (int p = 25; p <= 60; p += 5) {
    ui::mouseMove(*item, {p, p}, juce::ModifierKeys::leftButtonModifier);
    ui::pump(10);
    // Looked at after every move, because a toolkit drag would already be over once the button is
    // released.
    if (container && container->isDragAndDropActive()) draggedByTheToolkit = true;
  }
  ui::mouseUp(*item, {60, 60});
  settle();
  EXPECT_GE(saidPrefix("photomousedrag 0 "), 5);
  EXPECT_FALSE(draggedByTheToolkit);
  EXPECT_FALSE(item->isDragging());
}

TEST_F(PhotoGrid, TheTooltipIsTheNameCentredBelowTheItemAndKeptOnTheScreen) {
  const juce::Rectangle<int> screen(0, 0, 1440, 900);
  const struct {
    juce::Rectangle<int> item;
    juce::Point<int> size;
    juce::Rectangle<int> want;
  } rows[] = {
      {{100, 100, 80, 80}, {60, 20}, {110, 190, 60, 20}},      // centred, half its height below
      {{1400, 100, 80, 80}, {60, 20}, {1380, 190, 60, 20}},    // kept from the right edge
      {{-40, 100, 80, 80}, {60, 20}, {0, 190, 60, 20}},        // and the left
      {{100, 870, 80, 20}, {60, 20}, {110, 880, 60, 20}},      // and the bottom
      {{100, 100, 80, 80}, {2000, 20}, {0, 190, 1440, 20}},    // no wider than the screen
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.item.toString());
    // First row: the centre is 140, less half of 60 gives 110, and 180 + 20 / 2 gives 190. In the
    // second the same sum gives 1410, which would end at 1470, so x is pulled back to 1440 - 60 =
    // 1380.
    EXPECT_EQ(PhotoComponent::placeTooltip(r.item, r.size, screen), r.want);
  }
  GridClient *x = client(300);
  ASSERT_NE(x, nullptr);
  show();
  PhotoGridComponent *grid = shownGrid(x);
  ASSERT_NE(grid, nullptr);
  PhotoComponent *item = grid->getContent().getItem(4);
  ui::mouseMove(*item, {40, 40});
  ASSERT_EQ(saidPrefix("photomouseenter 4 "), 1);
  // The tooltip doesn't have to be there right after the mouse enters; the test pumps messages for
  // up to three seconds until it is.
  ASSERT_TRUE(ui::pumpUntil([&] { return item->getTooltip() != nullptr; }, 3000));
  juce::Component *tip = item->getTooltip();
  EXPECT_TRUE(tip->isOnDesktop());
  const juce::Rectangle<int> at = item->getScreenBounds(), shown = tip->getScreenBounds();
  // One pixel of slack for halving odd widths in whole numbers.
  EXPECT_LE(std::abs(shown.getCentreX() - at.getCentreX()), 1);
  // Holds as long as the real screen has room below the item; otherwise the tooltip would be moved
  // up as in the table.
  EXPECT_EQ(shown.getY(), at.getBottom() + shown.getHeight() / 2);
  ui::mouseMove(*grid->getContent().getItem(0), {40, 40});
  settle();
  EXPECT_EQ(item->getTooltip(), nullptr) << "leaving the item hides it";
}

}  // namespace
}  // namespace zel::test::dataview
