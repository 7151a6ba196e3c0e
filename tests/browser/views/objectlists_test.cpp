// The sectioned lists of object classes in real patcher views: "obc" fed by
// a filter over a fixture object table, "querylist" fed by a test item
// source, and "refbar" given documentation dictionaries. Sections, headers,
// filters, the mouse on rows, selection and drags.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "browser/views/objectlists.h"
#include "browser/views/objectlists_internal.h"
#include "tests/browser/views/views_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "uikit/theme.h"
#include "zel/dictionary.h"
#include "zel/dictobj.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/objdata.h"
#include "zel/path.h"
#include "zel/sysmem.h"
#include "zel/zel.h"

namespace zel::test::views {
namespace {

using dataview::near;
using ::zel::views::kindIcon;
using ::zel::views::translatedText;
using ui::pump;

// A client that keeps every notification with its data.
struct Heard {
  std::string message;
  // The pointer as it arrived, not a copy: depending on the message it is a symbol or a drag, and
  // it has to be alive still when a test reads it.
  void *data;
};

// The object header comes first, so the allocated pointer serves both as Client and as t_object.
// The list behind heard belongs to the fixture and must outlive the client; with a null pointer
// the client ignores what it hears.
struct Client {
  t_object ob;
  std::vector<Heard> *heard;
};

// Made at the first call and kept for the process. The class is not registered under a name,
// because watch() allocates from this pointer directly. Its "notify" drops the sender and keeps
// the message's text with the data.
t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("objectlistsclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Client *x, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      if (x->heard && msg) x->heard->push_back({msg->s_name, data});
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    return k;
  }();
  return c;
}

// The item source of the query list: names and kinds per category.
struct Source {
  t_object ob;
  // The name given at creation, which is the key into sourceRows().
  t_symbol *category;
};

struct SourceRows {
  // Parallel lists: names[i] goes with kinds[i]. "get" reports one count for both, so they must be
  // equally long.
  std::vector<t_symbol *> names, kinds;
};

// Static, because "get" hands out pointers into these vectors and they must stay valid after it
// returns. The object names are mixed so that the filters tell apart: "ab" is inside abc, xaby and
// cab, begins abc alone, and misses ABx because of its case.
std::map<std::string, SourceRows> &sourceRows() {
  static std::map<std::string, SourceRows> rows = {
      {"objects", {{gensym("abc"), gensym("xaby"), gensym("ABx"), gensym("cab")}, {ps_object, ps_object, ps_object, ps_object}}},
      {"pfft abstractions", {{gensym("pf1"), gensym("pf2")}, {gensym("other"), gensym("other")}}},
      {"poly abstractions", {{gensym("po1")}, {gensym("other")}}},
      {"midi", {{gensym("abmidi")}, {gensym("midifile")}}},
  };
  return rows;
}

// SetUp calls this for each test, so a class that is already there is left alone. It runs ahead of
// querylist_initclass, since the query list fetches its items from this class and does so once.
void registerSource() {
  if (class_findbyname(gensym("nobox"), gensym("querykind"))) return;
  t_class *k = class_new("querykind", zel::asMethod(+[](t_symbol *name) -> void * {
                           t_class *own = class_findbyname(gensym("nobox"), gensym("querykind"));
                           auto *x = static_cast<Source *>(object_alloc(own));
                           if (x) x->category = name;
                           return x;
                         }),
                         nullptr, sizeof(Source), nullptr, atomtype_sym, 0);
  class_addmethod(k, zel::asMethod(+[](Source *x, long *count, t_symbol ***names, t_symbol ***kinds) {
                    // For a category without rows the three out parameters are left untouched, so
                    // the caller's own start values stand. "clippings" comes out empty this way.
                    auto it = sourceRows().find(x->category->s_name);
                    if (it == sourceRows().end()) return;  // this source has nothing
                    *count = (long)it->second.names.size();
                    *names = it->second.names.data();
                    *kinds = it->second.kinds.data();
                  }),
                  "get", atomtype_cant, 0);
  class_register(gensym("nobox"), k);
}

// The filter's test: keeps names holding the data's text.
long holding(void *data, t_symbol *name, t_symbol *, long, t_symbol *) {
  // strstr heeds case and finds an empty text in every name, so a filter with "" keeps the whole
  // table.
  return std::strstr(name->s_name, static_cast<const char *>(data)) != nullptr;
}

// Fixture for the three list classes. A test for "obc" first calls table(), then makes the box,
// shows the view and filters; "querylist" takes its rows from registerSource(), and "refbar" from
// a dictionary the test sends. Row positions and section pointers are read after the last change
// to the list, because a filter or a header that opens or closes changes them.
class ClassLists : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    registerSource();
    obc_initclass();
    querylist_initclass();
    refbar_initclass();
  }
  // The listening clients go first, before the base class takes down its part. The search path
  // entry goes last, and only if table() added one.
  void TearDown() override {
    for (t_object *c : clients) freeobject(c);
    clients.clear();
    ViewsTest::TearDown();
    if (searchFolder) path_removenamed(1, tables.path().c_str());
  }

  // Installs the object table and reads it.
  void table(const std::string &json) {
    std::filesystem::create_directories(tables.path() + "/interfaces");
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // when objdata_init() reads it.
    std::ofstream(tables.path() + "/interfaces/obj-qlookup.json") << json;
    if (!searchFolder) path_addnamed(1, tables.path().c_str(), 1);
    searchFolder = true;
    // A failed ASSERT leaves this function only; the calling test runs on.
    ASSERT_EQ(objdata_init(), 0);
  }

  // Notifications count from this call on, which is why tests first fill the list and then watch
  // it. The fixture owns the client and frees it in TearDown.
  void watch(t_object *o) {
    auto *c = static_cast<Client *>(object_alloc(clientClass()));
    c->heard = &heard;
    object_attach_byptr_register(c, o, gensym("box"));
    clients.push_back(&c->ob);
  }
  long heardOf(const std::string &m) const {
    long n = 0;
    for (const Heard &h : heard) n += h.message == m;
    return n;
  }
  // Searches backwards for the latest one and gives null if there is none, so tests assert the
  // count first. The pointer leads into the vector, and a further notification can invalidate it.
  const Heard *last(const std::string &m) const {
    for (auto it = heard.rbegin(); it != heard.rend(); ++it)
      if (it->message == m) return &*it;
    return nullptr;
  }

  // Hands over the test function with its data. The const is cast away for the message's sake;
  // holding() just reads the text, and the tests pass literals, which live as long as the program.
  static void filter(t_object *b, const char *text) {
    object_method(b, gensym("performfilter"), reinterpret_cast<void *>(&holding), const_cast<char *>(text),
                  (void *)0, (void *)0, (void *)nullptr);
  }

  // The array of names belongs to the caller and is freed here, the symbols in it are not. With n
  // left at -1 the loop does not run, so an unanswered message looks like an empty list.
  static std::vector<std::string> categories(t_object *b) {
    long n = -1;
    t_symbol **names = nullptr;
    object_method(b, gensym("getcategories"), &n, &names);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(names[i]->s_name);
    if (names) sysmem_freeptr(names);
    return out;
  }

  // The number comes back in the pointer-sized return value, so it is cast to an integer of that
  // kind before it is narrowed.
  static long rowCount(t_object *b) { return (long)(t_atom_long)object_method(b, gensym("count")); }

  // The list row of section s (by index) and row r (-1: its header).
  template <typename C>
  static juce::Rectangle<int> rowBounds(C *comp, int section, int r) {
    HierarchicalListBox &list = comp->list();
    void *s = list.getModel()->getSectionAtIndex(section);
    int row = 0;
    list.sectionAndRowToRow(s, r, row);
    // Relative to the list component, as clicks and snapshots of it need. The bounds hold until a
    // section above opens or closes or the list scrolls.
    return list.getRowPosition(row, true);
  }

  static t_symbol *symAttr(t_object *o, const char *name) { return object_attr_getsym(o, gensym(name)); }

  TempFolder tables;
  // Set once table() has put the folder on the search path: a second table then just rewrites the
  // file, and TearDown knows there is an entry to remove.
  bool searchFolder = false;
  std::vector<Heard> heard;
  std::vector<t_object *> clients;
};

