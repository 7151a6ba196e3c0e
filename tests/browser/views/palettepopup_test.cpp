// The object palette: its grid and window sizes by icon count, category
// labels and switching, the title shown while pointing at an icon, the
// class inserted at the owner view's centre, and the object search's
// placeholder rows.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/views/palettepopup.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tools/console/clickscreen.h"
#include "tools/inspector/outside.h"
#include "zel/dictobj.h"
#include "zel/host/keycommands.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/objdata.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

// Drives a palette box through the calls and messages that a toolbar, a mouse or a closing window
// would send, then reads the outcome from its fields and from the rectangles and texts of its
// boxes. A typical test shows an owner view, makes a palette box, builds a categories dictionary
// from text and opens the palette with both. The fixture records the palettes and dictionaries its
// helpers make and frees them after the test. A palette freed earlier has to go through forget,
// which also takes it off that record. Two tests go other ways: one lets the view's own command
// create the palette, one talks to an object search directly.
class Palette : public ViewsTest {
 protected:
  // The base fixture comes first, then the classes are registered, because boxes and objects are
  // later made by class name: palette() asks for "palettepopup" and the last test for
  // "objectsearch".
  void SetUp() override {
    ViewsTest::SetUp();
    outside_initclass();
    zel::console::clickscreen_initclass();
    palettepopup_initclass();
    objectsearch_initclass();
    jnewobj_initclass();
  }
  // Palettes go before the dictionaries they were opened with, with settle() between, so no
  // palette can outlive its categories. The base fixture is torn down last, once the objects made
  // on top of it are gone.
  void TearDown() override {
    for (t_object *p : palettes) freeobject(p);
    palettes.clear();
    settle();
    for (t_dictionary *d : dicts) freeobject(reinterpret_cast<t_object *>(d));
    dicts.clear();
    ViewsTest::TearDown();
  }

  // A categories dictionary: per category its name and icon count (or names).
  t_dictionary *categories(const std::vector<std::pair<std::string, std::vector<std::string>>> &cats) {
    std::string json = R"({"categories":[)";
    for (size_t i = 0; i < cats.size(); ++i) {
      // Names go into the JSON as they are, so they must hold no quotes or backslashes. A category
      // "Basic" with a and b becomes
      // {"name":"Basic","primary_classes":["a","b"],"secondary_classes":[]}; the comma is written
      // before each element but the first.
      json += (i ? "," : "") + std::string(R"({"name":")") + cats[i].first + R"(","primary_classes":[)";
      for (size_t k = 0; k < cats[i].second.size(); ++k) json += (k ? ",\"" : "\"") + cats[i].second[k] + "\"";
      json += R"(],"secondary_classes":[]})";
    }
    json += "]}";
    t_dictionary *d = nullptr;
    char error[256] = "";
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value; the parser's message is printed on failure.
    EXPECT_EQ(dictobj_dictionaryfromstring(&d, json.c_str(), 1, error), KERR_NONE) << error;
    dicts.push_back(d);
    return d;
  }
  // Numbers the stem from 0, so names(3, "b") gives b0, b1, b2; no two names in one list are
  // equal.
  static std::vector<std::string> names(int n, const char *stem = "c") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(stem + std::to_string(i));
    return out;
  }
  t_palettepopup *palette() {
    t_object *b = box(R"({"zelclass":"palettepopup","patching_rect":[400,10,20,20]})");
    EXPECT_NE(b, nullptr);
    // Recorded for TearDown; a test that frees the palette itself must go through forget().
    palettes.push_back(b);
    return reinterpret_cast<t_palettepopup *>(b);
  }
  static t_rect rectOf(t_object *box) {
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  static std::string textOf(t_object *comment) {
    t_symbol *s = object_attr_getsym(comment, ps_text);
    return s ? s->s_name : "";
  }
  // The "text" the box saves.
  static std::string savedText(t_object *box) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(box, d);
    t_object *inner = nullptr;
    // The box may write its entries under a nested "box" dictionary or straight into d; both are
    // accepted. The nested one belongs to d, so only d is freed below.
    t_dictionary *b = dictionary_getdictionary(d, gensym("box"), &inner) == KERR_NONE && inner
                          ? reinterpret_cast<t_dictionary *>(inner)
                          : d;
    std::string out;
    long n = 0;
    t_atom *atoms = nullptr;
    t_symbol *one = nullptr;
    // The text can be stored as one symbol or as a list of atoms. In the second case atom_gettext
    // allocates the joined text, which is copied into out before it is freed here.
    if (dictionary_getsym(b, ps_text, &one) == KERR_NONE && one) {
      out = one->s_name;
    } else if (dictionary_getatoms(b, ps_text, &n, &atoms) == KERR_NONE) {
      char *text = nullptr;
      long size = 0;
      atom_gettext(n, atoms, &size, &text, 0);
      if (text) out = text;
      sysmem_freeptr(text);
    }
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  }
  void forget(t_palettepopup *p) {
    // Taken off the list before it is freed, otherwise TearDown would free the same box a second
    // time.
    palettes.erase(std::remove(palettes.begin(), palettes.end(), &p->box.ob), palettes.end());
    freeobject(&p->box.ob);
    settle();
  }

