// The opened object: made when the first file is offered, it keeps the
// file's full path, name and type and reports them right to left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::probeLog;

// Offers files through opened_load and listens to the resulting object by adding probes to its
// outlets. That object is a single instance shared by the whole process and reached through
// newest(), so a test starts without one and TearDown resets it. A report leaves either at once on
// bang or later, when sched_dequeue runs the queue.
class Opened : public zel::test::LoaderWorld {
 protected:
  void TearDown() override {
    // Unhooks the probes before the instance is reset and before the base class tears down, so no
    // outlet is left pointing at a probe that is gone. Removing the first connection until none
    // remains avoids walking a list that is changing.
    if (t_object *x = zel::files::opened::newest())
      for (t_atom_long k = 0; void *o = outlet_nth(x, k); ++k)
        while (void *r = outlet_get(o)) outlet_rm(o, r);
    zel::files::opened::resetForTests();
    LoaderWorld::TearDown();
  }
};

TEST_F(Opened, TakesEveryOfferedFileAndReportsItOnBang) {
  EXPECT_EQ(zel::files::opened::newest(), nullptr);
  touch("sp/song.aif", "FORM");
  t_fourcc type = zel::files::fourcc("AIFF");
  EXPECT_EQ(opened_load("song.aif", id("sp"), type), 1);
  t_object *x = zel::files::opened::newest();
  ASSERT_NE(x, nullptr);
  const char *tags[] = {"path", "name", "type"};
  // The tags follow the outlets from left to right, so a log that starts with type and ends with
  // path shows the right-to-left order.
  for (long i = 0; i < 3; ++i) outlet_add(outlet_nth(x, i), probe(tags[i]));
  object_method(x, gensym("bang"));
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"type symbol AIFF", "name symbol song.aif",
                                                  "path symbol " + pathname(id("sp"), "song.aif")}));

  // The one instance takes the next file too.
  probeLog().clear();
  EXPECT_EQ(opened_load("other.txt", id("sp"), zel::files::fourcc("TEXT")), 1);
  EXPECT_EQ(zel::files::opened::newest(), x);
  object_method(x, gensym("bang"));
  EXPECT_EQ(probeLog().at(1), "name symbol other.txt");

  char text[512] = "";
  // The first number picks inlets (1) or outlets (2) and the second is the index from 0, so 2 and
  // 2 below ask about the third outlet.
  object_method(x, gensym("assist"), nullptr, (void *)1L, (void *)0L, text);
  EXPECT_STREQ(text, " bang Reports Opened Filename and Type");
  object_method(x, gensym("assist"), nullptr, (void *)2L, (void *)2L, text);
  EXPECT_STREQ(text, " Four-character Type Code");
}

TEST_F(Opened, ReportsFromTheMainQueueAfterTakingAFile) {
  EXPECT_EQ(opened_load("a.txt", id("sp"), zel::files::fourcc("TEXT")), 1);
  t_object *x = zel::files::opened::newest();
  outlet_add(outlet_nth(x, 1), probe("name"));
  EXPECT_TRUE(probeLog().empty()) << "not before the queue runs";
  sched_dequeue();
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"name symbol a.txt"}));
}

}  // namespace
