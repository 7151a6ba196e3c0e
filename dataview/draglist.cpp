// See draglist.h.
#include "dataview/draglist.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dataview/cellmenu.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/PhotoGridComponent.h"
#include "dataview/flattreeview.h"
#include "zel/host/jpopupmenu.h"
#include "zel/host/jgraphics.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/jbox.h"
#include "zel/jgraphics_path.h"
#include "zel/jkeyboard.h"
#include "zel/jpatcher_document.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"


namespace {

// Puts a client's rows into a JUCE tree view without keeping any row content: a row knows only its
// index and turns paint, mouse, hint and drop events into messages to the client. "newpatcherview"
// builds the components for a view, and "size", "refresh", "showview" and "repaintitem" later
// reach the latest ones through safe pointers. regenerateTree is the one place where rows are
// made, from the client's "getnumitems" answer, so a client whose row count changes has to send
// "refresh" or answer a drop with nonzero.
t_class *g_class = nullptr;

using zel::asMethod;

// object_method passes and returns pointer-sized values, so a long is widened through intptr_t on
// the way in, and answer() reverses that on the way out.
void *arg(long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }
long answer(void *r) { return static_cast<long>(reinterpret_cast<intptr_t>(r)); }

// A null client answers 0, which regenerateTree turns into an empty list.
long ask(t_object *client, const char *msg) {
  return client ? answer(object_method(client, gensym(msg))) : 0;
}

// The atoms live only as long as the returned vector, so callers keep it in a local variable until
// the client call has returned.
std::vector<t_atom> pathAtoms(const juce::StringArray &files) {
  std::vector<t_atom> atoms(files.size());
  for (int i = 0; i < files.size(); ++i) atom_setsym(&atoms[i], gensym(files[i].toRawUTF8()));
  return atoms;
}

// Null before the first "newpatcherview", after the component has been deleted, and after
// draglistFree, so callers test the result each time.
PlaylistComponent *listOf(t_draglist *x) { return x->list ? x->list->getComponent() : nullptr; }

// Creates no component yet; that waits for "newpatcherview". The safe pointers are separate heap
// objects because object_alloc runs no C++ constructors for the members of the struct. A nonzero
// flag asks for the photo grid beside the list.
void *draglistNew(t_object *client, long flag) {
  auto *x = static_cast<t_draglist *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->client = client;
  x->view = nullptr;
  x->photogrid = (char)(flag != 0);
  x->list = new juce::Component::SafePointer<PlaylistComponent>();
  x->holder = new juce::Component::SafePointer<DoubleHolderComponent>();
  x->grid = new juce::Component::SafePointer<juce::Component>();
  x->itemheight = 30.0;
  return x;
}

// The components stay with their views.
void draglistFree(t_draglist *x) {
  delete x->list;
  delete x->holder;
  delete x->grid;
  x->list = nullptr;
  x->holder = nullptr;
  x->grid = nullptr;
}

// Runs once per view and repoints the safe pointers at the new components, so later messages reach
// this view and no longer an earlier one.
void draglistNewPatcherView(t_draglist *x, t_object *view) {
  x->view = view;
  auto *list = new PlaylistComponent(view, x, x->client);
  list->setItemHeight(x->itemheight);
  list->setVisible(true);
  if (x->photogrid) {
    // Visibility is set before the holder adopts the two, because the holder leaves it as it finds
    // it. The list shows first and draglistShowview swaps them.
    juce::Component *grid = new PhotoGridComponent(&x->ob, x->client, view);
    grid->setVisible(false);
    auto *holder = new DoubleHolderComponent(list, grid);
    *x->holder = holder;
    *x->grid = grid;
    // The view takes a single contained component, hence the holder around list and grid.
    object_method(view, ps_setcontainedcomponent, x->client, holder);
  } else {
    object_method(view, ps_setcontainedcomponent, x->client, list);
  }
  *x->list = list;
}

// Nothing to release: the components go with the view, and the safe pointers then become null by
// themselves.
void draglistFreePatcherView(t_draglist *, t_object *) {}

void draglistSize(t_draglist *x, double v) {
  if (v == x->itemheight) return;
  // Stored even when no list exists, so that the next "newpatcherview" starts with this height.
  x->itemheight = v;
  if (PlaylistComponent *list = listOf(x)) {
    list->getRoot().treeHasChanged();
    list->setItemHeight(v);
  }
  if (x->client) jbox_redraw(x->client);
}

void draglistRefresh(t_draglist *x) {
  if (PlaylistComponent *list = listOf(x)) list->regenerateTree();
  // A dynamic_cast of null gives null, so this line is skipped when there is no photo grid.
  if (auto *grid = dynamic_cast<PhotoGridComponent *>(x->grid->getComponent())) grid->regenerateContent();
  if (x->client) jbox_redraw(x->client);
}

void draglistBgcolor(t_draglist *x, t_jrgba *c) {
  if (PlaylistComponent *list = listOf(x); list && c) list->setBackground(*c);
}

// Nonzero shows the grid and hides the list, 0 the reverse. Without a photo grid the message does
// nothing, so the list can't be hidden this way.
void draglistShowview(t_draglist *x, long on) {
  if (!x->photogrid) return;
  PlaylistComponent *list = listOf(x);
  juce::Component *grid = x->grid->getComponent();
  if (list) list->setVisible(on == 0);
  if (grid) grid->setVisible(on != 0);
}

void draglistRepaintitem(t_draglist *x, long index) {
  PlaylistComponent *list = listOf(x);
  // The range is tested on the long, before the cast to int below, and it keeps getSubItem from
  // returning null.
  if (!list || index < 0 || index >= list->getRoot().getNumSubItems()) return;
  list->getRoot().getSubItem((int)index)->repaintItem();
}

}  // namespace