  std::vector<t_object *> palettes;
  std::vector<t_dictionary *> dicts;
};

TEST_F(Palette, OneCategoryLaysItsIconsOutInRowsOfUpToSeventeen) {
  struct Case {
    int icons;
    long columns, rows;
    double width, height;
  };
  // Width is 32 per column plus 16, but at least 240; height is 32 per row plus 49. Ten icons give
  // 10*32+16 = 336 by 32+49 = 81, while five would give 176 and are held at 240. Thirty icons
  // split into two even rows of 15, and 29 also take 15 columns, yet 20 fill a row of 17 and leave
  // three.
  const Case cases[] = {{10, 10, 1, 336, 81}, {30, 15, 2, 496, 113}, {20, 17, 2, 560, 113}, {5, 5, 1, 240, 81},
                        {17, 17, 1, 560, 81}, {29, 15, 2, 496, 113}};
  t_object *owner = show();
  for (const Case &k : cases) {
    t_palettepopup *p = palette();
    palettepopup_open(&p->box.ob, owner, categories({{"Basic", names(k.icons)}}), nullptr);
    ASSERT_NE(p->patcher, nullptr) << k.icons;
    EXPECT_EQ(p->columns, k.columns) << k.icons;
    EXPECT_EQ(p->rows, k.rows) << k.icons;
    EXPECT_DOUBLE_EQ(p->width, k.width) << k.icons;
    EXPECT_DOUBLE_EQ(p->height, k.height) << k.icons;
    double rect[4] = {0, 0, 0, 0};
    jpatcher_get_defrect(p->patcher, rect);
    EXPECT_DOUBLE_EQ(rect[2], k.width);
    EXPECT_DOUBLE_EQ(rect[3], k.height);
    // The last icon sits at its grid place.
    const long last = k.icons - 1;
    const t_rect r = rectOf(p->icons[0][(size_t)last]);
    // With 30 icons in 15 columns the last index is 29: column 14 and row 1, so x is 32*14+12 =
    // 460 and y is 32+12 = 44. Both operands are integers, so the division drops the remainder.
    EXPECT_DOUBLE_EQ(r.x, 32.0 * (last % k.columns) + 12) << k.icons;
    EXPECT_DOUBLE_EQ(r.y, 32.0 * (last / k.columns) + 12) << k.icons;
    EXPECT_DOUBLE_EQ(r.width, 24);
    forget(p);
  }
}

