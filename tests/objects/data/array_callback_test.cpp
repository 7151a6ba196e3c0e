// array.sort, .filter, .some/.every, .map and .reduce, answered by a test
// patch at once, later from a clock on the main scheduler, and from a
// worker thread.

#include <condition_variable>
#include <deque>
#include <thread>

#include "tests/objects/data/array_ops_testing.h"

namespace zel::test {
namespace {

// The value a message carries: "int 3" gives "3", "foo" gives "foo".
std::string word(t_symbol *s, long count, t_atom *a) {
  // Anything but a single number gives its selector, so "foo bar" gives "foo" and a list gives
  // "list".
  if ((s == gensym("int") || s == gensym("float")) && count == 1) return text(1, a);
  return s->s_name;
}

// Text that is no number counts as 0, as atof defines it.
double number(const std::string &w) { return std::atof(w.c_str()); }

std::vector<std::string> outletLines(const std::vector<std::string> &lines, const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Shared fixture for the callback objects. The members hold what has to survive between two outlet
// messages of one question.
class ArrayCallback : public ArrayOpsTest {
 protected:
  // A sort patch: answers 1 when outlet 1's key is greater than outlet 2's.
  // The key of a symbol is its first letter, of a number its value.
  void sortPatch(t_object *x, std::function<void(const std::string &)> answer) {
    // Outlets fire from right to left: outlet 2 brings its value first and is only stored, then
    // outlet 1 completes the question and triggers the answer. answer is captured by copy because
    // the watcher outlives this call.
    watch(x, 3, [this, answer](long k, t_symbol *s, long n, t_atom *a) {
      std::string w = word(s, n, a);
      if (k == 2) second_ = w;
      if (k != 1) return;
      ++comparisons_;
      // Only the first letters are compared, so b1 and b2 are equal keys and their order in the
      // result shows whether the sort is stable.
      bool greater = std::isalpha((unsigned char)w[0]) ? w[0] > second_[0] : number(w) > number(second_);
      answer(greater ? "1" : "0");
    });
  }
  std::string second_;
  int comparisons_ = 0;
};

// For 3 1 2 the patch is asked 3 > 1, 1 > 2 and 3 > 2. The number of comparisons is checked along
// with the order, so a different algorithm with the same sorted output can still fail here.
TEST_F(ArrayCallback, SortAskedByThePatchIsStable) {
  struct Case {
    const char *input, *sorted;
    int comparisons;
  } cases[] = {
      {"3 1 2", "0: [1 2 3]", 3},
      {"b1 a1 b2 a2", "0: [a1 a2 b1 b2]", 5},
      {"7", "0: [7]", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    t_object *x = make("array.sort");
    Sender &in1 = sender(x, 1);
    comparisons_ = 0;
    // The answer goes in while the outlet call that asked is still on the stack, so the sort is
    // re-entered at each comparison.
    sortPatch(x, [&](const std::string &v) { in1.send(v); });
    input(x, 0, c.input);
    EXPECT_EQ(outletLines(heard(), "0: "), std::vector<std::string>{c.sorted});
    EXPECT_EQ(comparisons_, c.comparisons);
  }
}

// Unlike array.filter, which answers empty input with an empty array, the sort stays silent on all
// outlets.
TEST_F(ArrayCallback, SortOfNothingSendsNothing) {
  t_object *x = make("array.sort");
  watch(x, 3);
  input(x, 0, "");
  EXPECT_TRUE(heard().empty());
}

// Answers that a clock on the main scheduler delivers.
struct ClockAnswers {
  // fire has no other way to find the answers, since its argument is not a ClockAnswers. So only
  // one set can be active at a time, and the test has to reset this before its local object goes
  // away.
  static ClockAnswers *current;
  Sender *to = nullptr;
  std::deque<std::string> pending;
  t_clock *clock = nullptr;
  static void fire(t_object *) {
    ClockAnswers *c = current;
    if (!c || c->pending.empty()) return;
    std::string v = c->pending.front();
    // The answer leaves the queue before it is sent, because send makes the sort ask its next
    // question, and that pushes a new answer and sets the clock again before send returns.
    c->pending.pop_front();
    c->to->send(v);
  }
};
ClockAnswers *ClockAnswers::current = nullptr;

// Runs the main scheduler's clocks until done() or a generous limit.
template <typename F>
void pumpUntil(F done) {
  // done() runs before each round, so a caller may also collect output in it. Each round passes a
  // limit 5 ms beyond the current scheduler time, so 2000 rounds amount to about 10 seconds of it.
  for (int i = 0; i < 2000 && !done(); ++i) {
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now + 5.0);
  }
}

TEST_F(ArrayCallback, SortAnsweredByAClockCompletesAfterTheLastAnswerAndSendsOnce) {
  t_object *x = make("array.sort");
  ClockAnswers answers;
  answers.to = &sender(x, 1);
  answers.clock = clock_new(x, reinterpret_cast<method>(reinterpret_cast<void (*)()>(&ClockAnswers::fire)));
  ClockAnswers::current = &answers;
  sortPatch(x, [&](const std::string &v) {
    answers.pending.push_back(v);
    clock_fdelay(answers.clock, 1.0);
  });
  input(x, 0, "3 1 2");
  // No clock has run yet, so the sort must have returned with its first question open and no
  // result.
  EXPECT_TRUE(outletLines(heard(), "0: ").empty());
  std::vector<std::string> sorted;
  pumpUntil([&] {
    // heard() hands out the lines since the last call, so they have to be gathered here on each
    // check or they would be lost.
    for (const std::string &l : outletLines(heard(), "0: ")) sorted.push_back(l);
    return !sorted.empty() && answers.pending.empty();
  });
  // A condition that is never true uses up all the rounds, which gives a second, unwanted result
  // time to appear.
  pumpUntil([] { return false; });  // nothing more comes
  for (const std::string &l : outletLines(heard(), "0: ")) sorted.push_back(l);
  EXPECT_EQ(sorted, std::vector<std::string>{"0: [1 2 3]"});
  EXPECT_EQ(comparisons_, 3);
  // answers lives on this stack, so the static pointer is cleared before it can dangle.
  ClockAnswers::current = nullptr;
  freeobject(reinterpret_cast<t_object *>(answers.clock));
}

// A worker thread that sends the answers it is handed.
class Worker {
 public:
  explicit Worker(Sender &to) : to_(to), thread_([this] { loop(); }) {}
  // Stopping takes precedence over the queue: a send in progress is finished, answers still
  // waiting are dropped. The join means that a Worker must not be destroyed on its own thread.
  ~Worker() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Returns at once and is not counted in handed_, although loop() counts every send in sent_. A
  // Worker is therefore used either through this or through handAndWait: with both, a wait could
  // end on the earlier answer.
  void hand(const std::string &v) {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(v);
    wake_.notify_all();
  }
  // Hands the answer over and waits until it has been sent.
  void handAndWait(const std::string &v) {
    std::unique_lock<std::mutex> hold(lock_);
    // The third call waits until sent_ reaches 3. The wait releases lock_, which the worker needs
    // to take the answer and to report it sent.
    long target = ++handed_;
    queue_.push_back(v);
    wake_.notify_all();
    wake_.wait(hold, [&] { return sent_ >= target; });
  }
  std::thread::id id() const { return thread_.get_id(); }
  // Answers handed over before this stay queued, which lets a test hold all of them back until its
  // input call has returned.
  void start() {
    std::lock_guard<std::mutex> hold(lock_);
    started_ = true;
    wake_.notify_all();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      // The worker and the callers of handAndWait wait on the same condition variable for
      // different things, hence notify_all throughout: notify_one could wake the wrong one.
      wake_.wait(hold, [&] { return stop_ || (started_ && !queue_.empty()); });
      if (stop_) return;
      std::string v = queue_.front();
      queue_.pop_front();
      // The lock must not be held during the send. An answer can make the object ask its next
      // question on this same thread, and the watcher then calls hand(), which would deadlock on
      // lock_.
      hold.unlock();
      to_.send(v);
      hold.lock();
      // Counted only after send has returned, so handAndWait returns when the object has dealt
      // with the answer and not merely when it was taken from the queue.
      ++sent_;
      wake_.notify_all();
    }
  }
  Sender &to_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stop_ = false, started_ = false;
  long handed_ = 0, sent_ = 0;
  // Declared last on purpose: members are initialised in this order, and the thread starts running
  // loop() at once, which uses all the ones above.
  std::thread thread_;
};

TEST_F(ArrayCallback, SortAnsweredLateOnAWorkerFinishesOnThatThread) {
  t_object *x = make("array.sort");
  std::mutex doneLock;
  std::condition_variable doneWake;
  std::vector<std::string> results;
  std::thread::id resultThread;
  // Declared after the lock, the condition variable and the results, so it is destroyed, and its
  // thread joined, before they are.
  Worker worker(sender(x, 1));
  comparisons_ = 0;
  watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *a) {
    std::string w = word(s, n, a);
    if (k == 2) second_ = w;
    if (k == 1) {
      ++comparisons_;
      // Only the first question is asked on the test's thread. The later ones come from inside the
      // worker's own send, so hand() is then called on the worker thread.
      worker.hand(number(w) > number(second_) ? "1" : "0");
    }
    if (k == 0) {
      // The result arrives on the worker while the test's thread waits for it, so resultThread and
      // results are shared under doneLock.
      std::lock_guard<std::mutex> hold(doneLock);
      resultThread = std::this_thread::get_id();
      results.push_back("sorted");
      doneWake.notify_all();
    }
  });
  input(x, 0, "5 4 3 2 1");
  // Every answer comes after the bang has returned.
  worker.start();
  {
    std::unique_lock<std::mutex> hold(doneLock);
    // The time limit turns a sort that never finishes into a failure instead of a hang.
    ASSERT_TRUE(doneWake.wait_for(hold, std::chrono::seconds(30), [&] { return !results.empty(); }));
  }
  EXPECT_EQ(resultThread, worker.id());
  EXPECT_EQ(outletLines(heard(), "0: "), std::vector<std::string>{"0: [1 2 3 4 5]"});
}

