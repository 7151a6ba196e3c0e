// The dictionary viewer box: the trees that dictionaries give, its messages,
// what it paints, changes from elsewhere (also from the scheduler's thread),
// freeing; and the window object that opens it and reads files.
#include <cstring>
#include <functional>
#include <thread>

#include "dataview/dictview.h"
#include "kernel/core/interface_defaults.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/clock.h"
#include "zel/hashtab.h"
#include "zel/jpatcher.h"
#include "zel/patcherview.h"
#include "zel/path.h"
#include "zel/sched.h"
#include "zel/service_tables.h"
#include "zel/value_registry.h"
#include "zel/zelstring.h"

namespace zel::test::dataview {
namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The tree as lines, a dot per level below the top, in tree order.
void linesOf(juce::TreeViewItem *item, int depth, std::vector<std::string> &out) {
  // Walks depth first and writes each item before its children; the item passed in gets no line
  // itself. Closed branches are walked too, so the result doesn't depend on what is open.
  for (int i = 0; i < item->getNumSubItems(); ++i) {
    juce::TreeViewItem *sub = item->getSubItem(i);
    // A top-level leaf reads "a: 1" with no prefix, while one two levels down reads ".. c: 2"; the
    // space is added only after dots.
    std::string line(depth, '.');
    if (depth) line += ' ';
    if (auto *leaf = dynamic_cast<LeafItem *>(sub))
      line += (leaf->keyText() + leaf->valueText()).toStdString();
    else if (auto *b = dynamic_cast<BranchItem *>(sub))
      line += b->getName().toStdString();
    out.push_back(line);
    linesOf(sub, depth + 1, out);
  }
}

std::vector<std::string> lines(DictionaryViewComponent *c) {
  std::vector<std::string> out;
  if (c) linesOf(&c->getRoot(), 0, out);
  return out;
}

// The branches as "name open|closed", in tree order.
void opennessOf(juce::TreeViewItem *item, std::vector<std::string> &out) {
  // Leaves are skipped. A branch inside a closed one still reports its own state, which is how "p
  // closed" can be followed by "q open" or "q closed".
  for (int i = 0; i < item->getNumSubItems(); ++i)
    if (auto *b = dynamic_cast<BranchItem *>(item->getSubItem(i))) {
      out.push_back(b->getName().toStdString() + (b->isOpen() ? " open" : " closed"));
      opennessOf(b, out);
    }
}

class DictView : public UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    dictionaryview_initclass();
  }
  void TearDown() override {
    // The base tears down first, so the dictionaries are still alive for whatever it frees; only
    // then do they go.
    UiBoxesTest::TearDown();
    for (t_dictionary *d : owned) freeobject(reinterpret_cast<t_object *>(d));
  }
  // A dictionary registered under a fresh name, freed by the fixture.
  t_symbol *registered(t_dictionary *d) {
    // The null name asks the registry to make one up and hand it back, so cases never collide on a
    // name. The fixture takes ownership of the dictionary here, so a test must not free it as
    // well.
    t_symbol *name = nullptr;
    EXPECT_NE(dictobj_register(reinterpret_cast<t_object *>(d), &name), nullptr);
    owned.push_back(d);
    return name;
  }
  // This hides the base's show(), so tests that want a patcher view must call UiBoxesTest::show()
  // in full. Settling afterwards matters because the tree is rebuilt later on the main thread, not
  // during the message.
  void show(t_object *b, t_symbol *name) {
    t_atom a;
    atom_setsym(&a, name);
    object_method_typed(b, S("dictionary"), 1, &a, nullptr);
    settle();
  }
  void send(t_object *b, const char *msg, std::vector<t_atom> args = {}) {
    object_method_typed(b, S(msg), (long)args.size(), args.data(), nullptr);
    settle();
  }
  // Returns every console line gathered since the last take(), not only errors. Tests call
  // console.take() first when they need to compare the exact list.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.lines()) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> openness(DictionaryViewComponent *c) {
    std::vector<std::string> out;
    opennessOf(&c->getRoot(), out);
    return out;
  }
  std::vector<t_dictionary *> owned;
};

struct TreeCase {
  const char *what;
  // A function rather than a ready dictionary, because kTrees is initialised before main, when no
  // kernel is running to create objects.
  std::function<t_dictionary *()> make;
  std::vector<std::string> rows;
  const char *warning;  // a console line that must appear, or null
};

