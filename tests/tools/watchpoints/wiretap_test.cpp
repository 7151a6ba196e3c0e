// Watchpoints on real cords: their ids, what they record of the messages
// that go through the cord's outlet while tracing is on, their history,
// printing to the console, saving with the patcher, and the start-up that
// installs them in place of the canvas's least tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/interface_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "tests/tools/watchpoints/watchpoints_testing.h"
#include "zel/host/method.h"
#include "zel/host/msgdebug.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/value_registry.h"

namespace zel::test::watchpoints {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// An atom count of zero or less gives "" without calling atom_gettext. Otherwise atom_gettext
// allocates the buffer, because size and pointer start at zero, and it is freed here once the text
// is copied.
std::string text(long n, const t_atom *atoms) {
  if (n <= 0) return "";
  char *t = nullptr;
  long size = 0;
  atom_gettext(n, atoms, &size, &t, 0);
  std::string out = t ? t : "";
  sysmem_freeptr(t);
  return out;
}

std::string lastmessage(t_object *tap) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(tap, sym("lastmessage"), &n, &a) != KERR_NONE) return "<none>";
  std::string out = text(n, a);
  sysmem_freeptr(a);
  return out;
}

// Takes the struct, not the t_object that lastmessage() takes, because the history is read
// straight from its field.
std::string historyOf(wt::t_wiretap *x) {
  std::vector<t_atom> atoms = wt::historyAtoms(x->history);
  return text((long)atoms.size(), atoms.data());
}

using Watchpoints = WatchpointTest;

TEST_F(Watchpoints, ACordsWatchpointIsTheToolsOwn) {
  t_object *tap = watch(cord, 4, 1);
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(object_classname(tap), sym("wiretap"));
  EXPECT_EQ(wiretap_get_id(tap), 4);
  EXPECT_EQ(wiretap_get_flags(tap), 1);
  EXPECT_EQ(wiretap_count(), 1);
  EXPECT_EQ(zel::app::menus::watchpointCount(), 1);
  EXPECT_STREQ(sym("tapcontroller_show")->s_thing ? "bound" : "unbound", "bound");
}

// Traced: 3 is free and granted; 3 again is taken, so 1; 0 asks for nothing, so 2; 1001 is out of
// range, and with 1, 2 and 3 in use the lowest free id is 4.
TEST_F(Watchpoints, IdsAreTheRequestedOnesWhenFreeElseTheLowestFree) {
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  t_object *c3 = connect(source, objectBox("print", 220, 120));
  t_object *c4 = connect(source, objectBox("print", 320, 120));
  EXPECT_EQ(wiretap_get_id(watch(cord, 3, 1)), 3);
  EXPECT_EQ(wiretap_get_id(watch(c2, 3, 1)), 1);
  EXPECT_EQ(wiretap_get_id(watch(c3, 0, 1)), 2);
  EXPECT_EQ(wiretap_get_id(watch(c4, 1001, 1)), 4);  // outside 1 to 1000: no request
  // Freeing one gives its id back.
  t_atom_long none[2] = {0, 0};
  // The pair is id then flags, and writing two zeros removes the cord's watchpoint.
  object_attr_setlong_array(c2, sym("wiretap_info"), 2, none);
  EXPECT_EQ(jpatchline_get_wiretap(c2), nullptr);
  EXPECT_EQ(wiretap_get_id(watch(c2, 0, 1)), 1);
  // The list runs in ascending ids.
  std::vector<t_atom_long> ids;
  for (wt::t_wiretap *x : wt::all()) ids.push_back(x->id);
  EXPECT_EQ(ids, (std::vector<t_atom_long>{1, 2, 3, 4}));
}

