// The view's side of its frame's drawer, screens and toolbars: a view shown
// in the drawer, the disable and freeze screens, the tab bar's see-also
// menu, badges and progress bars over button icons, and the toolbars a
// saved patcher records as unpinned.
#include "patcherframe/DrawerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/patcherview/view/view_testing.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "uikit/theme.h"

namespace zel::test::view {
namespace {

// The drawer controller: its shown view and tab name, and what it was asked.
struct Drawer {
  // The t_object comes first so that the pointer the object system hands around can be cast to
  // Drawer.
  t_object ob;
  t_object *activeview;
  t_symbol *activeviewname;
  // A pointer and not a vector, because object_alloc runs no C++ constructor. drawerOf points it
  // at the fixture's list.
  std::vector<std::string> *asked;
};

t_class *drawerClass() {
  static t_class *c = [] {
    t_class *k = class_new("tabs_drawer", nullptr, nullptr, sizeof(Drawer), nullptr, 0);
    // The attributes sit on the struct's own fields, so what the view sets by name can be read
    // from the fields in the tests.
    class_addattr(k, attr_offset_new("activeview", gensym("object"), 0, nullptr, nullptr, offsetof(Drawer, activeview)));
    class_addattr(k, attr_offset_new("activeviewname", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(Drawer, activeviewname)));
    class_addmethod(k, zel::asMethod(+[](Drawer *x) { x->asked->push_back("reference"); }), "reference",
                    atomtype_cant, 0);
    // Answers the controller itself as its default tab, which lets "clicked" tell by pointer
    // whether it was given that very tab.
    class_addmethod(k, zel::asMethod(+[](Drawer *x) -> void * {
                      x->asked->push_back("defaulttab");
                      return x;
                    }),
                    "defaulttab", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Drawer *x, t_object *tab) {
                      x->asked->push_back(tab == &x->ob ? "clicked default" : "clicked other");
                    }),
                    "clicked", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// What the enumerated command of the fixture menu heard.
std::vector<t_object *> &chosen() {
  // Static because the methods added to the class are plain functions that cannot reach a fixture.
  // Entries last from test to test, so a test clears the list before it chooses.
  static std::vector<t_object *> c;
  return c;
}

// What the enumeration gives: 2 two described elements, -1 one with a long
// description, any other count that many plain ones.
long &enumerationSize() {
  // Static for the same reason as the list above. A test that changes the number puts 2 back as
  // soon as its menu is built, or later tests would get the wrong elements.
  static long n = 2;
  return n;
}

t_dictionary *element(const char *name, const char *description, const char *type) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("name"), gensym(name));
  // A null leaves the key out altogether, which is not the same as an empty text.
  if (description) dictionary_appendsym(d, gensym("description"), gensym(description));
  if (type) dictionary_appendsym(d, gensym("type"), gensym(type));
  return d;
}

void addFixtureMethods() {
  // The methods go on the view's own class, which outlives a single test, so they are added once
  // in a run.
  static bool done = false;
  if (done) return;
  done = true;
  t_class *c = class_findbyname(gensym("nobox"), gensym("patcherview"));
  // List and header go back through the arguments. The list has to outlive this call, since an
  // element is chosen from it later; the tests free it through the object the menu hands back.
  class_addmethod(c, zel::asMethod(+[](t_object *, t_linklist **list, t_symbol **header) {
                    *header = gensym("Found");
                    *list = linklist_new();
                    // 700 characters, well beyond the 511 that an item's text may hold.
                    if (enumerationSize() == -1) {
                      linklist_append(*list, element("long", std::string(700, 'd').c_str(), nullptr));
                      return;
                    }
                    if (enumerationSize() == 2) {
                      // The two elements differ in type and in the first letter of the
                      // description. The menu test expects name and description for alpha, but the
                      // description alone for beta.
                      linklist_append(*list, element("alpha", "first thing", "object"));
                      linklist_append(*list, element("beta", "Second description", "patcher"));
                      return;
                    }
                    for (long i = 0; i < enumerationSize(); ++i) linklist_append(*list, element("many", nullptr, nullptr));
                  }),
                  "tm_enumerate", atomtype_cant, 0);
  for (const char *message : {"tm_listed", "tm_listed2"})
    class_addmethod(c, zel::asMethod(+[](t_object *, t_symbol *, long argc, t_atom *argv) {
                      // A call without an argument is recorded as null, so it still counts as a
                      // call.
                      chosen().push_back(argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr);
                    }),
                    message, atomtype_gimme, 0);
}

struct Item {
  int id;
  std::string text;
  bool header;
};

std::vector<Item> itemsOf(const juce::PopupMenu &m) {
  std::vector<Item> out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    const auto &i = it.getItem();
    // Separators are dropped here although they use up an id, so an item's id cannot be worked out
    // from its place in this list.
    if (i.isSeparator) continue;
    out.push_back({i.itemID, i.text.toStdString(), i.isSectionHeader});
  }
  return out;
}

