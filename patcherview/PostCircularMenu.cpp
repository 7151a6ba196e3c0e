/*
 * Builds and runs two popup menus for a box: the one of its round button and the one for its
 * inlets. Each is made from a menu definition whose commands may ask the view for lists of
 * choices. A chosen id carries both the item and the choice index, so after the menu closes
 * popupAction can find the command and send its message to the view or to a global object. While
 * the button's menu is open, a single shared callback reports the hovered choice to the view; it
 * points at the menu object and must be cleared before that object goes.
 */
#include "patcherview/PostCircularMenu.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/jmenu.h"
#include "zel/host/jpopupmenu.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/patcherview.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

namespace menus = zel::uikit::menus;

// An id holds the item id in its upper half and the choice index in its lower half, with this bit
// marking a choice. Item 5, choice 3 becomes 0x40050003, and itemIdOf turns that back into 5. Item
// ids must stay below 0x4000, or they would run into the bit.
constexpr uint32_t kChoiceBit = 0x40000000;
constexpr int kNoItemId = 0x4734a34f;
// In order: the choices go into a submenu of their own, the item is shown as a header only, the
// view adds the entries itself.
constexpr long kFlagSubmenu = 8, kFlagHeader = 0x200, kFlagViewAdds = 0x2000;

int plainId(t_atom_long itemId) { return (int)((uint32_t)itemId << 16); }
int choiceId(t_atom_long itemId, long index) {
  return (int)(kChoiceBit | ((uint32_t)itemId << 16) | ((uint32_t)index & 0xffff));
}
t_atom_long itemIdOf(int result) { return (t_atom_long)((((uint32_t)result) >> 16) & ~0x4000u); }

void *arg(long v) { return reinterpret_cast<void *>((t_ptr_int)v); }

// Entries a kernel block can hold: the view's arrays are outside data, so
// none is read past its block.
long entries(void *block, long count) {
  // With 8-byte pointers, a 64-byte block and a count of 10 give 8. A null block or a count below
  // 1 gives 0, so loops over the result need no further check.
  if (!block || count <= 0) return 0;
  return std::min<long>(count, (long)(sysmem_ptrsize(block) / sizeof(void *)));
}

t_jpopupmenu *styledMenu() {
  t_jpopupmenu *m = jpopupmenu_create();
  jpopupmenu_setstandardstyle(m, 1, 0, 0);
  return m;
}

// The text of a choice: a leading "!" ticks it, a leading "(" disables it.
const char *choiceText(const char *text, bool &ticked, bool &disabled) {
  // Only one mark is read, so "!(a" is ticked and shows "(a". The result points into the given
  // text and lives as long as it does.
  ticked = disabled = false;
  if (text[0] == '!') {
    ticked = true;
    return text + 1;
  }
  if (text[0] == '(') {
    disabled = true;
    return text + 1;
  }
  return text;
}

// Searches the children at every depth; the component passed in is not tested itself.
bool displaysPatcher(juce::Component &c) {
  for (auto *child : c.getChildren())
    if (dynamic_cast<PatcherComponent *>(child) || displaysPatcher(*child)) return true;
  return false;
}

// The box is asked first, then the object inside it. If neither gives a name, the class name of
// the object, or of the box when it has none, is used.
t_symbol *menuClassName(t_object *box) {
  t_symbol *name = nullptr;
  if (zgetfn(box, ps_getmenuclassname)) {
    object_method(box, ps_getmenuclassname, &name);
  } else if (t_object *o = jbox_get_object(box); o && zgetfn(o, ps_getmenuclassname)) {
    object_method(o, ps_getmenuclassname, &name);
  }
  if (name) return name;
  t_object *o = jbox_get_object(box);
  return object_classname(o ? o : box);
}

// A submenu that holds nothing but its title counts as empty, and callers then leave it out.
bool hasItems(const juce::PopupMenu &m) {
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
    if (!it.getItem().isSectionHeader) return true;
  return false;
}

}  // namespace

// Both pointers are dereferenced here, so show checks them before constructing.
PostCircularMenu::PostCircularMenu(BoxComponent *box, PatcherComponent *canvas)
    : box_(box),
      canvas_(canvas),
      boxObject_(box->getObject()),
      view_(canvas->getView()),
      definition_(jmenu_lookup(ps_modifymenu)) {}