// The caller owns the result and normally passes it to registered(), which hands it to the
// fixture.
t_dictionary *dictWith(const std::function<void(t_dictionary *)> &fill) {
  t_dictionary *d = dictionary_new();
  fill(d);
  return d;
}

const TreeCase kTrees[] = {
    {"numbers and a plain list are leaves",
     [] {
       return dictWith([](t_dictionary *d) {
         dictionary_appendlong(d, S("a"), 1);
         t_atom l[3];
         for (int i = 0; i < 3; ++i) atom_setlong(&l[i], i + 1);
         dictionary_appendatoms(d, S("b"), 3, l);
       });
     },
     {"a: 1", "b: 1 2 3"},
     nullptr},
    {"a list holding a dictionary is a counted branch",
     [] {
       return dictWith([](t_dictionary *d) {
         dictionary_appendlong(d, S("a"), 1);
         t_dictionary *sub = dictionary_new();
         dictionary_appendlong(sub, S("c"), 2);
         t_atom l[2];
         atom_setlong(&l[0], 1);
         atom_setobj(&l[1], sub);
         t_atomarray *arr = atomarray_new(2, l);
         // The sub-dictionary is held by this array alone, so the array is told to free it along
         // with itself.
         atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
         // The branch name carries the item count, "b (2)", and items are named from 1. The second
         // item is a dictionary, so it becomes a branch of its own with "c: 2" one level deeper.
         dictionary_appendatomarray(d, S("b"), reinterpret_cast<t_object *>(arr));
       });
     },
     {"a: 1", "b (2)", ". 1: 1", ". 2", ".. c: 2"},
     nullptr},
    {"an object of another class is left out with a warning",
     [] {
       return dictWith([](t_dictionary *d) {
         // The hashtab gives no row at all, so "x: five" is the only line expected, and the key
         // "odd" shows up nowhere in the tree.
         dictionary_appendobject(d, S("odd"), reinterpret_cast<t_object *>(hashtab_new(0)));
         dictionary_appendsym(d, S("x"), S("five"));
       });
     },
     {"x: five"},
     "unknown dictionary element type hashtab"},
    {"a dictionary holding itself stops at the repeat",
     [] {
       return dictWith([](t_dictionary *d) {
         dictionary_appendlong(d, S("n"), 3);
         // The dictionary sits under its own key. Following it would never end, so the repeat is
         // expected as a leaf reading "<dictionary>" in place of a branch.
         dictionary_appendobject_flags(d, S("self"), reinterpret_cast<t_object *>(d), 1);
       });
     },
     {"n: 3", "self: <dictionary>"},
     nullptr},
    {"a cycle through a list and a sub-dictionary stops too",
     [] {
       return dictWith([](t_dictionary *d) {
         // The loop runs from d to sub, to the list "back", and back to d, so the repeat is met
         // three levels down. Spotting it takes the whole chain of ancestors, not just the direct
         // parent.
         t_dictionary *sub = dictionary_new();
         t_atom l[2];
         atom_setlong(&l[0], 7);
         atom_setobj(&l[1], d);  // the list does not own it
         dictionary_appendatomarray(sub, S("back"), reinterpret_cast<t_object *>(atomarray_new(2, l)));
         dictionary_appenddictionary(d, S("sub"), reinterpret_cast<t_object *>(sub));
       });
     },
     {"sub", ". back (2)", ".. 1: 7", ".. 2: <dictionary>"},
     nullptr},
};

TEST_F(DictView, DictionariesGiveTheirTrees) {
  t_object *b = box(R"({"zelclass":"dict.view","patching_rect":[10,10,200,200]})");
  ASSERT_NE(b, nullptr);
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  // One box shows all the cases in turn, so each comparison also proves that nothing of the
  // previous tree is left behind.
  for (const TreeCase &tc : kTrees) {
    SCOPED_TRACE(tc.what);
    // Drops lines from earlier cases, so a warning found below belongs to this one.
    console.take();
    show(b, registered(tc.make()));
    EXPECT_EQ(lines(c), tc.rows);
    if (tc.warning) {
      const auto seen = errors();
      EXPECT_NE(std::find(seen.begin(), seen.end(), tc.warning), seen.end())
          << ::testing::PrintToString(seen);
    }
  }
}