// ---- PlaylistItem ----

PlaylistItem::PlaylistItem(PlaylistComponent *l, t_object *c, t_object *v, int i)
    : list(l), client(c), view(v), index(i) {}

// Rounds to the nearest pixel, halves upward: 30.4 gives 30 and 30.5 gives 31.
int PlaylistItem::getItemHeight() const { return (int)std::lround(list->getItemHeight()); }

std::unique_ptr<juce::Component> PlaylistItem::createItemComponent() {
  return std::make_unique<PlaylistItemComponent>(this, list, client, view, index);
}

void PlaylistItem::itemSelectionChanged(bool isNowSelected) {
  if (client) object_method(client, ps_itemselected, arg(isNowSelected ? index : 0));
}

// The text pointer starts as null, so a client that supplies no hint gives an empty tooltip.
juce::String PlaylistItem::getTooltip() {
  char *text = nullptr;
  if (client) object_method(client, ps_getitemhint, arg(index), &text);
  return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::var PlaylistItem::getDragSourceDescription() {
  // An empty description tells the tree view not to start a drag. Rows can thus be dragged only
  // after PlaylistItemComponent::mouseDown has found the press on the handle.
  if (!dragFromHandle || !client) return {};
  _jdrag *drag = jdrag_new();
  if (!drag) return {};
  t_symbol *name = nullptr, *role = nullptr;
  if (!answer(object_method(client, ps_getdragdescription, arg(index), &name, &role))) return {};
  if (role) object_attr_setsym(client, ps_dragrole, role);
  object_method(client, ps_setname, name);
  jdrag_addsource(drag, client, 0);
  // A JUCE drag carries a description rather than an object, so the drag travels as a string; the
  // drop methods turn it back with jdrag_fromstring.
  return juce::String::fromUTF8(jdrag_tostring(drag));
}

bool PlaylistItem::isInterestedInFileDrag(const juce::StringArray &files) {
  if (!client) return false;
  std::vector<t_atom> atoms = pathAtoms(files);
  return answer(object_method(client, ps_candropfiles, arg(index), arg((long)atoms.size()), atoms.data())) != 0;
}

void PlaylistItem::filesDropped(const juce::StringArray &files, int insertIndex) {
  // A client without a handler for this message ignores the drop, and the paths are never
  // converted.
  method drop = client ? zgetfn(client, ps_dropfiles) : nullptr;
  if (!drop) return;
  std::vector<t_atom> atoms = pathAtoms(files);
  const bool onItem = index >= 0;
  // The root item has index -1 and receives the drops between rows. A drop on row 4 sends 4 and 1,
  // while a drop on the root with insertIndex 4 sends 4 and 0. A nonzero answer rebuilds the list,
  // which deletes this item if it is a row, so nothing may use its members afterwards.
  if (zel::invoke<long>(drop, client, (long)(onItem ? index : insertIndex), (long)(onItem ? 1 : 0),
                        (long)atoms.size(), atoms.data()))
    list->regenerateTree();
}

bool PlaylistItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details) {
  auto *drag = reinterpret_cast<t_object *>(jdrag_fromstring(details.description.toString().toRawUTF8()));
  if (!drag || !client) return false;
  // The client is first asked about the drag for the view as a whole. A yes is remembered, because
  // itemDropped must then send the view's drop message instead of the item's.
  if (answer(object_method(client, ps_acceptsdrag, drag, view))) {
    acceptedByView = true;
    return true;
  }
  return answer(object_method(client, ps_item_acceptsdrag, arg(0), arg(0), drag)) != 0;
}

