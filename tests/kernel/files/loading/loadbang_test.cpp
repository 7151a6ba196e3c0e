// The loadbang queue and dispatch, and the loadbang box: suspension and
// resume, patchers freed while queued, sub-patchers before their parents,
// and the Command-and-Shift inhibition with its never-inhibit option.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::probeLog;

// For as long as one of these lives, the kernel sees Command and Shift as held. Its scope
// therefore decides which dispatches are affected, and its end puts the default input state back.
class KeysHeld : public zel::DefaultInputStateInterface {
 public:
  KeysHeld() { set_input_state_interface(this); }
  ~KeysHeld() { set_input_state_interface(nullptr); }
  bool ShiftKeyDown() override { return true; }
  bool CmdKeyDown() override { return true; }
};

// Records the error bars a patcher is asked to show while it is installed. The texts are copied
// into strings, so they can be checked after the call that passed them has returned.
class ErrorBars : public zel::DefaultJpatcherInterface {
 public:
  ErrorBars() { set_jpatcher_interface(this); }
  ~ErrorBars() { set_jpatcher_interface(nullptr); }
  void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *, const char *text, t_object *, long,
                                      const char *, const char *, t_symbol *key) override {
    shown.push_back({patcher, text ? text : "", key ? key->s_name : ""});
  }
  struct Bar {
    t_object *patcher;
    std::string text;
    std::string key;
  };
  std::vector<Bar> shown;
};

class Loadbang : public zel::test::LoaderWorld {
 protected:
  // A patcher with a loadbang box "lb" whose outlet goes to a probe "rx".
  t_object *withLoadbangBox() {
    t_object *p = patcherFrom(
        R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"loadbang","varname":"lb"}}]}})");
    cord(objectOf(p, "lb"), 0, probe("rx"));
    return p;
  }
  static std::string box(const char *text) {
    return std::string(R"({"box":{"zelclass":"newobj","text":")") + text + "\"}}";
  }
  // The boxes go in as one string, so a caller with several puts the commas between them itself.
  static std::string doc(const std::string &boxes) { return R"({"patcher":{"boxes":[)" + boxes + "]}}"; }
  static std::string subpatcherBox(const std::string &boxes) {
    return R"({"box":{"zelclass":"newobj","text":"p sub","patcher":{"boxes":[)" + boxes + "]}}}";
  }
};

TEST_F(Loadbang, TwoSuspensionsDispatchAtTheSecondResumeInQueueOrder) {
  EXPECT_EQ(loadbang_suspend(), 1);
  EXPECT_EQ(loadbang_suspend(), 2);
  patcherFrom(doc(box("probe a")));
  patcherFrom(doc(box("probe b") + "," + subpatcherBox(box("probe b.sub"))));
  // Brings the suspension count from 2 to 1, so the queue is still held; only the step to 0
  // dispatches.
  loadbang_resume();
  EXPECT_TRUE(probeLog().empty());
  loadbang_resume();
  // Newest first; inside each, the sub-patcher before its parent.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"b.sub loadbang", "b loadbang", "a loadbang"}));
  probeLog().clear();
  loadbang_dequeue();
  EXPECT_TRUE(probeLog().empty()) << "each queued patcher hears loadbang once";
}

TEST_F(Loadbang, PatcherFreedWhileQueuedLeavesTheQueue) {
  loadbang_suspend();
  patcherFrom(doc(box("probe a")));
  t_object *b = patcherFrom(doc(box("probe b")));
  patcherFrom(doc(box("probe c")));
  // Taken out of owned_ because the test frees the patcher here and the fixture would free it
  // again.
  owned_.erase(std::find(owned_.begin(), owned_.end(), b));
  freeobject(b);
  loadbang_resume();
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"c loadbang", "a loadbang"}));
}