TEST_F(DictView, AnUnknownNameKeepsTheTreeAndBangWithoutANameComplains) {
  t_object *b = box(R"({"zelclass":"dict.view"})");
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  send(b, "bang");
  // The message ends in a space because the box has no name yet to put after it.
  EXPECT_EQ(errors(), std::vector<std::string>{"no dictionary named "});
  show(b, registered(dictWith([](t_dictionary *d) { dictionary_appendlong(d, S("k"), 4); })));
  console.take();
  show(b, S("nothing_is_called_this"));
  EXPECT_EQ(errors(), std::vector<std::string>{"no dictionary named nothing_is_called_this"});
  // The failed lookup leaves the rows of the last dictionary that was found.
  EXPECT_EQ(lines(c), std::vector<std::string>{"k: 4"});
}

TEST_F(DictView, ExpandOpensAndClosesByLevelAndByKey) {
  t_object *b = box(R"({"zelclass":"dict.view","patching_rect":[0,0,200,300]})");
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  // Builds p holding q holding r, and s holding t. Only p, q and s are branches, so r and t never
  // appear in the openness lists.
  show(b, registered(dictWith([](t_dictionary *d) {
         t_dictionary *q = dictionary_new();
         dictionary_appendlong(q, S("r"), 1);
         t_dictionary *p = dictionary_new();
         dictionary_appenddictionary(p, S("q"), reinterpret_cast<t_object *>(q));
         dictionary_appenddictionary(d, S("p"), reinterpret_cast<t_object *>(p));
         t_dictionary *s = dictionary_new();
         dictionary_appendlong(s, S("t"), 1);
         dictionary_appenddictionary(d, S("s"), reinterpret_cast<t_object *>(s));
       })));
  using V = std::vector<std::string>;
  EXPECT_EQ(openness(c), (V{"p open", "q open", "s open"})) << "a rebuild opens everything";
  t_atom a[2];
  atom_setlong(&a[0], 0);
  // A number alone is a level: 0 closes every branch, and 1 opens the top level, p and s, but
  // leaves q closed.
  send(b, "expand", {a[0]});
  EXPECT_EQ(openness(c), (V{"p closed", "q closed", "s closed"}));
  atom_setlong(&a[0], 1);
  send(b, "expand", {a[0]});
  EXPECT_EQ(openness(c), (V{"p open", "q closed", "s open"}));
  // Opens everything again, here and before each case below, so that a closed branch can only come
  // from the expand that follows.
  send(b, "expandall");
  EXPECT_EQ(openness(c), (V{"p open", "q open", "s open"}));
  atom_setsym(&a[0], S("q"));
  // This 0 stays in a[1] for all the keyed messages that follow, so each of them asks to close
  // what it finds.
  atom_setlong(&a[1], 0);
  send(b, "expand", {a[0], a[1]});
  EXPECT_EQ(openness(c), (V{"p closed", "q closed", "s open"})) << "the nested match closes its ancestors";
  send(b, "expandall");
  atom_setsym(&a[0], S("s"));
  // The match is at the top level and has no branch above it to close, so p and q stay open.
  send(b, "expand", {a[0], a[1]});
  EXPECT_EQ(openness(c), (V{"p open", "q open", "s closed"}));
  send(b, "expandall");
  atom_setsym(&a[0], S("p::q"));
  send(b, "expand", {a[0], a[1]});
  EXPECT_EQ(openness(c), (V{"p closed", "q closed", "s open"})) << "a path";
  send(b, "expandall");
  // There is a q, but under p and not under s. The path has to match from the top, so nothing
  // closes.
  atom_setsym(&a[0], S("s::q"));
  send(b, "expand", {a[0], a[1]});
  EXPECT_EQ(openness(c), (V{"p open", "q open", "s open"})) << "a path that leads nowhere";
}

TEST_F(DictView, AChangeElsewhereRebuildsEveryViewAndScrollsToTheTop) {
  t_object *b = box(R"({"zelclass":"dict.view","patching_rect":[0,0,150,60]})");
  // Showing the patcher twice gives two patcher views, and so two components for the one box.
  t_object *one = UiBoxesTest::show(), *two = UiBoxesTest::show();
  DictionaryViewComponent *c1 = dictview_component(b, one), *c2 = dictview_component(b, two);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  t_dictionary *d = dictWith([](t_dictionary *d) {
    // Rows are 20 pixels high, as the painting test's sample points show, so twelve need about 240
    // in a box 60 high and there is something to scroll.
    for (int i = 0; i < 12; ++i) dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
  });
  show(b, registered(d));
  ASSERT_EQ(lines(c1).size(), 12u);
  c1->getTree().getViewport()->setViewPosition(0, 100);
  // Confirms that the view really moved; otherwise the final check for 0 would pass without a
  // rebuild having scrolled anything.
  ASSERT_GT(c1->getTree().getViewport()->getViewPositionY(), 0);
  dictionary_appendsym(d, S("added"), S("late"));
  // The notice is sent by hand, as other code would after changing the dictionary, and both
  // components must pick up the new row.
  object_notify(d, S("modified"), nullptr);
  settle();
  EXPECT_EQ(lines(c1).back(), "added: late");
  EXPECT_EQ(lines(c2).back(), "added: late");
  EXPECT_EQ(c1->getTree().getViewport()->getViewPositionY(), 0);
}