TEST_F(Watchpoints, WithEveryIdTakenAWatchpointGetsNoneAndStillRecords) {
  std::vector<t_object *> others;
  // These watchpoints are made without a cord and with request 0, so they fill ids 1 to 1000 in
  // order. No cord owns them, so the test has to free each one itself.
  for (int i = 0; i < 1000; ++i)
    others.push_back(wiretap_new(nullptr, nullptr, nullptr, nullptr, patcher, nullptr, 0, 0));
  EXPECT_EQ(wiretap_get_id(others.back()), 1000);
  t_object *t = watch(cord, 5, 1);
  ASSERT_NE(t, nullptr);
  // Id 0 means unnumbered. Such a watchpoint comes last in the list, after id 1000, and still
  // counts and records messages.
  EXPECT_EQ(wiretap_get_id(t), 0);
  EXPECT_EQ(wt::all().back(), tap(cord));
  setTracing(true);
  outlet_int(outletOf(source), 9);
  EXPECT_EQ(lastmessage(t), "9");
  EXPECT_EQ(tap(cord)->count, 1);
  // Ids start at 1, so index 41 holds id 42. The pointer is also erased from the vector, or the
  // loop at the end would free it a second time.
  freeobject(others[41]);
  others.erase(others.begin() + 41);
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  EXPECT_EQ(wiretap_get_id(watch(c2, 0, 1)), 42);
  for (t_object *o : others) freeobject(o);
}

// Captureless lambdas convert to the plain function pointer, so each row can carry its own way of
// sending.
struct Sent {
  const char *name;
  void (*send)(void *outlet);
  const char *last;     // "lastmessage" as text
  const char *history;  // the atoms the history gained
};

// A list that begins with a number is recorded as its bare atoms, but one that begins with a
// symbol gets "list" in front. Without it, the list "foo 2" would read the same as a message named
// foo with the argument 2.
TEST_F(Watchpoints, RecordsEachKindOfMessageWhileTracing) {
  const Sent table[] = {
      {"bang", [](void *o) { outlet_bang(o); }, "bang", "bang"},
      {"int", [](void *o) { outlet_int(o, 5); }, "5", "5"},
      {"float", [](void *o) { outlet_float(o, 0.5); }, "0.5", "0.5"},
      {"list of numbers",
       [](void *o) {
         t_atom a[3];
         atom_setlong(a, 1);
         atom_setfloat(a + 1, 2.5);
         atom_setsym(a + 2, gensym("x"));
         outlet_list(o, nullptr, 3, a);
       },
       "1 2.5 x", "1 2.5 x"},
      {"list starting with a symbol",
       [](void *o) {
         t_atom a[2];
         atom_setsym(a, gensym("foo"));
         atom_setlong(a + 1, 2);
         outlet_list(o, nullptr, 2, a);
       },
       "list foo 2", "list foo 2"},
      {"anything",
       [](void *o) {
         t_atom a[2];
         atom_setlong(a, 7);
         atom_setsym(a + 1, gensym("b"));
         outlet_anything(o, gensym("set"), 2, a);
       },
       "set 7 b", "set 7 b"},
  };
  t_object *t = watch(cord, 1, 1);
  wt::t_wiretap *x = tap(cord);
  ASSERT_NE(x, nullptr);
  setTracing(true);
  // One watchpoint serves all rows, so the expected history and count build up across them: after
  // the first three rows they are "bang 5 0.5" and 3. Reordering rows is fine, as the expectation
  // is built in the same order.
  std::string history;
  t_atom_long count = 0;
  for (const Sent &s : table) {
    SCOPED_TRACE(s.name);
    s.send(outletOf(source));
    EXPECT_EQ(lastmessage(t), s.last);
    EXPECT_EQ(x->count, ++count);
    history += (history.empty() ? "" : " ") + std::string(s.history);
    EXPECT_EQ(historyOf(x), history);
  }
}

TEST_F(Watchpoints, RecordsNothingWhileTracingIsOff) {
  t_object *t = watch(cord, 1, 1);
  outlet_int(outletOf(source), 5);
  EXPECT_EQ(lastmessage(t), "");
  EXPECT_EQ(tap(cord)->count, 0);
  EXPECT_EQ(tap(cord)->history->count, 0);
}