// Six classes give seven rows, because pipe stands in two categories: Basic 1, Lists 2, Math 1 and
// Timing 3.
const char *kTable = R"({
  "metro":{"category":["Timing"],"digest":"Output a bang at intervals"},
  "delay":{"category":["Timing"],"digest":"Delay a bang"},
  "pipe":{"category":["Timing","Lists"],"digest":"Delay numbers"},
  "zl":{"category":["Lists"],"digest":"List processing"},
  "toggle":{"category":["Basic"],"digest":"Switch on and off"},
  "line":{"category":["Math"],"digest":"Ramp"}})";

const char *kObc = R"({"zelclass":"obc","patching_rect":[10,10,360,300]})";

// Null if no section has that name. Tests look a section up again after each filter instead of
// keeping the pointer, since a filter builds the sections.
ObcCategory *obcSection(ObjectsByCategoryComponent *c, const char *name) {
  for (int i = 0; i < c->model().getNumSections(); ++i) {
    auto *s = static_cast<ObcCategory *>(c->model().getSectionAtIndex(i));
    if (s->name == gensym(name)) return s;
  }
  return nullptr;
}

// ---- obc ----

TEST_F(ClassLists, AFilterBuildsSectionsInCategoryOrderAndKeepsWhatTheUserClosed) {
  table(kTable);
  t_object *b = box(kObc);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(categories(b).empty());
  t_object *pv = show();
  auto *c = in<ObjectsByCategoryComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  filter(b, "e");  // metro, delay, pipe, line, toggle
  EXPECT_EQ(categories(b), (std::vector<std::string>{"Basic", "Lists", "Math", "Timing"}))
      << "Basic first, then by name";
  ObcCategory *timing = obcSection(c, "Timing");
  ASSERT_NE(timing, nullptr);
  // metro, delay and pipe all contain an "e". The table has metro first, so delay in front shows
  // that the rows are sorted.
  EXPECT_EQ(timing->rows.size(), 3u);
  EXPECT_STREQ(timing->rows[0]->name->s_name, "delay") << "rows in name order";
  EXPECT_TRUE(timing->open);
  EXPECT_TRUE(timing->showsAll);

  // The user closes Timing with its triangle.
  const juce::Rectangle<int> header = rowBounds(c, 3, -1);
  // Timing is section 3 after Basic, Lists and Math, and -1 asked for its header. Twelve pixels
  // from the left edge lies on the triangle, which closes the section.
  ui::click(c->list(), {header.getX() + 12, header.getCentreY()});
  settle();
  ASSERT_FALSE(obcSection(c, "Timing")->open);
  ui::saveSnapshotIfAsked(*c, "obc_open_and_closed");

  filter(b, "i");  // pipe, line
  // pipe alone keeps Timing in the list, now with one row instead of three; the closed state
  // belongs to the category and not to its rows.
  ObcCategory *again = obcSection(c, "Timing");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->open) << "a closed category stays closed after a new filter";
  ObcCategory *lists = obcSection(c, "Lists");
  ASSERT_NE(lists, nullptr);
  EXPECT_TRUE(lists->open);

  filter(b, "zl");
  ObcCategory *fresh = obcSection(c, "Lists");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(categories(b), (std::vector<std::string>{"Lists"}));
  // The filter before left Lists as the one section, so Basic comes in here as a section the
  // previous list did not have.
  filter(b, "toggle");
  ObcCategory *basic = obcSection(c, "Basic");
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(basic->open) << "a new category starts open";
  EXPECT_TRUE(basic->showsAll) << "and showing all rows";
}