// Compares the four channels, alpha included. They widen to int before the subtraction, so a
// negative difference comes out right. Callers set alpha to 255 on both sides when only the hue
// matters.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Alpha is part of the text, so comparing two of these strings compares opacity too, and a failed
// check prints readable values.
std::string str(juce::Colour c) { return c.toDisplayString(true).toStdString(); }

// The badge colours, for a program that loads no theme.
void defineColour(const char *id, double r, double g, double b) {
  // A colour that already exists is kept. The tests therefore compare with themeColour and not
  // with the numbers given in SetUp.
  if (jcolor_lookup(gensym(id))) return;
  t_jrgba c{r, g, b, 1};
  jcolor_new(gensym(id), &c, &c, 0, gensym(id), gensym("test"), gensym("visible"));
}

class DrawerView : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    defineColour("zelwindow_warningtext", 0.9, 0.6, 0.1);
    defineColour("toolbar_badge", 0.9, 0.1, 0.1);
    defineColour("toolbar_enabled_off", 0.5, 0.5, 0.5);
    defineColour("toolbar_background_active", 0.1, 0.1, 0.8);
  }
  Drawer *drawerOf(t_patcherview *v) {
    auto *d = static_cast<Drawer *>(object_alloc(drawerClass()));
    // Set before the object is handed to the view, since its methods write through this pointer.
    d->asked = &asked;
    // The double takes the place of the view's own controller.
    if (v->drawercontroller) freeobject(v->drawercontroller);
    v->drawercontroller = &d->ob;  // the view frees it
    return d;
  }
  void loadMenuFixture(const char *name = "tabmenu.json") {
    // The menu's commands end in the methods added here, so they are in place before the menu is
    // read. ZEL_TEST_FIXTURES must name the fixtures folder.
    addFixtureMethods();
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    const std::string fixture = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/patcherview/" + name;
    ASSERT_EQ(path_frompathname(fixture.c_str(), &path, file), 0);
    ASSERT_EQ(jmenu_interface_fromfile(file, path), 0);
  }
  // The toolbar button's pixels after the view painted over it.
  static juce::Image overIcon(t_patcherview *v, const char *command, long active, int w = 40, int h = 40) {
    // Cleared to transparent, so an alpha of 0 later means that nothing was painted at that pixel.
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    object_method(&v->ob, gensym("paintovericon"), gensym(command), (void *)(t_atom_long)active, nullptr, &g,
                  (void *)(t_atom_long)w, (void *)(t_atom_long)h);
    return image;
  }
  static void consoleSays(t_patcherview *v, long what) {
    // In the badge test a value of -2 brings the warning colour and -1 the colour of an error.
    object_method(&v->ob, gensym("notify"), gensym("nobox"), gensym("zelwindow_updated"), nullptr,
                  (void *)(t_ptr_int)what);
  }
  std::vector<std::string> asked;
};

