// thispatcher: messages passed on to its patcher, the ones that wait for
// the main queue, replies out of the outlets of the thispatcher that sent
// the message (per thread, nested use restored), tabs and the old-form save.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "objects/message/thispatcher_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/thispatcher.h"

namespace zel::test {
namespace {

// What reached the stand-in patcher, and the replies heard on outlets.
std::vector<std::string> &log() {
  // The class handlers below are plain functions with no fixture to reach, so they share this
  // list. SetUp empties it, and entries stay in the order in which things happened, which the
  // tests compare exactly.
  static std::vector<std::string> l;
  return l;
}

// A stand-in patcher: records each message with the thread it ran on and
// answers "getinfo" through the current left outlet, as a patcher's window
// queries do.
struct Stand {
  t_object ob;
  t_object *tab;      // what "gettabpatcherbyindex"/"byname" give
  t_object *nested;   // a thispatcher "nest" sends "getinfo" through
};

// The class is built on the first call and the same pointer is returned afterwards, because the
// lambda initialises a function-local static. Tests can therefore ask for it repeatedly without
// registering the name twice.
t_class *standClass() {
  static t_class *c = [] {
    t_class *k = class_new("tptest_patcher", nullptr, nullptr, sizeof(Stand), nullptr, 0);
    // Catches the selectors that have no method of their own here, so "front 4" is logged as
    // "front 4". Arguments are read as integers, so messages that carry symbols or fractions would
    // not be logged faithfully.
    class_addmethod(k, zel::asMethod(+[](Stand *, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = s->s_name;
                      for (long i = 0; i < argc; ++i)
                        line += " " + std::to_string((long)atom_getlong(argv + i));
                      // Nothing is added on the main thread, so an expected entry without the
                      // suffix also checks where the message ran.
                      if (!systhread_ismainthread()) line += " off main";
                      log().push_back(line);
                    }),
                    "anything", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](Stand *) {
                      t_atom a;
                      atom_setlong(&a, 7);
                      if (void *o = thispatcher_getoutlet1()) outlet_anything(o, gensym("window"), 1, &a);
                    }),
                    "getinfo", 0);
    // Compares the current outlet before and after a send through another thispatcher. The extra
    // test of before makes two null outlets count as "lost", so a run with no current thispatcher
    // cannot pass as restored.
    class_addmethod(k, zel::asMethod(+[](Stand *x) {
                      void *before = thispatcher_getoutlet1();
                      typedmess(x->nested, gensym("getinfo"), 0, nullptr);
                      log().push_back(thispatcher_getoutlet1() == before && before ? "outer restored" : "lost");
                    }),
                    "nest", 0);
    // Logs the lookup before giving the tab, so a test sees the lookup ahead of the "showtab" that
    // follows it, and sees whether the index or the name method was used.
    class_addmethod(k, zel::asMethod(+[](Stand *x, t_atom_long i) -> void * {
                      log().push_back("tab " + std::to_string((long)i));
                      return x->tab;
                    }),
                    "gettabpatcherbyindex", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Stand *x, t_symbol *s) -> void * {
                      log().push_back(std::string("tab ") + s->s_name);
                      return x->tab;
                    }),
                    "gettabpatcherbyname", atomtype_cant, 0);
    // Appends one message addressed to the symbol it is given: with "#Q" the saved text gains "#Q
    // size 40 50;". The literals are cast because the values travel as variadic arguments and must
    // have the width that the "l" format reads.
    class_addmethod(k, zel::asMethod(+[](Stand *, t_binbuf *b, t_symbol *to) {
                      binbuf_vinsert(b, "ssll", to, gensym("size"), (t_atom_long)40, (t_atom_long)50);
                    }),
                    "savewindow", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Hears an outlet: "<tag> <selector> <atoms>".
struct Ear {
  t_object ob;
  const char *tag;
};

t_class *earClass() {
  static t_class *c = [] {
    t_class *k = class_new("tptest_ear", nullptr, nullptr, sizeof(Ear), nullptr, 0);
    // Writes symbol atoms by name and the others as integers. The symbol branch matters for the
    // "path" reply, while a window reply comes out as "left window 7".
    class_addmethod(k, zel::asMethod(+[](Ear *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = std::string(x->tag) + " " + s->s_name;
                      for (long i = 0; i < argc; ++i) {
                        if (argv[i].a_type == atomtype_sym)
                          line += std::string(" ") + atom_getsym(argv + i)->s_name;
                        else
                          line += " " + std::to_string((long)atom_getlong(argv + i));
                      }
                      log().push_back(line);
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// A stand-in view that records "showtab".
struct TabView {
  t_object ob;
};
t_class *tabViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("tptest_view", nullptr, nullptr, sizeof(TabView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](TabView *) { log().push_back("showtab"); }), "showtab", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Objects handed to keep belong to the fixture and are freed in TearDown, whereas the ears wait
// for the destructor, which runs later. The thispatchers are thus gone before the ears that their
// outlets point to.
class Thispatcher : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    thispatcher_initclass();
    log().clear();
  }
  void TearDown() override {
    for (auto it = mine_.rbegin(); it != mine_.rend(); ++it) freeobject(*it);
    PatcherTest::TearDown();
  }
  t_object *keep(t_object *o) {
    mine_.push_back(o);
    return o;
  }
  Stand *stand() { return reinterpret_cast<Stand *>(keep(static_cast<t_object *>(object_alloc(standClass())))); }
  // A thispatcher made while "#P" names the patcher, with ears on both outlets.
  t_object *thispatcherOf(t_object *patcher, const char *left = "left", const char *right = "right") {
    gensym("#P")->s_thing = patcher;
    auto *x = static_cast<t_object *>(object_new(gensym("box"), gensym("thispatcher")));
    // The binding is needed just while the object is created. Clearing it keeps later objects from
    // picking up this patcher by accident.
    gensym("#P")->s_thing = nullptr;
    if (!x) return nullptr;
    keep(x);
    // Outlet 0 gets the left tag and outlet 1 the right one, so a log entry tells which outlet
    // spoke and, with custom tags, which thispatcher.
    for (long n : {0L, 1L}) {
      auto *ear = static_cast<Ear *>(object_alloc(earClass()));
      ear->tag = n == 0 ? left : right;
      outlet_add(outlet_nth(x, n), &ear->ob);
      ears_.push_back(&ear->ob);
    }
    return x;
  }
  // Splits the text into a selector and its arguments: "window 1" parses to two atoms, sent as
  // "window" with n - 1 = 1 argument. The text must begin with a symbol. The atom array is
  // allocated by the parser and freed here once the message has returned.
  static void send(t_object *x, const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    typedmess(x, atom_getsym(atoms), n - 1, atoms + 1);
    sysmem_freeptr(atoms);
  }
  ~Thispatcher() override {
    for (t_object *e : ears_) freeobject(e);
  }
  std::vector<t_object *> mine_, ears_;
};

TEST_F(Thispatcher, BgcolorSetsTheLockedBackground) {
  t_object *p = make("");
  ASSERT_NE(p, nullptr);
  t_object *x = thispatcherOf(p);
  ASSERT_NE(x, nullptr);
  send(x, "bgcolor 1 0 0");
  // Three components are sent and four are read back: the alpha that was not given comes out as 1.
  EXPECT_EQ(doubles(p, "locked_bgcolor", 4), (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(Thispatcher, WindowChangesWaitForTheMainQueueOthersRunAtOnce) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  ASSERT_NE(x, nullptr);
  send(x, "end");  // its patcher has been read: "#Q" no longer names it
  for (const char *m : {"wclose", "window 1", "replace 2", "patcher 3"}) send(x, m);
  // Sent last yet expected first in the log: it runs during the call, while the four messages
  // before it are still queued. After drain these follow in the order they were sent.
  send(x, "front 4");
  EXPECT_EQ(log(), (std::vector<std::string>{"front 4"})) << "only the others ran during the chain";
  drain();
  EXPECT_EQ(log(), (std::vector<std::string>{"front 4", "wclose", "window 1", "replace 2", "patcher 3"}));
}

// The counterpart of the test above: no "end" is sent here, so the object still counts as being
// read and "window 1" must arrive without any drain.
TEST_F(Thispatcher, WindowRunsAtOnceWhileItsPatcherIsRead) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  send(x, "window 1");
  EXPECT_EQ(log(), (std::vector<std::string>{"window 1"}));
}

TEST_F(Thispatcher, RepliesLeaveTheThispatcherThatAsked) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  send(x, "getinfo");
  EXPECT_EQ(log(), (std::vector<std::string>{"left window 7"}));
  log().clear();
  typedmess(&s->ob, gensym("getinfo"), 0, nullptr);
  EXPECT_TRUE(log().empty()) << "asked by other means: no thispatcher, no answer";
  // Once the message has returned, no thispatcher may remain current, so both outlets read null.
  EXPECT_EQ(thispatcher_getoutlet1(), nullptr);
  EXPECT_EQ(thispatcher_getoutlet2(), nullptr);
}

TEST_F(Thispatcher, NestedUseRestoresTheOuterOne) {
  Stand *outer = stand(), *inner = stand();
  t_object *a = thispatcherOf(&outer->ob, "outer-left", "outer-right");
  t_object *b = thispatcherOf(&inner->ob, "inner-left", "inner-right");
  outer->nested = b;
  send(a, "nest");
  EXPECT_EQ(log(), (std::vector<std::string>{"inner-left window 7", "outer restored"}));
  EXPECT_EQ(thispatcher_getoutlet1(), nullptr);
}

TEST_F(Thispatcher, TwoThreadsNeverSeeEachOthersOutlets) {
  int left1 = 0, left2 = 0;
  // The addresses of two local integers serve as distinct non-null markers. They are compared but
  // never used as real outlets.
  const zel::message::ThispatcherOutlets one{&left1, nullptr}, two{&left2, nullptr};
  // Starts out non-null on purpose, so the null expected later proves that the second thread
  // really read its own value.
  void *seen1 = nullptr, *seen2 = nullptr, *seenBefore2 = &left1;
  std::thread t1([&] {
    zel::message::thispatcherSwapCurrent(&one);
    // The second thread starts after the first has set its outlets and is joined before the first
    // reads them again. This fixed order shows both that the new thread starts empty and that its
    // swap leaves the first thread's value alone.
    std::thread t2([&] {
      seenBefore2 = thispatcher_getoutlet1();
      zel::message::thispatcherSwapCurrent(&two);
      seen2 = thispatcher_getoutlet1();
      zel::message::thispatcherSwapCurrent(nullptr);
    });
    t2.join();
    seen1 = thispatcher_getoutlet1();
    zel::message::thispatcherSwapCurrent(nullptr);
  });
  t1.join();
  EXPECT_EQ(seenBefore2, nullptr);
  EXPECT_EQ(seen2, &left2);
  EXPECT_EQ(seen1, &left1);
}

TEST_F(Thispatcher, AMessageFromAnotherThreadRunsLaterOnTheMainThread) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  std::thread timer([&] {
    // The atom lives on the timer thread's stack and is gone when the queue runs, so a 9 in the
    // log can only come from a copy taken at the time of sending.
    t_atom a;
    atom_setlong(&a, 9);
    typedmess(x, gensym("front"), 1, &a);
  });
  // Joining first means the message has been fully sent before the log is checked, so an empty log
  // shows that it was queued and not merely late.
  timer.join();
  EXPECT_TRUE(log().empty());
  drain();
  EXPECT_EQ(log(), (std::vector<std::string>{"front 9"})) << "with its own copy of the atoms, on the main thread";
}

TEST_F(Thispatcher, AQueuedMessageOfAFreedThispatcherIsDropped) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  send(x, "wclose");
  // Taken off the fixture's list before it is freed by hand, since TearDown would otherwise free
  // it a second time.
  mine_.erase(std::remove(mine_.begin(), mine_.end(), x), mine_.end());
  freeobject(x);
  drain();
  EXPECT_TRUE(log().empty());
}

TEST_F(Thispatcher, SetactivetabShowsTheTabByIndexOrName) {
  Stand *s = stand();
  t_object *tab = make("");
  ASSERT_NE(tab, nullptr);
  auto *view = static_cast<t_object *>(object_alloc(tabViewClass()));
  // The tab needs a view, as "showtab" is heard by the view and not by the patcher.
  jpatcher_linkview(tab, view);
  s->tab = tab;
  t_object *x = thispatcherOf(&s->ob);
  send(x, "setactivetab 2.5");
  EXPECT_TRUE(log().empty()) << "a float does nothing";
  // An integer goes to the lookup by index and a symbol to the lookup by name. Either way the tab
  // that was found then has its view told to show it, which gives a pair of log entries per
  // message.
  send(x, "setactivetab 1");
  send(x, "setactivetab drums");
  EXPECT_EQ(log(), (std::vector<std::string>{"tab 1", "showtab", "tab drums", "showtab"}));
  // Unlinked before it is freed, because the tab outlives the view and must not keep a pointer to
  // it.
  jpatcher_unlinkview(tab, view);
  freeobject(view);
}

TEST_F(Thispatcher, PathAnswersOutOfTheRightOutlet) {
  TempFolder folder;
  t_object *p = make(doc(box("newobj", "", "obj-1")));
  ASSERT_NE(p, nullptr);
  short path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  // Gives the patcher a place on disk, so that there is a folder for "path" to answer with.
  ASSERT_EQ(jpatcher_saveto(p, nullptr, "where.zelpat", path, 0), KERR_NONE);
  t_object *x = thispatcherOf(p);
  send(x, "path");
  ASSERT_EQ(log().size(), 1u);
  // Searching backwards from position 0 is a test for a prefix: the reply must come from the ear
  // on the right outlet.
  EXPECT_EQ(log()[0].rfind("right ", 0), 0u) << log()[0];
  EXPECT_NE(log()[0].find(folder.path()), std::string::npos) << log()[0];
  log().clear();
  // The same question put straight to the patcher has no current thispatcher to answer through, so
  // neither ear hears anything.
  object_method(p, gensym("path"));
  EXPECT_TRUE(log().empty());
}

std::string textOf(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  binbuf_totext(b, h, &size);
  // Built from the reported size, so the result does not depend on a terminating zero in the
  // handle.
  std::string text(*h, size);
  sysmem_freehandle(h);
  return text;
}

TEST_F(Thispatcher, SaveWritesTheOldFormAndReadingItBackKeepsTheFlag) {
  Stand *s = stand();
  t_object *x = thispatcherOf(&s->ob);
  t_binbuf *plain = binbuf_new();
  object_method(x, gensym("save"), plain);
  EXPECT_EQ(textOf(plain), "#N thispatcher;\r#Q end;\r");
  freeobject(reinterpret_cast<t_object *>(plain));

  // Turns the flag on. The patcher is then asked to add its own lines on saving, and the flag
  // itself is written after them, ahead of "end".
  send(x, "savewindow 1");
  t_binbuf *withWindow = binbuf_new();
  object_method(x, gensym("save"), withWindow);
  const std::string text = textOf(withWindow);
  EXPECT_EQ(text, "#N thispatcher;\r#Q size 40 50;\r#Q savewindow 1;\r#Q end;\r");
  freeobject(reinterpret_cast<t_object *>(withWindow));

  // Read back up to its "end": the new thispatcher takes the messages
  // addressed to "#Q".
  const std::string upToEnd = text.substr(0, text.find("#Q end;"));
  gensym("#P")->s_thing = &s->ob;
  t_binbuf *reread = binbuf_new();
  char *chars = const_cast<char *>(upToEnd.c_str());
  ASSERT_EQ(binbuf_text(reread, &chars, (t_atom_long)upToEnd.size()), 0);
  binbuf_eval(reread, 0, nullptr, nullptr);
  gensym("#P")->s_thing = nullptr;
  freeobject(reinterpret_cast<t_object *>(reread));
  auto *made = static_cast<t_object *>(gensym("#Q")->s_thing);
  ASSERT_NE(made, nullptr);
  // The first thispatcher was never sent "end" either, so this makes sure that the binding moved
  // on to the object just read.
  ASSERT_NE(made, x);
  keep(made);
  // The size line was passed on by the new thispatcher, but "savewindow 1" does not show up: it
  // was kept as the object's own flag, which the second save confirms.
  EXPECT_EQ(log(), (std::vector<std::string>{"size 40 50"})) << "the window state reached its patcher";
  t_binbuf *again = binbuf_new();
  object_method(made, gensym("save"), again);
  EXPECT_NE(textOf(again).find("#Q savewindow 1;"), std::string::npos) << textOf(again);
  freeobject(reinterpret_cast<t_object *>(again));
  send(made, "end");
  EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
}

}  // namespace
}  // namespace zel::test
