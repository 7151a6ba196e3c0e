// The drag list in real patcher views: its rows and separator lines, row
// presses and the reorder handle, context menus, file drops onto and between
// rows through the window's peer, selection, rebuilds and repaints, the
// photo-grid holder, and closing views in either order.
#include <cstdint>

#include "dataview/cellmenu.h"
#include "dataview/cellmenu_testing.h"
#include "dataview/draglist.h"
#include "patcherview/PatcherComponent.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "uikit/jdrag_internal.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/patcherview.h"

namespace zel::test::dataview {
namespace {

namespace nb = zel::dataview::links;

long L(void *p) { return (long)reinterpret_cast<intptr_t>(p); }
// Method replies travel as void *, so a number is widened through intptr_t and packed into the
// pointer: P(1) reads as yes, P(0) as null or no.
void *P(long v) { return reinterpret_cast<void *>((intptr_t)v); }

// The client: a box holding a draglist, answering the client protocol and
// logging every message as one line.
struct ListClient {
  // The box must stay the first member, because client() and the class methods cast between the
  // box's address and ListClient.
  t_jbox box;
  // Owned by the client: made in clientNew, freed in clientFree.
  t_object *list;
  // Borrowed from the fixture and null until client() sets it, so messages sent during
  // construction leave no line.
  std::vector<std::string> *log;
  // The reply to "getnumitems". A test that changes it sends "refresh" so that the list rebuilds
  // its rows.
  long count;
  long reorder;
  long menuCount;
  t_symbol *menu[3];
  long acceptOnItems;  // "candropfiles" for rows (the gaps always)
  t_jrgba bgcolor;
  t_jrgba elementcolor;
  // Starts empty. The reorder test expects it to hold the role from getdragdescription once a drag
  // has run.
  t_symbol *dragrole;
};

// Handed to the draglist as its creation flag. clientNew reads it once, so a test sets it before
// calling client(), and SetUp puts it back to 0.
long g_nextFlag = 0;

void note(ListClient *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

// Returns null without a dictionary. Defaults are filled in first, then the attributes from the
// dictionary, then the list is made, and jbox_ready comes last, when the box is complete.
void *clientNew(t_class *c, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<ListClient *>(object_alloc(c));
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->log = nullptr;
  x->count = 4;
  x->reorder = 1;
  x->menuCount = 0;
  x->menu[0] = gensym("Play");
  x->menu[1] = gensym("Remove");
  x->menu[2] = gensym("Reveal");
  x->acceptOnItems = 1;
  x->bgcolor = {1, 1, 1, 1};
  x->elementcolor = {0, 0, 0, 1};
  x->dragrole = gensym("");
  // Runs after the defaults so that values in the box's dictionary win over them.
  attr_dictionary_process(x, d);
  // The client passes itself along, since the list sends its questions and results back to it. Its
  // fields are set by now, so a question asked during construction would find real values.
  x->list = static_cast<t_object *>(object_new(gensym("nobox"), gensym("draglist"), x, g_nextFlag));
  jbox_ready(&x->box.ob);
  return x;
}

// The list goes first, while the box it was given as its client still exists.
void clientFree(ListClient *x) {
  if (x->list) freeobject(x->list);
  jbox_free(&x->box.ob);
}

// The list is made in "nobox", not as a box of its own, so the client forwards the view messages
// that it receives itself.
void newpatcherview(ListClient *x, t_object *view) { object_method(x->list, gensym("newpatcherview"), view); }
void freepatcherview(ListClient *x, t_object *view) { object_method(x->list, gensym("freepatcherview"), view); }
void nothing(ListClient *, t_object *) {}

void *getnumitems(ListClient *x) { return P(x->count); }
void *displayReorder(ListClient *x) { return P(x->reorder); }

void paintitem(ListClient *x, t_object *view, long index, long, long w, long h) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  // Returning before the note keeps the log to paints that really happened, which the "paintitem"
  // counts rely on.
  if (!g) return;
  // Row 2 is blue, the others light grey, leaving the first pixel row.
  if (index == 2)
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  else
    jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
  // With a row height of 30 this covers pixel rows 1 to 29 and leaves row 0, where a separator
  // line falls.
  jgraphics_rectangle(g, 0, 1, (double)w, (double)h - 1);
  jgraphics_fill(g);
  note(x, "paintitem " + std::to_string(index));
}

// The texts stay in the client's own array, so the pointer handed out remains valid after the
// call. A count of 0 means that no menu appears.
void getcontextualmenu(ListClient *x, long index, long *count, t_symbol ***items) {
  note(x, "getcontextualmenu " + std::to_string(index));
  *count = x->menuCount;
  *items = x->menu;
}
// The chosen entry counts from 0, while the popup's own answer counts from 1: answer 2 picks
// "Remove" and is logged as 1.
void contextualmenuresult(ListClient *x, long index, long chosen) {
  note(x, "contextualmenuresult " + std::to_string(index) + " " + std::to_string(chosen));
}
// Logs only the x coordinate, cut to a whole number, as in "itemmousedown 1 9" for row 1 pressed
// at x 9.
void mouseMessage(ListClient *x, const char *msg, long index, t_pt *pt) {
  note(x, std::string(msg) + " " + std::to_string(index) + " " + std::to_string((int)pt->x));
}
void itemselected(ListClient *x, long index) { note(x, "itemselected " + std::to_string(index)); }
// The buffer is static because its address outlives the call. Rows other than 1 leave the text
// untouched, and their tooltips are expected to be empty.
void getitemhint(ListClient *x, long index, char **text) {
  static char hint[] = "row hint";
  if (index == 1) *text = hint;
}
// A negative index asks about a gap between rows and gets a yes; a row's answer depends on
// acceptOnItems.
void *candropfiles(ListClient *x, long index, long argc, t_atom *) {
  note(x, "candropfiles " + std::to_string(index) + " " + std::to_string(argc));
  return P(index < 0 || x->acceptOnItems);
}
// Logs the position, whether the drop was onto a row (1) or before it (0), then the paths in
// order, so "dropfiles 3 0" is a drop into the gap above row 3.
long dropfiles(ListClient *x, long position, long onitem, long argc, t_atom *argv) {
  std::string line = "dropfiles " + std::to_string(position) + " " + std::to_string(onitem);
  for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_getsym(argv + i)->s_name;
  note(x, line);
  return 0;
}
// The name carries the index, so a test can tell which row was dragged: row 0 comes back through
// setname as "row0".
void *getdragdescription(ListClient *x, long index, t_symbol **name, t_symbol **role) {
  *name = gensym(("row" + std::to_string(index)).c_str());
  *role = gensym("playlistitem");
  return P(1);
}
void setname(ListClient *x, t_symbol *name) { note(x, std::string("setname ") + name->s_name); }
// The client as a whole refuses drags while its rows accept them, so a drop has to be settled
// through the item messages.
void *acceptsdrag(ListClient *, t_object *, t_object *) { return P(0); }
void *itemAcceptsdrag(ListClient *, long, long, t_object *) { return P(1); }
// A dragged row moves to the position: the client's own order changes.
void *itemDragdrop(ListClient *x, long onitem, long position, t_object *) {
  note(x, "item_dragdrop " + std::to_string(onitem) + " " + std::to_string(position));
  return P(1);
}

// Builds two classes that differ only in having "paintitem". Each is made on first use and kept in
// the static array; c is a reference, so the assignment from class_new fills the cache.
t_class *clientClass(bool paints) {
  static t_class *classes[2] = {nullptr, nullptr};
  t_class *&c = classes[paints ? 1 : 0];
  if (c) return c;
  // The unary plus turns each lambda into a plain function pointer, which works only without
  // captures. That is why there are two with a fixed true or false instead of one that captures
  // paints.
  method maker = paints ? zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
    return clientNew(clientClass(true), argc, argv);
  })
                        : zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                            return clientNew(clientClass(false), argc, argv);
                          });
  c = class_new(paints ? "dltestclient" : "dltestplain", maker, zel::asMethod(clientFree), sizeof(ListClient), nullptr,
                atomtype_gimme, 0);
  // Asks for creation with a dictionary, which clientNew fetches from its arguments and cannot do
  // without.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  // These methods take raw C arguments, not atoms, so they are typed as not callable by an
  // ordinary patcher message.
  auto cant = [&](method f, const char *name) { class_addmethod(c, f, name, atomtype_cant, 0); };
  cant(zel::asMethod(jbox_notify), "notify");
  cant(zel::asMethod(newpatcherview), "newpatcherview");
  cant(zel::asMethod(freepatcherview), "freepatcherview");
  cant(zel::asMethod(nothing), "patcherview_vis");
  cant(zel::asMethod(nothing), "patcherview_invis");
  cant(zel::asMethod(getnumitems), "getnumitems");
  cant(zel::asMethod(displayReorder), "display_reorder");
  // Without this method rows show just the background, which lets the plain client's tests look at
  // the lines and "bgcolor" alone.
  if (paints) cant(zel::asMethod(paintitem), "paintitem");
  cant(zel::asMethod(getcontextualmenu), "getcontextualmenu");
  cant(zel::asMethod(contextualmenuresult), "contextualmenuresult");