// Traced from the head, the queue is "b a" after loading, still "b a" when b is queued again, then
// "a b" when a is. Loading c makes it "c a b", and freeing c leaves "a b", the order the log
// shows.
TEST_F(Loadbang, APatcherQueuedAgainMovesToTheFrontAndHearsOnce) {
  loadbang_suspend();
  t_object *a = patcherFrom(doc(box("probe a")));
  t_object *b = patcherFrom(doc(box("probe b")));
  loadbang_queueobject(b);  // already at the front
  loadbang_queueobject(a);  // behind b: moves to the front
  t_object *c = patcherFrom(doc(box("probe c")));
  owned_.erase(std::find(owned_.begin(), owned_.end(), c));
  freeobject(c);
  loadbang_resume();
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"a loadbang", "b loadbang"}));
  probeLog().clear();
  owned_.erase(std::find(owned_.begin(), owned_.end(), a));
  freeobject(a);
  // The dispatch emptied the queue, so this neither repeats a loadbang nor reaches the patcher
  // just freed.
  loadbang_dequeue();
  EXPECT_TRUE(probeLog().empty());
}

TEST_F(Loadbang, ResumeDuringALoadSendsNothing) {
  // A class whose constructor resumes, as a box made while a document loads.
  static t_class *resumer = [] {
    // The constructor looks its class up by name because a lambda that becomes a plain function
    // pointer cannot capture the class.
    t_class *k = class_new("loadbangtest_resumer", zel::asMethod(+[]() -> void * {
                             loadbang_resume();
                             return object_alloc(class_findbyname(gensym("box"), gensym("loadbangtest_resumer")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)resumer;
  loadbang_suspend();
  patcherFrom(doc(box("probe queued")));
  const std::string text = doc(box("probe a") + "," + box("loadbangtest_resumer"));
  own(lowload_jpatcher_frombuffer(text.c_str(), (long)text.size()));
  // The resume inside the load dispatched nothing (the queued patcher never
  // heard loadbang); the end of the load, no longer suspended, sent it to
  // what was loaded and cleared the queue.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"a loadbang"}));
  // Shows that the queue was really cleared: a patcher still waiting in it would be heard now.
  loadbang_dequeue();
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"a loadbang"}));
}

TEST_F(Loadbang, CommandAndShiftInhibitLoadbangBoxesButNotBangOrDoubleClick) {
  ErrorBars bars;
  t_object *p = withLoadbangBox();
  {
    // The braces end the held keys right after this one dispatch, so all that follows runs with
    // the keys up.
    KeysHeld keys;
    loadbang_patcher(p);
  }
  EXPECT_TRUE(probeLog().empty());
  ASSERT_EQ(bars.shown.size(), 1u);
  EXPECT_EQ(bars.shown[0].patcher, p);
  EXPECT_EQ(bars.shown[0].text, "loadbang inhibited (due to cmd and shift keys down)");
  EXPECT_EQ(bars.shown[0].key, "loadbang_disable_noshow");
  EXPECT_EQ(loadbang_disabled(), 0) << "only for that dispatch";

  t_object *lb = objectOf(p, "lb");
  object_method(lb, gensym("bang"));
  object_method(lb, gensym("dblclick"));
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"rx bang", "rx bang"}));
  probeLog().clear();
  // The same patcher sends its bang on the next dispatch, so an inhibited one leaves nothing
  // switched off.
  loadbang_patcher(p);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"rx bang"}));
}

TEST_F(Loadbang, NeverInhibitOptionIgnoresTheKeys) {
  ErrorBars bars;
  t_object *p = withLoadbangBox();
  noloadbangdisable_set(1);
  EXPECT_EQ(noloadbangdisable_get(), 1);
  // Stays alive to the end of the test, so the keys are down during the dispatch and only the
  // option lets the bang through.
  KeysHeld keys;
  loadbang_patcher(p);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"rx bang"}));
  EXPECT_TRUE(bars.shown.empty());
}

