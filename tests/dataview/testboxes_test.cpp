// The two data view test boxes in real patchers: "jdatatest" (sections,
// every cell kind, sorting, the box listener) and "fcb" (a grid of numbers
// with one selected cell), driven by their messages and the client
// messages a data view sends, read back through the exported functions and
// the console.
#include <cstdio>
#include <string>

#include "dataview/jdatatest.h"
#include "tests/dataview/dataview_testing.h"
#include "tests/support/json_fixture.h"
#include "zel/host/method.h"
#include "zel/jdataview.h"
#include "zel/zelstring.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::test::dataview {
namespace {

// Each test makes a box from JSON inside a real patcher, finds its data view through the box's
// leading fields, and then calls the box in one of two ways. Client messages go straight to the
// method with object_method, as a data view would send them, while user messages go as atoms with
// object_method_typed. Results come back through the data view's exported functions, text buffers,
// an object on the outlet or the collected console lines. The fixture must register the classes
// and make the patcher before a box can exist.
t_symbol *S(const char *s) { return gensym(s); }
// A row reference is a number carried in a pointer-sized argument, not an address, so row 3
// travels as the pointer value 3. The step through t_ptr_int makes the widening explicit.
void *R(long n) { return (void *)(t_ptr_int)n; }

// The fields each box begins with.
struct Head {
  // Tests reach these fields by casting the box pointer, so their order and types must match the
  // start of both box structures. A field added before dataview in a box would make dv() return
  // the wrong pointer.
  t_jbox box;
  void *outlet;
  t_object *dataview;
};

// What reached an outlet: the last list, as text (the kernel allocates
// it, so the string lives outside).
struct Catcher {
  // The object header has to stay first, since the kernel and the outlet handle a Catcher through
  // a t_object pointer.
  t_object ob;
  // The list method follows this pointer without a check, so a test sets it before it connects the
  // object to an outlet.
  std::string *last;
};

t_class *catcherClass() {
  // The lambda runs on the first call alone, so the class is made and registered once however many
  // tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("dvcatcher", nullptr, nullptr, sizeof(Catcher), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Catcher *x, t_symbol *, long argc, t_atom *argv) {
                      // Starting from empty text means the string holds just the newest list, and
                      // stays empty for a list without atoms.
                      x->last->clear();
                      for (long i = 0; i < argc; ++i) {
                        char b[32];
                        // Floats get two decimals and other atoms print as whole numbers, so the
                        // atoms 2, 3 and 1.25 become "2 3 1.25".
                        if (atom_gettype(argv + i) == atomtype_float)
                          std::snprintf(b, sizeof b, "%.2f", atom_getfloat(argv + i));
                        else
                          std::snprintf(b, sizeof b, "%ld", (long)atom_getlong(argv + i));
                        *x->last += (i ? " " : "") + std::string(b);
                      }
                    }),
                    "list", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class TestBoxes : public DataViewTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the class registration, then the patcher, because box()
    // needs all three.
    DataViewTest::SetUp();
    jdatatest_initclass();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
  }
  void TearDown() override {
    // The patcher goes while everything the base fixture set up still exists.
    if (patcher) freeobject(patcher);
    DataViewTest::TearDown();
  }
  t_object *box(const char *cls, const char *rect = "[10,10,300,200]") {
    // The rectangle is pasted in as JSON text, not as a string value. box("fcb") gives
    // {"box":{"zelclass":"fcb","patching_rect":[10,10,300,200]}}.
    return newObjectFromJson(patcher, std::string(R"({"box":{"zelclass":")") + cls + R"(","patching_rect":)" + rect + "}}");
  }
  // Valid just for a non-null box whose structure begins like Head.
  static t_object *dv(t_object *b) { return reinterpret_cast<Head *>(b)->dataview; }
  std::string text(t_object *b, const char *col, long row, long size = 512) {
    // The buffer starts empty, so a box that writes nothing reads as "". The size passed on is the
    // box's limit and must not exceed these 512 bytes.
    char buf[512] = "";
    object_method(b, S("getcelltext"), S(col), R(row), buf, (void *)(t_ptr_int)size);
    return buf;
  }
  std::vector<std::string> posted() {
    std::vector<std::string> out;
    // Taking the lines also uses them up, so each call returns what was posted since the last one.
    // Some tests call posted() just to discard lines.
    for (const auto &l : console.take()) out.push_back(l.text);
    return out;
  }
  // A typed message with numbers.
  static void send(t_object *b, const char *m, std::initializer_list<long> numbers = {}) {
    // Without numbers the vector is empty and the message goes out with a count of 0.
    std::vector<t_atom> a(numbers.size());
    long i = 0;
    for (long n : numbers) atom_setlong(&a[i++], n);
    object_method_typed(b, S(m), (long)a.size(), a.data(), nullptr);
  }
  t_object *patcher = nullptr;
};

