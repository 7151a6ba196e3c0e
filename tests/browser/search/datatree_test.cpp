// The data tree in real patcher views: the query box that its owner fills,
// its notifications on clicks, selection and opening, freeing items and
// boxes while their rows show, and the test box that shows a folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/search/jdatatree.h"
#include "dataview/DataTableComponent.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

using Strings = std::vector<std::string>;

// Notifications of the box: "name" or "name <item's name>".
struct TreeListener {
  // The header has to stay the first member, because the memory from object_alloc is cast straight
  // to TreeListener and the host treats the same address as a t_object.
  t_object ob;
  // Borrowed pointer to the fixture's notes. Null makes the listener deaf: its notify method then
  // returns before touching anything.
  Strings *heard;
};

// Builds and registers the class on the first call and hands back the same pointer afterwards, so
// several tests in one process don't register it twice.
t_class *treeListenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("datatreetest_listener", nullptr, nullptr, sizeof(TreeListener), nullptr, 0);
    // The unary plus turns the lambda into a plain function pointer, which works because it
    // captures nothing. Whatever it needs has to come through x.
    class_addmethod(k, zel::asMethod(+[](TreeListener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                      if (!x->heard || !msg) return;
                      std::string line = msg->s_name;
                      // With these three names the data pointer is taken to be a tree item and
                      // asked for its name. For other messages data is left alone, so "vis" is
                      // recorded as the bare word.
                      const bool itemData = line == "selected" || line == "itemopened" || line == "itemclosed";
                      if (itemData && data) {
                        auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
                        // A selection of item "a" becomes "selected a"; an item that gives no name
                        // becomes "selected ?", so the notification still shows up in the
                        // comparison.
                        line += std::string(" ") + (name ? name->s_name : "?");
                      }
                      x->heard->push_back(line);
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Fixture for one patcher with tree boxes. Tests make a box, show the patcher, find the tree
// component inside the box's view, then compare visible rows and the recorded notifications with
// what they expect.
class DataTree : public zel::test::dataview::UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    jdatatree_initclass();
  }
  void TearDown() override {
    // Listeners go before the base class tears down. Each is made deaf first, so a message that
    // reaches it while it is being freed adds nothing to notes.
    for (TreeListener *l : treeListeners) {
      l->heard = nullptr;
      freeobject(&l->ob);
    }
    UiBoxesTest::TearDown();
  }
  // Records what the box sends from this call on. To catch the "vis" of a first view it has to run
  // before show(). The fixture keeps the listener and frees it in TearDown.
  void hear(t_object *b) {
    auto *l = static_cast<TreeListener *>(object_alloc(treeListenerClass()));
    l->heard = &notes;
    treeListeners.push_back(l);
    object_attach_byptr_register(l, b, gensym("box"));
  }
  // Depth-first search through the child components that returns the first tree it meets. A null
  // start gives null, so a box without a view ends in the caller's ASSERT_NE and not in a crash.
  static DataTreeComponent *findTree(juce::Component *c) {
    if (!c) return nullptr;
    if (auto *t = dynamic_cast<DataTreeComponent *>(c)) return t;
    for (juce::Component *k : c->getChildren())
      if (DataTreeComponent *t = findTree(k)) return t;
    return nullptr;
  }
  // A null parent puts the item directly under the root. The answer is null as long as the box has
  // no root, which it gets with its first view.
  t_object *add(t_object *b, t_object *parent, const char *name, void *data = nullptr) {
    return static_cast<t_object *>(object_method(b, gensym("add"), parent, gensym(name), data));
  }
  // Looks through the visible rows and nothing else: an item under a closed parent gives null.
  // Names are compared as pointers, which works because gensym returns one symbol per text.
  static DataTreeItemComponent *viewOf(DataTreeComponent *tree, const char *name) {
    for (int i = 0; i < tree->getNumRowsInTree(); ++i)
      if (auto *it = dynamic_cast<DataTreeItemComponent *>(tree->getItemOnRow(i)))
        if (it->getName() == gensym(name)) return it;
    return nullptr;
  }
  static Strings rows(DataTreeComponent *tree) {
    Strings out;
    for (int i = 0; i < tree->getNumRowsInTree(); ++i)
      if (auto *it = dynamic_cast<DataTreeItemComponent *>(tree->getItemOnRow(i))) out.push_back(it->getName()->s_name);
    return out;
  }
  // A click on the item's row, on its text (or on its triangle).
  static void clickRow(DataTreeComponent *tree, DataTreeItemComponent *it, bool triangle = false) {
    const int h = it->getItemHeight();
    // Middle of the row in the tree's own coordinates, less what is scrolled away. With rows 20
    // high and no scrolling, row 2 is hit at 2 * 20 + 10 = 50. This relies on all rows above
    // having the same height as the clicked one.
    const int y = it->getRowNumberInTree() * h + h / 2 - tree->getViewport()->getViewPositionY();
    // An x of 12 is meant for the triangle of a top-level row, the one kind of row the tests open
    // this way.
    ui::click(*tree, {triangle ? 12 : 60, y});
    ui::pump(20);
    ui::pump(400);  // no double click with the next one
  }
  // The rectangle is x, y, width and height. A small height leaves room for few rows, which forces
  // the tree to scroll.
  t_object *queryBox(int height = 200) {
    return box(R"({"zelclass":"jdtquery","patching_rect":[10,10,200,)" + std::to_string(height) + "]}");
  }

  Strings notes;
  std::vector<TreeListener *> treeListeners;
};

TEST_F(DataTree, AddBeforeAViewGivesNothingAndAViewMakesTheRootAndSaysVis) {
  t_object *b = queryBox();
  ASSERT_NE(b, nullptr);
  hear(b);
  // The patcher has no view yet, so the box has no root to hang the item on.
  EXPECT_EQ(add(b, nullptr, "early"), nullptr);
  t_object *pv = show();
  EXPECT_EQ(notes, Strings{"vis"});
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  auto *root = dynamic_cast<DataTreeItemComponent *>(tree->getRootItem());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), gensym("root"));
  EXPECT_EQ(root->getData(), gensym("xroot"));
  EXPECT_EQ(root->getNumSubItems(), 0) << "the early add left nothing";
  t_object *a = add(b, nullptr, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<t_symbol *>(object_method(a, gensym("getname"))), gensym("a"));
  // The item was added with a null parent, yet it reports the root's model item as its parent.
  EXPECT_EQ(object_method(a, gensym("getparent")), static_cast<void *>(root->getModelItem()));
}