// Naming one category also closes the others. With four sections open, Math stays as it is and
// three close, so there are three notifications and not four. The empty symbol opens every section
// again.
TEST_F(ClassLists, DisclosingOpensEverySectionOrExactlyTheNamedOne) {
  table(kTable);
  t_object *b = box(kObc);
  t_object *pv = show();
  auto *c = in<ObjectsByCategoryComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  filter(b, "");
  ASSERT_EQ(categories(b).size(), 4u);
  // Attached after the first filter, so that the notifications counted below come from disclosing.
  watch(b);
  object_method(b, gensym("disclosecategory"), gensym("Math"));
  for (const char *n : {"Basic", "Lists", "Timing"}) EXPECT_FALSE(obcSection(c, n)->open) << n;
  EXPECT_TRUE(obcSection(c, "Math")->open);
  EXPECT_EQ(heardOf("countchanged"), 3) << "each section that changed tells";
  EXPECT_EQ(rowCount(b), 1) << "only line shows";

  object_method(b, gensym("disclosecategory"), gensym("Nothing"));
  EXPECT_TRUE(obcSection(c, "Math")->open);
  EXPECT_FALSE(obcSection(c, "Basic")->open) << "an unknown name changes nothing";

  object_method(b, gensym("disclosecategory"), ps_);
  for (const char *n : {"Basic", "Lists", "Math", "Timing"}) EXPECT_TRUE(obcSection(c, n)->open) << n;
  EXPECT_EQ(rowCount(b), 7) << "rows without headers: pipe is under two categories";
}

// The open state is kept under the category's name, apart from box and view. Disclosing "Keep
// Open" closes "Keep Closed"; then view and box go away, and a second pair must find both states.
// No other test here uses these two names, so states left by others cannot mix in.
TEST_F(ClassLists, OpenStatesOutliveTheViewAndTheBoxByName) {
  table(R"({"osc":{"category":["Keep Closed"]},"noise":{"category":["Keep Open"]}})");
  t_object *b = box(kObc);
  t_object *pv = show();
  auto *c = in<ObjectsByCategoryComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  filter(b, "");
  object_method(b, gensym("disclosecategory"), gensym("Keep Open"));
  closeView(pv);
  freeobject(b);

  t_object *b2 = box(kObc);
  t_object *pv2 = show();
  auto *c2 = in<ObjectsByCategoryComponent>(pv2, b2);
  ASSERT_NE(c2, nullptr);
  filter(b2, "");  // fills the list once
  filter(b2, "");
  ASSERT_NE(obcSection(c2, "Keep Closed"), nullptr);
  EXPECT_FALSE(obcSection(c2, "Keep Closed")->open) << "closed as saved for its name";
  EXPECT_TRUE(obcSection(c2, "Keep Open")->open);
}