TEST_F(ArrayCallback, AnswersFromAWorkerDuringTheSendSerialiseOnTheObject) {
  t_object *x = make("array.map");
  Worker worker(sender(x, 1));
  worker.start();
  watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *a) {
    // The test's thread stays inside the outlet call until the worker's answer has gone in. If the
    // object held a lock during a send that its inlet also needs, both threads would block here
    // for good.
    if (k == 1) worker.handAndWait(std::to_string((long)number(word(s, n, a)) * 10));
  });
  input(x, 0, "1 2 3 4");
  EXPECT_EQ(outletLines(heard(), "0: "), std::vector<std::string>{"0: [10 20 30 40]"});
}

TEST_F(ArrayCallback, SimpleSortAndWhatItIgnores) {
  // All lines heard have to match, so these rows also show that a simple sort sends no
  // comparisons. Mode 1 ascends with symbols before numbers, mode 2 descends with numbers first.
  // In the third row the 1 sent to the second inlet has no effect.
  runTable({
      {"array.sort", "@simple 1", 3, {{0, "b 2 a 1.5"}}, {"0: [a b 1.5 2]"}},
      {"array.sort", "@simple 2", 3, {{0, "b 2 a 1.5"}}, {"0: [2 1.5 b a]"}},
      {"array.sort", "@simple 1", 3, {{0, "3 1"}, {1, "1"}}, {"0: [1 3]"}},
      {"array.sort", "@simple 5", 3, {{0, "3 1"}}, {"0: [3 1]"}},  // clipped to 2
      // Equal keys: ascending puts the later one first, descending keeps them.
      {"array.sort", "@simple 1", 3, {{0, "2 1 2. 1. b"}}, {"0: [b 1. 1 2. 2]"}},
      {"array.sort", "@simple 2", 3, {{0, "2 1 2. 1. b"}}, {"0: [2 2. 1 1. b]"}},
      // With an object other than a text the kernel's list sort decides.
      {"array.sort", "@simple 1", 3, {{0, "2 [7] 1"}}, {"0: [1 [7] 2]"}},
  });
  t_object *x = make("array.sort", "@simple 1");
  char text[500] = "";
  for (long outlet : {1L, 2L}) {
    // The first number selects the side, 2 for an outlet and 1 for an inlet, and the second is its
    // index. Both travel as pointer-sized arguments.
    object_method(x, gensym("assist"), nullptr, (void *)2, (void *)outlet, text);
    EXPECT_EQ(std::string(text), "sort comparison output " + std::to_string(outlet) + " (inactive)");
  }
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, "disabled in simple sort mode");
}