PostCircularMenu::~PostCircularMenu() {
  // The hook never outlives the menu it points at.
  auto &hook = JPopupMenuCallback::instance();
  // Another menu may have taken over the shared callback since, so it is cleared only while it
  // still points here.
  if (hook.userData() == this) hook.set(nullptr, nullptr);
  jpopupmenu_destroy(popup_);
  // Undoes what makePopup stored in the view: an earlier entry is put back, otherwise the key is
  // removed.
  if (restore_.view) {
    if (restore_.had)
      object_obex_storeflags(restore_.view, restore_.key, restore_.previous, ownflag_reference);
    else
      object_obex_chuck(restore_.view, restore_.key);
  }
  if (titles_) freeobject(reinterpret_cast<t_object *>(titles_));
}

void PostCircularMenu::show(BoxComponent *box, PatcherComponent *canvas) {
  if (!box || !canvas) return;
  juce::Component::SafePointer<BoxComponent> alive(box);
  // A box that displays a patcher is left in its edit, because the field being edited may belong
  // to something inside it.
  if (auto *field = box->getTextField(); field && field->isEditing() && !displaysPatcher(*box)) box->endEdit();
  // Ending the edit may remake the box; a view that went shows nothing.
  if (!alive) return;
  // popup returns only once the menu has closed and the choice was handled, so the object can be
  // deleted straight after it.
  auto *menu = new PostCircularMenu(box, canvas);
  t_atom selected;
  atom_setobj(&selected, menu->boxObject_);
  object_attr_setvalueof(menu->view_, ps_selectedboxes, 1, &selected);
  menu->makePopup();
  menu->popup();
  delete menu;
}