void PlaylistItem::itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int insertIndex) {
  auto *drag = reinterpret_cast<t_object *>(jdrag_fromstring(details.description.toString().toRawUTF8()));
  if (!drag || !client) return;
  const bool onItem = index >= 0;
  if (acceptedByView) {
    // The position arrives relative to the tree view. It is converted to list coordinates for the
    // client and from there to screen coordinates for the drag object.
    juce::Point<int> local = details.localPosition;
    if (auto *tree = getOwnerView()) local = list->getLocalPoint(tree, local);
    const juce::Point<int> screen = list->localPointToGlobal(local);
    object_method(drag, ps_setglobalcoords, arg(screen.x), arg(screen.y));
    object_method(client, ps_dragdrop, drag, view, details.sourceComponent.get(), arg(local.x), arg(local.y));
    acceptedByView = false;
    return;
  }
  // Here the on-item flag comes before the position, the reverse of filesDropped. Again the
  // rebuild may delete this item, so it has to stay the last step.
  if (answer(object_method(client, ps_item_dragdrop, arg(onItem ? 1 : 0), arg(onItem ? index : insertIndex), drag)))
    list->regenerateTree();
}

// ---- PlaylistItemComponent ----

PlaylistItemComponent::PlaylistItemComponent(PlaylistItem *i, PlaylistComponent *l, t_object *c, t_object *v, int n)
    : item_(i), list(l), client(c), view(v), index(n) {}

void PlaylistItemComponent::paint(juce::Graphics &g) {
  if (index < 0) return;
  const int w = getWidth(), h = getHeight();
  t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), w, h);
  if (!jg) return;
  // The client's paint method takes no graphics argument; it gets the context from the view, so it
  // must be set there before the call.
  patcherview_set_jgraphics(view, jg);
  if (method paint = client ? zgetfn(client, ps_paintitem) : nullptr) {
    // Save, clip and restore confine the client's drawing to this row, and the new paths keep
    // leftover path segments from leaking in or out.
    jgraphics_save(jg);
    jgraphics_clip(jg, 0, 0, w, h);
    jgraphics_new_path(jg);
    zel::invoke<void>(paint, client, view, (long)index, (long)item_->getIndexInParent(), (long)w, (long)h);
    jgraphics_new_path(jg);
    jgraphics_restore(jg);
  }
  // Cleared before the context is destroyed, or the view would keep a pointer to freed memory.
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(jg);
  lastWidth_ = w;
}

// Point, width and modifiers are passed as addresses of locals, so the client may use them only
// during the call. The width is the one last painted, 0 before the first paint.
void PlaylistItemComponent::send(const char *msg, const juce::MouseEvent &e) {
  if (!client) return;
  t_pt pt{(double)e.position.x, (double)e.position.y};
  double width = lastWidth_;
  long modifiers = jkeyboard_getcurrentmodifiers();
  object_method(client, gensym(msg), arg(index), &pt, &width, &modifiers);
}

void PlaylistItemComponent::mouseDown(const juce::MouseEvent &e) {
  // The handle is the strip x = 0 to 8 at the left edge, present only while the client answers
  // "display_reorder" with nonzero. A press there arms getDragSourceDescription and sends no
  // "itemmousedown"; it also opens no menu, since this test comes first.
  const bool handle = ask(client, "display_reorder") != 0 && e.x < 9;
  item_->setDragFromHandle(handle);
  if (handle) return;
  if (e.mods.isPopupMenu()) {
    long count = 0;
    t_symbol **items = nullptr;
    if (client) object_method(client, ps_getcontextualmenu, arg(index), &count, &items);
    if (count <= 0 || !items || !list->getView()) return;
    std::unique_ptr<t_jpopupmenu, void (*)(t_jpopupmenu *)> menu(jpopupmenu_create(), jpopupmenu_destroy);
    jpopupmenu_setstandardstyle(menu.get(), 1, 0, 0);
    // Menu ids start at 1 because 0 means that the menu was dismissed. The result is shifted back
    // below: picking the third entry gives id 3 and the client receives 2.
    for (long i = 0; i < count; ++i)
      jpopupmenu_additem(menu.get(), (int)i + 1, items[i] ? items[i]->s_name : "", nullptr, 0, 0, nullptr);
    const juce::Point<int> at = e.getScreenPosition();
    const int id = zel::dataview::showCellMenu(
        *menu, jpopupmenu_juceoptions({at.x, at.y, 1, 1}, 0, juce::PopupMenu::Options::PopupDirection::downwards));
    if (id > 0) object_method(client, ps_contextualmenuresult, arg(index), arg(id - 1));
    return;
  }
  send("itemmousedown", e);
}