TEST_F(DrawerView, OpeningWithAViewShowsItUnfocusedInAFrameOfItsOwn) {
  t_patcherview *v = shown(patcher());
  Drawer *d = drawerOf(v);
  t_patcherview *side = make(patcher(), {sym("")});
  ASSERT_EQ(side->frame, nullptr);
  client(side);
  juce::Component *focusedBefore = juce::Component::getCurrentlyFocusedComponent();
  object_method(&v->ob, gensym("opendrawerwithpatcherview"), side);
  settle();
  ASSERT_NE(side->frame, nullptr);
  EXPECT_TRUE(side->visible);
  EXPECT_TRUE(v->frame->isDrawerOpen());
  EXPECT_EQ(v->frame->getDrawer()->getContentComponent(), side->frame);
  EXPECT_EQ(d->activeview, &side->ob);
  EXPECT_EQ(heardCount("indrawer"), 1);
  auto *focused = juce::Component::getCurrentlyFocusedComponent();
  // Fails only if the focus moved into the side view's frame during opening. No focus, a focus
  // elsewhere and a focus unchanged since before all pass.
  EXPECT_FALSE(focused && side->frame->isParentOf(focused) && focused != focusedBefore);
  t_atom_long width = -1;
  object_method(&v->ob, gensym("getdrawerwidth"), &width);
  EXPECT_EQ(width, v->frame->getDrawer()->getWidth());
  EXPECT_GT(width, 0);
  ui::saveSnapshotIfAsked(*v->frame, "tabs_drawer");
  // Deactivating hides the drawer's view.
  object_method(&v->ob, gensym("deactivatedrawerview"));
  EXPECT_FALSE(side->visible);
}

TEST_F(DrawerView, ClosingTheDrawerHidesItsViewAndActivatesTheShownOne) {
  t_patcherview *v = shown(patcher());
  drawerOf(v);
  t_patcherview *side = make(patcher(), {sym("")});
  object_method(&v->ob, gensym("opendrawerwithpatcherview"), side);
  settle();
  ASSERT_TRUE(side->visible);
  // Cleared by hand, so the 1 expected at the end has to come from closing the drawer.
  object_attr_setlong(&v->ob, gensym("active"), 0);
  zel::patcherview::patcherview_closedrawer(v);
  settle();
  EXPECT_FALSE(v->frame->isDrawerOpen());
  EXPECT_FALSE(side->visible);
  EXPECT_EQ(object_attr_getlong(&v->ob, gensym("active")), 1);
}

TEST_F(DrawerView, WithoutAViewTheControllerOpensItsDefaultOrReferenceTab) {
  t_patcherview *v = shown(patcher());
  drawerOf(v);
  object_method(&v->ob, gensym("opendrawerwithpatcherview"), nullptr);
  // The view asks for the default tab and passes the answer back with "clicked"; the double had
  // answered itself.
  EXPECT_EQ(asked, (std::vector<std::string>{"defaulttab", "clicked default"}));
  asked.clear();
  // For a help file the single "reference" message is enough, and no click follows it.
  object_attr_setlong(v->patcher, gensym("ishelpfile"), 1);
  object_method(&v->ob, gensym("opendrawerwithpatcherview"), nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"reference"}));
  t_atom_long width = -1;
  // The double only records what it is asked and opens nothing, so 0 must be written over the -1.
  object_method(&v->ob, gensym("getdrawerwidth"), &width);
  EXPECT_EQ(width, 0) << "the drawer stays closed";
}

TEST_F(DrawerView, DeactivatingWithNoViewInTheDrawerDoesNothing) {
  t_patcherview *v = shown(patcher());
  Drawer *d = drawerOf(v);
  // There is no drawer view to hide, and v itself must not be hidden in its place.
  object_method(&v->ob, gensym("deactivatedrawerview"));
  EXPECT_TRUE(v->visible);
  EXPECT_EQ(d->activeview, nullptr);
  EXPECT_FALSE(v->frame->isDrawerOpen());
}