TEST_F(Watchpoints, KeepsTheLastMessagesArrayWhileTheAtomCountStays) {
  watch(cord, 1, 1);
  wt::t_wiretap *x = tap(cord);
  setTracing(true);
  outlet_int(outletOf(source), 5);
  // Int 5, int 6 and float 1.5 are one atom each, so a change of type alone must not move the
  // array. Code holding this pointer sees new contents in place.
  const t_atom *first = x->last;
  ASSERT_NE(first, nullptr);
  outlet_int(outletOf(source), 6);
  outlet_float(outletOf(source), 1.5);
  EXPECT_EQ(x->last, first);
  EXPECT_EQ(x->lastcount, 1);
}

TEST_F(Watchpoints, TheCordHearsOfEachRecordedMessage) {
  // The cord's badge and bubble read the last message as text.
  t_object *t = watch(cord, 1, 1);
  setTracing(true);
  outlet_int(outletOf(source), 12);
  EXPECT_STREQ(wiretap_get_lastmessage(t), "12");
}

TEST_F(Watchpoints, HistoryKeepsTheLast2048AtomsFromTheOldest) {
  watch(cord, 1, 1);
  wt::t_wiretap *x = tap(cord);
  setTracing(true);
  // Each int adds one atom, so 2050 sends overflow the 2048 places by two. Values 0 and 1 drop
  // out, leaving 2 as the oldest and 2049 as the newest.
  for (int i = 0; i < 2050; ++i) outlet_int(outletOf(source), i);
  std::vector<t_atom> atoms = wt::historyAtoms(x->history);
  ASSERT_EQ(atoms.size(), 2048u);
  EXPECT_EQ(atom_getlong(&atoms.front()), 2);
  EXPECT_EQ(atom_getlong(&atoms.back()), 2049);
  const std::string all = wt::historyText(x->history);
  EXPECT_EQ(all.substr(0, 6), "2 3 4 ");
  EXPECT_EQ(all.substr(all.size() - 10), " 2048 2049");
  // The column: three atoms before the newest, newest first.
  EXPECT_EQ(wt::historyColumnText(x->history, 256), "2048 2047 2046");
}

TEST_F(Watchpoints, HistoryColumnTextStaysWithinItsBytesAtAnAtomBoundary) {
  watch(cord, 1, 1);
  wt::t_wiretap *x = tap(cord);
  setTracing(true);
  outlet_int(outletOf(source), 1);
  EXPECT_EQ(wt::historyColumnText(x->history, 256), "");  // one atom: nothing before the newest
  const std::string longWord(200, 'w');
  for (const char *w : {"a", longWord.c_str(), "bb", "z"}) outlet_anything(outletOf(source), gensym(w), 0, nullptr);
  // The newest atom, z, is skipped and the three before it are listed, so the first int 1 is not
  // reached. The text takes 2 + 1 + 200 + 1 + 1 = 205 bytes, which fits in 256.
  EXPECT_EQ(wt::historyColumnText(x->history, 256), "bb " + longWord + " a");
  // After "bb" the 200-byte word would pass the limit of 100, so the text ends at the last whole
  // atom instead of cutting the word.
  EXPECT_EQ(wt::historyColumnText(x->history, 100), "bb");
}

TEST_F(Watchpoints, DisabledHistoryGainsNothing) {
  watch(cord, 1, 1);
  wt::t_wiretap *x = tap(cord);
  setTracing(true);
  // Turning history off leaves the message counter running, so count and history length can
  // differ.
  x->historyon = 0;
  outlet_int(outletOf(source), 3);
  EXPECT_EQ(x->history->count, 0);
  EXPECT_EQ(x->count, 1);
}

struct Printed {
  const char *name;
  void (*send)(void *outlet);
  const char *text;
};