// A macro, because the message name has to be a literal inside each lambda: a captured name would
// stop the conversion to a function pointer.
#define ZEL_MOUSE(name)                                                                                     \
  cant(zel::asMethod(+[](ListClient *x, long i, t_pt *pt, double *, long *) { mouseMessage(x, name, i, pt); }), \
       name)
  ZEL_MOUSE("itemmousedown");
  ZEL_MOUSE("itemmouseup");
  ZEL_MOUSE("itemdragged");
  ZEL_MOUSE("itemdoubleclicked");
#undef ZEL_MOUSE
  cant(zel::asMethod(itemselected), "itemselected");
  cant(zel::asMethod(getitemhint), "getitemhint");
  cant(zel::asMethod(candropfiles), "candropfiles");
  cant(zel::asMethod(dropfiles), "dropfiles");
  cant(zel::asMethod(getdragdescription), "getdragdescription");
  cant(zel::asMethod(setname), "setname");
  cant(zel::asMethod(acceptsdrag), "acceptsdrag");
  cant(zel::asMethod(itemAcceptsdrag), "item_acceptsdrag");
  cant(zel::asMethod(itemDragdrop), "item_dragdrop");
  // The attributes store straight into the struct at these offsets, so a test that writes
  // x->bgcolor changes what a reader of the attribute gets.
  class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         (long)offsetof(ListClient, bgcolor)));
  class_addattr(c, attr_offset_array_new("elementcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         (long)offsetof(ListClient, elementcolor)));
  class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                   (long)offsetof(ListClient, dragrole)));
  class_register(gensym("box"), c);
  return c;
}