TEST_F(DrawerView, DisableAndFreezeScreensCoverTheCanvas) {
  t_patcherview *v = shown(patcher());
  auto *disable = v->canvas->getDisableScreen();
  auto *frozen = v->canvas->getFrozenScreen();
  t_atom a;
  atom_setlong(&a, 1);
  t_atom result;
  object_method_typed(&v->ob, gensym("disableui"), 1, &a, &result);
  EXPECT_TRUE(disable->isVisible());
  EXPECT_EQ(str(disable->getColour()), str(juce::Colour(245, 245, 245).withAlpha(0.7f)));
  EXPECT_EQ(disable->getBounds(), v->canvas->getLocalBounds());
  atom_setlong(&a, 0);
  object_method_typed(&v->ob, gensym("disableui"), 1, &a, &result);
  EXPECT_FALSE(disable->isVisible());
  struct Case {
    long kind, value;
    bool shows;
  };
  // The rows share one view, so a row starts from what the row before left. {1, 0} finds the
  // frozen screen shown and must leave it shown; {3, 1} finds it hidden and must leave it hidden.
  // Reordering the rows changes what they test.
  for (const Case &c : {Case{2, 1, true}, Case{1, 0, true}, Case{2, 0, false}, Case{3, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.value));
    object_method(&v->ob, gensym("devicestate"), (void *)(t_atom_long)c.kind, (void *)(t_atom_long)c.value);
    EXPECT_EQ(frozen->isVisible(), c.shows);
  }
  object_method(&v->ob, gensym("colors_changed"), nullptr);
  EXPECT_EQ(frozen->getColour().getAlpha(), 100);
}

TEST_F(DrawerView, TheTabMenuNumbersItemsAfterASeparatorAndRunsTheChosenElement) {
  loadMenuFixture();
  t_patcherview *v = shown(patcher());
  t_jpopupmenu *menu = jpopupmenu_create();
  t_object *kept = nullptr;
  // kept receives the enumerated elements. The chosen dictionary belongs to them, so kept is freed
  // only after the choice has been made and its name read.
  object_method(&v->ob, gensym("tabmenu"), (void *)"?", menu, &kept);
  const std::vector<Item> items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, 2) << "the separator took id 1";
  EXPECT_EQ(items[0].text, "Plain Item");
  EXPECT_TRUE(items[1].header);
  EXPECT_EQ(items[1].text, "Found");
  EXPECT_EQ(items[2].text, " alpha - first thing");
  EXPECT_EQ(items[3].text, "Second description");
  ASSERT_NE(kept, nullptr);
  chosen().clear();
  object_method(&v->ob, gensym("tabmenu_result"), (void *)"?", menu, (void *)(t_atom_long)items[3].id);
  ASSERT_EQ(chosen().size(), 1u);
  t_symbol *name = nullptr;
  dictionary_getsym(reinterpret_cast<t_dictionary *>(chosen()[0]), gensym("name"), &name);
  EXPECT_EQ(name, gensym("beta"));
  jpopupmenu_destroy(menu);
  freeobject(kept);
}

// Two enumerations: the elements of the first list stay alive until the
// choice, though the second list came after it.
TEST_F(DrawerView, AnElementOfAnEarlierEnumerationCanStillBeChosen) {
  loadMenuFixture("tabmenu_two.json");
  t_patcherview *v = shown(patcher());
  t_jpopupmenu *menu = jpopupmenu_create();
  t_object *kept = nullptr;
  object_method(&v->ob, gensym("tabmenu"), (void *)"?", menu, &kept);
  const std::vector<Item> items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 6u);
  // A header takes an id as well: header 1, alpha 2, beta 3, second header 4, second alpha 5.
  EXPECT_EQ(items[1].id, 2);
  EXPECT_EQ(items[4].id, 5);
  chosen().clear();
  object_method(&v->ob, gensym("tabmenu_result"), (void *)"?", menu, (void *)(t_atom_long)items[1].id);
  ASSERT_EQ(chosen().size(), 1u);
  t_symbol *name = nullptr;
  dictionary_getsym(reinterpret_cast<t_dictionary *>(chosen()[0]), gensym("name"), &name);
  EXPECT_EQ(name, gensym("alpha"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(linklist_getsize(reinterpret_cast<t_linklist *>(kept)), 2) << "both lists, freed together";
  jpopupmenu_destroy(menu);
  freeobject(kept);
}

TEST_F(DrawerView, ATabMenuLongerThanTheTableLeavesTheRestOut) {
  loadMenuFixture();
  // More than the menu can number. Separator, plain item and header take ids 1 to 3, so the
  // elements run from 4 to 200 and 197 of the 250 appear.
  enumerationSize() = 250;
  t_patcherview *v = shown(patcher());
  t_jpopupmenu *menu = jpopupmenu_create();
  t_object *kept = nullptr;
  object_method(&v->ob, gensym("tabmenu"), (void *)"?", menu, &kept);
  enumerationSize() = 2;
  const std::vector<Item> items = itemsOf(*menu);
  ASSERT_GT(items.size(), 3u);
  EXPECT_EQ(items[2].text, "many") << "the name, without a description";
  EXPECT_EQ(items.back().id, 200);
  chosen().clear();
  // 201 is the first id past the end and must choose nothing.
  object_method(&v->ob, gensym("tabmenu_result"), (void *)"?", menu, (void *)(t_atom_long)201);
  EXPECT_TRUE(chosen().empty());
  jpopupmenu_destroy(menu);
  freeobject(kept);
}

TEST_F(DrawerView, ItemTextsKeepAtMost511Characters) {
  loadMenuFixture();
  enumerationSize() = -1;
  t_patcherview *v = shown(patcher());
  t_jpopupmenu *menu = jpopupmenu_create();
  t_object *kept = nullptr;
  object_method(&v->ob, gensym("tabmenu"), (void *)"?", menu, &kept);
  enumerationSize() = 2;
  const std::vector<Item> items = itemsOf(*menu);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].text, std::string(511, 'd'));
  jpopupmenu_destroy(menu);
  freeobject(kept);
}