TEST_F(ArrayCallback, AnAnswerAfterTheSortIsDoneIsIgnored) {
  t_object *x = make("array.sort");
  Sender &in1 = sender(x, 1);
  sortPatch(x, [&](const std::string &v) { in1.send(v); });
  input(x, 0, "2 1");
  EXPECT_EQ(outletLines(heard(), "0: "), std::vector<std::string>{"0: [1 2]"});
  // Both possible answers are tried, as either could wrongly restart the finished sort or send its
  // result again.
  in1.send("1");
  in1.send("0");
  EXPECT_TRUE(heard().empty());
}

// sends shows that each element is offered even when the result is already certain: array.some on
// 2 1 3 is decided by the 2 and still sends three. With empty input nothing is asked, and filter
// gives [], some 0 and every 1.
TEST_F(ArrayCallback, FilterSomeEvery) {
  struct Case {
    const char *name, *input;
    std::vector<std::string> result;
    int sends;
  } cases[] = {
      {"array.filter", "1 2 3 4", {"0: [2 4]"}, 4},
      {"array.filter", "", {"0: []"}, 0},
      {"array.some", "1 3 4", {"0: int 1"}, 3},
      {"array.some", "1 3", {"0: int 0"}, 2},
      {"array.some", "", {"0: int 0"}, 0},
      // Decided by the first element: the rest are still sent.
      {"array.some", "2 1 3", {"0: int 1"}, 3},
      {"array.every", "1 2 4", {"0: int 0"}, 3},
      {"array.every", "2 4 1", {"0: int 0"}, 3},
      {"array.every", "4 2", {"0: int 1"}, 2},
      {"array.every", "", {"0: int 1"}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.input);
    t_object *x = make(c.name);
    Sender &in1 = sender(x, 1);
    int sends = 0;
    std::string index;
    watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *a) {
      if (k == 2) index = word(s, n, a);
      if (k != 1) return;
      ++sends;
      // Even values pass, with 2 standing for 1.
      in1.send((long)number(word(s, n, a)) % 2 == 0 ? "2" : "0");
    });
    input(x, 0, c.input);
    EXPECT_EQ(outletLines(heard(), "0: "), c.result);
    EXPECT_EQ(sends, c.sends);
    // The index counts from 0, so after four sends the last one seen is 3. Without sends index
    // stays empty and there is nothing to compare.
    if (c.sends) EXPECT_EQ(index, std::to_string(c.sends - 1));
  }
}

