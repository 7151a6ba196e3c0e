// The post queue and its drain: passes of the chunk size, overflow and its
// one report, tracing, a capacity change, and many posting threads.

#include <thread>

#include "tests/tools/console/console_testing.h"

namespace zel::test {

using zel::console::zelwindow_poststring;

namespace {

// The application object's console preferences, until the console window
// defines them.
struct Prefs {
  t_object ob;
  // Read by the console through the zelwindow_dequeuesize attribute, so a test may simply write
  // the field between passes.
  t_atom_long dequeuesize;
};

// Makes the object the console finds through the symbol "zel". The caller stores it in prefs_, so
// that TearDown unbinds and frees it.
t_object *bindPrefs(t_atom_long dequeuesize) {
  static t_class *c = [] {
    t_class *k = class_new("testconsoleprefs", nullptr, nullptr, sizeof(Prefs), nullptr, 0);
    class_addattr(k, attr_offset_new("zelwindow_dequeuesize", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(Prefs, dequeuesize)));
    return k;
  }();
  auto *p = static_cast<Prefs *>(object_alloc(c));
  p->dequeuesize = dequeuesize;
  gensym("zel")->s_thing = &p->ob;
  return &p->ob;
}

}  // namespace

class ConsoleQueue : public PrivateModelTest {
 protected:
  void TearDown() override {
    if (prefs_) {
      // Unbound before it is freed; otherwise the symbol would go on pointing at freed memory for
      // whatever looks it up next.
      gensym("zel")->s_thing = nullptr;
      freeobject(prefs_);
    }
    PrivateModelTest::TearDown();
  }
  // Each line's text is its index, counted from 0 in every call, so tests can read the order back
  // from the rows.
  void post(t_object *from, long n, long kind = 0) {
    for (long i = 0; i < n; ++i) zelwindow_poststring(model_, from, kind, 7, std::to_string(i).c_str());
  }
  // Row counts after each pass that added rows.
  std::vector<size_t> passes() {
    std::vector<size_t> sizes;
    size_t before = model_->state->rows.size();
    // Calls the drain function directly, so that each pass can be measured alone. The limit of 100
    // ends the loop should the queue never empty.
    for (int i = 0; i < 100 && model_->state->queue.hasRows(); ++i) {
      zel::console::zelwindow_qfn(model_);
      sizes.push_back(model_->state->rows.size() - before);
      before = model_->state->rows.size();
    }
    return sizes;
  }
  t_object *prefs_ = nullptr;
};

TEST_F(ConsoleQueue, DrainsInChunksWithOneAddEach) {
  post(&poster(gensym("p"))->ob, 300);
  // 300 rows at the default chunk of 128 leave 44 for the third pass, and each pass tells the
  // views just once.
  EXPECT_EQ(passes(), (std::vector<size_t>{128, 128, 44}));
  EXPECT_EQ(adds(), 3);
}

TEST_F(ConsoleQueue, ChunkSizeIsReadAtEveryPass) {
  // Of 450 rows the first pass takes 200. The size then drops to 50, is raised to 128, and the
  // second pass ends at 328.
  prefs_ = bindPrefs(200);
  post(&poster(gensym("p"))->ob, 450);
  zel::console::zelwindow_qfn(model_);
  EXPECT_EQ(model_->state->rows.size(), 200u);
  reinterpret_cast<Prefs *>(prefs_)->dequeuesize = 50;  // below the lowest: 128
  zel::console::zelwindow_qfn(model_);
  EXPECT_EQ(model_->state->rows.size(), 328u);
}

TEST_F(ConsoleQueue, TheMainThreadDrainsThroughItsQueues) {
  post(&poster(gensym("p"))->ob, 300);
  drainMain();
  EXPECT_EQ(model_->state->rows.size(), 300u);
  // The same three chunks as when the passes are called by hand, so the drain asks to be run again
  // while rows remain.
  EXPECT_EQ(adds(), 3);
}

TEST_F(ConsoleQueue, OverflowKeepsCapacityLessOneAndReportsOnce) {
  t_object *p = patcher();
  Poster *first = poster(gensym("first"));
  Poster *later = poster(gensym("later"));
  inBox(&first->ob, p);
  // A queue of capacity 10000 holds 9999 rows, so this fills it to the last place without
  // overflowing.
  post(&poster(gensym("filler"))->ob, 9999);
  EXPECT_FALSE(model_->state->overflowPending.load());
  // The first line that finds no room. The report will name this object and not the later one.
  post(&first->ob, 1, 1);
  post(&later->ob, 5, 2);
  EXPECT_TRUE(model_->state->overflowPending.load());
  // Dropped lines are counted too: one error from first and five warnings from later, though none
  // of the six becomes a row.
  EXPECT_EQ(model_->state->errors.load(), 1);
  EXPECT_EQ(model_->state->warnings.load(), 5);
  drainMain();
  EXPECT_EQ(model_->state->rows.size(), 9999u);
  EXPECT_EQ(errorBars(p), (std::vector<ErrorBar>{{"Too many lines (more than 10000) were posted to the Zel Console "
                                                  "at once; output truncated.",
                                                  &first->ob}}));
  EXPECT_FALSE(model_->state->overflowPending.load());
}

// The report names the queue's capacity.
TEST_F(ConsoleQueue, OverflowTextSaysTheConfiguredCapacity) {
  ASSERT_TRUE(zel::console::zelwindow_setqueuesize(model_, 20000));
  t_object *p = patcher();
  Poster *first = poster(gensym("first"));
  inBox(&first->ob, p);
  post(&poster(gensym("filler"))->ob, 19999);
  EXPECT_FALSE(model_->state->overflowPending.load());
  // Both lines overflow, yet a single report follows.
  post(&first->ob, 2);
  drainMain();
  EXPECT_EQ(model_->state->rows.size(), 19999u);
  EXPECT_EQ(errorBars(p), (std::vector<ErrorBar>{{"Too many lines (more than 20000) were posted to the Zel Console "
                                                  "at once; output truncated.",
                                                  &first->ob}}));
}

TEST_F(ConsoleQueue, OverflowReportSkippedWhenItsObjectWasFreed) {
  // Allocated directly and not through poster(), because the test frees it itself and the fixture
  // must not free it again.
  auto *gone = static_cast<Poster *>(object_alloc(posterClass()));
  post(&poster(gensym("filler"))->ob, 9999);
  post(&gone->ob, 1);
  freeobject(&gone->ob);
  // The lines went to the private model, but a report without a patcher would become a row of the
  // global one, so that is where to look for it.
  const size_t before = globalModel()->state->rows.size();
  drainMain();
  EXPECT_EQ(globalModel()->state->rows.size(), before);
  EXPECT_FALSE(model_->state->overflowPending.load());
}

TEST_F(ConsoleQueue, OverflowWithoutPatcherIsAnErrorRow) {
  Poster *loose = poster(gensym("loose"));
  post(&poster(gensym("filler"))->ob, 9999);
  // This object has no patcher whose error bar could show the report, so it lands in the global
  // model as an error row.
  post(&loose->ob, 1);
  drainMain();
  Postrow *row = lastRow(globalModel());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->object, &loose->ob);
  EXPECT_EQ(row->kind, 1);
  EXPECT_STREQ(row->text, "Too many lines (more than 10000) were posted to the Zel Console at once; output truncated.");
}