TEST_F(ClassLists, HeadersCountTheirRowsAndPaintTheirTriangles) {
  table(kTable);
  t_object *b = box(kObc);
  t_object *pv = show();
  auto *c = in<ObjectsByCategoryComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  filter(b, "e");
  ObcCategory *timing = obcSection(c, "Timing");
  EXPECT_EQ(c->model().headerText(timing), "Timing (3)");
  c->model().sectionSetShowsAll(timing, false);
  // The word between the numbers is looked up as a translation, so the check does not depend on
  // the language in use.
  EXPECT_EQ(c->model().headerText(timing), "Timing (10" + translatedText(" of ") + "3)");

  // The triangle points down when open, right when closed: compare the
  // triangle's area of an open header with the same header closed.
  const juce::Rectangle<int> h = rowBounds(c, 0, -1);
  juce::Image open = ui::snapshot(c->list()).getClippedImage(h.withX(0).withWidth(22));
  // Writing the flag tells the list nothing, so its content and painting have to be renewed by
  // hand before the second snapshot.
  obcSection(c, "Basic")->open = false;
  c->list().updateContent();
  c->list().repaint();
  settle();
  juce::Image closed = ui::snapshot(c->list()).getClippedImage(h.withX(0).withWidth(22));
  int differing = 0;
  for (int y = 0; y < open.getHeight(); ++y)
    for (int x = 0; x < open.getWidth(); ++x) differing += !near(open.getPixelAt(x, y), closed.getPixelAt(x, y), 20);
  EXPECT_GT(differing, 4) << "the triangle turned";
  // The header's title is drawn: some pixels right of the triangle differ
  // from the header's background.
  juce::Image title = ui::snapshot(c->list()).getClippedImage(h.withX(30).withWidth(60));
  // The background is sampled at the strip's right end, at half height. This holds as long as the
  // title ends before that point.
  const juce::Colour bg = title.getPixelAt(title.getWidth() - 1, title.getHeight() / 2);
  int ink = 0;
  for (int y = 0; y < title.getHeight(); ++y)
    for (int x = 0; x < title.getWidth(); ++x) ink += !near(title.getPixelAt(x, y), bg, 40);
  EXPECT_GT(ink, 10);
}

TEST_F(ClassLists, RowsSelectNotifyOnOptionAndDoubleClickAndDragTheirObject) {
  table(kTable);
  t_object *b = box(kObc);
  t_object *pv = show();
  auto *c = in<ObjectsByCategoryComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  filter(b, "");
  watch(b);
  // Basic: toggle; Lists: pipe, zl.
  juce::Rectangle<int> zl = rowBounds(c, 1, 1);
  // A plain click: it selects the row, which both the attribute and "getname" then report, and it
  // must not send "iconaltclicked".
  ui::click(c->list(), {100, zl.getCentreY()});
  settle();
  EXPECT_STREQ(symAttr(b, "selectedname")->s_name, "zl");
  t_symbol *name = nullptr;
  object_method(b, gensym("getname"), &name);
  EXPECT_EQ(name, gensym("zl"));
  EXPECT_EQ(heardOf("iconaltclicked"), 0);

  juce::Rectangle<int> toggle = rowBounds(c, 0, 0);
  // The peer reads the keys held from the current modifiers.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  ui::click(c->list(), {100, toggle.getCentreY()},
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
  // Put back at once, because these modifiers are global and would turn the clicks that follow
  // into option clicks.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  ASSERT_EQ(heardOf("iconaltclicked"), 1);
  EXPECT_EQ(last("iconaltclicked")->data, gensym("toggle"));
  EXPECT_STREQ(symAttr(b, "selectedname")->s_name, "toggle");

  pump(600);  // no double click from the two clicks above
  ui::click(c->list(), {100, zl.getCentreY()});
  // No settling between the two clicks: they have to fall within the double-click time. The
  // notification carries "makeone" and not the row's name; the name is to be read from the
  // selection.
  ui::click(c->list(), {100, zl.getCentreY()});
  settle();
  ASSERT_EQ(heardOf("action"), 1);
  EXPECT_EQ(last("action")->data, gensym("makeone"));

  // The drag describes the first selected row's object.
  juce::SparseSet<int> rows;
  int list = 0;
  // Headers take up rows of the list too, so section and row are translated first: zl comes after
  // Basic's header, toggle, Lists' header and pipe.
  c->list().sectionAndRowToRow(c->model().getSectionAtIndex(1), 1, list);
  // A range excludes its end, so this is a single row.
  rows.addRange({list, list + 1});
  // The description is a text token, and jdrag_fromstring() leads from it back to the drag with
  // its objects.
  const juce::String token = c->list().getDragSourceDescription(rows).toString();
  _jdrag *drag = jdrag_fromstring(token.toRawUTF8());
  ASSERT_NE(drag, nullptr);
  ASSERT_EQ(jdrag_itemcount(drag), 1);
  t_object *o = jdrag_getobject(drag, 0);
  EXPECT_EQ(reinterpret_cast<t_obcinfo *>(o)->name, gensym("zl"));
  EXPECT_EQ(object_attr_getsym(o, gensym("dragrole")), gensym("object"));

  // A filter while the drag is on leaves its object alive and named.
  filter(b, "metro");
  // With "metro" zl had no row left, and this filter gives it one again. The drag must still
  // answer for its own object after both changes.
  filter(b, "");
  t_symbol *dragged = nullptr;
  object_method(jdrag_getobject(drag, 0), gensym("getname"), &dragged);
  EXPECT_EQ(dragged, gensym("zl"));
  EXPECT_EQ(rowCount(b), 7);
}

// The rows are counted in the view's list, so the count is 0 although the category is there. The
// last two messages have no check of their own: they have nothing to open or scroll and must
// simply return.
TEST_F(ClassLists, WithoutAViewTheListCountsNothingAndFiltersStillBuild) {
  table(kTable);
  t_object *b = box(kObc);
  filter(b, "zl");
  EXPECT_EQ(categories(b), (std::vector<std::string>{"Lists"}));
  EXPECT_EQ(rowCount(b), 0);
  object_method(b, gensym("disclosecategory"), gensym("Lists"));
  object_method(b, gensym("scrolltocategory"), gensym("Lists"));
}

