// The legacy "window" messages of patcher files: collecting flags and
// rectangles, size limits, "exec" with one recreation, writing them back
// with "savewindow", and the queries answered through thispatcher's outlet.
#include <gtest/gtest.h>

#include "objects/message/thispatcher_internal.h"
#include "tests/support/test_console.h"
#include "tests/uikit/jwind_testing.h"
#include "uikit/uikit_links_shell_internal.h"

namespace zel::test::jw {
namespace {

// Receives what the queries send out of the stand-in thispatcher outlet.
struct Receiver {
  t_object ob;
};
// Shared by all receivers, so a test clears it before the queries it wants to check.
std::vector<std::string> g_received;

// Joins the atoms with single spaces. An atom that is not a symbol is read as a long, so a
// fraction would not show in the text.
std::string textOf(long argc, t_atom *argv) {
  std::string s;
  for (long i = 0; i < argc; ++i) {
    if (!s.empty()) s += ' ';
    if (atom_gettype(argv + i) == atomtype_sym)
      s += atom_getsym(argv + i)->s_name;
    else
      s += std::to_string(atom_getlong(argv + i));
  }
  return s;
}

// The selector comes first: "window" with the atoms size 10 20 410 320 is stored as "window size
// 10 20 410 320". Without atoms the entry ends in a space.
void receiverAnything(Receiver *, t_symbol *s, long argc, t_atom *argv) {
  g_received.push_back(std::string(s->s_name) + " " + textOf(argc, argv));
}

t_object *newReceiver() {
  // Registered on the first call and reused; the caller owns the object returned.
  static t_class *c = [] {
    t_class *k = class_new("jwindtestreceiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(receiverAnything), "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// Sends "window" with atoms parsed from the text.
void window(t_object *w, const char *text) {
  // Starting from zero and null makes atom_setparse allocate the array, which is freed below once
  // typedmess has returned.
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  typedmess(w, gensym("window"), ac, av);
  sysmem_freeptr(av);
}

// Copies the names of the flags collected so far; "exec" empties the list.
std::vector<std::string> pending(TestOwner *o) {
  std::vector<std::string> out;
  for (t_atom_long i = 0; i < jw(o)->pendingflagcount; ++i) out.push_back(jw(o)->pendingflags[i]->s_name);
  return out;
}

class Legacy : public Windows {
 protected:
  void TearDown() override {
    // The outlets a test installs are a local variable of its body, so the current pointer is
    // dropped before the windows are freed.
    zel::message::thispatcherSwapCurrent(nullptr);
    Windows::TearDown();
    // Freed after the owners and their windows, which may have sent messages to these objects.
    for (t_object *x : extra) object_free(x);
  }
  std::vector<t_object *> extra;
};

TEST_F(Legacy, AFirstAtomThatIsNoSymbolIsReported) {
  TestConsole console;
  TestOwner *o = make();
  // The first atom is the number 12, so there is no verb, although "flags" follows. One line is
  // reported and nothing is collected.
  window(wind(o), "12 flags");
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_NE(console.lines()[0].text.find("patcher: window: bad arguments"), std::string::npos);
  EXPECT_TRUE(pending(o).empty());
}

TEST_F(Legacy, OnlyTheWindowVerbsAreReachable) {
  TestConsole console;
  TestOwner *o = make();
  // Neither word reaches the method of that name. The lookup is for jw_close, as the console line
  // shows, so the owner hears no "close" and the window object survives "free".
  window(wind(o), "close");
  window(wind(o), "free");
  EXPECT_EQ(heard(o, "close"), false);
  ASSERT_NE(wind(o), nullptr);
  ASSERT_EQ(console.lines().size(), 2u);
  EXPECT_NE(console.lines()[0].text.find("jw_close"), std::string::npos) << console.lines()[0].text;
}

TEST_F(Legacy, FlagsCollectUpToTwenty) {
  TestOwner *o = make();
  std::string many = "flags";
  // Sends f0 to f24; the first twenty are kept and f20 to f24 are dropped.
  for (int i = 0; i < 25; ++i) many += " f" + std::to_string(i);
  window(wind(o), many.c_str());
  ASSERT_EQ(pending(o).size(), 20u);
  EXPECT_EQ(pending(o).back(), "f19");
}

TEST_F(Legacy, NamedFlagsZoomAndRectangles) {
  TestOwner *o = make();
  window(wind(o), "title");
  window(wind(o), "nomenu");
  // A bare "zoom" collects "restore" and "zoom 1" collects "maximize". In "flags grow 3 float" the
  // number ends the list, so "float" is not collected.
  window(wind(o), "zoom");
  window(wind(o), "zoom 1");
  window(wind(o), "flags grow 3 float");
  EXPECT_EQ(pending(o), (std::vector<std::string>{"title", "nomenu", "restore", "maximize", "grow"}));
  window(wind(o), "size 10 20 30");
  EXPECT_EQ(jw(o)->pendingrectkind, 0) << "three values are ignored";
  window(wind(o), "windowrect 10 20 110 220");
  EXPECT_EQ(jw(o)->pendingrectkind, 2);
  // The message gives left, top, right and bottom, but the pending rectangle holds a size: 220 -
  // 20 = 200.
  EXPECT_EQ(atom_getlong(jw(o)->pendingrect + 3), 200);
}

TEST_F(Legacy, ConstrainSetsLimitsInRange) {
  struct Row {
    const char *text;
    // Minimum width and height, then maximum width and height. Values are held within 5 to 32768,
    // so 2 becomes 5 and 100000 becomes 32768. The third row follows one that set the maximum
    // height to 5, and its 32768 shows that an omitted value returns to its default instead of
    // keeping the last one.
    int limits[4];
  } rows[] = {{"constrain", {50, 50, 32768, 32768}},
              {"constrain 2 2 100000 3", {5, 5, 32768, 5}},
              {"constrain 6 200", {6, 200, 32768, 32768}}};
  TestOwner *o = make();
  PatcherBoundsConstrainer &k = tlw(o).getPatcherConstrainer();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    window(wind(o), r.text);
    EXPECT_EQ(k.getMinimumWidth(), r.limits[0]);
    EXPECT_EQ(k.getMinimumHeight(), r.limits[1]);
    EXPECT_EQ(k.getMaximumWidth(), r.limits[2]);
    EXPECT_EQ(k.getMaximumHeight(), r.limits[3]);
  }
  window(wind(o), "constraincontent 100 80 900 700");
  EXPECT_EQ(jw(o)->contentlimits[0], 100);
  EXPECT_EQ(jw(o)->contentlimits[3], 700);
  EXPECT_EQ(k.getMinimumWidth(), 100) << "no frame border without a window manager";
  window(wind(o), "constrain");
  EXPECT_EQ(jw(o)->contentlimits[0], 0) << "a plain constrain clears the content limits";
}

TEST_F(Legacy, ExecSetsTheRectAndAppliesTheFlagsWithOneRecreation) {
  TestOwner *o = make();
  object_method(wind(o), gensym("vis"));
  // These three start out opposite to the flags sent below, so each flag has something to change.
  object_attr_setlong(wind(o), gensym("hastitlebar"), 0);
  object_attr_setlong(wind(o), gensym("floating"), 1);
  object_attr_setlong(wind(o), gensym("hasgrow"), 0);
  // The record is emptied and the native windows are counted only after the preparation, so the
  // checks measure "exec" alone.
  o->state->heard.clear();
  const int before = tlw(o).getNativeWindowCount();
  window(wind(o), "flags nofloat title grow");
  window(wind(o), "size 10 20 410 320");
  window(wind(o), "exec");
  EXPECT_EQ(o->rect[0], 10);
  EXPECT_EQ(o->rect[1], 20);
  // The size came as edges: 410 - 10 = 400 wide and 320 - 20 = 300 high.
  EXPECT_EQ(o->rect[2], 400);
  EXPECT_EQ(o->rect[3], 300);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("floating")), 0);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hastitlebar")), 8);
  EXPECT_EQ(object_attr_getlong(wind(o), gensym("hasgrow")), 1);
  // Three attributes change, yet at most one new native window may appear.
  EXPECT_LE(tlw(o).getNativeWindowCount() - before, 1);
  EXPECT_LE(count(o, "recreate_invis"), 1);
  EXPECT_TRUE(pending(o).empty());
  EXPECT_EQ(jw(o)->pendingrectkind, 0);
}

TEST_F(Legacy, SaveWindowWritesTheMessagesInOrder) {
  TestOwner *o = make();
  const double rect[4] = {10, 20, 400, 300};
  std::memcpy(o->rect, rect, sizeof rect);
  window(wind(o), "constrain 60 70 800 900");
  t_binbuf *list = binbuf_new();
  object_method(wind(o), gensym("savewindow"), list, gensym("#P"));
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  // The handle starts empty and binbuf_totext fills it. The string below is cut by the returned
  // size, not by a terminating zero.
  ASSERT_EQ(binbuf_totext(list, h, &size), 0);
  const std::string saved(*h, (size_t)size);
  sysmem_freehandle(h);
  // The size line turns the rectangle back into edges: 10 + 400 = 410 and 20 + 300 = 320. "exec"
  // has to come last, since it applies the lines before it when the file is read.
  EXPECT_EQ(saved,
            "#P window flags grow close zoom nofloat menu minimize;\r"
            "#P window constrain 60 70 800 900;\r"
            "#P window size 10 20 410 320;\r"
            "#P window title;\r"
            "#P window exec;\r");
  freeobject(reinterpret_cast<t_object *>(list));
}

TEST_F(Legacy, QueriesAnswerThroughThispatchersOutlet) {
  TestOwner *o = make();
  const double rect[4] = {10, 20, 400, 300};
  std::memcpy(o->rect, rect, sizeof rect);
  window(wind(o), "gettitle");  // no thispatcher: nothing happens
  t_object *source = newReceiver(), *receiver = newReceiver();
  // Handed to the fixture at once, so both are freed even if an assertion below ends the test.
  extra = {source, receiver};
  void *outlet = outlet_new(source, nullptr);
  ASSERT_EQ(outlet_add(outlet, receiver), 0);
  // As while a thispatcher's message runs on this thread.
  const zel::message::ThispatcherOutlets current{outlet, nullptr};
  zel::message::thispatcherSwapCurrent(&current);
  g_received.clear();
  window(wind(o), "gettitle");
  window(wind(o), "getsize");
  window(wind(o), "getflags");
  window(wind(o), "getwindowrect");
  // The two rectangles have different sources: size comes from rect as set above, windowrect from
  // the default 100, 100, 300, 200 given by make(), hence 400 and 300 as edges. The flags lack
  // "menu", which savewindow does write.
  EXPECT_EQ(g_received, (std::vector<std::string>{"window title", "window size 10 20 410 320",
                                                  "window flags grow close zoom nofloat minimize",
                                                  "window windowrect 100 100 400 300"}));
}

}  // namespace
}  // namespace zel::test::jw