TEST_F(Palette, TwoCategoriesShowLabelsOnTopAndSwitchBetweenThem) {
  t_object *owner = show();
  t_palettepopup *p = palette();
  palettepopup_open(&p->box.ob, owner, categories({{"Basic", names(6, "b")}, {"Timing", names(9, "t")}}), nullptr);
  ASSERT_NE(p->patcher, nullptr);
  // The larger category sets the size: nine icons give 9*32+16 = 304. The label strip adds 33 to
  // the one-row height of 81, making 114, and moves the first icon from y 12 to 45.
  EXPECT_DOUBLE_EQ(p->width, 304);
  EXPECT_DOUBLE_EQ(p->height, 114);
  EXPECT_EQ(p->current, 0);
  EXPECT_DOUBLE_EQ(rectOf(p->icons[0][0]).y, 45) << "icons 33 pixels lower";
  EXPECT_DOUBLE_EQ(rectOf(p->icons[1][0]).x, -100) << "the other category's icons are off-screen";
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(rectOf(p->labels[i]).y, 5);
    EXPECT_DOUBLE_EQ(rectOf(p->clickareas[i]).x, rectOf(p->labels[i]).x);
  }
  EXPECT_EQ(textOf(p->labels[1]), "Timing");
  EXPECT_GT(rectOf(p->labels[1]).x, rectOf(p->labels[0]).x + rectOf(p->labels[0]).width);
  // The underline may be absent, so its position is checked only when there is one.
  if (p->underline) {
    const t_rect u = rectOf(p->underline);
    EXPECT_DOUBLE_EQ(u.x, rectOf(p->labels[0]).x + 2);
    EXPECT_DOUBLE_EQ(u.y, 25);
  }

  // The message a click area sends on a press, delivered directly with the area as its argument,
  // so no real mouse event is needed.
  object_method(&p->box.ob, gensym("clickscreen_mousedown"), p->clickareas[1]);
  EXPECT_EQ(p->current, 1);
  // The remembered category is held outside any one palette: it survives forget() below and
  // decides what the next palette shows.
  EXPECT_EQ(zel::views::paletteRememberedCategory(), 1);
  EXPECT_DOUBLE_EQ(rectOf(p->icons[1][0]).y, 45);
  EXPECT_DOUBLE_EQ(rectOf(p->icons[0][0]).x, -100);
  if (p->underline) EXPECT_DOUBLE_EQ(rectOf(p->underline).x, rectOf(p->labels[1]).x + 2);
  object_method(&p->box.ob, gensym("clickscreen_mousedown"), p->clickareas[1]);
  EXPECT_EQ(p->current, 1) << "the current category's area changes nothing";
  forget(p);

  // Opened from its toolbar button again, the palette shows the category
  // chosen last.
  t_palettepopup *again = palette();
  palettepopup_open(&again->box.ob, owner, categories({{"Basic", names(6, "b")}, {"Timing", names(9, "t")}}),
                    gensym("showpalette"));
  ASSERT_NE(again->patcher, nullptr);
  EXPECT_EQ(again->current, 1);
  EXPECT_DOUBLE_EQ(rectOf(again->icons[1][0]).y, 45);
  EXPECT_DOUBLE_EQ(rectOf(again->icons[0][0]).x, -100);
  object_method(&again->box.ob, gensym("clickscreen_mousedown"), again->clickareas[0]);  // back for other tests
}

TEST_F(Palette, MoreThanSixCategoriesShowTheFirstSix) {
  t_object *owner = show();
  t_palettepopup *p = palette();
  std::vector<std::pair<std::string, std::vector<std::string>>> cats;
  // Each category gets its own class names, k00 and k01 for the first, k70 and k71 for the last.
  for (int i = 0; i < 8; ++i) cats.push_back({"Cat" + std::to_string(i), names(2, ("k" + std::to_string(i)).c_str())});
  palettepopup_open(&p->box.ob, owner, categories(cats), nullptr);
  ASSERT_NE(p->patcher, nullptr);
  EXPECT_EQ(p->count, 6);
  EXPECT_EQ(textOf(p->labels[5]), "Cat5");
}