// The usual course is client() to make the box, show() to open a view, then listOf() for the
// component living in that view. Clients made by one test share the said log, and tests clear it
// just before the step they examine.
class DragList : public UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    // The draglist class has to exist before a client is made, since clientNew creates one.
    draglist_initclass();
    clientClass(true);
    clientClass(false);
    g_nextFlag = 0;
  }
  void TearDown() override {
    // The menu hook and the shared drag outlive a single test, so both are reset before the base
    // class tears down.
    zel::dataview::setCellMenuHook(nullptr);
    jdrag_new();
    UiBoxesTest::TearDown();
  }
  // The default height of 100 shows three full rows of 30 and part of a fourth. The log is
  // attached after creation, so it starts with what the test itself causes.
  ListClient *client(const char *cls = "dltestclient", double height = 100) {
    auto *b = box(std::string(R"({"zelclass":")") + cls + R"(","patching_rect":[10,10,150,)" +
                  std::to_string(height) + "]}");
    auto *x = reinterpret_cast<ListClient *>(b);
    if (x) x->log = &said;
    return x;
  }
  static t_draglist *dl(ListClient *x) { return reinterpret_cast<t_draglist *>(x->list); }
  // Gives null when the view that held the component has closed, so callers check it before use.
  static PlaylistComponent *listOf(ListClient *x) { return dl(x)->list->getComponent(); }
  // Searches the components depth first and knows a row by its parent: the tree's component for
  // the root's sub-item at that index. Gives null if the row does not exist or has no component.
  static PlaylistItemComponent *rowOf(PlaylistComponent *list, int index) {
    // A std::function, because the lambda has to call itself by name.
    std::function<PlaylistItemComponent *(juce::Component *)> find = [&](juce::Component *c) -> PlaylistItemComponent * {
      for (juce::Component *k : c->getChildren()) {
        if (auto *r = dynamic_cast<PlaylistItemComponent *>(k))
          if (list->getRoot().getSubItem(index) &&
              r->getParentComponent() == list->getTree().getItemComponent(list->getRoot().getSubItem(index)))
            return r;
        if (auto *r = find(k)) return r;
      }
      return nullptr;
    };
    return find(list);
  }
  // Rows of the line colour in the list's left column.
  static std::vector<int> lineRows(PlaylistComponent *list, juce::Colour line) {
    // Works on the rendered picture, so it checks what is really drawn and not the heights the
    // list reports.
    const juce::Image img = ui::snapshot(*list);
    std::vector<int> ys;
    for (int y = 0; y < img.getHeight(); ++y)
      if (near(img.getPixelAt(list->getWidth() - 2, y), line, 10)) ys.push_back(y);
    return ys;
  }
  // Compares whole lines, so the arguments and their spacing must match what note was given
  // exactly.
  long saidCount(const std::string &line) const { return (long)std::count(said.begin(), said.end(), line); }
  // The tree's drag highlights shown over it (children beside its viewport).
  static int highlights(PlaylistComponent *list) {
    int n = 0;
    for (juce::Component *c : list->getTree().getChildren())
      if (c != list->getTree().getViewport() && c->isVisible()) ++n;
    return n;
  }
  // Plays a file drag from outside: a move lets the tree pick its target, then the drop follows at
  // the same place. Highlights are counted between the two, while the drag still hovers.
  void dropFiles(PlaylistComponent *list, juce::Point<int> at, const juce::StringArray &files) {
    juce::ComponentPeer *peer = list->getPeer();
    // The assertion leaves only this helper; the calling test goes on and fails on its own counts.
    ASSERT_NE(peer, nullptr);
    juce::ComponentPeer::DragInfo info;
    info.files = files;
    // The peer wants coordinates relative to its window, so the point goes from the list to the
    // screen and from there to the peer.
    info.position = peer->globalToLocal(list->localPointToGlobal(at));
    peer->handleDragMove(info);
    ui::pump(20);
    highlightsDuringDrag = highlights(list);
    peer->handleDragDrop(info);
    ui::pump(20);
  }
  std::vector<std::string> said;
  // Stays -1 until dropFiles has measured a drag, so it cannot be mistaken for a count of 0.
  int highlightsDuringDrag = -1;
};