TEST_F(Watchpoints, PrintPostsEachMessageForTheWatchpoint) {
  // Spaces in the expected text are significant. An int has two after the bracket, where a message
  // name would stand, and bang has one trailing, where arguments would follow. A symbol with a
  // space in it is printed without quotes.
  const Printed table[] = {
      {"int", [](void *o) { outlet_int(o, 5); }, "(to print)  5"},
      {"bang", [](void *o) { outlet_bang(o); }, "(to print) bang "},
      {"anything",
       [](void *o) {
         t_atom a;
         atom_setsym(&a, gensym("two words"));
         outlet_anything(o, gensym("set"), 1, &a);
       },
       "(to print) set two words"},
  };
  t_object *t = watch(cord, 6, 5);
  setTracing(true);
  for (const Printed &p : table) {
    SCOPED_TRACE(p.name);
    clearConsole();
    p.send(outletOf(source));
    // Rows with another badge are skipped, so without this flag the test would pass when nothing
    // was posted for watchpoint 6.
    bool found = false;
    // The row speaks for the watched object, with the watchpoint's number.
    for (const Row &r : consoleRows()) {
      if (r.badge != 6) continue;
      found = true;
      EXPECT_EQ(r.kind, 0);
      EXPECT_EQ(r.text, p.text);
      EXPECT_EQ(r.object, jbox_get_object(source));
    }
    EXPECT_TRUE(found);
  }
  (void)t;
}

TEST_F(Watchpoints, PrintingADictionaryPostsItsJson) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, sym("alpha"), 1);
  t_symbol *name = sym("wptestdict");
  // The name is passed by address and may be changed by the registration, so the message below is
  // built from the variable and not from the literal.
  t_object *registered = dictobj_register(reinterpret_cast<t_object *>(d), &name);
  ASSERT_NE(registered, nullptr);
  watch(cord, 1, 5);
  setTracing(true);
  clearConsole();
  t_atom a;
  atom_setsym(&a, name);
  outlet_anything(outletOf(source), sym("dictionary"), 1, &a);
  std::string printed;
  for (const Row &r : consoleRows())
    if (r.badge == 1) printed = r.text;
  // rfind with position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(printed.rfind("(to print) dictionary ", 0), 0u) << printed;
  EXPECT_NE(printed.find("\"alpha\""), std::string::npos) << printed;
  dictobj_unregister(registered);
  object_free(registered);
}

TEST_F(Watchpoints, WatchWithoutPrintPostsNothing) {
  watch(cord, 1, 1);
  setTracing(true);
  clearConsole();
  outlet_int(outletOf(source), 5);
  // Rows that carry no watchpoint number are allowed, and so is an empty console.
  for (const Row &r : consoleRows()) EXPECT_EQ(r.badge, 0) << r.text;
}

TEST_F(Watchpoints, ChangingFlagsKeepsTheWatchpointAndItsId) {
  t_object *t = watch(cord, 8, 1);
  // Asking again with the same id and new flags returns the same object, so pointers to it stay
  // valid.
  EXPECT_EQ(watch(cord, 8, 5), t);
  EXPECT_EQ(wiretap_get_flags(t), 5u);
  setTracing(true);
  outlet_int(outletOf(source), 1);
  EXPECT_EQ(tap(cord)->count, 1);
  // Without the watch bit the outlet no longer calls the monitor.
  watch(cord, 8, 4);
  // Tracing is still on and the print bit, 4, is set, so the unchanged count comes from the
  // missing watch bit, 1. It also shows that changing flags does not reset the count.
  outlet_int(outletOf(source), 2);
  EXPECT_EQ(tap(cord)->count, 1);
}

TEST_F(Watchpoints, RemovingTheLastWatchpointTurnsTracingOff) {
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  watch(cord, 1, 1);
  watch(c2, 2, 1);
  setTracing(true);
  ASSERT_EQ(msg_debug_gettrace(), 1);
  // One watchpoint remains after the first removal, so tracing has to stay on until the second.
  t_atom_long none[2] = {0, 0};
  object_attr_setlong_array(cord, sym("wiretap_info"), 2, none);
  EXPECT_EQ(msg_debug_gettrace(), 1);
  object_attr_setlong_array(c2, sym("wiretap_info"), 2, none);
  EXPECT_EQ(msg_debug_gettrace(), 0);
  EXPECT_EQ(wiretap_count(), 0);
}