TEST_F(DictView, TheNameMayComeFromTheSchedulersThread) {
  t_object *b = box(R"({"zelclass":"dict.view"})");
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  // The job lives on the test's stack and the clock points at it, so the clock is freed before the
  // test returns.
  struct Job {
    t_object *box;
    t_symbol *name;
  } job{b, registered(dictWith([](t_dictionary *d) { dictionary_appendlong(d, S("from"), 1); }))};
  t_clock *clock = clock_new(&job, zel::asMethod(+[](Job *j) {
    t_atom a;
    atom_setsym(&a, j->name);
    // Sent directly and not through show(), whose settle() would run the main queue from the wrong
    // thread.
    object_method_typed(j->box, gensym("dictionary"), 1, &a, nullptr);
  }));
  double now = 0;
  clock_getftime(&now);
  clock_fdelay(clock, 1);
  // The time passed is 1e6 past now, far beyond the clock's delay of 1, so the clock is due when
  // this thread polls.
  std::thread scheduler([&] { sched_takepoll(1, now + 1e6); });
  // Joining first means the tree is read only once the other thread has finished.
  scheduler.join();
  EXPECT_TRUE(lines(c).empty()) << "the rebuild waits for the main thread";
  settle();
  EXPECT_EQ(lines(c), std::vector<std::string>{"from: 1"});
  freeobject(reinterpret_cast<t_object *>(clock));
}

TEST_F(DictView, SetDictionaryNamesAnUnnamedDictionary) {
  t_object *b = box(R"({"zelclass":"dict.view"})");
  t_object *pv = UiBoxesTest::show();
  t_dictionary *d = dictWith([](t_dictionary *d) { dictionary_appendlong(d, S("u"), 8); });
  // Added to the list by hand, since registered() would give the dictionary a name and the test
  // needs one without.
  owned.push_back(d);
  ASSERT_EQ(dictobj_namefromptr(reinterpret_cast<t_object *>(d)), nullptr);
  // The message takes the dictionary pointer itself, so it goes through the untyped call and not
  // as an atom.
  object_method(b, S("setdictionary"), d);
  settle();
  EXPECT_NE(dictobj_namefromptr(reinterpret_cast<t_object *>(d)), nullptr);
  EXPECT_EQ(lines(dictview_component(b, pv)), std::vector<std::string>{"u: 8"});
}

TEST_F(DictView, AFreedBoxHearsNothingOfItsDictionaries) {
  t_dictionary *first = dictWith([](t_dictionary *d) { dictionary_appendlong(d, S("a"), 1); });
  t_dictionary *second = dictWith([](t_dictionary *d) { dictionary_appendlong(d, S("b"), 2); });
  t_symbol *n1 = registered(first), *n2 = registered(second);
  t_object *b = box(R"({"zelclass":"dict.view"})");
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  // Showing the second dictionary straight after the first must also end the box's interest in the
  // first.
  show(b, n1);
  show(b, n2);
  // The box left the first one: a change there rebuilds nothing.
  c->getRoot().clearSubItems();
  object_notify(first, S("modified"), nullptr);
  settle();
  // The tree was emptied by hand, so any rebuild would have filled it again; still empty means
  // that the first dictionary's notice was not acted on.
  EXPECT_TRUE(lines(c).empty());
  // The same notice from the current dictionary does refill the tree, which shows that the empty
  // result above was no accident.
  object_notify(second, S("modified"), nullptr);
  settle();
  EXPECT_EQ(lines(c), std::vector<std::string>{"b: 2"});
  // From here on c points to a component that may be gone, so it is not used again.
  jpatcher_deleteobj(patcher, b);
  settle();
  // Changes after the box went reach no freed box (the sanitizer build sees
  // a read of one); the dictionaries stay whole.
  object_notify(first, S("modified"), nullptr);
  object_notify(second, S("modified"), nullptr);
  settle();
  t_atom_long v = 0;
  // Reading a value back shows that deleting the box did not free the dictionary it was showing.
  EXPECT_EQ(dictionary_getlong(second, S("b"), &v), KERR_NONE);
  EXPECT_EQ(v, 2);
}