TEST_F(DragList, SeparatorLinesFollowTheItemHeight) {
  ListClient *x = client("dltestplain", 100);
  ASSERT_NE(x, nullptr);
  x->elementcolor = {1, 0, 0, 1};
  x->bgcolor = {1, 1, 1, 1};
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getHeight(), 100);
  ui::saveSnapshotIfAsked(*list, "draglist_lines");
  // Multiples of 30 that fit into a height of 100; the next, 120, lies outside.
  EXPECT_EQ(lineRows(list, juce::Colours::red), (std::vector<int>{0, 30, 60, 90}));
  EXPECT_EQ(list->getRoot().getNumSubItems(), 4);
  EXPECT_EQ(list->getRoot().getSubItem(0)->getItemHeight(), 30);
  said.clear();
  object_method_float(x->list, gensym("size"), 30.0, nullptr);
  settle();
  EXPECT_EQ(list->getItemHeight(), 30.0) << "the same height changes nothing";
  object_method_float(x->list, gensym("size"), 24.6, nullptr);
  settle();
  // The row height rounds 24.6 to 25.
  EXPECT_EQ(list->getRoot().getSubItem(0)->getItemHeight(), 25);
  // The lines step by whole 24s, the fraction cut off, so a fifth one fits at 96.
  EXPECT_EQ(lineRows(list, juce::Colours::red), (std::vector<int>{0, 24, 48, 72, 96}));
  (void)pv;
}