TEST_F(Palette, PointingShowsTheClassWithItsShortcutAndReleasingInsertsItAtTheCentre) {
  // Defines key y as the command that sends insertobj with toggle. That is where the shortcut in
  // the title expected below comes from; pack has no such command here, so its title is the bare
  // class name.
  t_atom def[4];
  atom_setsym(def, gensym("y"));
  atom_setsym(def + 1, gensym("kc_palette"));
  atom_setsym(def + 2, gensym("insertobj"));
  atom_setsym(def + 3, gensym("toggle"));
  ASSERT_EQ(::zel::keycommands::zel_definecommand(nullptr, nullptr, 4, def), KERR_NONE);
  t_object *owner = show(false);
  t_palettepopup *p = palette();
  palettepopup_open(&p->box.ob, owner, categories({{"Basic", {"toggle", "pack 0 0", "metro"}}}), nullptr);
  ASSERT_NE(p->patcher, nullptr);
  ASSERT_EQ(p->icons[0].size(), 3u);

  object_notify(p->icons[0][0], ps_mouseenter, nullptr);
  EXPECT_EQ(textOf(p->title), "toggle  (\xE2\x80\x89y\xE2\x80\x89)");
  EXPECT_TRUE(jbox_get_hidden(p->labels[0])) << "the only label gives way";
  object_notify(p->icons[0][1], ps_mouseenter, nullptr);
  EXPECT_EQ(textOf(p->title), "pack") << "the class name alone";
  object_notify(p->icons[0][1], ps_mouseleave, nullptr);
  EXPECT_EQ(textOf(p->title), "");

  t_object *patcherOfOwner = patcherview_get_patcher(owner);
  auto boxesNamed = [&](const char *text) {
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(patcherOfOwner); b; b = jbox_get_nextobject(b)) {
      // The palette's own box can sit in the same patcher, so it is left out of the count.
      if (b != &p->box.ob && savedText(b) == text) ++n;
    }
    return n;
  };
  object_notify(p->icons[0][1], ps_mouseup, nullptr);
  settle();
  // Fatal on purpose: with no box inserted, the loop below would have nothing to check and would
  // pass.
  ASSERT_EQ(boxesNamed("pack 0 0"), 1) << "the whole text is inserted";
  // Near the middle of the window's canvas, not at its corner.
  t_rect shown{0, 0, 0, 0};
  patcherview_get_rect(owner, &shown);
  for (t_object *b = jpatcher_get_firstobject(patcherOfOwner); b; b = jbox_get_nextobject(b)) {
    if (b == &p->box.ob) continue;
    const t_rect r = rectOf(b);
    // Checks the box's top left corner against the middle half of the view in each direction; for
    // a width of 400 that means x strictly between 100 and 300.
    EXPECT_GT(r.x, shown.width / 4);
    EXPECT_LT(r.x, shown.width * 3 / 4);
    EXPECT_GT(r.y, shown.height / 4);
    EXPECT_LT(r.y, shown.height * 3 / 4);
  }
  object_method(jpatcher_get_controller(patcherOfOwner), gensym("undo"));
  settle();
  EXPECT_EQ(boxesNamed("pack 0 0"), 0) << "one undo step takes it away";
}

TEST_F(Palette, ADoubleClickedPaletteWithoutCategoriesOpensAnEmptyWindowAndFreesIt) {
  t_palettepopup *p = palette();
  object_method(&p->box.ob, gensym("dblclick"));
  ASSERT_NE(p->patcher, nullptr);
  EXPECT_EQ(p->count, 0);
  // The grid's rule for no icons: 17 columns of no rows.
  EXPECT_DOUBLE_EQ(p->width, 560);
  EXPECT_DOUBLE_EQ(p->height, 49);
  t_object *window = p->patcher;
  // Frees the window behind the palette's back. The palette must clear both pointers itself, as it
  // is still on the list and is freed in TearDown afterwards.
  freeobject(window);
  EXPECT_EQ(p->patcher, nullptr) << "the palette forgets a patcher that went away";
  EXPECT_EQ(p->view, nullptr);
}