TEST_F(DictView, RowsAlternateTheirFillsAndTextAndTrianglesTakeTheTextColour) {
  // Pure red, green and blue for fill, stripe and text let a single pixel tell which of the three
  // was painted.
  t_object *b = box(R"({"zelclass":"dict.view","patching_rect":[0,0,200,120],)"
                    R"("bgcolor":[1,0,0,1],"stripecolor":[0,1,0,1],"textcolor":[0,0,1,1]})");
  t_object *pv = UiBoxesTest::show();
  DictionaryViewComponent *c = dictview_component(b, pv);
  ASSERT_NE(c, nullptr);
  show(b, registered(dictWith([](t_dictionary *d) {
         dictionary_appendlong(d, S("first"), 1);
         t_dictionary *sub = dictionary_new();
         dictionary_appendlong(sub, S("inner"), 2);
         dictionary_appenddictionary(d, S("branch"), reinterpret_cast<t_object *>(sub));
       })));
  ui::saveSnapshotIfAsked(*c, "dictview_rows");
  const juce::Image img = ui::snapshot(*c);
  // The samples at x 190 lie to the right of the short texts, so they see only fills. Rows are 20
  // high: y 10, 30 and 50 fall in rows 0, 1 and 2, and y 90 is below the last row, which ends at
  // 60.
  EXPECT_TRUE(near(img.getPixelAt(190, 10), juce::Colour(0, 255, 0))) << "row 0 is even";
  EXPECT_TRUE(near(img.getPixelAt(190, 30), juce::Colour(255, 0, 0))) << "row 1 is odd";
  EXPECT_TRUE(near(img.getPixelAt(190, 50), juce::Colour(0, 255, 0)));
  EXPECT_TRUE(near(img.getPixelAt(190, 90), juce::Colour(255, 0, 0))) << "below the rows: the box's fill";
  auto bluish = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const juce::Colour p = img.getPixelAt(x, y);
        // The limits accept the blended edges of blue text but reject both fills, whose blue is 0.
        if (p.getBlue() > 150 && p.getRed() < 90 && p.getGreen() < 90) return true;
      }
    return false;
  };
  EXPECT_TRUE(bluish(5, 60, 2, 18)) << "the leaf's text";
  EXPECT_TRUE(bluish(9, 19, 25, 35)) << "the open branch's triangle";
  EXPECT_FALSE(bluish(0, 8, 20, 40)) << "nothing left of the triangle";
}

// ---- the window object ----

class ScriptedDialogs : public zel::DefaultDialogInterface {
 public:
  // Cancelling is the default, so a dialog gives a file only after a test has set a name and a
  // folder.
  bool cancel = true;
  std::string name;
  short path = 0;
  short open_dialog(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override {
    // Counts cancelled dialogs too, so a test can tell a cancelled read from one that never asked.
    ++shown;
    if (cancel) return 1;
    std::strcpy(n, name.c_str());
    *p = path;
    if (t) *t = 0;
    // 0 means that a file was chosen, while the 1 above means cancelled.
    return 0;
  }
  int shown = 0;
};

class DvWindow : public DictView {
 protected:
  void SetUp() override {
    DictView::SetUp();
    // Only a pointer to the member is installed, so TearDown must take it out again before the
    // fixture is destroyed.
    set_dialog_interface(&dialogs);
    w = static_cast<t_object *>(object_new_typed(S("box"), S("dvwindow"), 0, nullptr));
  }
  void TearDown() override {
    // The window object goes first, and settling runs what its freeing queued while the dialogs
    // and the base fixture are still in place.
    if (w) freeobject(w);
    settle();
    set_dialog_interface(nullptr);
    DictView::TearDown();
  }
  t_dvwindow *x() { return reinterpret_cast<t_dvwindow *>(w); }
  ScriptedDialogs dialogs;
  TempFolder folder;
  t_object *w = nullptr;
};

TEST_F(DvWindow, DoubleClickOpensTheSampleOnceAndThenBringsItToTheFront) {
  ASSERT_NE(w, nullptr);
  object_method(w, S("dblclick"));
  settle();
  ASSERT_NE(x()->patcher, nullptr);
  ASSERT_NE(x()->view, nullptr);
  DictionaryViewComponent *c = dictview_component(x()->box, x()->view);
  ASSERT_NE(c, nullptr);
  const auto rows = lines(c);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "number: 45"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "last: 19"), rows.end());
  // Floats in a list show two decimals, so 66.5 reads "66.50", while integers and symbols appear
  // as they are.
  EXPECT_NE(std::find(rows.begin(), rows.end(), ".. list: 1 two 66.50 -1"), rows.end())
      << ::testing::PrintToString(rows);
  EXPECT_NE(std::find(rows.begin(), rows.end(), ".. deeper"), rows.end());
  ui::saveSnapshotIfAsked(*c->getTopLevelComponent(), "dvwindow");
  EXPECT_EQ(c->getTopLevelComponent()->getWidth() > 0, true);
  t_rect r{};
  jbox_get_patching_rect(x()->box, &r);
  t_rect vr{};
  patcherview_get_rect(x()->view, &vr);
  EXPECT_EQ(r.width, vr.width) << "the box fills the view";
  // Kept to check that a second double-click leaves the same patcher in place and does not create
  // another.
  t_object *first = x()->patcher;
  object_method(w, S("dblclick"));
  settle();
  EXPECT_EQ(x()->patcher, first);
  // Freeing the patcher stands in for closing its window; the object must then clear its pointer
  // so that it never uses a freed patcher.
  freeobject(first);
  settle();
  EXPECT_EQ(x()->patcher, nullptr) << "a closed window is forgotten";
}