TEST_F(Watchpoints, DeletingTheBoxFreesTheCordsWatchpoint) {
  watch(cord, 1, 1);
  ASSERT_EQ(wiretap_count(), 1);
  object_free(destination);
  // The box is gone, so the fixture's pointer is cleared rather than left dangling.
  destination = nullptr;
  drain();
  EXPECT_EQ(wiretap_count(), 0);
  // The outlet has no connection left that names the freed watchpoint.
  setTracing(true);
  outlet_int(outletOf(source), 1);
}

TEST_F(Watchpoints, SavedPatchersKeepTheirWatchpoints) {
  watch(cord, 17, 5);
  t_dictionary *saved = dictionary_new();
  jpatchline_appendtodictionary(cord, saved);
  t_atom_long id = 0, flags = 0;
  EXPECT_EQ(dictionary_getlong(saved, sym("watchpoint_id"), &id), KERR_NONE);
  EXPECT_EQ(dictionary_getlong(saved, sym("watchpoint_flags"), &flags), KERR_NONE);
  EXPECT_EQ(id, 17);
  EXPECT_EQ(flags, 5);
  freeobject(reinterpret_cast<t_object *>(saved));
  // The whole patcher, written and read back.
  t_handle h = nullptr;
  ASSERT_EQ(jpatcher_savetohandle(patcher, &h), KERR_NONE);
  ASSERT_NE(h, nullptr);
  // The length is bounded by the handle's size in case the text has no terminator. The copy lets
  // the handle be freed before the document is read back.
  const std::string doc(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
  sysmem_freehandle(h);
  EXPECT_NE(doc.find("\"watchpoint_id\""), std::string::npos) << doc;
  // The first patcher has to go before the load. While its watchpoint held id 17, the loaded one
  // would be given the lowest free id, 1, instead.
  freeobject(patcher);
  patcher = nullptr;
  drain();
  ASSERT_EQ(wiretap_count(), 0);
  // "#P" is the symbol a patcher is bound to while its contents are built. Clearing it keeps the
  // load from finding an earlier patcher there, and clearing it afterwards leaves no binding
  // behind.
  gensym("#P")->s_thing = nullptr;
  patcher = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(patcher, nullptr);
  ASSERT_EQ(wiretap_count(), 1);
  EXPECT_EQ(wt::all().front()->id, 17);
  EXPECT_EQ(wt::all().front()->flags, 5u);
}

TEST_F(Watchpoints, TracingOnOrOffRedrawsEveryBadge) {
  t_object *c2 = connect(source, objectBox("print", 120, 120));
  watch(cord, 1, 1);
  watch(c2, 2, 1);
  // Lets notifications from creating the two watchpoints pass before the view is linked, so they
  // are not counted as heard.
  drain();
  // The cords' "linechanged" reach the patcher's views: a listening view
  // hears them.
  struct Heard {
    // The object header must be the first member, since the class system treats a pointer to the
    // struct as a t_object pointer.
    t_object ob;
    std::vector<t_object *> *cords;
  };
  // A function-level static registers the class once, even when the test is repeated in one
  // process.
  static t_class *k = [] {
    t_class *c = class_new("wptestview", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](Heard *h, t_symbol *msg, t_object *line) {
                      if (msg == gensym("linechanged") && h->cords) h->cords->push_back(line);
                    }),
                    "linenotify", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  std::vector<t_object *> heard;
  auto *view = static_cast<Heard *>(object_alloc(k));
  view->cords = &heard;
  jpatcher_linkview(patcher, &view->ob);
  setTracing(true);
  drain();
  EXPECT_NE(std::find(heard.begin(), heard.end(), cord), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), c2), heard.end());
  heard.clear();
  setTracing(false);
  drain();
  // Heard was emptied after switching on, so exactly one notification per cord is expected for
  // switching off. The check for switching on is looser and allows extras.
  EXPECT_EQ(heard.size(), 2u);
  // The view is unlinked before it is freed, so the patcher does not notify a dead object.
  // Clearing cords makes the handler ignore late calls, as the vector is local to this test.
  jpatcher_unlinkview(patcher, &view->ob);
  view->cords = nullptr;
  freeobject(&view->ob);
}

}  // namespace
}  // namespace zel::test::watchpoints