// Walks the definition and adds each item in one of three ways: as a single entry, by letting the
// view add entries, or from a choice list the view returns. popup_ stays null when there is
// nothing to choose, and popup then does nothing.
void PostCircularMenu::makePopup() {
  if (!definition_ || !definition_->items) return;
  JPopupMenuCallback::instance().set(itemCallback, this);
  t_jpopupmenu *root = styledMenu();
  if (auto fill = zel::uikit::findThemeRgba("patcher_circle_fill")) jpopupmenu_setheadercolor(root, &*fill);
  jpopupmenu_addheader(root, menuClassName(boxObject_)->s_name);

  // The earlier entry is noted before it is replaced, for the destructor to restore. The box is
  // stored as a reference, so the view does not free it.
  restore_.view = view_;
  restore_.key = ps_menu;
  restore_.had = object_obex_lookup(view_, restore_.key, &restore_.previous) == KERR_NONE;
  object_obex_storeflags(view_, restore_.key, boxObject_, ownflag_reference);

  titles_ = hashtab_new(0);
  // Items without an id get one from 100 upward. It is written into the definition's item, because
  // popupAction finds the item again by that id.
  t_atom_long counter = 100;
  long added = 0;
  long position = 0;
  for (_jmenuitem *item : *definition_->items) {
    // Counts separators too, so the number posted below is the item's place in the definition.
    const long index = position++;
    if (item->kind == 3) {
      jpopupmenu_addseparator(root);
      continue;
    }
    _jcommand *c = item->command;
    if (!c) {
      cpost("item without a command index %d\n", (int)index);
      continue;
    }
    if (menus::isEmpty(c->enummsg)) {
      // Removes a name left by an earlier item. Whatever stands under this key after the enable
      // and check calls replaces the label for this item.
      object_obex_chuck(view_, ps_getname);
      const long enabled = menus::jcommand_getenable(c, view_);
      short checked = 0;
      menus::jmenuitem_getcheck(item, &checked);
      t_symbol *name = nullptr;
      object_obex_lookupsym(view_, ps_getname, &name);
      const char *text = name && name->s_name[0] ? name->s_name : c->label ? c->label->s_name : "";
      if (c->flags & kFlagHeader) {
        jpopupmenu_addheader(root, c->label ? c->label->s_name : "");
      } else {
        jpopupmenu_additem(root, plainId(item->id), text, nullptr, checked != 0, enabled == 0, nullptr);
        ++added;
      }
      continue;
    }
    if (c->flags & kFlagViewAdds) {
      if (item->id == 0) item->id = counter++;
      t_jpopupmenu *current = root;
      // The view gets the base id for its entries, 0x40640000 for item 100, and adds the choice
      // index to it. It may add to root or point current at a menu of its own, which is attached
      // below and then destroyed here.
      object_method(view_, c->enummsg, boxObject_, arg((long)(kChoiceBit | ((uint32_t)item->id << 16))), &current);
      if ((c->flags & kFlagSubmenu) && current && current != root) {
        jpopupmenu_addsubmenu(root, c->label->s_name, current, 0);
        jpopupmenu_destroy(current);
      }
      continue;
    }

    // A choice list from the view.
    t_jpopupmenu *listMenu = root;
    if (c->flags & kFlagSubmenu) {
      listMenu = styledMenu();
      if (item->id == 0) item->id = counter++;
    }
    // Everything starts at zero, so a view that does not answer yields an empty list.
    long count = 0;
    t_symbol **names = nullptr;
    t_jsurface **surfaces = nullptr;
    juce::Drawable **drawables = nullptr;
    t_symbol **titles = nullptr;
    char keep = 0;
    object_method(view_, c->enummsg, c->enummsg, boxObject_, &count, &names, &surfaces, &drawables, &titles, &keep);
    // Each array is limited by its own block: one shorter than the names just leaves the later
    // entries without a surface, drawable or title.
    const long n = entries(names, count), nSurfaces = entries(surfaces, count), nDrawables = entries(drawables, count),
               nTitles = entries(titles, count);
    const auto titleAt = [&](long i) -> const char * {
      return i < nTitles && titles[i] ? titles[i]->s_name : "";
    };
    struct Open {
      t_jpopupmenu *parent;
      std::string title;
    };
    // Open submenus, innermost last. Each remembers the menu it will be attached to and its title;
    // the submenu being filled is current.
    std::vector<Open> stack;
    t_jpopupmenu *current = listMenu;
    // Attaches current to its parent, or drops it when it has no items, and goes on filling the
    // parent either way. The wrapper is destroyed in both cases.
    const auto closeSubmenu = [&] {
      Open open = stack.back();
      stack.pop_back();
      if (hasItems(*current)) jpopupmenu_addsubmenu(open.parent, open.title.c_str(), current, 0);
      jpopupmenu_destroy(current);
      current = open.parent;
    };
    // The theme colour for submenu titles is named after the command's message: "abc" looks up
    // "abc_header". Without such a colour the header keeps its standard look.
    const std::string headerColour = std::string(c->message->s_name) + "_header";
    // The index counts marks and separators as well, so it stays the position in the view's
    // arrays. For "A", push, "B", pop, "C" the choices get 0, 2 and 4.
    for (long i = 0; i < n; ++i) {
      const char *entry = names[i] ? names[i]->s_name : "";
      if (std::strcmp(entry, "-") == 0) {
        jpopupmenu_addseparator(current);
      } else if (std::strcmp(entry, "##pushsubmenu##") == 0) {
        stack.push_back({current, titleAt(i)});
        current = styledMenu();
        jpopupmenu_addheader(current, titleAt(i));
        if (auto colour = zel::uikit::findThemeRgba(headerColour.c_str())) jpopupmenu_setheadercolor(current, &*colour);
      } else if (std::strcmp(entry, "##popsubmenu##") == 0) {
        // An unmatched close is ignored.
        if (!stack.empty()) closeSubmenu();
      } else {
        bool ticked = false, disabled = false;
        const char *text = choiceText(entry, ticked, disabled);
        juce::Drawable *drawable = i < nDrawables ? drawables[i] : nullptr;
        jpopupmenu_additemwithshortcut(current, choiceId(item->id, i), text, nullptr, ticked, disabled,
                                       i < nSurfaces ? surfaces[i] : nullptr, drawable ? &drawable : nullptr,
                                       nullptr);
        ++added;
      }
    }
    // Submenus the list left open are closed here.
    while (!stack.empty()) closeSubmenu();
    // Only a submenu made for this list is attached and destroyed here; root lives on as popup_.
    if (listMenu != root) {
      if (hasItems(*listMenu)) jpopupmenu_addsubmenu(root, c->label->s_name, listMenu, 0);
      jpopupmenu_destroy(listMenu);
    }
    // Unless the view keeps them, the blocks are freed here, after the last entry was added.
    // Surfaces are destroyed one by one before the block that lists them.
    if (!keep) {
      for (long i = 0; i < nSurfaces; ++i)
        if (surfaces[i]) jgraphics_surface_destroy(surfaces[i]);
      if (names) sysmem_freeptr(names);
      if (surfaces) sysmem_freeptr(surfaces);
      if (drawables) sysmem_freeptr(drawables);
    }
    // The table keeps the titles: it frees them unless the view keeps them.
    if (titles) hashtab_storeflags(titles_, c->message, reinterpret_cast<t_object *>(titles),
                                   keep ? ownflag_reference : ownflag_memory);
  }
  // Headers and separators alone do not make a menu: root is then destroyed and the callback
  // released at once.
  if (added > 0) {
    popup_ = root;
  } else {
    jpopupmenu_destroy(root);
    JPopupMenuCallback::instance().set(nullptr, nullptr);
  }
}

