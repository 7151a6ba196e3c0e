// Recognising patchers, asking object boxes what their objects understand,
// and walking the patchers of every top-level window once each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::Windows;

// Collects the patchers visited; the second one asks to stop at each.
long collect(t_object *patcher, void *arg) {
  static_cast<std::vector<t_object *> *>(arg)->push_back(patcher);
  return 0;
}
long collectAndStop(t_object *patcher, void *arg) {
  collect(patcher, arg);
  return 1;
}

class PatcherUtils : public zel::test::LoaderWorld {
 protected:
  t_object *nested() {
    return patcherFrom(R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"probe a","varname":"a"}},)"
                       R"({"box":{"zelclass":"newobj","text":"p sub","varname":"sub","patcher":{"boxes":[]}}}]}})");
  }
};

TEST_F(PatcherUtils, RecognisesPatchers) {
  t_object *p = nested();
  EXPECT_EQ(ispatcher(p), 1);
  EXPECT_EQ(ispatcher(objectOf(p, "sub")), 1);
  EXPECT_EQ(ispatcher(objectOf(p, "a")), 0);
  EXPECT_EQ(ispatcher(nullptr), 0);
  EXPECT_EQ(isbpatcher(p), 0);
  EXPECT_EQ(isbpatcher(nullptr), 0);
}

TEST_F(PatcherUtils, OnlyObjectBoxesAreAskedWhatTheyKnow) {
  t_object *p = nested();
  t_object *box = jpatcher_getnamedbox(p, gensym("a"));
  EXPECT_EQ(newex_knows(box, gensym("loadbang")), -1);
  EXPECT_EQ(newex_knows(box, gensym("nonesuch")), 0);
  EXPECT_EQ(newex_knows(objectOf(p, "a"), gensym("loadbang")), 0) << "not an object box";
  EXPECT_EQ(newex_knows(nullptr, gensym("loadbang")), 0);
}

TEST_F(PatcherUtils, EachdoVisitsEveryPatcherOnceAcrossWindows) {
  t_object *p = nested();
  t_object *q = patcherFrom(R"({"patcher":{"boxes":[]}})");
  t_object *sub = objectOf(p, "sub");
  // p shows in two windows; its sub-patcher in a window of its own.
  Windows windows(std::vector<t_object *>{p, sub, p, q});
  std::vector<t_object *> seen;
  patcher_eachdo(collect, &seen);
  EXPECT_EQ(seen, (std::vector<t_object *>{p, sub, q}));
}

TEST_F(PatcherUtils, EachdoStopsAWindowWhenTheFunctionAsks) {
  t_object *p = nested();
  Windows windows(std::vector<t_object *>{p});
  std::vector<t_object *> seen;
  patcher_eachdo(collectAndStop, &seen);
  EXPECT_EQ(seen, (std::vector<t_object *>{p}));
}

TEST_F(PatcherUtils, EachdoWithoutAWindowClassVisitsNothing) {
  // Runs first in a fresh process only; afterwards the stand-in class
  // exists with no windows, which must give the same.
  std::vector<t_object *> seen;
  patcher_eachdo(collect, &seen);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