// ---- querylist ----

const char *kQuery = R"({"zelclass":"querylist","patching_rect":[10,10,300,300]})";

// Searches the categories that the query lists share, not those of one box. The tests use the
// result without a null check, so the name must be one of the thirteen.
QueryCategory *qsection(const char *name) {
  for (QueryCategory *c : querylistCategories())
    if (c->name == gensym(name)) return c;
  return nullptr;
}

TEST_F(ClassLists, TheQueryListHasThirteenCategoriesFilledOnceFromTheirSources) {
  t_object *b = box(kQuery);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(categories(b),
            (std::vector<std::string>{"objects", "abstractions", "dsp code generator", "ruvex code generator",
                                      "ruvex abstractions", "tov abstractions", "poly abstractions",
                                      "pfft abstractions", "clippings", "patchers", "trelo", "midi", "audio"}));
  ASSERT_EQ(qsection("objects")->items.size(), 4u);
  EXPECT_EQ(qsection("objects")->items[0]->dragrole, ps_object);
  EXPECT_EQ(qsection("midi")->items[0]->dragrole, gensym("midifile"));
  // The source calls these items "other", so their kind comes from the category: pfft_patcher here
  // and poly_patcher below. Kinds such as midifile are taken over from the source as they are.
  for (t_obcinfo *i : qsection("pfft abstractions")->items) EXPECT_EQ(i->dragrole, gensym("pfft_patcher"));
  EXPECT_EQ(qsection("poly abstractions")->items[0]->dragrole, gensym("poly_patcher"));
  EXPECT_TRUE(qsection("clippings")->items.empty()) << "a source with nothing leaves its category empty";
  // A second box shares the items of the first. If it fetched and appended them again, "objects"
  // would hold eight.
  t_object *b2 = box(kQuery);
  EXPECT_EQ(qsection("objects")->items.size(), 4u) << "made once";
  freeobject(b2);

  t_object *pv = show();
  auto *c = in<QueryListComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  QueryList &model = *static_cast<QueryList *>(c->list().getModel());
  juce::Image icon;
  juce::String text, detail;
  model.getSectionItem(qsection("poly abstractions"), 0, icon, nullptr, text, detail);
  EXPECT_EQ(text, "po1");
  const juce::Image patcherIcon = kindIcon(gensym("patcher"));
  // Validity is compared first, so the test also holds where no icon can be loaded. An Image is a
  // shared handle, so equal pixel data pointers mean the very same picture, found under "patcher"
  // and not under poly_patcher.
  EXPECT_EQ(icon.isValid(), patcherIcon.isValid());
  if (icon.isValid()) EXPECT_EQ(icon.getPixelData(), patcherIcon.getPixelData()) << "the patcher's icon";
}

TEST_F(ClassLists, ContainsAndStartsWithFiltersMatchWithCase) {
  t_object *b = box(kQuery);
  t_object *pv = show();
  auto *c = in<QueryListComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  QueryList &model = *static_cast<QueryList *>(c->list().getModel());
  EXPECT_EQ(model.getNumRowsForSection(qsection("objects")), 4) << "the view shows every item at first";

  // One filter message with the object names expected, in the source's order, and the number of
  // midi rows. The one midi item is abmidi, so that number is 1 or 0.
  struct Case {
    const char *message, *text;
    std::vector<std::string> objects;
    int midi;
  };
  // Each message replaces the filter before it, whichever kind that was. "AB" as contains follows
  // "ab" as startswith and must give ABx; if both patterns applied together, nothing would pass.
  const Case cases[] = {
      {"perform_filter_contains", "ab", {"abc", "xaby", "cab"}, 1},
      {"perform_filter_startswith", "ab", {"abc"}, 1},
      {"perform_filter_contains", "AB", {"ABx"}, 0},
      {"perform_filter_startswith", "b", {}, 0},
      {"perform_filter_contains", "", {"abc", "xaby", "ABx", "cab"}, 1},
  };
  for (const Case &k : cases) {
    object_method(b, gensym(k.message), gensym(k.text));
    std::vector<std::string> got;
    for (int r = 0; r < model.getNumRowsForSection(qsection("objects")); ++r)
      got.push_back(model.item(qsection("objects"), r)->name->s_name);
    EXPECT_EQ(got, k.objects) << k.message << " " << k.text;
    EXPECT_EQ(model.getNumRowsForSection(qsection("midi")), k.midi) << k.message << " " << k.text;
    // A section's header goes away with its last visible row, as after startswith "b", which
    // begins none of the names.
    EXPECT_EQ(model.isSectionHeaderVisible(qsection("objects")), !k.objects.empty());
  }
}

TEST_F(ClassLists, QueryPatternsAreCutAndKeptWithoutAView) {
  t_object *b = box(kQuery);
  // The box pointer is the t_querylist itself, so the stored patterns can be read from its fields.
  auto *q = reinterpret_cast<t_querylist *>(b);
  const std::string longText(70, 'q');
  // 70 characters go in and the first 63 are kept; the rest is cut without an error.
  object_method(b, gensym("perform_filter_contains"), gensym(longText.c_str()));
  EXPECT_EQ(std::string(q->contains), longText.substr(0, 63)) << "kept though no view shows it";
  // A typed message with no argument is the empty pattern.
  object_method_typed(b, gensym("perform_filter_startswith"), 0, nullptr, nullptr);
  EXPECT_STREQ(q->startswith, "");
  // The two patterns are stored apart: emptying startswith leaves the text of contains as it was.
  EXPECT_STREQ(q->contains, longText.substr(0, 63).c_str());
}