TEST_F(Loadbang, BoxDescribesItselfAndLabelsItsRetrigger) {
  t_object *p = withLoadbangBox();
  t_object *lb = objectOf(p, "lb");
  char text[512] = "";
  for (long io : {1L, 2L}) {
    // Emptied before each call, so the second cannot pass on text left by the first.
    text[0] = 0;
    object_method(lb, gensym("assist"), nullptr, (void *)io, (void *)0L, text);
    EXPECT_STREQ(text, " Outputs bang When Patcher Window is Loaded");
  }
  // The label is an attribute of the method's own object, which is fetched from the class and not
  // from the box.
  t_object *m = class_getmethod_object(object_class(lb), gensym("dblclick"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(object_attr_getsym(m, gensym("label")), gensym("Retrigger"));
}

TEST_F(Loadbang, ClearingIsRefusedWhileDispatching) {
  // A probe's loadbang that clears the queue must not stop the dispatch.
  static t_class *clearer = [] {
    t_class *k = class_new("loadbangtest_clearer", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("loadbangtest_clearer")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *) { loadbang_clearqueue(); }), "loadbang", 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)clearer;
  loadbang_suspend();
  patcherFrom(doc(box("probe a")));
  // Loaded last, so it is at the head and dispatched first. Its clear runs while "probe a" still
  // waits, and that probe's loadbang shows the clear was refused.
  patcherFrom(doc(box("loadbangtest_clearer")));
  loadbang_resume();
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"a loadbang"}));
}

// Bare queue entries that count how often the queue reads their links.
struct Linked {
  t_object ob;
  // The link lives in the entry itself and the queue reaches it through the two methods below,
  // which is what makes its reads countable.
  t_object *next;
};
// Global because the methods are lambdas without captures and have nowhere else to keep a count.
long g_linkReads = 0;

t_class *linkedClass() {
  static t_class *k = [] {
    t_class *c = class_new("loadbangtest_linked", nullptr, nullptr, sizeof(Linked), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](Linked *x, t_object **out) {
                      ++g_linkReads;
                      if (out) *out = x->next;
                    }),
                    "getnextloadbang", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](Linked *x, t_object *next) { x->next = next; }), "setnextloadbang",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  return k;
}

TEST_F(Loadbang, EnteringAndLeavingALongQueueReadsAFewLinksOnly) {
  // Held until the queue has been cleared, so these entries, which have no loadbang method, are
  // never dispatched.
  loadbang_suspend();
  std::vector<t_object *> queued;
  for (int i = 0; i < 2000; ++i) {
    auto *x = static_cast<Linked *>(object_alloc(linkedClass()));
    x->next = nullptr;
    queued.push_back(&x->ob);
  }
  for (t_object *x : queued) loadbang_queueobject(x);
  // The steps build on each other. Queuing entry 0 again moves it from tail to head and makes
  // entry 1 the tail; entry 1000 then leaves the middle, entry 1 the tail and entry 0 the head,
  // which puts entry 1999 back in front.
  struct Step {
    const char *what;
    size_t index;
    bool leave;
  };
  // The oldest entry sits at the tail, the newest at the head.
  for (const Step &step : {Step{"re-queue the tail", 0, false}, Step{"remove from the middle", 1000, true},
                           Step{"remove the tail", 1, true}, Step{"remove the head", 0, true}}) {
    g_linkReads = 0;
    if (step.leave)
      loadbang_deleteobject(queued[step.index]);
    else
      loadbang_queueobject(queued[step.index]);
    // A walk from the head to the middle entry would read about a thousand links, so the limit of
    // 2 rules out any search along the queue.
    EXPECT_LE(g_linkReads, 2) << step.what;
  }
  // What is left still unlinks in order: head first, each once.
  long left = 0;
  // Follows the stored links directly, without the counted method. Three of the 2000 entries have
  // left, so 1997 must remain; a bad unlink would cut the chain short or leave a removed entry in
  // it.
  for (t_object *x = queued[1999]; x; x = reinterpret_cast<Linked *>(x)->next) ++left;
  EXPECT_EQ(left, 1997);
  // Cleared before the resume so that nothing is dispatched, and before the entries are freed so
  // that the queue no longer refers to them.
  loadbang_clearqueue();
  loadbang_resume();
  for (t_object *x : queued) freeobject(x);
}

}  // namespace