void PostCircularMenu::popup() {
  if (!popup_) return;
  double x = 0, y = 0, w = 0, h = 0;
  box_->getBoundsCanvasRelative(x, y, w, h);
  int sx = 0, sy = 0;
  // The menu is placed at the box's left edge, halfway down: a box at y 100 with height 20 gives y
  // 110, before conversion to screen coordinates.
  canvas_->canvasToScreen(x, y + h / 2, sx, sy);
  // The box can be deleted while the menu is open, so it is watched across the call.
  juce::Component::SafePointer<BoxComponent> alive(box_);
  const int result = jpopupmenu_popup_centered(popup_, {(double)sx, (double)sy}, 0);
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  // The view hears that the hover has ended before any command is sent, also when the menu was
  // dismissed without a choice.
  if (hoveredCommand_) sendClosingTrack();
  // A box removed while the menu was open takes no command.
  if (result && alive) popupAction(definition_, boxObject_, popup_, result, titles_, view_, true);
}

// Bridges the plain function callback to the object; self is the pointer makePopup registered.
void PostCircularMenu::itemCallback(void *self, const char *text, int id, bool enabled, bool ticked, bool separator,
                                    juce::Component *component) {
  static_cast<PostCircularMenu *>(self)->doItemCallback(text, id, enabled, ticked, separator, component);
}

void PostCircularMenu::doItemCallback(const char *text, int id, bool enabled, bool ticked, bool separator,
                                      juce::Component *component) {
  if (text && id != 0 && id != kNoItemId && !separator) {
    // Entries without the choice bit carry no choice index, so the view is not told about them.
    if (!((uint32_t)id & kChoiceBit)) return;
    _jcommand *c = menus::jcommand_fromid((long)itemIdOf(id));
    if (!c) return;
    object_method(view_, ps_enumitemtrack, c->message, boxObject_, const_cast<char *>(text), arg(id & 0xffff),
                  arg(enabled), arg(ticked), component, nullptr);
    // Remembered so that the closing call carries the same message as the tracking it ends.
    hoveredCommand_ = c;
    hoveredId_ = id;
    return;
  }
  if (hoveredCommand_) sendClosingTrack();
}

// Sends the hover message with no text and zeros, which marks its end. Clearing the command
// afterwards keeps it from being sent twice for one hover.
void PostCircularMenu::sendClosingTrack() {
  object_method(view_, ps_enumitemtrack, hoveredCommand_->message, boxObject_, nullptr, arg(0), arg(0), arg(0),
                nullptr, nullptr);
  hoveredCommand_ = nullptr;
  hoveredId_ = 0;
}

// Searches depth first and skips entries that open a submenu, since they cannot be chosen. The
// text is a new block the caller must free; if it cannot be allocated, the result is still true
// and the text null.
bool PostCircularMenu::getItemText(int id, const juce::PopupMenu &menu, char **text) {
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    auto &item = it.getItem();
    if (item.subMenu && getItemText(id, *item.subMenu, text)) return true;
    if (item.itemID == id && !item.subMenu) {
      const auto utf8 = item.text.toStdString();
      *text = static_cast<char *>(sysmem_newptr((t_ptr_size)utf8.size() + 1));
      if (*text) std::memcpy(*text, utf8.c_str(), utf8.size() + 1);
      return true;
    }
  }
  return false;
}