TEST_F(ConsoleQueue, TracingDrainsThroughTheSystemQueue) {
  msg_debug_settrace(1);
  post(&poster(gensym("p"))->ob, 3);
  // Answers a set of bits telling which queues were wanted. While tracing is on it must be the
  // system queue alone.
  const unsigned asked = zel::sched::runMainHandlers(0);
  // Switched off before the checks, so that tracing does not leak into later tests.
  msg_debug_settrace(0);
  EXPECT_TRUE(asked & zel::sched::kWantSysDequeue);
  EXPECT_FALSE(asked & zel::sched::kWantDequeue);
  EXPECT_EQ(model_->state->rows.size(), 3u);
}

TEST_F(ConsoleQueue, CapacityChangeKeepsWaitingRows) {
  post(&poster(gensym("p"))->ob, 500);
  // A refused size returns false and leaves the 500 waiting rows alone.
  EXPECT_FALSE(zel::console::zelwindow_setqueuesize(model_, 9000));
  ASSERT_TRUE(zel::console::zelwindow_setqueuesize(model_, 20000));
  // No drain has run yet: the accepted change itself moves the waiting rows into the model before
  // the queue is replaced.
  EXPECT_EQ(model_->state->rows.size(), 500u);
  EXPECT_EQ(model_->state->queue.getCapacity(), 20000);
  // Would overflow the old capacity of 10000 but fits the new one, so all 15000 arrive behind the
  // first 500.
  post(&poster(gensym("q"))->ob, 15000);
  drainMain();
  EXPECT_EQ(model_->state->rows.size(), 15500u);
}