TEST_F(Palette, TheViewsCommandOpensTheTablesPaletteCategoriesAsAPopupAndTheReleaseFreesIt) {
  TempFolder tables;
  std::filesystem::create_directories(tables.path() + "/interfaces");
  // Class names of the program's own pictures, so the icons show.
  std::ofstream(tables.path() + "/interfaces/obj-qlookup.json") << R"({
    "plus":{"palette":{"category":["Timing"]},"category":["Timing"]},
    "minus":{"palette":{"category":["Timing"]},"category":["Timing"]},
    "folder":{"palette":{"category":["Basic"]},"category":["Basic"]},
    "line":{"category":["Math"]}})";
  path_addnamed(1, tables.path().c_str(), 1);
  ASSERT_EQ(objdata_init(), 0);
  t_object *owner = show(false);
  EXPECT_NE(object_commandenabled(owner, gensym("objectpalette")), 0);
  t_atom rv;
  object_method_typed(owner, gensym("objectpalette"), 0, nullptr, &rv);
  settle();
  auto *p = reinterpret_cast<t_palettepopup *>(palettepopup_find(owner));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->patcher, nullptr);
  ASSERT_NE(p->view, nullptr) << "a pop-up view of its own";
  EXPECT_EQ(p->toolbarcmd, gensym("objectpalette"));
  EXPECT_EQ(p->count, 2) << "only the categories of palette entries";
  // Basic comes before Timing, and minus before plus below, although the table lists them the
  // other way round: the order is by name, not by place in the file.
  EXPECT_EQ(textOf(p->labels[0]), "Basic");
  EXPECT_EQ(textOf(p->labels[1]), "Timing");
  ASSERT_EQ(p->icons[1].size(), 2u);
  EXPECT_EQ(object_attr_getsym(p->icons[1][0], ps_dataname), gensym("minus"));
  EXPECT_EQ(p->ownerview, owner);

  // The pop-up hidden: its patcher is freed from the queue.
  patcherview_set_visible(p->view, 0);
  // The patcher does not go away within the call that hides the view, so the test keeps pumping
  // until it has. The palette itself outlives its patcher, which is why p can still be read.
  ASSERT_TRUE(ui::pumpUntil([&] {
    settle();
    return p->patcher == nullptr;
  }));
  EXPECT_EQ(p->toolbarcmd, nullptr) << "the command is forgotten";
  // The command again opens a new one.
  object_method_typed(owner, gensym("objectpalette"), 0, nullptr, &rv);
  settle();
  auto *again = reinterpret_cast<t_palettepopup *>(palettepopup_find(owner));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->patcher, nullptr);
  // And once more closes it.
  object_method_typed(owner, gensym("objectpalette"), 0, nullptr, &rv);
  settle();
  EXPECT_EQ(palettepopup_find(owner), nullptr);
  path_removenamed(1, tables.path().c_str());
}

TEST_F(Palette, TheObjectSearchAnswersThreePlaceholderRowsOfTheText) {
  auto *s = static_cast<t_object *>(object_new(gensym("nobox"), gensym("objectsearch")));
  ASSERT_NE(s, nullptr);
  long n = 0, h = 0;
  object_method(s, gensym("results_count"), &n);
  object_method(s, gensym("results_getrowheight"), &h);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(h, 22);
  // Hands over the typed text as a searchtext notification; each row is then a fixed prefix, an
  // underscore and that text, so "met" gives object_met.
  object_method(s, gensym("notify"), gensym("nobox"), gensym("searchtext"), nullptr, gensym("met"));
  std::vector<std::string> rows;
  for (long r = 0; r < 3; ++r) {
    // mustFree starts at 1 so that the 0 expected below can only come from the method. It tells
    // the caller not to free the text, which is copied into rows instead.
    char *text = nullptr, *second = nullptr, *third = nullptr, mustFree = 1;
    object_method(s, gensym("results_getitem"), (void *)r, (void *)0, &text, &second, &third, &mustFree);
    ASSERT_NE(text, nullptr);
    rows.push_back(text);
    EXPECT_EQ(mustFree, 0);
    EXPECT_STREQ(second, "");
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"object_met", "message_met", "abstraction_met"}));
  // A non-null marker that is never dereferenced; it shows that the method really writes null,
  // rather than leaving the variable alone.
  t_object *drag = reinterpret_cast<t_object *>(1);
  object_method(s, gensym("results_getdrag"), (void *)0, &drag);
  EXPECT_EQ(drag, nullptr);
  freeobject(s);
}

}  // namespace
}  // namespace zel::test::views