void PlaylistItemComponent::mouseMove(const juce::MouseEvent &e) { send("itemmousemove", e); }
void PlaylistItemComponent::mouseEnter(const juce::MouseEvent &e) { send("itemmouseenter", e); }
void PlaylistItemComponent::mouseExit(const juce::MouseEvent &e) { send("itemmouseexit", e); }
void PlaylistItemComponent::mouseDrag(const juce::MouseEvent &e) { send("itemdragged", e); }
void PlaylistItemComponent::mouseUp(const juce::MouseEvent &e) { send("itemmouseup", e); }
void PlaylistItemComponent::mouseDoubleClick(const juce::MouseEvent &e) { send("itemdoubleclicked", e); }

// ---- PlaylistComponent ----

PlaylistComponent::PlaylistComponent(t_object *v, t_draglist *d, t_object *c) : view(v), draglist(d), client(c) {
  // The root must exist before the tree view is built on it. The rows come last, once the root is
  // open and they can show.
  root_ = std::make_unique<PlaylistRootItem>(this, client, view);
  tree_ = makeFlatTreeView(*root_);
  tree_->setMutuallyExclusiveDragHighlighting(true);
  juce::Colour indicator = juce::Colours::transparentBlack;
  jcolor_getjucecolor(ps_inspector_selectedrow, indicator);
  tree_->setColour(juce::TreeView::dragAndDropIndicatorColourId, indicator);
  addAndMakeVisible(*tree_);
  root_->setOpen(true);
  regenerateTree();
}

PlaylistComponent::~PlaylistComponent() {
  // The tree view does not own its root item, so it is detached and destroyed first; otherwise it
  // would still point to a deleted item.
  tree_->setRootItem(nullptr);
  tree_.reset();
  root_.reset();
}

void PlaylistComponent::regenerateTree() {
  if (!tree_) return;
  // Deletes the old rows, so pointers to earlier PlaylistItem objects are invalid from here on.
  // Selection held by those rows goes with them.
  root_->clearSubItems();
  const long n = ask(client, "getnumitems");
  for (long i = 0; i < n; ++i) root_->addSubItem(new PlaylistItem(this, client, view, (int)i));
  root_->treeHasChanged();
}

void PlaylistComponent::setItemHeight(double h) {
  // Set before treeHasChanged, because the layout asks each row for its height again and the rows
  // read this field.
  itemHeight = h;
  root_->treeHasChanged();
  repaint();
}

void PlaylistComponent::paint(juce::Graphics &g) {
  // The colours are fetched at each paint, so a changed client attribute shows at the next
  // repaint. Without a client the stored ones are used.
  if (client) {
    object_attr_getcolor(client, ps_bgcolor, &background);
    object_attr_getcolor(client, ps_elementcolor, &element_);
  }
  g.fillAll(juce_color_from_jrgba(&background));
  g.setColour(juce_color_from_jrgba(&element_));
  // The lines run to the bottom of the clip area, also below the last row, as the row count plays
  // no part here.
  const int bottom = g.getClipBounds().getBottom();
  double y = 0;
  while ((int)y < bottom) {
    g.fillRect(0, (int)y, getWidth(), 1);
    y = (double)(int)(y + itemHeight);
    if (itemHeight <= 0) break;
  }
}

void PlaylistComponent::resized() {
  if (tree_) tree_->setBounds(getLocalBounds());
}

// Takes ownership of both components. addChildComponent, unlike addAndMakeVisible, keeps the
// visibility the caller has set.
DoubleHolderComponent::DoubleHolderComponent(juce::Component *a, juce::Component *b) : first(a), second(b) {
  addChildComponent(first);
  addChildComponent(second);
}

// A JUCE component does not delete its children, so the holder does it here.
DoubleHolderComponent::~DoubleHolderComponent() {
  delete second;
  delete first;
}

// Both get their bounds even while one is hidden, so switching between them needs no new layout.
void DoubleHolderComponent::resized() {
  first->setBounds(0, 0, getWidth(), getHeight());
  second->setBounds(0, 0, getWidth(), getHeight());
}

extern "C" void draglist_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("draglist", asMethod(draglistNew), asMethod(draglistFree), sizeof(t_draglist), nullptr,
                         atomtype_obj, atomtype_long, 0);
  if (!c) return;
  // These methods take raw pointers and are registered as untyped, so their parameters must match
  // what the caller passes; nothing converts or checks them.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(draglistNewPatcherView, "newpatcherview");
  cant(draglistFreePatcherView, "freepatcherview");
  class_addmethod(c, asMethod(draglistSize), "size", atomtype_float, 0);
  class_addmethod(c, asMethod(draglistRefresh), "refresh", 0);
  cant(draglistBgcolor, "bgcolor");
  class_addmethod(c, asMethod(draglistShowview), "showview", atomtype_long, 0);
  class_addmethod(c, asMethod(draglistRepaintitem), "repaintitem", atomtype_long, 0);
  class_register(ps_nobox, c);
  // Set last, so a non-null g_class means that the class is complete; a repeated call then returns
  // at the top.
  g_class = c;
}
