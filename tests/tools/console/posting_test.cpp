// Posting: rows made from lines, the log mirror and the relay.

#include <thread>

#include "tests/support/log_capture.h"
#include "tests/tools/console/console_testing.h"
#include "tools/console/consolelog.h"

// Posts lines through object_poststring, object_post and object_error, then checks where they
// land: rows of the global model, the log, and listeners subscribed to errors or posts. Posting
// only queues a row, so a test must drain the main thread (drainMain, or postAndDrain for a single
// line) before it reads rows. Listeners hear a line inside the posting call, before any drain. The
// log is written separately: consolelog_flush comes before a LogCapture to keep earlier lines out,
// and again before take() to let the test's own lines in.
static auto *const g_environment = testing::AddGlobalTestEnvironment(new zel::test::ConsoleEnvironment);

namespace zel::test {

namespace {

// Hears both relays; each line as "selector atoms...". With echo set, its
// answer to a post line posts a line itself.
struct Listener {
  t_object ob;
  // Borrowed from the test, usually a vector on its stack; with null nothing is recorded.
  std::vector<std::string> *heard;
  char echo;
};

// Joins the selector and the text of each atom with single spaces. The post "one two" from src
// arrives as the three atoms "src:", "one" and "two" and is recorded as "postname src: one two".
void hear(Listener *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; ++i) {
    char *text = nullptr;
    long size = 0;
    // Given a null pointer and size 0, atom_gettext allocates the buffer itself, so it has to be
    // freed on every turn of the loop.
    atom_gettext(1, &argv[i], &size, &text, 0);
    line += " " + std::string(text ? text : "");
    sysmem_freeptr(text);
  }
  if (x->heard) x->heard->push_back(line);
}

t_class *listenerClass() {
  static t_class *c = [] {
    // A listener leaves both lists when freed, also after a failed check.
    t_class *k = class_new("testrelaylistener", nullptr, asMethod(+[](Listener *x) {
                             error_unsubscribe(&x->ob);
                             post_unsubscribe(&x->ob);
                           }),
                           sizeof(Listener), nullptr, 0);
    class_addmethod(k, asMethod(hear), "error", atomtype_gimme, 0);
    class_addmethod(k, asMethod(+[](Listener *x, t_symbol *s, long argc, t_atom *argv) {
                      // Recorded before the echo is posted, so the heard line stands in the list
                      // even if the echo sets off more work.
                      hear(x, s, argc, argv);
                      if (x->echo) object_post(&x->ob, "echo of %ld atoms", argc);
                    }),
                    "postname", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

class ConsolePosting : public ConsoleTest {
 protected:
  // Returns null when the post added no row, so a caller's ASSERT_NE stops there instead of
  // checking a row left by an earlier post.
  Postrow *postAndDrain(t_object *source, long kind, const char *text) {
    const size_t before = globalModel()->state->rows.size();
    object_poststring(source, kind, 7, text);
    drainMain();
    return globalModel()->state->rows.size() > before ? lastRow(globalModel()) : nullptr;
  }
};

TEST_F(ConsolePosting, RowsTakeNameTextAndObject) {
  Poster *tagged = poster(gensym("tagged"));
  Poster *unnamed = poster(gensym(""));
  t_object *patcherObject = patcher();
  // Zero-filled and never made by a class: the console has to notice this and store a row with an
  // empty name and no object.
  t_object notAnObject{};
  struct Case {
    const char *what;
    t_object *source;
    const char *text;
    std::string name, stored;
    t_object *object;
  } cases[] = {
      {"line breaks cut", &tagged->ob, "abc\r\n\n", "tagged", "abc", &tagged->ob},
      {"empty text", &tagged->ob, "", "tagged", "", &tagged->ob},
      {"inner line feeds stay", &tagged->ob, "a\nb\n", "tagged", "a\nb", &tagged->ob},
      {"empty postname gives the class", &unnamed->ob, "x", "testposter", "x", &unnamed->ob},
      {"a patcher", patcherObject, "x", "patcher", "x", patcherObject},
      {"no object", nullptr, "x", "", "x", nullptr},
      {"not an object", &notAnObject, "x", "", "x", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Postrow *row = postAndDrain(c.source, 0, c.text);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name->s_name, c.name);
    EXPECT_EQ(std::string(row->text), c.stored);
    EXPECT_EQ(row->object, c.object);
    // Nothing here sits in a patcher with a "##plugdevice##" entry, so no row may claim a device.
    EXPECT_EQ(row->device, nullptr);
  }
}

// The device is found in two steps: the poster's "#P" entry gives its patcher, and that patcher's
// "##plugdevice##" entry gives the device, whose name attribute becomes devicename.
TEST_F(ConsolePosting, DevicePatcherGivesDeviceAndItsName) {
  t_object *device = patcher();
  object_attr_setsym(device, gensym("name"), gensym("Bass Device"));
  t_object *p = patcher();
  object_obex_store(p, gensym("##plugdevice##"), device);
  Poster *inside = poster(gensym("inside"));
  object_obex_store(inside, gensym("#P"), p);
  Postrow *row = postAndDrain(&inside->ob, 0, "hello");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->device, device);
  EXPECT_EQ(row->devicename, gensym("Bass Device"));
}

TEST_F(ConsolePosting, ReferenceClassAndTime) {
  Poster *referrer = poster(gensym("r"));
  Poster *plainPoster = poster(gensym("p"));
  referrer->reference = plain();
  double before = 0, after = 0;
  clock_getftime(&before);
  // The rows vector holds pointers, so this one stays usable when the second post makes the vector
  // grow.
  Postrow *withReference = postAndDrain(&referrer->ob, 0, "a");
  Postrow *without = postAndDrain(&plainPoster->ob, 0, "b");
  clock_getftime(&after);
  ASSERT_NE(withReference, nullptr);
  ASSERT_NE(without, nullptr);
  // A row takes the class of the object its poster refers to; without a reference it takes the
  // poster's own class.
  EXPECT_EQ(withReference->refclass, gensym("testplain"));
  EXPECT_EQ(without->refclass, gensym("testposter"));
  // The readings before and after enclose both posts, so the earlier row is checked against the
  // lower bound and the later one against the upper.
  EXPECT_GE(withReference->time, before);
  EXPECT_LE(without->time, after);
}

TEST_F(ConsolePosting, LogLevelsAndRelay) {
  std::vector<std::string> heard;
  auto *listener = make<Listener>(listenerClass());
  listener->heard = &heard;
  error_subscribe(&listener->ob);
  post_subscribe(&listener->ob);
  Poster *source = poster(gensym("src"));
  // Expected level and relay for each kind. Kinds 2 and 3 reach the log but no listener, and the
  // unknown kind 9 is logged as info without being relayed as a post.
  struct Case {
    long kind;
    const char *level;
    std::vector<std::string> relayed;
  } cases[] = {{0, "info", {"postname src: the line"}},
               {1, "error", {"error src: the line"}},
               {2, "warning", {}},
               {3, "error", {}},
               {9, "info", {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    heard.clear();
    zel::console::consolelog_flush();
    LogCapture log("[%l] %v");
    // The line ending is there to be cut: no carriage return may show up in the log or in the
    // relayed text.
    object_poststring(&source->ob, c.kind, 7, "the line\r\n");
    zel::console::consolelog_flush();
    const std::string lines = log.take();
    EXPECT_NE(lines.find(std::string("[") + c.level + "]"), std::string::npos) << lines;
    EXPECT_NE(lines.find("the line"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("\r"), std::string::npos);
    // Compared before any drain, which holds only because the relay runs inside object_poststring.
    EXPECT_EQ(heard, c.relayed);
  }
  // A line without an object comes without the name atom; after leaving,
  // the listener hears nothing.
  heard.clear();
  object_poststring(nullptr, 0, 7, "nameless");
  EXPECT_EQ(heard, std::vector<std::string>{"postname nameless"});
  post_unsubscribe(&listener->ob);
  error_unsubscribe(&listener->ob);
  heard.clear();
  object_poststring(&source->ob, 0, 7, "unheard");
  object_poststring(&source->ob, 1, 7, "unheard");
  EXPECT_TRUE(heard.empty());
  // Moves the queued rows out now, so that none waits in the shared global model for a later test.
  drainMain();
}

// A listener that posts while it hears a post line: its line reaches the
// console under its class name (its typed "postname" is not the console's
// question) and is not relayed to it again.
TEST_F(ConsolePosting, APostListenersOwnLineIsNotRelayedAgain) {
  std::vector<std::string> heard;
  auto *listener = make<Listener>(listenerClass());
  listener->heard = &heard;
  listener->echo = 1;
  post_subscribe(&listener->ob);
  object_poststring(&poster(gensym("src"))->ob, 0, 7, "one two");
  post_unsubscribe(&listener->ob);
  drainMain();
  // One entry only: if the echo were relayed back, each echo would be answered by another.
  EXPECT_EQ(heard, std::vector<std::string>{"postname src: one two"});
  // The line from src comes first although the echo is posted during its relay, so a row is queued
  // before listeners are told.
  EXPECT_EQ(rowsOf(globalModel()),
            (std::vector<std::string>{"src|one two|0", "testrelaylistener|echo of 3 atoms|0"}));
  // Later lines are relayed again.
  post_subscribe(&listener->ob);
  listener->echo = 0;
  object_poststring(nullptr, 0, 7, "later");
  post_unsubscribe(&listener->ob);
  EXPECT_EQ(heard.back(), "postname later");
}

// Kind 4 posts on behalf of another object. The row takes the object and badge the poster names,
// is stored as kind 0, is logged as info, and is neither relayed nor counted as an error or
// warning. A poster that names nobody gets itself and badge 0.
TEST_F(ConsolePosting, OnBehalfLineTakesInfoObjectAndBadge) {
  std::vector<std::string> errors;
  auto *listener = make<Listener>(listenerClass());
  listener->heard = &errors;
  error_subscribe(&listener->ob);
  post_subscribe(&listener->ob);
  Poster *watched = poster(gensym("watched"));
  Poster *watchpoint = poster(gensym("wp"));
  watchpoint->infoObject = &watched->ob;
  watchpoint->infoBadge = 7;
  zel::console::consolelog_flush();
  LogCapture log("[%l] %v");
  Postrow *row = postAndDrain(&watchpoint->ob, 4, "value 3");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->object, &watched->ob);
  EXPECT_EQ(row->badge, 7);
  EXPECT_EQ(row->kind, 0);
  zel::console::consolelog_flush();
  EXPECT_NE(log.take().find("[info]"), std::string::npos);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(globalModel()->state->errors.load() + globalModel()->state->warnings.load(), 0);

  t_object *silent = plain();
  row = postAndDrain(silent, 4, "no info");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->object, silent);
  EXPECT_EQ(row->badge, 0);
  EXPECT_EQ(row->kind, 0);
  EXPECT_TRUE(errors.empty());
  post_unsubscribe(&listener->ob);
  error_unsubscribe(&listener->ob);
}

TEST_F(ConsolePosting, KernelPostsReachTheModelThroughTheTable) {
  Poster *source = poster(gensym("kern"));
  object_post(&source->ob, "%d apples", 3);
  object_error(&source->ob, "bad %s", "thing");
  drainMain();
  // Each string is name, text and kind, so object_error shows up as kind 1.
  EXPECT_EQ(rowsOf(globalModel()), (std::vector<std::string>{"kern|3 apples|0", "kern|bad thing|1"}));
  EXPECT_EQ(globalModel()->state->errors.load(), 1);
}

// The log copy is written by a thread of its own: every line of every
// posting thread reaches it once and in its thread's order, also when the
// lines outrun the writer's buffers and the console's queue (nothing drains
// it meanwhile, so the console drops lines the log keeps).
TEST_F(ConsolePosting, LogKeepsEveryLineOfEveryThreadInOrder) {
  // 4 threads of 3000 lines make 12000, more than the 10000 the console queue is set to by
  // default.
  constexpr int kThreads = 4, kLines = 3000;
  // Makes the lines long enough to fill buffers, and its full length at the end of a line shows
  // that the line was not torn.
  const std::string padding(100, '.');
  zel::console::consolelog_flush();
  LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i)
        object_poststring(nullptr, 0, 7, ("t" + std::to_string(t) + " " + std::to_string(i) + padding).c_str());
    });
  for (auto &t : threads) t.join();
  zel::console::consolelog_flush();
  const std::string lines = log.take();
  std::vector<int> next(kThreads, 0);
  size_t at = 0;
  for (size_t end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = lines.substr(at, end - at);
    // Skips whatever else the log holds; the posters' lines begin with "t" and a digit.
    if (line.size() < 2 || line[0] != 't') continue;
    const int t = line[1] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(std::atoi(line.c_str() + 3), next[t]) << line;
    EXPECT_EQ(line.substr(line.size() - padding.size()), padding);
    ++next[t];
  }
  // Catches lines missing at the end of a thread's run, which the sequence check cannot see.
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
  drainMain();
}

// The console window shows what is posted once the console has started: the
// terminal gets no copy.
TEST_F(ConsolePosting, StandardErrorGetsNoCopyOnceTheConsoleShowsLines) {
  Poster *source = poster(gensym("quiet"));
  // Without a console able to show lines, the check for a silent terminal would not be testing
  // this rule.
  ASSERT_TRUE(zel::console::zelwindow_canshow());
  testing::internal::CaptureStderr();
  object_poststring(&source->ob, 1, 7, "shown in the console");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("shown in the console"), std::string::npos) << err;
  drainMain();
  EXPECT_EQ(rowsOf(globalModel()), std::vector<std::string>{"quiet|shown in the console|1"});
}

}  // namespace zel::test