TEST_F(ClassLists, ADoubleClickedQueryRowFakesADragOfItsItem) {
  t_object *b = box(kQuery);
  t_object *pv = show();
  auto *c = in<QueryListComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  watch(b);
  // The objects section is closed at first: open it.
  QueryList &model = *static_cast<QueryList *>(c->list().getModel());
  c->list().setHeaderOpen(qsection("objects"), true);
  settle();
  // Read after the header was opened, since a closed section has no row to point at. Section 0,
  // row 1 is xaby.
  const juce::Rectangle<int> r = rowBounds(c, 0, 1);
  ui::click(c->list(), {80, r.getCentreY()});
  ui::click(c->list(), {80, r.getCentreY()});
  settle();
  EXPECT_STREQ(symAttr(b, "selectedname")->s_name, "xaby");
  ASSERT_EQ(heardOf("fakedrag"), 1);
  auto *drag = static_cast<_jdrag *>(last("fakedrag")->data);
  ASSERT_EQ(jdrag_itemcount(drag), 1);
  // Compares addresses: the drag refers to the list's own item and not to a copy of it.
  EXPECT_EQ(jdrag_getobject(drag, 0), &model.item(qsection("objects"), 1)->ob);
  // The category is shared by the query lists and outlives this box, so it is left closed as it
  // was found.
  c->list().setHeaderOpen(qsection("objects"), false);
}

// ---- refbar ----

const char *kRefbar = R"({"zelclass":"refbar","objectname":"metro","patching_rect":[10,10,360,400]})";

// Parses a dictionary that the caller then owns and frees. A parse error is reported with the
// parser's text but does not stop the test.
t_dictionary *dict(const std::string &json) {
  t_dictionary *d = nullptr;
  char error[256] = "";
  EXPECT_EQ(dictobj_dictionaryfromstring(&d, json.c_str(), 1, error), KERR_NONE) << error;
  return d;
}

// Fetched by index each time, because a new dictionary replaces the sections and an older pointer
// may no longer be valid. Past the end it gives null.
RefSection *rsection(t_object *b, size_t i) {
  auto *x = reinterpret_cast<t_refbar *>(b);
  return i < x->sections->size() ? (*x->sections)[i] : nullptr;
}

// Goes by the model's row numbers, so it lists the rows that pass the filter, not all items of the
// section.
std::vector<std::string> rowNames(refbar &m, RefSection *s) {
  std::vector<std::string> out;
  for (int r = 0; r < m.getNumRowsForSection(s); ++r) out.push_back(m.item(s, r)->name->s_name);
  return out;
}