// Looks inside the submenus only, so a top-level entry with the same id is not taken for the
// choice.
bool PostCircularMenu::getSubmenuItemText(int id, const juce::PopupMenu &menu, char **text) {
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    if (auto *sub = it.getItem().subMenu.get(); sub && getItemText(id, *sub, text)) return true;
  return false;
}

// Takes the item id out of the result and finds the item in the definition: 0x40050003 leads to
// item 5. The wrapped flag says that submenu commands have their choices one level down; the inlet
// menu lists them flat and passes false.
void PostCircularMenu::popupAction(_jmenu *definition, t_object *boxObject, t_jpopupmenu *popup, int result,
                                   _hashtab *titles, t_object *view, bool wrapped) {
  if (!definition || !definition->items || !popup) return;
  const t_atom_long itemId = itemIdOf(result);
  for (_jmenuitem *item : *definition->items) {
    if (item->kind == 3 || item->id != itemId) continue;
    char *text = nullptr;
    if (wrapped && item->command && (item->command->flags & kFlagSubmenu))
      getSubmenuItemText(result, *popup, &text);
    else
      getItemText(result, *popup, &text);
    // Hands over the text block, which the called method frees. The text is null if the menu holds
    // no entry with that id.
    sendPopupResultMesssage(boxObject, view, result, titles, text, item->command);
    return;
  }
  cpost("no menu item found %d %d\n", (int)itemId, result & 0xffff);
}

void PostCircularMenu::sendPopupResultMesssage(t_object *boxObject, t_object *view, int result, _hashtab *table,
                                               const char *text, _jcommand *command) {
  // The symbol no longer needs the text, so the block is freed here, ahead of the early return
  // below.
  t_symbol *chosen = text ? gensym(text) : ps_;
  if (text) sysmem_freeptr(const_cast<char *>(text));
  if (!command || !command->message) return;
  t_object *stored = nullptr;
  // Finds what the menu stored under the command's message: the titles array for the button's
  // menu, the context object for the inlet menu, or null.
  if (table) hashtab_lookup(table, command->message, &stored);
  t_atom atoms[4];
  // The message takes four atoms in this order: choice index, chosen text, box, stored object. The
  // index is the low half of the result, so a single entry sends 0.
  atom_setlong(atoms, result & 0xffff);
  atom_setsym(atoms + 1, chosen);
  atom_setobj(atoms + 2, boxObject);
  atom_setobj(atoms + 3, stored);
  t_object *target = command->target == ps_zel ? menus::boundObject(ps_zel) : view;
  if (target) object_method_typed(target, command->message, 4, atoms, nullptr);
}

bool PostCircularMenu::isPointOverButton(BoxComponent *box, const juce::MouseEvent &e) {
  if (!box) return false;
  auto &zoom = box->getZoomController();
  // The position is converted to canvas coordinates, so the button's area stays fixed to the box
  // at any zoom.
  const auto p = e.getEventRelativeTo(&zoom.getContentComponent()).position;
  const auto c = zoom.contentToCanvas(p.x, p.y);
  double x = 0, y = 0, w = 0, h = 0;
  box->getBoundsCanvasRelative(x, y, w, h);
  if (h < 8) return false;
  // A strip 6 wide, starting 7 in from the left edge. It loses 7 plus a tenth of the height at the
  // top and at the bottom: a box 40 high at y 0 is hit from 11 up to 29.
  return x + 7 <= c.x && c.x < x + 13 && y + 7 + 0.1 * h <= c.y && c.y < y + 7 + (h - 14) - 0.1 * h;
}

// p is the circle's offset on both axes and s its diameter. The triangle points right: with p 0
// and s 20 its corners are (7, 5), (15, 10) and (7, 15). Hovered and pressed look alike.
void PostCircularMenu::paintLogoCircle(juce::Graphics &g, float p, float s, bool hover, bool pressed) {
  g.setColour(zel::uikit::truncatedThemeColour("patcher_circle_fill"));
  g.fillEllipse(p, p, s, s);
  juce::Path triangle;
  triangle.addTriangle(p + 0.35f * s, p + 0.25f * s, p + 0.75f * s, p + 0.5f * s, p + 0.35f * s, p + 0.75f * s);
  juce::Colour outline = zel::uikit::truncatedThemeColour("patcher_circle_outline");
  if (hover || pressed) outline = outline.darker(0.7f);
  g.setColour(outline);
  g.fillPath(triangle);
}

