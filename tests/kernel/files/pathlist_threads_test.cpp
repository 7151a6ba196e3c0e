// Path lists read on other threads while the main thread changes them: what
// stays in a list is always found, a removed element stays readable until
// its reader leaves, and every removed element is freed once readers are
// gone. Run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "zel/locatefile.h"
#include "zel/searchpath.h"

namespace {

using zel::files::g_path_pathlist_search;
using zel::files::pathlink_next;
using zel::files::pathlist_first;
using zel::files::pathlist_retiredcount;
using zel::files::PathListRead;

constexpr int kReaders = 4;
constexpr int kChanges = 150;

class PathListThreads : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    touch("keep/stay.txt");
    touch("come/sub/went.txt");
    touch("defA/a.txt");
    touch("defB/b.txt");
  }
};

// What one reader saw that it should not have.
struct Faults {
  std::atomic<int> lostStay{0};
  std::atomic<int> wrongCome{0};
  std::atomic<int> wrongDefault{0};
};

void readUntil(const std::atomic<bool> &done, short keep, short come, short sub, short defA, short defB,
               Faults &faults) {
  char found[MAX_PATH_CHARS];
  while (!done.load()) {
    short path = 0;
    if (locateanyfile("stay.txt", found, &path) != 0 || path != keep) ++faults.lostStay;
    path = 0;
    if (locateanyfile("went.txt", found, &path) == 0 && path != sub && path != come) ++faults.wrongCome;
    const short def = path_getdefault();
    if (def != defA && def != defB) ++faults.wrongDefault;
  }
}

TEST_F(PathListThreads, ReadersFindWhatStaysWhileTheMainThreadChangesTheLists) {
  const short keep = id("keep"), come = id("come"), sub = id("come/sub");
  const short defA = id("defA"), defB = id("defB");
  ASSERT_EQ(path_addpath(keep, 0, 0), 0);
  path_setdefault(defA, 0);
  std::atomic<bool> done{false};
  Faults faults;
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i)
    readers.emplace_back(readUntil, std::cref(done), keep, come, sub, defA, defB, std::ref(faults));
  for (int i = 0; i < kChanges; ++i) {
    ASSERT_EQ(path_addpath(come, 1, 0), 0);
    path_setdefault(i % 2 ? defA : defB, 0);
    path_removepath(come);
  }
  done.store(true);
  for (std::thread &t : readers) t.join();
  EXPECT_EQ(faults.lostStay.load(), 0);
  EXPECT_EQ(faults.wrongCome.load(), 0);
  EXPECT_EQ(faults.wrongDefault.load(), 0);
  EXPECT_EQ(zel::test::listIds(g_path_pathlist_search), std::vector<short>{keep});
  // Nothing removed is kept once the readers have left.
  EXPECT_EQ(pathlist_retiredcount(), 0);
}

TEST_F(PathListThreads, ARemovedElementStaysReadableUntilItsReaderLeaves) {
  const short keep = id("keep"), come = id("come");
  ASSERT_EQ(path_addpath(keep, 0, 0), 0);
  ASSERT_EQ(path_addpath(come, 0, 0), 0);
  std::promise<const t_pathlink *> held;
  std::promise<void> removed;
  std::future<void> removedSeen = removed.get_future();
  short readAfterRemoval = 0;
  std::thread reader([&] {
    PathListRead reading;
    const t_pathlink *second = pathlink_next(pathlist_first(&g_path_pathlist_search));
    held.set_value(second);
    removedSeen.wait();
    readAfterRemoval = second ? second->pl_path : -1;
  });
  EXPECT_NE(held.get_future().get(), nullptr);
  path_removepath(come);
  EXPECT_EQ(zel::test::listIds(g_path_pathlist_search), std::vector<short>{keep});
  EXPECT_EQ(pathlist_retiredcount(), 1);
  removed.set_value();
  reader.join();
  EXPECT_EQ(readAfterRemoval, come);
  EXPECT_EQ(pathlist_retiredcount(), 0);
}

}  // namespace

namespace {

using zel::files::g_path_pathlist_default;

// Every box made sets the default path and puts it back: setting the one it
// is already keeps the list a reader may hold, and any other setting (a
// different folder, or the same with its sub-folders) builds a new one.
TEST_F(PathListThreads, SettingTheDefaultItIsAlreadyKeepsItsList) {
  const short defA = id("defA"), defB = id("defB");
  path_setdefault(defA, 0);
  const t_pathlink *first = pathlist_first(&g_path_pathlist_default);
  ASSERT_NE(first, nullptr);
  path_setdefault(defA, 0);
  EXPECT_EQ(pathlist_first(&g_path_pathlist_default), first);
  EXPECT_EQ(pathlist_retiredcount(), 0);
  path_setdefault(defB, 0);
  EXPECT_EQ(path_getdefault(), defB);
  const t_pathlink *second = pathlist_first(&g_path_pathlist_default);
  EXPECT_NE(second, first);
  path_setdefault(defB, 1);
  EXPECT_EQ(path_getdefault(), defB);
  EXPECT_NE(pathlist_first(&g_path_pathlist_default), second) << "with its sub-folders the list is built again";
  EXPECT_EQ(pathlist_first(&g_path_pathlist_default)->pl_subfolders, 1);
}

}  // namespace