TEST_F(TestBoxes, JdatatestSetsUpFiveColumnsAndTwoSections) {
  t_object *b = box("jdatatest");
  ASSERT_NE(b, nullptr);
  t_object *v = dv(b);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(view(v)->client, b);
  EXPECT_EQ(view(v)->columnheaderheight, 40);
  ASSERT_EQ(jdataview_getnumcolumns(v), 5);
  const char *names[] = {"one", "two", "three", "four", "five"};
  // Parallel to the names above; the fourth column alone has a label that differs from its name.
  const char *labels[] = {"one", "two", "three", "checked?", "five"};
  for (int i = 0; i < 5; ++i) {
    t_jcolumn *c = jdataview_getnthcolumn(v, i);
    EXPECT_EQ(jcolumn_getname(c), S(names[i]));
    EXPECT_EQ(c->label, S(labels[i]));
  }
  t_jcolumn *two = jdataview_getnamedcolumn(v, S("two")), *three = jdataview_getnamedcolumn(v, S("three"));
  t_jcolumn *four = jdataview_getnamedcolumn(v, S("four")), *five = jdataview_getnamedcolumn(v, S("five"));
  EXPECT_EQ(two->numeric, 1);
  EXPECT_EQ(two->initiallysorted, 1);
  EXPECT_EQ(three->custompaint, S("paint3"));
  EXPECT_EQ(three->sortable, 0);
  EXPECT_EQ(three->hideable, 1);
  EXPECT_EQ(four->checkbox, 1);
  EXPECT_EQ(four->valuemsg, S("check4"));
  EXPECT_EQ(five->rowcomponentmsg, S("rowcomp5"));
  EXPECT_EQ(five->valuemsg, S("value5"));
  EXPECT_EQ(five->draggable, 0);
  // The default section, then the two of the box.
  ASSERT_EQ(jdataview_numsections(v), 3);
  const char *sections[] = {"section one", "section two"};
  for (int i = 0; i < 2; ++i) {
    // Section 0 is the default one, so the box's own sections start at index 1.
    t_jdv_section *s = jdataview_getnthsection(v, i + 1);
    EXPECT_EQ(jdataview_section_getname(v, s), S(sections[i]));
    EXPECT_EQ(jdataview_section_isopen(v, s), 1);
    EXPECT_EQ(jdataview_section_headervisible(v, s), 1);
    ASSERT_EQ(jdataview_section_getnumrows(v, s), 2);
    // Cleared on each pass, so a pointer left from the previous section cannot satisfy the
    // comparison below.
    t_jdv_section *held = nullptr;
    // Each section holds two consecutive row references: 1 and 2 for i = 0, 3 and 4 for i = 1. The
    // id returned is the position inside the section, hence 0 and then 1, and the section itself
    // comes back through held.
    EXPECT_EQ(jdataview_row2id(v, R(2 * i + 1), &held), 0);
    EXPECT_EQ(held, s);
    EXPECT_EQ(jdataview_row2id(v, R(2 * i + 2), &held), 1);
  }
  t_rect r{};
  // The size is read from the class prototype, because this box was given its own 300 by 200
  // rectangle.
  ASSERT_EQ(dictionary_gettrect(dictionary_prototypefromclass(object_class(b)), gensym("rect"), &r), 0);
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
}