// The application object as the plug-in scan shows it.
struct Scanner {
  t_object ob;
  t_atom_long progress;
};

t_class *scannerClass() {
  static t_class *c = [] {
    t_class *k = class_new("tabs_scanner", nullptr, nullptr, sizeof(Scanner), nullptr, 0);
    // The number travels in the pointer-sized return value and is not an address.
    class_addmethod(k, zel::asMethod(+[](Scanner *x) -> void * { return (void *)(t_ptr_int)x->progress; }),
                    "vstscan_getprogress", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Scanner *) -> void * { return gensym("Scanning plug-ins"); }),
                    "vstscan_gettooltip", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(DrawerView, ThePluginScanLendsItsCaptionAndGivesTheOwnOneBackOnce) {
  loadMenuFixture();
  t_patcherview *v = shown(patcher());
  _jcommand *c = jcommand_lookup(gensym("browser_plugin"));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->caption, gensym("Browse plug-ins"));
  auto *scan = static_cast<Scanner *>(object_alloc(scannerClass()));
  // The view reaches the application object through this symbol, so binding the scanner here lets
  // it answer. It is unbound again before the scanner is freed, or the symbol would point to freed
  // memory.
  gensym("zel")->s_thing = &scan->ob;
  // The bar starts at 0.725 of the height, which is 29 for 40, and is 4 pixels high, so y = 31
  // lies inside it. The x used below is 4 + 2 = 6, near its left end.
  const int w = 40, h = 40, y = (int)(0.725 * h) + 2;
  // Two paints during the scan: the second finds the caption already replaced and must not take
  // the lent one for the command's own, or the wrong text would be given back at the end.
  for (t_atom_long p : {40, 60}) {
    scan->progress = p;
    const juce::Image image = overIcon(v, "browser_plugin", 1, w, h);
    EXPECT_EQ(c->caption, gensym("Scanning plug-ins"));
    EXPECT_GT(image.getPixelAt((int)(0.1 * w) + 2, y).getAlpha(), 200) << "the bar";
  }
  scan->progress = 99;
  const juce::Image done = overIcon(v, "browser_plugin", 1, w, h);
  EXPECT_EQ(c->caption, gensym("Browse plug-ins"));
  EXPECT_EQ(done.getPixelAt((int)(0.1 * w) + 2, y).getAlpha(), 0);
  // Changed meanwhile by someone else, the caption stays as it is now.
  c->caption = gensym("Other");
  overIcon(v, "browser_plugin", 1, w, h);
  EXPECT_EQ(c->caption, gensym("Other"));
  // The command is found by name and outlives this test, so its own caption is put back.
  c->caption = gensym("Browse plug-ins");
  gensym("zel")->s_thing = nullptr;
  freeobject(&scan->ob);
}