TEST_F(ArrayCallback, MapTakesTheFirstAnswerPerElement) {
  t_object *x = make("array.map");
  Sender &in1 = sender(x, 1);
  watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *a) {
    if (k != 1) return;
    std::string w = word(s, n, a);
    if (w == "2") {
      // An answer of two atoms becomes a nested array in the result. The second answer must not
      // slip on to the next element either: the 3 still maps to 103.
      in1.send("foo bar");
      in1.send("ignored");
    } else {
      in1.send(std::to_string((long)number(w) + 100));
    }
  });
  input(x, 0, "1 2 3");
  EXPECT_EQ(outletLines(heard(), "0: "), std::vector<std::string>{"0: [101 [foo bar] 103]"});
}

TEST_F(ArrayCallback, ReduceAddsAndSendsInitialAfterAnElementWithoutAnswer) {
  // With initial 10 and every step answered the sums run 10 + 1 = 11, 11 + 2 = 13, 13 + 3 = 16.
  // When the last element gets no answer there is no result at all, so reduced is empty. Without
  // @initial the start value is 0.
  struct Case {
    const char *args;
    bool answerAll;
    std::vector<std::string> accumulated, reduced;
  } cases[] = {
      {"@initial 10", true, {"1: int 10", "1: int 11", "1: int 13"}, {"0: int 16"}},
      // Only the first element is answered: the third step starts afresh.
      {"@initial 10", false, {"1: int 10", "1: int 11", "1: int 10"}, {}},
      {"", false, {"1: int 0", "1: int 1", "1: int 0"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make("array.reduce", c.args);
    Sender &in1 = sender(x, 1);
    std::string element, index;
    watch(x, 4, [&](long k, t_symbol *s, long n, t_atom *a) {
      if (k == 3) index = word(s, n, a);
      if (k == 2) element = word(s, n, a);
      // Index and element arrive on outlets 3 and 2 before the accumulated value on outlet 1, so
      // both are up to date when the answer is worked out.
      if (k == 1 && (c.answerAll || index == "0"))
        in1.send(std::to_string((long)(number(word(s, n, a)) + number(element))));
    });
    input(x, 0, "1 2 3");
    std::vector<std::string> lines = heard();
    EXPECT_EQ(outletLines(lines, "1: "), c.accumulated);
    EXPECT_EQ(outletLines(lines, "0: "), c.reduced);
  }
}

TEST_F(ArrayCallback, ReduceIgnoresAnAnswerAfterItsResultAndStartsAfresh) {
  t_object *x = make("array.reduce");
  watch(x, 4);
  input(x, 0, "1 2");
  heard();
  // No step was answered, so the pass ended with its last send. The 5 must neither produce a
  // result nor carry over: the next pass starts from 0.
  input(x, 1, "5");
  EXPECT_TRUE(heard().empty());
  input(x, 0, "9");
  EXPECT_EQ(outletLines(heard(), "1: "), std::vector<std::string>{"1: int 0"});
}

TEST_F(ArrayCallback, ADictionaryElementTravelsByAName) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("k"), 4);
  t_atom a[2];
  atom_setlong(&a[0], 1);
  atom_setobj(&a[1], d);
  t_object *x = make("array.filter");
  Sender &in1 = sender(x, 1);
  std::vector<std::string> names;
  watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *at) {
    if (k != 1) return;
    // Answered before the lookup, so the name has to stay registered until the outlet call
    // returns, even though the element has been dealt with by then.
    in1.send("1");
    // The name may come as a single symbol argument or as the selector of the message itself.
    std::string w = n == 1 && at->a_type == atomtype_sym ? at->a_w.w_sym->s_name : s->s_name;
    if (w.rfind("obj:dictionary:", 0) == 0) {
      t_object *found = dictobj_findregistered_retain(gensym(w.c_str()));
      if (found) {
        names.push_back(w);
        // Balances the retain done by the lookup above.
        dictobj_release(found);
      }
    }
  });
  typedmess(x, gensym("list"), 2, a);
  freeobject(reinterpret_cast<t_object *>(d));
  // Only the dictionary counts: the int element does not have the name prefix.
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(ArrayCallback, CancelDuringASendEndsTheOperation) {
  for (const char *name : {"array.filter", "array.map", "array.sort"}) {
    SCOPED_TRACE(name);
    t_object *x = make(name);
    Sender &in1 = sender(x, 1);
    int sends = 0;
    watch(x, 3, [&](long k, t_symbol *, long, t_atom *) {
      if (k != 1) return;
      if (++sends == 2) {
        // The cancel arrives inside the second send. Once that send returns, the object has to
        // notice that its operation is gone and must not offer the remaining elements, so sends
        // stays at 2.
        input(x, 0, "cancel");
        in1.send("1");  // no longer awaited
      } else {
        in1.send("1");
      }
    });
    input(x, 0, "4 3 2 1");
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(outletLines(heard(), "0: ").empty());
    in1.send("1");
    EXPECT_TRUE(heard().empty());
  }
}