TEST_F(TestBoxes, JdatatestCellTexts) {
  t_object *b = box("jdatatest");
  struct Case {
    const char *column;
    long row;
    const char *text;
  };
  // Column "two" gives a bare number and the others a pair joined by dashes. Row references
  // without a record, such as 5, 0 and -1, give 0 for the row part, so "one" at row 5 reads
  // "1--0".
  const Case cases[] = {{"one", 2, "1--2"}, {"two", 2, "4"},  {"five", 2, "0--2"}, {"one", 5, "1--0"},
                        {"three", 4, "3--4"}, {"two", 0, "0"}, {"four", -1, "0--0"}};
  for (const Case &k : cases) EXPECT_EQ(text(b, k.column, k.row), k.text) << k.column << " " << k.row;
  // The size counts the terminating zero: "1--3" with size 3 keeps two characters.
  EXPECT_EQ(text(b, "one", 3, 3), "1-") << "bounded by the size given";
}

TEST_F(TestBoxes, AViewKeepsOnlyItsNewestNotifications) {
  t_object *b = box("jdatatest");
  t_object *v = dv(b);
  DataViewComponent *c = component(v);
  ASSERT_NE(c, nullptr);
  const size_t told = 10 * DataViewComponent::heardLimit;
  // Only the last notification has a different name. Finding it at the back shows that the newest
  // are kept, and the size shows that older ones were dropped.
  for (size_t i = 0; i < told; ++i) c->handleNotification(v, S(i + 1 == told ? "rowheightchanged" : "cellschanged"), nullptr);
  EXPECT_EQ(c->heard().size(), DataViewComponent::heardLimit);
  EXPECT_EQ(c->heard().back().first, "rowheightchanged");
}

TEST_F(TestBoxes, JdatatestAddsColumnsAndRowsAndRenamesThree) {
  t_object *b = box("jdatatest");
  t_object *v = dv(b);
  DataViewComponent *c = component(v);
  // Drops what was heard while the box was being built, so the counts below belong to "addcolumn"
  // alone.
  c->forgetHeard();
  // Without arguments the column is named after its number, "col 6" following the five existing
  // ones. It is added hidden and then shown, which is why two different notifications are counted
  // below.
  send(b, "addcolumn");
  t_jcolumn *added = jdataview_getnamedcolumn(v, S("col 6"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(jcolumn_getvisible(added), 1);
  EXPECT_EQ(added->label, S("col 6"));
  EXPECT_EQ(jcolumn_getwidth(added), 100);
  EXPECT_EQ(added->minwidth, 50);
  EXPECT_EQ(added->maxwidth, 200);
  EXPECT_EQ(count(c, "columnadded_hidden"), 1);
  EXPECT_EQ(count(c, "visibilitychanged"), 1);
  t_atom args[3];
  // The arguments are the name, the label and the width, in that order.
  atom_setsym(args, S("x"));
  atom_setsym(args + 1, S("Ex"));
  atom_setlong(args + 2, 60);
  object_method_typed(b, S("addcolumn"), 3, args, nullptr);
  ASSERT_NE(jdataview_getnamedcolumn(v, S("x")), nullptr);
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(v, S("x"))), 60);

  send(b, "addrow");
  send(b, "addrow");
  // Added rows go to the default section, not to the box's two. The new references continue after
  // 4, so 5 and 6 sit at positions 0 and 1.
  t_jdv_section *first = jdataview_getnthsection(v, 0), *held = nullptr;
  EXPECT_EQ(jdataview_row2id(v, R(5), &held), 0);
  EXPECT_EQ(held, first);
  EXPECT_EQ(jdataview_row2id(v, R(6), &held), 1);

  c->forgetHeard();
  send(b, "colname");
  EXPECT_EQ(jdataview_getnamedcolumn(v, S("three"))->label, S("oof!"));
  EXPECT_EQ(count(c, "three"), 1);
}