// Lists each command as a coloured header with its choices directly below, all in one flat menu.
// It runs without a PostCircularMenu object and reports no hover.
void PostCircularMenu::showInletMenu(BoxComponent *box, t_object *view, int, int) {
  if (!box || !view) return;
  t_object *boxObject = box->getObject();
  t_object *patcher = static_cast<t_object *>(object_attr_getobj(view, ps_patcher));
  // The patcher may name a menu of its own; without a patcher, or with an empty name, the standard
  // inlet menu is used.
  t_symbol *name = patcher ? static_cast<t_symbol *>(object_method(patcher, ps_inletmenuname)) : nullptr;
  if (!name || !name->s_name[0]) name = ps_boxinletmenu;
  _jmenu *definition = jmenu_lookup(name);
  if (!definition || !definition->items) return;
  t_jpopupmenu *menu = styledMenu();
  t_hashtab *table = hashtab_new(0);
  long k = 0;
  for (_jmenuitem *item : *definition->items) {
    // Numbers run from 500 by place in the definition, also past items without a command. The
    // third item gets 502, and its first choice the id 0x41F60000.
    const long section = 500 + k++;
    _jcommand *c = item->command;
    if (!c) continue;
    long count = 0;
    t_symbol **names = nullptr, **shortcuts = nullptr;
    t_jsurface **icons = nullptr;
    t_object *context = nullptr;
    char keep = 0;
    if (!menus::isEmpty(c->enummsg))
      object_method(view, c->enummsg, c->enummsg, boxObject, &count, &names, &icons, &shortcuts, &context, &keep);
    const std::string colourName = std::string(c->message->s_name) + "_header";
    jpopupmenu_addheader_coloured(menu, c->label ? c->label->s_name : "",
                                  zel::uikit::truncatedThemeColour(colourName.c_str()));
    const long n = entries(names, count), nIcons = entries(icons, count), nShortcuts = entries(shortcuts, count);
    for (long i = 0; i < n; ++i) {
      const char *entry = names[i] ? names[i]->s_name : "";
      if (std::strcmp(entry, "-") == 0) {
        jpopupmenu_addseparator(menu);
        continue;
      }
      bool ticked = false, disabled = false;
      const char *text = choiceText(entry, ticked, disabled);
      t_symbol *shortcut = i < nShortcuts ? shortcuts[i] : nullptr;
      jpopupmenu_additemwithshortcut(menu, (int)(kChoiceBit + (uint32_t)section * 65536u + (uint32_t)i), text,
                                     nullptr, ticked, disabled, i < nIcons ? icons[i] : nullptr, nullptr,
                                     shortcut ? shortcut->s_name : nullptr);
    }
    // The arrays are freed only after every entry was added, as the entries are made from their
    // icons and shortcuts.
    if (!keep) {
      for (long i = 0; i < nIcons; ++i)
        if (icons[i]) jgraphics_surface_destroy(icons[i]);
      for (void *block : {(void *)names, (void *)icons, (void *)shortcuts})
        if (block) sysmem_freeptr(block);
    }
    // The section number is the item's id from now on, so the chosen id
    // finds its command.
    if (item->id != section) {
      // The old id is dropped first, so it no longer leads to this item. On later openings the
      // number already matches and the step is skipped.
      if (item->id) menus::forgetItem(item->id, item);
      item->id = section;
      menus::registerItem(section, item, c);
    }
    // Stored as a reference, so freeing the table leaves the context object alone.
    if (context) hashtab_storeflags(table, c->message, context, ownflag_reference);
  }
  t_rect r{};
  jbox_get_rect_for_view(boxObject, view, &r);
  long sx = 0, sy = 0;
  patcherview_canvas_to_screen(view, r.x, r.y, &sx, &sy);
  // The box may go while the menu is open; no command is sent for it then, but the menu and table
  // are still freed below.
  juce::Component::SafePointer<BoxComponent> alive(box);
  const int result = jpopupmenu_popup_aboverect(menu, {(double)sx, (double)sy, 1, 1}, 0);
  if (result && alive) popupAction(definition, boxObject, menu, result, table, view, false);
  // Must follow popupAction, which reads the chosen text from the menu and the context from the
  // table.
  jpopupmenu_destroy(menu);
  freeobject(reinterpret_cast<t_object *>(table));
}