TEST_F(DragList, APressOnTheHandleBelongsToTheDragAndOneBesideItReachesTheClient) {
  ListClient *x = client();
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  PlaylistItemComponent *row = rowOf(list, 1);
  ASSERT_NE(row, nullptr);
  said.clear();
  // x 8 is the last column of the handle and x 9 the first that belongs to the row, so the two
  // presses pin the border from both sides.
  ui::mouseDown(*row, {8, 10});
  ui::mouseUp(*row, {8, 10});
  settle();
  EXPECT_EQ(saidCount("itemmousedown 1 8"), 0);
  ui::mouseDown(*row, {9, 10});
  ui::mouseUp(*row, {9, 10});
  settle();
  EXPECT_EQ(saidCount("itemmousedown 1 9"), 1);
  // No "refresh" follows, so the list has to ask "display_reorder" again for the change to count.
  x->reorder = 0;
  ui::mouseDown(*row, {4, 10});
  ui::mouseUp(*row, {4, 10});
  settle();
  EXPECT_EQ(saidCount("itemmousedown 1 4"), 1) << "without reordering the handle is part of the row";
  (void)pv;
}

TEST_F(DragList, DraggingByTheHandleReordersThroughTheClient) {
  ListClient *x = client();
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  PlaylistItemComponent *row = rowOf(list, 0);
  ASSERT_NE(row, nullptr);
  said.clear();
  ui::mouseDown(*row, {4, 15});
  // Small steps, as from a real mouse, take the press past the distance at which a drag begins.
  // The coordinates stay relative to row 0, so y 75 is the middle of row 2, which spans 60 to 90.
  for (int y = 20; y <= 75; y += 5) {
    ui::mouseMove(*row, {4, y}, juce::ModifierKeys::leftButtonModifier);
    ui::pump(10);
  }
  ui::mouseUp(*row, {4, 75});
  settle();
  EXPECT_EQ(saidCount("setname row0"), 1);
  // The shared drag carried the client.
  _jdrag *shared = zel::uikit::drag::instance();
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(jdrag_itemcount(shared), 1);
  // The dragged object is the client's box, not the draglist inside it.
  EXPECT_EQ(jdrag_getobject(shared, 0), &x->box.ob);
  EXPECT_EQ(x->dragrole, gensym("playlistitem"));
  EXPECT_EQ(saidCount("item_dragdrop 1 2"), 1) << "dropped onto the middle of row 2";
  (void)pv;
}

TEST_F(DragList, ContextMenusShowTheClientsTexts) {
  ListClient *x = client();
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  PlaylistItemComponent *row = rowOf(list, 2);
  ASSERT_NE(row, nullptr);
  // Static because the hook is a lambda without captures and can reach only static variables.
  static std::vector<std::string> shownItems;
  static int answer;
  // Stands in for the real popup: records the texts and returns the chosen item's id, where 0
  // means dismissed.
  zel::dataview::setCellMenuHook([](const juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
    shownItems.clear();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) shownItems.push_back(it.getItem().text.toStdString());
    return answer;
  });
  // A marker value that survives only if the hook never runs.
  shownItems = {"untouched"};
  said.clear();
  ui::click(*row, {40, 10}, juce::ModifierKeys::rightButtonModifier);
  settle();
  EXPECT_EQ(shownItems, std::vector<std::string>{"untouched"}) << "an empty menu is not shown";
  EXPECT_EQ(saidCount("getcontextualmenu 2"), 1);
  x->menuCount = 3;
  answer = 2;
  ui::click(*row, {40, 10}, juce::ModifierKeys::rightButtonModifier);
  settle();
  EXPECT_EQ(shownItems, (std::vector<std::string>{"Play", "Remove", "Reveal"}));
  EXPECT_EQ(saidCount("contextualmenuresult 2 1"), 1);
  EXPECT_EQ(saidCount("itemmousedown 2 40"), 0) << "a popup click is no press";
  answer = 0;
  ui::click(*row, {40, 10}, juce::ModifierKeys::rightButtonModifier);
  settle();
  // The log was not cleared since the second click, so the count of 1 is that click's result and
  // nothing was added.
  EXPECT_EQ(saidCount("contextualmenuresult 2 1"), 1) << "dismissed: no result";
  (void)pv;
}