TEST_F(TestBoxes, JdatatestStoresValuesOnlyForItsFourRows) {
  t_object *b = box("jdatatest");
  t_atom a;
  atom_setlong(&a, 42);
  // The arguments are the column name, the row reference, the atom count and the atoms. Rows 1 and
  // 3, the first of each section, have their own console text.
  object_method(b, S("value5"), S("five"), R(1), (void *)1, &a);
  object_method(b, S("value5"), S("five"), R(3), (void *)1, &a);
  object_method(b, S("value5"), S("five"), R(2), (void *)1, &a);
  EXPECT_EQ(posted(), (std::vector<std::string>{"row one value5", "row three value5", "some other value row 2"}));
  t_atom out;
  t_atom_long n = 1;
  object_method(b, S("getcellvalue"), S("five"), R(3), &n, &out);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(&out), 42);
  // A string object handed over by a text cell is the box's to free; it
  // keeps numbers only.
  atom_setobj(&a, string_new("text"));
  object_method(b, S("value5"), S("five"), R(3), (void *)1, &a);
  object_method(b, S("getcellvalue"), S("five"), R(3), &n, &out);
  EXPECT_EQ(atom_getlong(&out), 42);
  // Discards what the last store posted, so the list compared further down starts empty.
  posted();

  // A row that "addrow" made has no stored state: its check and value go
  // nowhere and it reads as 0.
  send(b, "addrow");
  atom_setlong(&a, 1);
  object_method(b, S("check4"), S("four"), R(5), (void *)1, &a);
  object_method(b, S("value5"), S("five"), R(5), (void *)1, &a);
  // Row 4 has a record, so its check is kept, in contrast to row 5 just before.
  object_method(b, S("check4"), S("four"), R(4), (void *)1, &a);
  n = 1;
  object_method(b, S("getcellvalue"), S("four"), R(5), &n, &out);
  EXPECT_EQ(atom_getlong(&out), 0);
  object_method(b, S("getcellvalue"), S("four"), R(4), &n, &out);
  EXPECT_EQ(atom_getlong(&out), 1);
  // The two "check4" calls post nothing, so the one line comes from "value5".
  EXPECT_EQ(posted(), (std::vector<std::string>{"some other value row 5"}));
  atom_setlong(&a, 0);
  object_method(b, S("check4"), S("four"), R(4), (void *)1, &a);  // the state is shared: leave it clear

  // Starting from -1 shows that the method really writes both results; untouched variables would
  // fail the checks.
  t_atom_long type = -1, options = -1;
  object_method(b, S("rowcomp5"), S("five"), R(3), &type, &options, nullptr);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(options, 0);
  // Row 7 has no record, and the component type then comes back as 0.
  object_method(b, S("rowcomp5"), S("five"), R(7), &type, &options, nullptr);
  EXPECT_EQ(type, 0);
}

TEST_F(TestBoxes, JdatatestEditabilityAlternatesAndSort3FollowsTheRecord) {
  t_object *b = box("jdatatest");
  // The answer comes back in the pointer-sized return value, so it is narrowed to a number here.
  const auto editable = [&](long row) { return (long)(t_ptr_int)object_method(b, S("getcelleditable"), S("one"), R(row)); };
  // Row 2 changes its answer with every call. The test compares with the first answer instead of
  // expecting a fixed start, while row 1 answers 1 each time.
  const long first = editable(2);
  EXPECT_NE(editable(2), first);
  EXPECT_EQ(editable(2), first);
  EXPECT_EQ(editable(1), 1);
  EXPECT_EQ(editable(1), 1);

  t_object *v = dv(b);
  // Replaces the column's comparison by the box's "sort3" message before sorting in both
  // directions.
  jcolumn_setcustomsort(jdataview_getnamedcolumn(v, S("two")), S("sort3"));
  t_jdv_section *one = jdataview_getnthsection(v, 1);
  jdataview_sort(v, S("two"), 0);
  // The index map holds the row references in display order. Direction 0 puts row 2 of section one
  // first, direction 1 puts row 1 first.
  EXPECT_EQ(indexmap_datafromindex(one->rows, 0), R(2)) << "backwards";
  jdataview_sort(v, S("two"), 1);
  EXPECT_EQ(indexmap_datafromindex(one->rows, 0), R(1)) << "forwards";
}