TEST_F(ClassLists, CategoriesMakeSectionsInOrderThatShowRowsOnlyAfterAFilter) {
  t_object *b = box(kRefbar);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(categories(b).empty()) << "no class carries documentation here";
  EXPECT_EQ(object_attr_getsym(b, gensym("classnamespace")), gensym("box"));
  t_dictionary *d = dict(R"({"b":{"one":{},"two":{}},"a":{"three":{}}})");
  object_method(b, gensym("dictionary_categories"), d);
  // "b" stays ahead of "a": the sections keep the dictionary's order and are not sorted like those
  // of "obc".
  EXPECT_EQ(categories(b), (std::vector<std::string>{"b", "a"}));
  // A model of the test's own over the same box. It reads sections and rows from the box, so it
  // can be asked without a view.
  refbar m(reinterpret_cast<t_refbar *>(b));
  EXPECT_EQ(m.getSectionHeaderName(rsection(b, 0)), translatedText("b"));
  EXPECT_EQ(m.getSectionHeaderName(rsection(b, 1)), translatedText("a"));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m.getNumRowsForSection(rsection(b, i)), 0);
    EXPECT_FALSE(m.isSectionHeaderVisible(rsection(b, i)));
  }
  // The empty pattern lets each row pass. What makes the rows appear is that a filter has run at
  // all, not what it looks for.
  object_method_typed(b, gensym("perform_filter_startswith"), 0, nullptr, nullptr);
  EXPECT_EQ(rowNames(m, rsection(b, 0)), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(rowNames(m, rsection(b, 1)), (std::vector<std::string>{"three"}));
  EXPECT_EQ(rsection(b, 0)->items[0]->dragrole, ps_object);
  EXPECT_EQ(m.getRowHeight(), 24);
  EXPECT_EQ(m.getSectionDefaultShowingItemCount(rsection(b, 0)), 150);
  const juce::Font f = m.getSectionHeaderFont(rsection(b, 0));
  EXPECT_FLOAT_EQ(f.getHeight(), 14.0f);
  EXPECT_TRUE(f.isBold());
  // No section has this name and no view is open; the message must just return.
  object_method(b, gensym("scrolltocategory"), gensym("zzz"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ClassLists, AttributesSplitByOptionAndSeeAlsoGroupsTakeTheirKinds) {
  t_object *b = box(kRefbar);
  // Two attributes are there to be dropped: OBJARG_NAME, and plain, whose value is a number and
  // not a dictionary. fixed has option 1 and moves to a section of its own behind the others,
  // while the empty "options" makes no section.
  t_dictionary *d = dict(R"({
    "attributes":{"fixed":{"option":1,"digest":"Set once"},"free":{"digest":"TEXT HERE"},
                  "under":{"digest":"TEXT_HERE","displayname":"Under Score"},"OBJARG_NAME":{},"plain":7},
    "options":{},
    "seealsos":{"tutorial":{"t1":{"digest":"Learn timing"}},"url":{"site":{"href":"https://example.org/x"}},
                "object":{"quoxy":{"zelpackage":"QUOX"},"kely":{"zelpackage":"kel"},"boxy":{}}},
    "methods":{"bang":{"digest":"Go"}}})");
  object_method(b, gensym("dictionary_categories"), d);
  // New sections show no rows until a filter has run, and the empty symbol lets them all pass.
  object_method(b, gensym("perform_filter_contains"), ps_);
  refbar m(reinterpret_cast<t_refbar *>(b));
  EXPECT_EQ(categories(b), (std::vector<std::string>{"attributes", "attributes", "seealsos", "methods"}))
      << "options take the attributes' section key";
  EXPECT_EQ(rowNames(m, rsection(b, 0)), (std::vector<std::string>{"free", "under"}));
  EXPECT_EQ(rowNames(m, rsection(b, 1)), (std::vector<std::string>{"fixed"}));
  EXPECT_EQ(rsection(b, 0)->items[0]->dragrole, gensym("attribute"));
  EXPECT_EQ(rsection(b, 1)->items[0]->dragrole, gensym("option"));
  EXPECT_EQ(rsection(b, 3)->items[0]->dragrole, gensym("message"));

  juce::Image icon;
  juce::String text, detail;
  m.getSectionItem(rsection(b, 0), 0, icon, nullptr, text, detail);
  EXPECT_EQ(text, "free");
  EXPECT_EQ(detail, "") << "a placeholder digest is no description";
  // The spelling with an underscore counts as a placeholder too. The displayname replaces the key
  // in the painted text, while the item's own name stays "under", as the row names above show.
  m.getSectionItem(rsection(b, 0), 1, icon, nullptr, text, detail);
  EXPECT_EQ(text, "Under Score");
  EXPECT_EQ(detail, "");
  m.getSectionItem(rsection(b, 1), 0, icon, nullptr, text, detail);
  EXPECT_EQ(detail, "Set once");

  RefSection *see = rsection(b, 2);
  // Three groups end up in one section, in the dictionary's order: one tutorial, one url and three
  // objects. The kind of each item comes from its group.
  ASSERT_EQ(see->items.size(), 5u);
  EXPECT_EQ(see->items[0]->dragrole, gensym("tutorial"));
  m.getSectionItem(see, 0, icon, nullptr, text, detail);
  EXPECT_EQ(text, "Learn timing") << "a tutorial shows its description";
  EXPECT_EQ(see->items[1]->dragrole, gensym("url"));
  EXPECT_EQ(see->items[1]->link, gensym("https://example.org/x"));
  // The name space comes from the package in lower case, QUOX giving quox. kel is a case of its
  // own and becomes kel_dsp.
  EXPECT_EQ(see->items[2]->nspace, gensym("quox"));
  EXPECT_EQ(see->items[3]->nspace, gensym("kel_dsp"));
  EXPECT_EQ(see->items[4]->nspace, nullptr) << "an object's name space is cleared";
  EXPECT_EQ(rsection(b, 3)->items[0]->nspace, gensym("box"));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(ClassLists, FiltersShowOnlyPassingRowsAndSelectionPublishesTheMarkedItem) {
  t_object *b = box(kRefbar);
  t_object *pv = show();
  auto *c = in<refbarComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  t_dictionary *d = dict(R"({
    "methods":{"bang":{"digest":"Output now"},"int":{"digest":"Set the interval"},"float":{},
               "stop":{"digest":"Stop output"},"list":{"digest":"Output a list"}},
    "tags":{"timing":{},"scheduler":{}}})");
  object_method(b, gensym("dictionary_categories"), d);
  refbar &m = *static_cast<refbar *>(c->list().getModel());
  EXPECT_EQ(m.getNumRowsForSection(rsection(b, 0)), 0) << "new sections wait for a filter";
  object_method(b, gensym("perform_filter_contains"), gensym("interval"));
  EXPECT_EQ(rowNames(m, rsection(b, 0)), (std::vector<std::string>{"int"})) << "found in the description";
  EXPECT_FALSE(m.isSectionHeaderVisible(rsection(b, 1)));

  // Without its first letter the pattern fits "Output" and "output" alike. int and float have it
  // in neither name nor digest, so list, the fifth item, becomes the third visible row. A
  // selection that took the row number for an item number would give float.
  object_method(b, gensym("perform_filter_contains"), gensym("utput"));
  ASSERT_EQ(rowNames(m, rsection(b, 0)), (std::vector<std::string>{"bang", "stop", "list"}));
  object_method(b, gensym("perform_filter_startswith"), gensym("s"));
  EXPECT_EQ(rowNames(m, rsection(b, 0)), (std::vector<std::string>{"stop"}));
  EXPECT_EQ(rowNames(m, rsection(b, 1)), (std::vector<std::string>{"scheduler"}));
  object_method(b, gensym("perform_filter_contains"), gensym("utput"));
  settle();

  // The third visible row is the third marked item.
  const juce::Rectangle<int> r = rowBounds(c, 0, 2);
  ui::click(c->list(), {80, r.getCentreY()});
  settle();
  EXPECT_STREQ(symAttr(b, "selectedname")->s_name, "list");
  long argc = 0;
  t_atom *argv = nullptr;
  // The value is a pair of symbols, the section's name and then the item's. The array is allocated
  // for the caller, who frees it below.
  object_attr_getvalueof(b, gensym("selecteditem"), &argc, &argv);
  ASSERT_EQ(argc, 2);
  EXPECT_EQ(atom_getsym(argv), gensym("methods"));
  EXPECT_EQ(atom_getsym(argv + 1), gensym("list"));
  sysmem_freeptr(argv);

  const std::string hundred(100, 'p');
  // The same cut as in the query list: of 100 characters the first 63 are kept.
  object_method(b, gensym("perform_filter_contains"), gensym(hundred.c_str()));
  EXPECT_EQ(std::string(reinterpret_cast<t_refbar *>(b)->contains), hundred.substr(0, 63));

  // The drag carries the selected row's item; a new dictionary while it is
  // held leaves the item alive.
  object_method(b, gensym("perform_filter_contains"), gensym("utput"));
  juce::SparseSet<int> rows;
  int row = 0;
  // With "utput" the visible rows are bang, stop and list, so row 1 is stop.
  c->list().sectionAndRowToRow(rsection(b, 0), 1, row);
  rows.addRange({row, row + 1});
  const juce::String token = c->list().getDragSourceDescription(rows).toString();
  _jdrag *drag = jdrag_fromstring(token.toRawUTF8());
  ASSERT_NE(drag, nullptr);
  t_symbol *name = nullptr;
  object_method(jdrag_getobject(drag, 0), gensym("getname"), &name);
  EXPECT_EQ(name, gensym("stop"));
  t_dictionary *other = dict(R"({"x":{"y":{}}})");
  object_method(b, gensym("dictionary_categories"), other);
  // Cleared, so that the earlier answer cannot pass for a new one if the item no longer replies.
  name = nullptr;
  object_method(jdrag_getobject(drag, 0), gensym("getname"), &name);
  EXPECT_EQ(name, gensym("stop"));
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(reinterpret_cast<t_object *>(other));
}

TEST_F(ClassLists, RefbarHeadersPaintTheirBackgroundLineAndTitle) {
  t_object *b = box(kRefbar);
  t_object *pv = show();
  auto *c = in<refbarComponent>(pv, b);
  ASSERT_NE(c, nullptr);
  t_dictionary *d = dict(R"({"methods":{"bang":{"digest":"Output now"},"stop":{}},
                             "tags":{"timing":{},"scheduler":{}},"examples":{"none":{}}})");
  object_method(b, gensym("dictionary_categories"), d);
  object_method(b, gensym("perform_filter_contains"), gensym("t"));  // bang (by "Output"), stop, timing
  settle();
  const juce::Image img = ui::snapshot(c->list());
  const juce::Rectangle<int> h = rowBounds(c, 0, -1);
  // Three pixels from the right edge, clear of title and triangle: the header's top row has the
  // line's colour, and four pixels further down the plain background shows.
  EXPECT_TRUE(near(img.getPixelAt(h.getRight() - 3, h.getY()), zel::uikit::themeColour("inspector_headerline"), 8));
  EXPECT_TRUE(near(img.getPixelAt(h.getRight() - 3, h.getY() + 4),
                   zel::uikit::themeColour("inspector_header_background"), 8));
  const juce::Colour text = zel::uikit::themeColour("zelwindow_posttext");
  int ink = 0, triangle = 0;
  // Counts pixels near the text colour in two columns, x 28 to 89 for the title and x 8 to 19 for
  // the triangle. The header's top and bottom edges are left out, so its line cannot be counted as
  // ink.
  for (int y = h.getY() + 2; y < h.getBottom() - 1; ++y) {
    for (int x = 28; x < 90; ++x) ink += near(img.getPixelAt(x, y), text, 60);
    for (int x = 8; x < 20; ++x) triangle += near(img.getPixelAt(x, y), text, 60);
  }
  EXPECT_GT(ink, 10) << "the header's title";
  EXPECT_GT(triangle, 4) << "the disclosure triangle";
  // The only item of "examples" is "none", which has no "t" and no digest, so the filter leaves
  // this section without a row.
  EXPECT_FALSE(static_cast<refbar *>(c->list().getModel())->isSectionHeaderVisible(rsection(b, 2)))
      << "a section without passing rows hides its header";
  ui::saveSnapshotIfAsked(*c, "refbar_filtered");
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
}  // namespace zel::test::views