TEST_F(ArrayCallback, ANewInputDuringASendStartsOver) {
  for (const char *name : {"array.filter", "array.map"}) {
    SCOPED_TRACE(name);
    t_object *x = make(name);
    Sender &in1 = sender(x, 1);
    bool restarted = false;
    watch(x, 3, [&](long k, t_symbol *s, long n, t_atom *a) {
      if (k != 1) return;
      std::string w = word(s, n, a);
      if (w == "2" && !restarted) {
        restarted = true;
        // The new pass over 6 8 runs to its end inside this call, since each of its sends is
        // answered at once. The old pass over 4 2 1 has to give up when its send returns, or a
        // second result would follow.
        input(x, 0, "6 8");
        return;
      }
      // The element itself serves both classes: it is non-zero, so filter keeps it, and map puts
      // back the same value. Hence both give [6 8].
      in1.send(w);
    });
    input(x, 0, "4 2 1");
    std::vector<std::string> out = outletLines(heard(), "0: ");
    EXPECT_EQ(out, std::vector<std::string>{"0: [6 8]"});
  }
}

// What a patch answers for each class: even values pass, map multiplies by
// ten, sort asks whether outlet 1's value is the greater, reduce adds.
std::string answerFor(const std::string &name, long outlet, const std::string &w, std::string &kept) {
  // kept belongs to the caller and carries outlet 2's value over to the outlet 1 message that
  // follows. An empty string means that no answer is due.
  if (name == "array.sort" || name == "array.reduce") {
    if (outlet == 2) kept = w;
    if (outlet != 1) return "";
    if (name == "array.sort") return number(w) > number(kept) ? "1" : "0";
    return std::to_string((long)(number(w) + number(kept)));
  }
  if (outlet != 1) return "";
  if (name == "array.map") return std::to_string((long)number(w) * 10);
  return (long)number(w) % 2 == 0 ? "1" : "0";
}

