// The standalone check over a resources folder of the test world: the
// application's collective "<name>.zlf" (an application suffix removed)
// makes the program standalone, the answer is kept, and the collective is
// opened after start-up only when single_open recorded it.

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/files/collective_volume_internal.h"
#include "kernel/files/devicedoc_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "tests/kernel/files/loading/devicedoc_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

namespace single = zel::files::single;

// The fixture makes "res" the resources folder and clears what the single module keeps, both
// before and after a test, so that an answer or a collective from one test does not reach the
// next.
class Standalone : public zel::test::LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    mkdirs("res");
    zel::files::PathObject po;
    ASSERT_TRUE(zel::files::pathobject_fromreal(real("res"), po));
    // path_resourcesrecord returns a reference, so this assignment changes the record itself, and
    // that is what makes single_check look in "res".
    zel::files::path_resourcesrecord() = po;
    single::resetForTests();
  }
  void TearDown() override {
    single::resetForTests();
    // Each xpcoll_free has to take its collective off openList, or this loop would not end.
    single::setAppFileNameForTests(nullptr);
    while (!zel::collective::openList().empty()) xpcoll_free(zel::collective::openList().front());
    LoaderWorld::TearDown();
  }

  // A collective of one entry that is no document (nothing loads from it).
  void writeCollective(const char *name) {
    zel::test::writeCollective(name, id("res"), "notes.txt", type("TEXT"), "notes", 0);
  }
};

TEST_F(Standalone, ResourcesHoldingTheApplicationsCollectiveMakeItStandalone) {
  struct Row {
    const char *app;
    const char *present;
    long expected;
  } rows[] = {
      {"Player.app", "Player.zlf", 1},
      {"Player", "Player.zlf", 1},
      {"Player.app", "Player.app.zlf", 0},
      {"Player.app", "Other.zlf", 0},
      {"Player.app", nullptr, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.app) + " with " + (row.present ? row.present : "nothing"));
    // The folder is emptied for each row, since the Player.zlf of the first two rows would
    // otherwise still be there for the later ones and turn their 0 into 1.
    std::filesystem::remove_all(real("res"));
    mkdirs("res");
    if (row.present) touch(std::string("res/") + row.present);
    single::setAppFileNameForTests(row.app);
    EXPECT_EQ(single_check(), row.expected);
  }
}

TEST_F(Standalone, AnswerIsKept) {
  single::setAppFileNameForTests("Player.app");
  EXPECT_EQ(single_check(), 0);
  touch("res/Player.zlf");
  EXPECT_EQ(single_check(), 0) << "found on the first call only";
  // Setting the name again, even the same one, drops the kept answer: the next check looks at the
  // folder and gives 1, which then outlives the file.
  single::setAppFileNameForTests("Player.app");
  EXPECT_EQ(single_check(), 1);
  std::filesystem::remove(real("res/Player.zlf"));
  EXPECT_EQ(single_check(), 1);
}

TEST_F(Standalone, CollectiveOpensAfterStartUpOnlyWhenRecorded) {
  writeCollective("Player.zlf");
  single::setAppFileNameForTests("Player.app");
  single_checkappforfiles();
  EXPECT_EQ(single::collective(), nullptr) << "single_open did not run";

  // single_open records the collective and single_checkappforfiles opens it, so the order matters:
  // the check above came too early and left collective() null.
  single_open();
  single_checkappforfiles();
  t_object *coll = single::collective();
  ASSERT_NE(coll, nullptr);
  // An opened collective has a volume id above 0, and path_exists finds its entries by that id as
  // it does files in a folder.
  const short vol = xpcoll_getvol(reinterpret_cast<t_xpcoll *>(coll));
  EXPECT_GT(vol, 0);
  EXPECT_EQ(path_exists(vol, "notes.txt"), 1);
  single_checkappforfiles();
  EXPECT_EQ(single::collective(), coll) << "opened once";
  EXPECT_EQ(zel::collective::openList().size(), 1u);
}

TEST_F(Standalone, NotStandaloneOpensNothing) {
  single::setAppFileNameForTests("Player.app");
  single_open();
  single_checkappforfiles();
  EXPECT_EQ(single::collective(), nullptr);
  EXPECT_TRUE(zel::collective::openList().empty());
}

}  // namespace