TEST_F(DataTree, WithShowrootOffTheChildrenAreTheTopRows) {
  t_object *b = queryBox();
  t_object *pv = show();
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  t_object *a = add(b, nullptr, "a");
  add(b, a, "a1");
  add(b, nullptr, "b");
  // Opened while the root's visibility is still to change: the row lists below show that "a" stays
  // open when the root row appears and goes again.
  object_method(a, gensym("setopen"), 1);
  object_method(b, gensym("showroot"), 1);
  settle();
  EXPECT_EQ(rows(tree), (Strings{"root", "a", "a1", "b"}));
  object_method(b, gensym("showroot"), 0);
  settle();
  EXPECT_EQ(rows(tree), (Strings{"a", "a1", "b"}));
  // Row numbers move up by one when the root is hidden, so "a" is row 0 here and would be row 1
  // with the root shown. clickRow depends on this number for its position.
  EXPECT_EQ(viewOf(tree, "a")->getRowNumberInTree(), 0);
  object_method(a, gensym("setopen"), 0);
  settle();
  EXPECT_EQ(rows(tree), (Strings{"a", "b"}));
}

TEST_F(DataTree, ClicksSelectAndOpenAndOnlySelectionsAreNotified) {
  t_object *b = queryBox();
  t_object *pv = show();
  hear(b);
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  t_object *a = add(b, nullptr, "a");
  add(b, a, "a1");
  t_object *second = add(b, nullptr, "b");
  settle();
  // Drops whatever was sent while the items were added, so the lists below hold the effect of one
  // click each.
  notes.clear();
  clickRow(tree, viewOf(tree, "a"));
  EXPECT_EQ(notes, Strings{"selected a"});
  EXPECT_EQ(object_method(b, gensym("getselected")), static_cast<void *>(a));
  notes.clear();
  // The new selection is told; the old one's deselection is not.
  clickRow(tree, viewOf(tree, "b"));
  EXPECT_EQ(notes, Strings{"selected b"});
  EXPECT_EQ(object_method(b, gensym("getselected")), static_cast<void *>(second));
  notes.clear();
  // A press on the triangle selects the row too.
  clickRow(tree, viewOf(tree, "a"), true);
  // The order is part of the check: the selection is told before the opening.
  EXPECT_EQ(notes, (Strings{"selected a", "itemopened a"}));
  EXPECT_EQ(rows(tree), (Strings{"a", "a1", "b"}));
  notes.clear();
  // "a" is already selected by now, so this press closes it without a second "selected a".
  clickRow(tree, viewOf(tree, "a"), true);
  EXPECT_EQ(notes, Strings{"itemclosed a"});
  EXPECT_EQ(rows(tree), (Strings{"a", "b"}));
}