// The patch bangs the object from inside a send and then answers: the
// restarted operation runs through the same input to its end, the replaced
// one sends nothing after that send, and the answer finds no operation.
TEST_F(ArrayCallback, ABangDuringASendStartsOverWithTheSameInput) {
  // Each log is the old pass up to the bang, then one complete new pass. For filter that is 4 and
  // 2, then 4, 2 and 1 with the indices starting again at 0, then the result. The sort is
  // interrupted at its first comparison, so 3 against 1 appears twice.
  struct Case {
    const char *name, *input;
    long outlets, trigger, nth;  // the nth message of outlet trigger bangs
    std::vector<std::string> log;
  } cases[] = {
      {"array.filter", "4 2 1", 3, 1, 2,
       {"2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 2",
        "1: int 1", "0: [4 2]"}},
      {"array.map", "4 2 1", 3, 1, 2,
       {"2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 2",
        "1: int 1", "0: [40 20 10]"}},
      {"array.some", "1 2 3", 3, 1, 2,
       {"2: int 0", "1: int 1", "2: int 1", "1: int 2", "2: int 0", "1: int 1", "2: int 1", "1: int 2", "2: int 2",
        "1: int 3", "0: int 1"}},
      {"array.every", "4 2 1", 3, 1, 2,
       {"2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 0", "1: int 4", "2: int 1", "1: int 2", "2: int 2",
        "1: int 1", "0: int 0"}},
      {"array.sort", "3 1 2", 3, 1, 1,
       {"2: int 1", "1: int 3", "2: int 1", "1: int 3", "2: int 2", "1: int 1", "2: int 2", "1: int 3",
        "0: [1 2 3]"}},
      {"array.reduce", "1 2 3", 4, 1, 2,
       {"3: int 0", "2: int 1", "1: int 0", "3: int 1", "2: int 2", "1: int 1", "3: int 0", "2: int 1", "1: int 0",
        "3: int 1", "2: int 2", "1: int 1", "3: int 2", "2: int 3", "1: int 3", "0: int 6"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.input);
    t_object *x = make(c.name);
    Sender &in1 = sender(x, 1);
    long seen = 0;
    std::string kept;
    watch(x, c.outlets, [&](long k, t_symbol *s, long n, t_atom *a) {
      std::string w = word(s, n, a);
      // The count goes up only for messages of the trigger outlet and equals nth once, so the
      // sends of the restarted pass do not bang again. The whole new pass runs inside this call,
      // and only then is the stale answer worked out and sent.
      if (k == c.trigger && ++seen == c.nth) input(x, 0, "bang");
      std::string reply = answerFor(c.name, k, w, kept);
      if (!reply.empty()) in1.send(reply);
    });
    input(x, 0, c.input);
    // The complete log is compared, so an extra send from the replaced pass or a second result
    // after the late answer would fail.
    EXPECT_EQ(heard(), c.log);
  }
}

}  // namespace
}  // namespace zel::test