TEST_F(DragList, FilesDropBetweenRowsOrOntoThem) {
  // A height of 120 fits the four rows of 30 exactly, so y 88 and y 75 both fall well inside the
  // list.
  ListClient *x = client("dltestclient", 120);
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  const juce::StringArray files{"/tmp/one.aif", "/tmp/two.aif"};
  said.clear();
  dropFiles(list, {60, 88}, files);  // just above row 3's top
  EXPECT_EQ(saidCount("dropfiles 3 0 /tmp/one.aif /tmp/two.aif"), 1);
  EXPECT_EQ(highlightsDuringDrag, 1) << "the insertion line only";
  said.clear();
  dropFiles(list, {60, 75}, files);  // the middle of row 2
  EXPECT_EQ(saidCount("dropfiles 2 1 /tmp/one.aif /tmp/two.aif"), 1);
  EXPECT_GT(saidCount("candropfiles 2 2"), 0);
  EXPECT_EQ(highlightsDuringDrag, 1) << "the row's highlight only";
  said.clear();
  // Outside exclusive mode the tree shows the insertion line and the row's highlight together; the
  // mode is switched back before the last drop.
  list->getTree().setMutuallyExclusiveDragHighlighting(false);
  dropFiles(list, {60, 75}, files);
  EXPECT_EQ(highlightsDuringDrag, 2) << "a plain tree shows both";
  list->getTree().setMutuallyExclusiveDragHighlighting(true);
  said.clear();
  // Rows now refuse while gaps still accept, so the same point must no longer give a drop onto row
  // 2.
  x->acceptOnItems = 0;
  dropFiles(list, {60, 75}, files);
  EXPECT_EQ(saidCount("dropfiles 2 1 /tmp/one.aif /tmp/two.aif"), 0) << "refused on the row: a gap";
  (void)pv;
}

TEST_F(DragList, SelectionTellsTheIndexAndDeselectionZero) {
  // Six rows of 30 need 180, so a height of 200 keeps each of them visible and clickable.
  ListClient *x = client("dltestclient", 200);
  x->count = 6;
  // Sent before a view exists, so the list must cope with a refresh that has no component to
  // rebuild.
  object_method(x->list, gensym("refresh"));
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getRoot().getNumSubItems(), 6);
  list->getRoot().getSubItem(5)->setSelected(true, true);
  said.clear();
  list->getRoot().getSubItem(5)->setSelected(false, true);
  // The same message as for choosing row 0, so the client cannot tell the two apart by the index.
  EXPECT_EQ(said, std::vector<std::string>{"itemselected 0"});
  said.clear();
  ui::click(*rowOf(list, 0), {40, 10});
  settle();
  EXPECT_EQ(saidCount("itemselected 0"), 1);
  ui::click(*rowOf(list, 3), {40, 10});
  settle();
  EXPECT_EQ(saidCount("itemselected 3"), 1);
  // One came from clicking row 0, the other from row 0 losing its selection to row 3.
  EXPECT_EQ(saidCount("itemselected 0"), 2) << "row 0 deselected";
  EXPECT_EQ(list->getRoot().getSubItem(1)->getTooltip(), "row hint");
  EXPECT_EQ(list->getRoot().getSubItem(2)->getTooltip(), "");
  (void)pv;
}