TEST_F(DataTree, SelectScrollsTheItemIntoViewAndEnsureVisibleScrollsBack) {
  t_object *b = queryBox(60);
  t_object *pv = show();
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  t_object *last = nullptr;
  for (int i = 0; i < 30; ++i) last = add(b, nullptr, ("row" + std::to_string(i)).c_str());
  settle();
  // Thirty rows don't fit into a box 60 high, so selecting the last one has to move the viewport
  // away from 0.
  object_method(last, gensym("select"));
  settle();
  EXPECT_EQ(object_method(b, gensym("getselected")), static_cast<void *>(last));
  const int scrolled = tree->getViewport()->getViewPositionY();
  EXPECT_GT(scrolled, 0);
  // Scrolls back by hand without touching the selection. Asking for the selected item must then
  // lead to exactly the offset that select gave.
  tree->getViewport()->setViewPosition(0, 0);
  object_method(b, gensym("ensureselecteditemisvisible"));
  EXPECT_EQ(tree->getViewport()->getViewPositionY(), scrolled);
}

TEST_F(DataTree, FreeingAShownItemTakesItsRowsAway) {
  t_object *b = queryBox();
  t_object *pv = show();
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  t_object *a = add(b, nullptr, "a");
  add(b, a, "a1");
  add(b, nullptr, "b");
  object_method(a, gensym("setopen"), 1);
  object_method(a, gensym("select"));
  settle();
  // The worst case for the view: the item is open, selected and has a visible child. Its child's
  // row has to go with it, and the box may no longer report it as selected.
  object_free(a);
  settle();
  EXPECT_EQ(rows(tree), Strings{"b"});
  EXPECT_EQ(object_method(b, gensym("getselected")), nullptr);
  const juce::Image shot = ui::snapshot(*tree);  // paints what is left
  EXPECT_GT(shot.getWidth(), 0);
}

TEST_F(DataTree, FreeingTheBoxWithASelectionLeavesNothingBehind) {
  t_object *b = queryBox();
  t_object *pv = show();
  t_object *a = add(b, nullptr, "a");
  add(b, a, "a1");
  object_method(a, gensym("select"));
  settle();
  // The box is deleted while its view is open and one of its items is selected, so items, rows and
  // selection have to be undone together.
  jpatcher_deleteobj(patcher, b);
  settle();
  EXPECT_EQ(boxView(pv, b), nullptr);
}

TEST_F(DataTree, TheTestBoxShowsTheDefaultFolderWithoutDotNames) {
  TempFolder tmp;
  const std::string top = tmp.file("treetop");
  // Dot names are placed at both levels, .hidden and .dotfile at the top and .inner inside sub, so
  // that leaving them out is checked for nested folders as well.
  std::filesystem::create_directories(top + "/sub/.inner");
  std::filesystem::create_directories(top + "/.hidden");
  std::ofstream(top + "/a.txt") << "a";
  std::ofstream(top + "/.dotfile") << "x";
  std::ofstream(top + "/sub/b.txt") << "b";
  short folder = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(top.c_str(), &folder, name), 0);
  path_setdefault(folder, 0);
  ASSERT_EQ(path_getdefault(), folder);
  // A patcher's boxes are made with its own folder as the default; one
  // made with a rectangle takes the default folder as its own.
  freeobject(patcher);
  // The rectangle becomes 0, 0, 400, 400: the first two values are 0, the other two 400.
  t_atom rect[4];
  for (int i = 0; i < 4; ++i) atom_setlong(rect + i, i < 2 ? 0 : 400);
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 4, rect));
  t_object *b = box(R"({"zelclass":"jdatatreetest","patching_rect":[10,10,200,200]})");
  ASSERT_NE(b, nullptr);
  object_method(b, gensym("showroot"), 1);
  t_object *pv = show();
  DataTreeComponent *tree = findTree(boxView(pv, b));
  ASSERT_NE(tree, nullptr);
  tree->getRootItem()->setOpen(true);
  // The root is opened before its sub-items are counted, so items that come with the opening are
  // included. b.txt can have a row only when sub is open too.
  for (int i = 0; i < tree->getRootItem()->getNumSubItems(); ++i) tree->getRootItem()->getSubItem(i)->setOpen(true);
  settle();
  EXPECT_EQ(rows(tree), (Strings{"treetop", "a.txt", "sub", "b.txt"}));
  // Created just before the view closes, so the lines compared are those of taking the box down.
  TestConsole console;
  closeView(pv);
  jpatcher_deleteobj(patcher, b);
  settle();
  Strings posted;
  for (const auto &l : console.lines()) posted.push_back(l.text);
  // The order in which items are freed isn't part of the check. What counts is one message for
  // each of the four items shown and none for a dot name.
  std::sort(posted.begin(), posted.end());
  EXPECT_EQ(posted, (Strings{"jdatatreetest: free called for a.txt", "jdatatreetest: free called for b.txt",
                             "jdatatreetest: free called for sub", "jdatatreetest: free called for treetop"}));
}

}  // namespace
}  // namespace zel::test