TEST_F(DvWindow, EveryWindowOpensWhereTheLastOneWasMoved) {
  object_method(w, S("dblclick"));
  settle();
  ASSERT_NE(x()->view, nullptr);
  const double moved[4] = {120, 140, 420, 260};
  object_attr_setdouble_array(x()->view, S("rect"), 4, moved);
  settle();
  t_rect box{};
  jbox_get_patching_rect(x()->box, &box);
  t_rect vr{};
  // The rectangle is read back rather than taken from moved, so the checks hold even if the view
  // did not end up exactly as asked.
  patcherview_get_rect(x()->view, &vr);
  EXPECT_EQ(box.width, vr.width) << "the box follows the view";
  EXPECT_EQ(box.height, vr.height);
  // Created after the move, so a matching rectangle must come from what the first window left
  // behind and not from anything of its own.
  auto *other = static_cast<t_object *>(object_new_typed(S("box"), S("dvwindow"), 0, nullptr));
  object_method(other, S("dblclick"));
  settle();
  auto *y = reinterpret_cast<t_dvwindow *>(other);
  ASSERT_NE(y->patcher, nullptr);
  double defrect[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(y->patcher, defrect);
  EXPECT_EQ(defrect[0], vr.x);
  EXPECT_EQ(defrect[2], vr.width);
  EXPECT_EQ(defrect[3], vr.height);
  // The fixture frees only w, so the second window object has to be freed here.
  freeobject(other);
  settle();
}

TEST_F(DvWindow, ReadReplacesTheDictionaryOnlyWhenAFileWasRead) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(folder.write("good.json", R"({"read": 12})"));
  ASSERT_TRUE(folder.write("bad.json", "{ this is not json"));
  short id = 0;
  char leaf[MAX_FILENAME_CHARS] = "";
  // Only the folder's id is used later; the dialog pairs it with a file name of its own for each
  // attempt.
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &id, leaf), 0);
  // Comparing this pointer after the cancelled and the unreadable attempt shows that neither
  // replaced the dictionary.
  t_dictionary *before = x()->dictionary;
  object_method(w, S("read"));
  EXPECT_EQ(dialogs.shown, 1);
  EXPECT_EQ(x()->dictionary, before) << "cancelled";
  dialogs.cancel = false;
  dialogs.path = id;
  dialogs.name = "bad.json";
  object_method(w, S("read"));
  EXPECT_EQ(x()->dictionary, before) << "unreadable";
  dialogs.name = "good.json";
  object_method(w, S("read"));
  // No settling is needed before this check, as the read finishes within the message.
  ASSERT_NE(x()->dictionary, nullptr);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(x()->dictionary, S("read"), &v), KERR_NONE);
  EXPECT_EQ(v, 12);
  // The window opens for the first time only now, so it must show the dictionary from the file in
  // place of the sample.
  object_method(w, S("dblclick"));
  settle();
  ASSERT_NE(x()->view, nullptr);
  EXPECT_EQ(lines(dictview_component(x()->box, x()->view)), std::vector<std::string>{"read: 12"});
}

}  // namespace
}  // namespace zel::test::dataview