TEST_F(DragList, RefreshRebuildsRepaintItemRepaintsAndAPlainClientGetsEmptyRows) {
  ListClient *x = client();
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  juce::Image img = ui::snapshot(*list);
  // y 75 lies in row 2 and y 45 in row 1, whose grey of 0.8 becomes 204 of 255.
  EXPECT_TRUE(near(img.getPixelAt(50, 75), juce::Colour(0, 0, 255))) << "row 2 painted by the client";
  EXPECT_TRUE(near(img.getPixelAt(50, 45), juce::Colour(204, 204, 204)));
  x->count = 2;
  object_method(x->list, gensym("refresh"));
  settle();
  EXPECT_EQ(list->getRoot().getNumSubItems(), 2);
  said.clear();
  object_method_long(x->list, gensym("repaintitem"), 1, nullptr);
  // With two rows left, index 7 must be ignored without a paint or a crash.
  object_method_long(x->list, gensym("repaintitem"), 7, nullptr);  // no such row
  settle();
  EXPECT_EQ(saidCount("paintitem 1"), 1);
  EXPECT_EQ(saidCount("paintitem 0"), 0);

  ListClient *plain = client("dltestplain");
  plain->bgcolor = {0, 1, 0, 1};
  object_method(plain->list, gensym("refresh"));
  PlaylistComponent *other = nullptr;
  // The view is closed and opened again, which gives the plain client a component in the new view.
  closeView(pv);
  pv = show();
  other = listOf(plain);
  ASSERT_NE(other, nullptr);
  img = ui::snapshot(*other);
  EXPECT_TRUE(near(img.getPixelAt(50, 45), juce::Colour(0, 255, 0))) << "background only";
  ui::saveSnapshotIfAsked(*other->getTopLevelComponent(), "draglist_window");
}

TEST_F(DragList, ThePhotoGridFlagHoldsBothAndShowviewSwitches) {
  // Must come before client(), because the flag is read while the list is being created.
  g_nextFlag = 1;
  ListClient *x = client();
  t_object *pv = show();
  PlaylistComponent *list = listOf(x);
  ASSERT_NE(list, nullptr);
  juce::Component *grid = dl(x)->grid->getComponent();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(grid->isVisible());
  // Both views share one area, so switching only changes which of them is visible.
  EXPECT_EQ(grid->getBounds(), list->getBounds());
  object_method_long(x->list, gensym("showview"), 1, nullptr);
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(grid->isVisible());
  object_method_long(x->list, gensym("showview"), 0, nullptr);
  EXPECT_TRUE(list->isVisible());
  (void)pv;
}

// The parameter picks which view closes first: true for the second, most recently opened one,
// false for the first.
class DragListViews : public DragList, public ::testing::WithParamInterface<bool> {};

TEST_P(DragListViews, ClosingEitherViewLeavesTheMessagesSafe) {
  ListClient *x = client();
  t_object *first = show(), *second = show();
  ASSERT_NE(listOf(x), nullptr);
  closeView(GetParam() ? second : first);
  // The size differs each round, 20 and then 21, so the second is not skipped as an unchanged
  // height.
  for (int round = 0; round < 2; ++round) {
    object_method(x->list, gensym("refresh"));
    object_method_float(x->list, gensym("size"), 20.0 + round, nullptr);
    object_method_long(x->list, gensym("repaintitem"), 0, nullptr);
    settle();
  }
  // The list keeps the component of the latest view, so it is null if that one closed and still
  // live if the older one did.
  PlaylistComponent *list = listOf(x);
  if (GetParam()) {
    EXPECT_EQ(list, nullptr) << "the most recent view went";
  } else {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRoot().getSubItem(0)->getItemHeight(), 21);
  }
  closeView(GetParam() ? first : second);
  // No view is left at this point, and the message must still be harmless.
  object_method(x->list, gensym("refresh"));
  EXPECT_EQ(listOf(x), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Order, DragListViews, ::testing::Bool());

}  // namespace
}  // namespace zel::test::dataview
