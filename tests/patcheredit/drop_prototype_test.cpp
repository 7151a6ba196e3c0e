// Prototypes dropped on a box (applied, which replaces the box the drop is
// on) and on the patcher (a new box of the prototype at the drop point),
// with prototype files gathered from a package as at start-up.
#include <filesystem>
#include <fstream>
#include <string>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "tests/patcheredit/drag_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/fileformat.h"
#include "zel/prototype.h"

namespace {

using zel::test::DragTest;

const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

t_symbol *S(const char *s) { return gensym(s); }

class DropPrototype : public DragTest {
 protected:
  void SetUp() override {
    DragTest::SetUp();
    const std::string dir = folder_.file("roots/pack/object-prototypes/edcell");
    std::filesystem::create_directories(dir);
    std::ofstream(folder_.file("roots/pack/package-info.json"))
        << R"({"name":"pack","version":"1.0.0","os":{"linux":{"platform":["x64"]}}})";
    fileformat_add(S(".zelproto"), S("JSON"), 0, S("Zel object prototype"), nullptr);
    // "wide": one edcell box 120 wide.
    const std::string json = R"({"boxes":[{"box":{"zelclass":"newobj","text":"edcell 2",)"
                             R"("patching_rect":[0,0,120,20]}}]})";
    std::ofstream(dir + "/wide.zelproto") << json;
    short roots = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(folder_.file("roots").c_str(), &roots, name), 0);
    zel::packages::resetForTests();
    zel::packages::setRootsForTests(0, roots, 0);
    packages_path_build();
    zel::stores::prototypeResetForTests();
    prototype_init5();
  }
  void TearDown() override {
    zel::stores::prototypeResetForTests();
    zel::packages::resetForTests();
    DragTest::TearDown();
  }
  zel::test::TempFolder folder_;
};

TEST_F(DropPrototype, ABoxOffersItsClassesPrototypeAndIsReplacedByIt) {
  t_object *p = patcherOf({cell("c", 100, 100)});
  auto *v = dragView(p);
  t_object *c = boxOf(p, "c");
  _jdrag *d = drag("prototype", {"wide"});
  ASSERT_EQ(accepts(c, d, &v->ob), 1);
  ASSERT_EQ(actions(d).size(), 1u);
  EXPECT_EQ(actions(d)[0].label, "Apply the wide prototype to this object");
  EXPECT_EQ(accepts(c, drag("prototype", {"narrow"}), &v->ob), 0) << "no such prototype";
  object_method(c, S("dragenter"));
  drop(c, drag("prototype", {"wide"}), v, 0, 0);
  // The box the drop was on is gone; its place holds the prototype's box.
  t_object *now = jpatcher_get_firstobject(p);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(jbox_get_nextobject(now), nullptr);
  const std::vector<double> r = doubles(now, "patching_rect", 4);
  EXPECT_EQ(r[0], 100);
  EXPECT_EQ(r[2], 120);
  EXPECT_EQ(undoCount(p), 1);
}

TEST_F(DropPrototype, APatcherMakesTheNamedPrototypesBoxAtTheDrop) {
  t_object *p = patcherOf({});
  auto *v = dragView(p);
  drop(p, drag("prototype", {"wide"}), v, 40, 60);
  t_object *made = jpatcher_get_firstobject(p);
  ASSERT_NE(made, nullptr);
  const std::vector<double> r = doubles(made, "patching_rect", 4);
  EXPECT_EQ(r, (std::vector<double>{40, 60, 120, 20}));
  EXPECT_EQ(reinterpret_cast<t_jbox *>(made)->prototypename, S("wide"));
  // An unknown prototype makes nothing.
  t_object *q = patcherOf({});
  auto *w = dragView(q);
  drop(q, drag("prototype", {"narrow"}), w, 0, 0);
  EXPECT_EQ(jpatcher_get_firstobject(q), nullptr);
}

}  // namespace