TEST_F(TestBoxes, JdatatestPostsScrollValuesAndMessages) {
  t_object *b = box("jdatatest");
  send(b, "scrollstuff");
  send(b, "bang");
  object_method_typed(b, S("key"), 0, nullptr, nullptr);
  EXPECT_EQ(posted(), (std::vector<std::string>{"horiz 0.00 0.00 0.00 0.00", "vert 0.00 0.00 0.00 0.00", "test",
                                                "key!"}));
  DataViewComponent *c = component(dv(b));
  // At 120 by 60 the table has a real visible area, so the second "scrollstuff" reports a layout
  // and not the zeros seen above.
  c->setSize(120, 60);
  c->resized();
  double v[4];
  ASSERT_EQ(jdataview_getvertscrollvalues(dv(b), v, v + 1, v + 2, v + 3), 0);
  char line[128];
  // The expected line is built from the data view's own values, since they depend on the layout.
  // It needs the same two-decimal format as the box uses.
  std::snprintf(line, sizeof line, "vert %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
  send(b, "scrollstuff");
  const auto lines = posted();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], line);
}

TEST_F(TestBoxes, JdatatestListensToTheBoxesOfItsPatcherUntilFreed) {
  t_object *b = box("jdatatest");
  t_object *other = box("fcb");
  const auto listeners = pvlinks::jpatcher_boxlisteners(patcher);
  // Two boxes are in the patcher but one listener is registered, because "fcb" does not register
  // itself.
  ASSERT_EQ(listeners.size(), 1u);
  EXPECT_EQ(listeners[0], b);
  double pt[2] = {1, 2};
  for (const char *m : {"boxmouseenter", "boxmousemove", "boxmouseleave"})
    object_method(b, S(m), other, nullptr, pt, (void *)0);
  char hex[32];
  // The box prints the other box's address in hexadecimal, so the expected text is made from the
  // same pointer with the same format.
  std::snprintf(hex, sizeof hex, "%lx", (unsigned long)(t_ptr_uint)other);
  EXPECT_EQ(posted(), (std::vector<std::string>{std::string("boxmouseenter ") + hex, std::string("boxmousemove ") + hex,
                                                std::string("boxmouseleave ") + hex}));
  // Freed by hand before the patcher, so that the listener list can still be read afterwards.
  freeobject(b);
  EXPECT_TRUE(pvlinks::jpatcher_boxlisteners(patcher).empty());
}