TEST_F(DrawerView, TheConsoleBadgeHidesWhileTheConsoleTabIsOpenAndTakesTheNewestColour) {
  t_patcherview *v = shown(patcher());
  Drawer *d = drawerOf(v);
  const int w = 40, h = 40;
  // The badge is a circle 0.33 of the width across, its box starting at 0.6 of the width and 0.1
  // of the height. For 40 by 40 that is 13.2 across from (24, 4), so the centre falls on pixel
  // (30, 10).
  const juce::Point<int> centre((int)(0.6 * w + 0.165 * w), (int)(0.1 * h + 0.165 * w));
  EXPECT_EQ(overIcon(v, "openzelwindowsidebar", 1).getPixelAt(centre.x, centre.y).getAlpha(), 0) << "nothing new";
  consoleSays(v, -2);
  const juce::Colour warning = zel::uikit::themeColour("zelwindow_warningtext");
  ASSERT_GT(warning.getAlpha(), 0);
  EXPECT_EQ(str(overIcon(v, "openzelwindowsidebar", 1).getPixelAt(centre.x, centre.y)), str(warning));
  EXPECT_EQ(overIcon(v, "openzelwindowsidebar", 0).getPixelAt(centre.x, centre.y).getAlpha(), 0)
      << "an inactive window shows no badge";
  // The console tab of the sidebar open: no badge.
  d->activeviewname = gensym("Zel");
  juce::Component console;
  v->frame->openDrawer(&console);
  settle();
  EXPECT_EQ(overIcon(v, "openzelwindowsidebar", 1).getPixelAt(centre.x, centre.y).getAlpha(), 0);
  v->frame->closeDrawer();
  // console lives on the stack, so the drawer lets go of it before the test ends.
  v->frame->getDrawer()->setContentComponent(nullptr);
  settle();
  consoleSays(v, -2);
  EXPECT_EQ(str(overIcon(v, "openzelwindowsidebar", 1).getPixelAt(centre.x, centre.y)), str(warning));
  // The newest message decides the colour: an error after a warning turns the badge to the error
  // colour.
  consoleSays(v, -1);
  const juce::Image error = overIcon(v, "openzelwindowsidebar", 1);
  EXPECT_EQ(str(error.getPixelAt(centre.x, centre.y)), str(zel::uikit::themeColour("toolbar_badge")));
  // The 1-pixel outline straddles the circle's left edge: the pixel just
  // outside holds only the outline; further out there is nothing.
  const int left = (int)(0.6 * w);
  // Pixel 23, for a circle that starts at 24. The outline covers it only in part, so its opacity
  // is checked on its own, and its hue with alpha set to 255 and a wider tolerance.
  const juce::Colour outline = error.getPixelAt(left - 1, centre.y);
  EXPECT_GT(outline.getAlpha(), 60);
  EXPECT_TRUE(near(outline.withAlpha((juce::uint8)255),
                   zel::uikit::themeColour("toolbar_background_active").withAlpha((juce::uint8)255), 12))
      << str(outline);
  EXPECT_EQ(error.getPixelAt(left - 2, centre.y).getAlpha(), 0);
  // Row 4 + 13 + 2 = 19, just below the circle's lower edge at 17.2.
  EXPECT_EQ(error.getPixelAt(centre.x, (int)(0.1 * h) + (int)(0.33 * w) + 2).getAlpha(), 0);
}

