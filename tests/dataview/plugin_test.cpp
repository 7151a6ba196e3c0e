// A plug-in that binds the data view functions by name: the test bundle
// "zeltestdataview" is built against the public headers only and builds,
// sorts and reads its view through them; the program's own calls on that
// view must see the same view.
#include <string>

#include "tests/dataview/dataview_testing.h"
#include "zel/jdataview.h"

namespace zel::test::dataview {
namespace {

// Row ids in these tests are small whole numbers carried in the pointer itself, so nothing may
// dereference them. The step through t_ptr_int gives the number pointer width before the cast.
void *R(long n) { return (void *)(t_ptr_int)n; }

class FromAPlugin : public DataViewTest {
 protected:
  void SetUp() override {
    DataViewTest::SetUp();
    // The lookup keeps a class that an earlier test registered from being loaded again.
    // path_frompathname splits the full name into a path id and a file name, and the loader needs
    // both.
    if (!class_findbyname(gensym("nobox"), gensym("zeltestdataview"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestdataview.zlo";
      ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "zeltestdataview", path), 0);
    }
    plugin = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zeltestdataview"), 0, nullptr));
    ASSERT_NE(plugin, nullptr);
    v = static_cast<t_object *>(object_method(plugin, gensym("view")));
    ASSERT_NE(v, nullptr);
  }
  void TearDown() override {
    // A failed assertion in SetUp can leave plugin null, and TearDown still runs then. The plug-in
    // object goes before the base fixture takes down its own state.
    if (plugin) freeobject(plugin);
    DataViewTest::TearDown();
  }
  std::vector<long> order() {
    long out[8];
    // The plug-in fills the caller's array, is told that it holds 8 entries, and returns the count
    // in the pointer value. A negative count becomes an empty list, so the copy never runs
    // backwards.
    const long n = (long)(t_ptr_int)object_method(plugin, gensym("order"), out, (void *)8);
    return n < 0 ? std::vector<long>{} : std::vector<long>(out, out + n);
  }
  t_object *plugin = nullptr;
  t_object *v = nullptr;
};

TEST_F(FromAPlugin, ItsColumnsSectionsAndRowsAreTheViewsOwn) {
  EXPECT_EQ(jdataview_getclient(v), plugin);
  ASSERT_EQ(jdataview_getnumcolumns(v), 2);
  t_jcolumn *number = jdataview_getnamedcolumn(v, gensym("number"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(jcolumn_getnumeric(number), 1);
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(v, gensym("hidden"))), 0);
  ASSERT_EQ(jdataview_numsections(v), 2);
  auto *more = static_cast<t_jdv_section *>(object_method(plugin, gensym("more")));
  EXPECT_EQ(jdataview_getnthsection(v, 1), more);
  EXPECT_EQ(jdataview_section_getname(v, more), gensym("more"));
  EXPECT_EQ(jdataview_getnumrows(v), 4);
  // Starting from null means that held can only equal "more" if row2id wrote it. The row whose
  // value is 9 has id 0.
  t_jdv_section *held = nullptr;
  EXPECT_EQ(jdataview_row2id(v, R(9), &held), 0);
  EXPECT_EQ(held, more);
  EXPECT_EQ(order(), std::vector<long>{}) << "no component yet: no rows answered";
}

TEST_F(FromAPlugin, ItSortsAndReadsTheSelectionAsTheProgramDoes) {
  component(v);
  EXPECT_EQ(order(), (std::vector<long>{3, 1, 2}));
  object_method(plugin, gensym("sort"), (void *)1);
  EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));
  object_method(plugin, gensym("sort"), (void *)0);
  EXPECT_EQ(order(), (std::vector<long>{3, 2, 1}));
  // The same sort made inside the program gives the same order.
  jdataview_sort(v, gensym("number"), 1);
  EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));

  // The zeros make a write visible: the first query returns count 0, and after the select call
  // entry 0 holds row 2.
  long selected[4] = {0, 0, 0, 0};
  EXPECT_EQ((long)(t_ptr_int)object_method(plugin, gensym("selection"), selected, (void *)4), 0);
  object_method(plugin, gensym("select"), (void *)2);
  EXPECT_EQ((long)(t_ptr_int)object_method(plugin, gensym("selection"), selected, (void *)4), 1);
  EXPECT_EQ(selected[0], 2);
  EXPECT_EQ(jdataview_selectedrowcount(v), 1);
  jdataview_selectrow(v, R(9), 1);
  EXPECT_EQ((long)(t_ptr_int)object_method(plugin, gensym("selection"), selected, (void *)4), 1);
  EXPECT_EQ(selected[0], 9) << "a selection made inside reads the same from the plug-in";
}

}  // namespace
}  // namespace zel::test::dataview