TEST_F(TestBoxes, FcbStartsWithATenByTenGrid) {
  t_object *b = box("fcb");
  ASSERT_NE(b, nullptr);
  // The class's default rectangle.
  long n = 0;
  // The null pointer and zero count ask the call to allocate the atoms, which the test then owns
  // and frees below.
  t_atom *def = nullptr;
  ASSERT_EQ(object_attr_attr_getvalueof(b, S("patching_rect"), S("default"), &n, &def), 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getfloat(def + 2), 200);
  EXPECT_EQ(atom_getfloat(def + 3), 200);
  sysmem_freeptr(def);
  t_object *v = dv(b);
  EXPECT_EQ(jdataview_getnumcolumns(v), 10);
  EXPECT_EQ(jdataview_getnumrows(v), 10);
  EXPECT_EQ(view(v)->customselectcolor, 1);
  EXPECT_EQ(view(v)->borderthickness, 1);
  t_jcolumn *c3 = jdataview_getnamedcolumn(v, S("c 3"));
  ASSERT_NE(c3, nullptr);
  EXPECT_EQ(c3->sortable, 0);
  EXPECT_EQ(c3->hideable, 0);
  EXPECT_EQ(c3->draggable, 0);
  EXPECT_EQ(c3->valuemsg, S("setcellvalue"));
  // Row references count from 1, cells hold 20 + row x column from 0.
  EXPECT_EQ(text(b, "c 0", 1), "20.00");
  // Row reference 5 is grid row 4, so the cell holds 20 + 4 x 3 = 32. The last cell is 20 + 9 x 9
  // = 101.
  EXPECT_EQ(text(b, "c 3", 5), "32.00");
  EXPECT_EQ(text(b, "c 9", 10), "101.00");
  // Four bytes hold three characters and the terminating zero, so the decimals are cut.
  EXPECT_EQ(text(b, "c 9", 10, 4), "101");
  // Outside the grid, or a name without an index: no text.
  for (auto [col, row] : {std::pair<const char *, long>{"c 10", 1}, {"c 0", 11}, {"c 0", 0}, {"cx", 1}, {"c", 1}, {"", 1}})
    EXPECT_EQ(text(b, col, row), "") << col << " " << row;
}

TEST_F(TestBoxes, FcbStoresCellsAndOutputsThem) {
  t_object *b = box("fcb");
  auto *catcher = static_cast<Catcher *>(object_alloc(catcherClass()));
  std::string last;
  catcher->last = &last;
  ASSERT_EQ(outlet_add(reinterpret_cast<Head *>(b)->outlet, catcher), 0);
  t_atom a[3];
  // "setcell" counts the row and the column from 0. Row 2, column 3 is therefore read back as
  // column "c 3" with row reference 3.
  atom_setlong(a, 2);
  atom_setlong(a + 1, 3);
  atom_setfloat(a + 2, 7.5);
  object_method_typed(b, S("setcell"), 3, a, nullptr);
  EXPECT_EQ(text(b, "c 3", 3), "7.50");
  atom_setfloat(a + 2, 1.25);
  object_method_typed(b, S("list"), 3, a, nullptr);
  EXPECT_EQ(text(b, "c 3", 3), "1.25");
  EXPECT_EQ(last, "") << "three numbers only store";
  // With just a row and a column the box outputs the stored cell and selects it, so the value left
  // in the third atom is not sent.
  object_method_typed(b, S("list"), 2, a, nullptr);
  EXPECT_EQ(last, "2 3 1.25");
  t_jrgba colour{};
  object_method(b, S("getcellcolor"), S("c 3"), R(3), (void *)0, &colour);
  EXPECT_NEAR(colour.red, 0.67, 1e-9) << "the output cell is selected";

  // Cells outside the grid are ignored, and nothing is output.
  last.clear();
  // Valid indexes run from 0 to 9. Each pair puts one index just outside, on either side, and
  // leaves the other valid.
  for (auto [r, c] : {std::pair<long, long>{10, 0}, {0, 10}, {-1, 0}, {0, -1}}) {
    atom_setlong(a, r);
    atom_setlong(a + 1, c);
    atom_setfloat(a + 2, 99);
    object_method_typed(b, S("setcell"), 3, a, nullptr);
    object_method_typed(b, S("list"), 3, a, nullptr);
    object_method_typed(b, S("list"), 2, a, nullptr);
  }
  EXPECT_EQ(last, "");
  EXPECT_EQ(text(b, "c 0", 1), "20.00");
  // The value message stores floats only.
  t_atom f;
  atom_setfloat(&f, 3.5);
  object_method(b, S("setcellvalue"), S("c 1"), R(1), (void *)1, &f);
  EXPECT_EQ(text(b, "c 1", 1), "3.50");
  // The same atom now holds a whole number, which leaves the 3.50 in place.
  atom_setlong(&f, 8);
  object_method(b, S("setcellvalue"), S("c 1"), R(1), (void *)1, &f);
  object_method(b, S("setcellvalue"), S("nonumber"), R(1), (void *)1, &f);
  EXPECT_EQ(text(b, "c 1", 1), "3.50");
  // Disconnect before freeing, or the outlet would keep a pointer to a freed object.
  outlet_rm(reinterpret_cast<Head *>(b)->outlet, catcher);
  freeobject(&catcher->ob);
}