TEST_F(DrawerView, ButtonProgressBarsDrawInTheDefaultOrTheNamedColour) {
  t_patcherview *v = shown(patcher());
  const int w = 50, h = 40;
  struct Case {
    const char *name;
    juce::Colour bar, track;
  };
  const juce::Colour named = zel::uikit::themeColour("toolbar_badge");
  // Without a name the bar and its track have two fixed colours; with one, the track is the named
  // colour brightened by 0.4.
  for (const Case &c : {Case{nullptr, juce::Colour(0, 255, 255), juce::Colour(135, 206, 235)},
                        Case{"toolbar_badge", named, named.brighter(0.4f)}}) {
    SCOPED_TRACE(c.name ? c.name : "default");
    // An opaque white ground lets the blended colours below be worked out exactly.
    juce::Image image(juce::Image::RGB, w, h, false);
    image.clear(image.getBounds(), juce::Colours::white);
    {
      // The Graphics ends with this block, so drawing is finished before pixels are read.
      juce::Graphics g(image);
      patcherview_drawprogress(&v->ob, gensym("quoxstatus"), &g, w, h, 50, c.name ? gensym(c.name) : nullptr);
    }
    const int y = (int)(0.725 * h) + 2;
    // The layers blend in painting order: the track at 0.8 over white, then the bar at 0.9 over
    // the track. Swapping them would give other colours.
    const juce::Colour track = juce::Colours::white.overlaidWith(c.track.withAlpha(0.8f));
    const juce::Colour bar = track.overlaidWith(c.bar.withAlpha(0.9f));
    // At 50 half of the track is filled: x = 9 lies in the filled part and x = 40 shows the track
    // alone.
    EXPECT_TRUE(near(image.getPixelAt((int)(0.1 * w) + 4, y), bar)) << str(image.getPixelAt((int)(0.1 * w) + 4, y));
    EXPECT_TRUE(near(image.getPixelAt((int)(0.8 * w), y), track)) << str(image.getPixelAt((int)(0.8 * w), y));
    // This row is 27, above the bar's top at 29.
    EXPECT_EQ(str(image.getPixelAt(w / 2, y - 4)), str(juce::Colours::white)) << "the bar is 4 pixels high";
  }
}

TEST_F(DrawerView, SetProgressAboveOneShowsAFullBar) {
  t_patcherview *v = shown(patcher());
  ToolbarProgressComponent *line = v->frame->getBottomToolbar()->getProgressComponent();
  ASSERT_NE(line, nullptr);
  // A fixed width of 200 puts the pixel checked below at x = 197, whatever the layout gave the
  // line before.
  line->setSize(200, ToolbarProgressComponent::lineHeight);
  patcherview_setprogress(&v->ob, 1.7);
  const juce::Image image = line->createComponentSnapshot(line->getLocalBounds(), true, 1.0f);
  const juce::Colour barColour = zel::uikit::themeColour(line->getColourName().toRawUTF8());
  EXPECT_GT(image.getPixelAt(line->getWidth() - 3, 1).getAlpha(), 200);
  EXPECT_TRUE(near(image.getPixelAt(line->getWidth() - 3, 1).withAlpha((juce::uint8)255),
                   barColour.withAlpha((juce::uint8)255), 40));
}

TEST_F(DrawerView, ASavedPatcherRecordsItsUnpinnedTopToolbar) {
  t_patcherview *v = shown(patcher());
  // Sets all four toolbars, so the result does not depend on how they were pinned before.
  for (PatcherToolbarComponent *t : {v->frame->getBottomToolbar(), v->frame->getTopToolbar(),
                                     v->frame->getLeftToolbar(), v->frame->getRightToolbar()})
    t->setPinned(t != v->frame->getTopToolbar() ? true : false);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(v->patcher, d), KERR_NONE);
  t_object *saved = nullptr;
  dictionary_getdictionary(d, gensym("patcher"), &saved);
  t_atom_long bits = -1;
  // The entry is read from the nested patcher dictionary if there is one, and otherwise from d
  // itself.
  dictionary_getlong(saved ? reinterpret_cast<t_dictionary *>(saved) : d, gensym("toolbars_unpinned_last_save"), &bits);
  // Only the top toolbar is unpinned and its bit has the value 2; the pinned ones add nothing.
  EXPECT_EQ(bits, 2);
  // saved lies inside d and goes with it, so only d is freed.
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(DrawerView, TheSearchBarTextNeedsASearchBarInTheToolbars) {
  t_patcherview *v = shown(patcher());
  // The view has a frame with toolbars, but none holds a search bar, so the answer is 0.
  EXPECT_EQ(patcherview_setsearchbartext(&v->ob, "osc"), 0);
}

}  // namespace
}  // namespace zel::test::view
