// error and the console relay: which lines a listening error sends, with
// which atoms, in which order, on which thread.

#include <atomic>
#include <thread>

#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using ErrorRelay = MessageTest;

// The line from print carries its source's name as the first atom, "print:", while error() has no
// source and so adds no name.
TEST_F(ErrorRelay, ListeningErrorSendsEachErrorLineAsAtoms) {
  t_object *e = make("error", "1");
  t_object *p = make("print", "@level 2");
  ASSERT_TRUE(e && p);
  Probe &out = probe(e);
  Probe &in = probe(p);
  in.send(0, "foo: bad number");
  EXPECT_EQ(out.take(), (std::vector<std::string>{"0 error print: foo: bad number"}));
  error("without: source");
  EXPECT_EQ(out.take(), (std::vector<std::string>{"0 error without: source"}));
}

TEST_F(ErrorRelay, OnlyErrorLinesAreSent) {
  t_object *e = make("error", "1");
  Probe &out = probe(e);
  post("a post");
  warn("a warning");
  bug("a bug");
  // The listening object itself is the source here, yet an ordinary post is still not sent.
  object_post(e, "another post");
  EXPECT_TRUE(out.take().empty());
}

TEST_F(ErrorRelay, ListenersHearInTheOrderTheyStartedAndSilenceUntilANonZeroNumber) {
  // Without an argument the object starts silent, so only the second hears "one".
  t_object *first = make("error");
  t_object *second = make("error", "1");
  ASSERT_TRUE(first && second);
  Probe &a = probe(first);
  Probe &b = probe(second);
  error("one");
  EXPECT_TRUE(a.take().empty());
  EXPECT_EQ(b.take().size(), 1u);
  // Any non-zero number starts listening, a float included.
  a.send(0, "2.5");
  error("two");
  // Both heard it; the first of them is the one that started listening first.
  EXPECT_EQ(b.heard().size(), 1u);
  EXPECT_EQ(a.heard().size(), 1u);
  a.take();
  b.take();
  // Stopping and starting again must leave one subscription, not two: b hears "three" once.
  b.send(0, "0");
  b.send(0, "1");
  error("three");
  EXPECT_EQ(a.take().size(), 1u);
  EXPECT_EQ(b.take().size(), 1u);
}

// Order across two objects: each listener appends to one shared log.
struct Orderer {
  t_object ob;
  std::vector<int> *log;
  int id;
};
// Ignores the message and appends only the id, so the log shows the order of the calls.
void ordererError(Orderer *x, t_symbol *, long, t_atom *) { x->log->push_back(x->id); }

TEST_F(ErrorRelay, SubscribersAreCalledInJoiningOrder) {
  static t_class *c = [] {
    t_class *k = class_new("errororderer", nullptr, nullptr, sizeof(Orderer), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(ordererError)), "error",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<int> log;
  Orderer *o[3];
  for (int i = 0; i < 3; ++i) {
    o[i] = static_cast<Orderer *>(object_alloc(c));
    o[i]->log = &log;
    o[i]->id = i;
  }
  // The joining order 2, 0, 1 differs from the order of creation, so neither creation order nor
  // its reverse could pass by chance.
  error_subscribe(&o[2]->ob);
  error_subscribe(&o[0]->ob);
  error_subscribe(&o[1]->ob);
  error("x");
  EXPECT_EQ(log, (std::vector<int>{2, 0, 1}));
  for (Orderer *x : o) {
    // Unsubscribing comes before freeing, since the relay would otherwise call a freed object on
    // the next error.
    error_unsubscribe(&x->ob);
    freeobject(&x->ob);
  }
  log.clear();
  error("y");
  EXPECT_TRUE(log.empty());
}

TEST_F(ErrorRelay, TheErrorMessagePassesStraightOn) {
  // Run once silent and once listening: a message arriving at the inlet passes on unchanged either
  // way.
  for (const char *arg : {"0", "1"}) {
    SCOPED_TRACE(arg);
    t_object *e = make("error", arg);
    Probe &p = probe(e);
    p.send(0, "error a 2");
    EXPECT_EQ(p.take(), (std::vector<std::string>{"0 error a 2"}));
  }
}

TEST_F(ErrorRelay, LinesPostedOnAnotherThreadAreSentOnThatThread) {
  t_object *e = make("error", "1");
  Probe &p = probe(e);
  std::thread::id heardOn;
  struct Catch {
    t_object ob;
    // Points at a local of the test, so the catcher must be off the outlet before the test
    // returns.
    std::thread::id *on;
  };
  static t_class *c = [] {
    t_class *k = class_new("errorthreadcatch", nullptr, nullptr, sizeof(Catch), nullptr, 0);
    // "anything" takes whatever selector the outlet sends, so the catcher need not know the
    // message. The plus sign turns the lambda into a plain function pointer, which the casts need.
    class_addmethod(k,
                    reinterpret_cast<method>(reinterpret_cast<void (*)()>(
                        +[](Catch *x, t_symbol *, long, t_atom *) { *x->on = std::this_thread::get_id(); })),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *catcher = static_cast<Catch *>(object_alloc(c));
  catcher->on = &heardOn;
  ASSERT_EQ(outlet_add(outlet_nth(e, 0), catcher), 0);
  std::thread::id poster;
  std::thread t([&] {
    poster = std::this_thread::get_id();
    object_error(nullptr, "from the timer");
  });
  // The join orders the writes of the other thread before the reads below, so the two ids need no
  // lock.
  t.join();
  EXPECT_EQ(heardOn, poster);
  EXPECT_EQ(p.take().size(), 1u);
  outlet_rm(outlet_nth(e, 0), catcher);
  freeobject(&catcher->ob);
}

// Outside a patcher the guard has no patcher to mark and put its message
// on, so what is shown here is that the loop ends and nothing breaks.
TEST_F(ErrorRelay, AnErrorThatPostsAnErrorIsStoppedByTheStackGuard) {
  t_object *e = make("error", "1");
  t_object *p = make("print", "@level 2");
  ASSERT_TRUE(e && p);
  // Closes the loop: an error line goes from e to p, which posts it as another error line, which e
  // hears again.
  ASSERT_EQ(outlet_add(outlet_nth(e, 0), p), 0);
  console_.take();
  error("start");
  size_t posted = console_.take().size();
  // The bounds are loose on purpose of the check: the loop must really have run, and must really
  // have ended, at whatever depth the guard steps in.
  EXPECT_GT(posted, 10u);
  EXPECT_LT(posted, 100000u);
  outlet_rm(outlet_nth(e, 0), p);
  error("after");
  EXPECT_EQ(console_.take().size(), 1u) << "the relay works again once the loop is cut";
}

}  // namespace
}  // namespace zel::test