namespace {

struct ClockPoster {
  t_object ob;
  t_clock *clock;
  t_zelwindow *model;
  // Atomic, like offMain, because the clock may fire on a thread other than the one running the
  // test.
  std::atomic<int> posted;
  std::atomic<int> offMain;
};

void clockPost(ClockPoster *x) {
  if (!systhread_ismainthread()) x->offMain.fetch_add(1);
  const int n = x->posted.fetch_add(1);
  zelwindow_poststring(x->model, &x->ob, 0, 7, std::to_string(n).c_str());
  // Rearms the clock until the post numbered 199 has been made, which gives 200 lines in all.
  if (n + 1 < 200) clock_delay(x->clock, 0);
}

}  // namespace

TEST_F(ConsoleQueue, AClockPostsInOrder) {
  static t_class *c = [] {
    t_class *k = class_new("testclockposter", nullptr, nullptr, sizeof(ClockPoster), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = make<ClockPoster>(c);
  x->model = model_;
  x->clock = static_cast<t_clock *>(clock_new(x, asMethod(clockPost)));
  clock_delay(x->clock, 0);
  // Ends when all lines are posted and the queue is empty; the limit of 5000 turns a stalled clock
  // into a failed check and not a hang.
  for (int i = 0; i < 5000 && (x->posted.load() < 200 || model_->state->queue.hasRows()); ++i)
    zel::sched::runMainHandlers(1);
  drainMain();
  // Freed while x still exists, since the clock calls back into x.
  freeobject(reinterpret_cast<t_object *>(x->clock));
  ASSERT_EQ(model_->state->rows.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(std::atoi(model_->state->rows[(size_t)i]->text), i);
  // Recorded and not asserted: which thread the clock runs on does not matter here.
  RecordProperty("clock_posts_off_main", x->offMain.load());
}

TEST_F(ConsoleQueue, ManyThreadsKeepOrderAndCounts) {
  constexpr int kThreads = 4, kLines = 10000;
  std::vector<Poster *> posters;
  for (int t = 0; t < kThreads; ++t) posters.push_back(poster(gensym(("thread" + std::to_string(t)).c_str())));
  // Room for every line: the test is about order and counts, not overflow.
  ASSERT_TRUE(zel::console::zelwindow_setqueuesize(model_, kThreads * kLines + 1));
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Even lines are errors and odd ones warnings, so each thread adds 5000 to either counter
      // and the totals are 20000 each.
      for (int i = 0; i < kLines; ++i)
        zelwindow_poststring(model_, &posters[t]->ob, i % 2 ? 2 : 1, 7, std::to_string(i).c_str());
      done.fetch_add(1);
    });
  while (done.load() < kThreads) zel::sched::runMainHandlers(1);
  // The main thread has drained alongside the posters up to here; joining before that would leave
  // every line waiting until the end.
  for (auto &t : threads) t.join();
  drainMain();
  std::vector<int> next(kThreads, 0);
  for (Postrow *r : model_->state->rows) {
    // Names are "thread0" to "thread3", so the character at index 6 is the thread's number.
    const int t = r->name->s_name[6] - '0';
    EXPECT_EQ(std::atoi(r->text), next[t]) << "thread " << t;
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
  EXPECT_EQ(model_->state->errors.load(), kThreads * kLines / 2);
  EXPECT_EQ(model_->state->warnings.load(), kThreads * kLines / 2);
}

}  // namespace zel::test