TEST_F(TestBoxes, FcbColoursTheSelectedCellAndStripesTheRest) {
  t_object *b = box("fcb");
  const auto colour = [&](const char *col, long row) {
    t_jrgba c{};
    object_method(b, S("getcellcolor"), S(col), R(row), (void *)0, &c);
    return c;
  };
  struct Case {
    const char *col;
    long row;
    double red, green;
  };
  // The row sets the base, 1.0 for reference 1 and 0.8 for reference 2, and column "c 1" takes 0.1
  // off red alone. Its second row is therefore red 0.7 and green 0.8.
  const Case stripes[] = {{"c 0", 1, 1.0, 1.0}, {"c 0", 2, 0.8, 0.8}, {"c 1", 1, 0.9, 1.0}, {"c 1", 2, 0.7, 0.8}};
  for (const Case &k : stripes) {
    const t_jrgba c = colour(k.col, k.row);
    EXPECT_NEAR(c.red, k.red, 1e-9) << k.col << " " << k.row;
    EXPECT_NEAR(c.green, k.green, 1e-9) << k.col << " " << k.row;
    EXPECT_EQ(c.alpha, 1);
  }
  object_method(b, S("selected"), S("c 1"), R(2));
  EXPECT_NEAR(colour("c 1", 2).red, 0.67, 1e-9);
  object_method(b, S("selected"), S("c 4"), R(6));
  EXPECT_NEAR(colour("c 4", 6).green, 0.67, 1e-9);
  // The earlier cell is back to its stripe colour.
  EXPECT_NEAR(colour("c 1", 2).green, 0.8, 1e-9) << "only one cell is selected";
  object_method(b, S("selected"), S("c 99"), R(2));
  EXPECT_NEAR(colour("c 4", 6).green, 0.67, 1e-9) << "a column outside the grid changes nothing";
}

TEST_F(TestBoxes, FcbGrowsItsGridAndReportsTheScrollerCall) {
  t_object *b = box("fcb");
  // Selects the last cell before the grid grows, so both its value and its selection have to
  // survive the change of size.
  object_method(b, S("selected"), S("c 9"), R(10));
  send(b, "addrow");
  send(b, "addcolumn");
  t_object *v = dv(b);
  EXPECT_EQ(jdataview_getnumrows(v), 11);
  EXPECT_EQ(jdataview_getnumcolumns(v), 11);
  ASSERT_NE(jdataview_getnamedcolumn(v, S("c 10")), nullptr);
  // New cells hold 0 and not the starting formula, which would give 20 + 10 x 10 = 120 here.
  EXPECT_EQ(text(b, "c 10", 11), "0.00");
  EXPECT_EQ(text(b, "c 10", 1), "0.00");
  EXPECT_EQ(text(b, "c 9", 10), "101.00") << "old cells kept";
  t_jrgba c{};
  object_method(b, S("getcellcolor"), S("c 9"), R(10), (void *)0, &c);
  EXPECT_NEAR(c.red, 0.67, 1e-9) << "the selection is kept";
  object_method(b, S("getcellcolor"), S("c 10"), R(11), (void *)0, &c);
  // Green 1.0 is the plain stripe of grid row 10, an even row, instead of the selection's 0.67.
  EXPECT_NEAR(c.green, 1.0, 1e-9) << "new cells are not selected";
  send(b, "setscroll", {1, 0});
  EXPECT_EQ(posted(), (std::vector<std::string>{"scroller call succeeded"}));
}

}  // namespace
}  // namespace zel::test::dataview
