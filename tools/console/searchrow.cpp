// The search rows: their class, boxes and layout, the two menus, and the
// controller's operations on its list of rows. A row listens to the object
// it holds as its value, so that a freed object never stays a filter: the
// row falls back to Any. A deletion asked for inside a click runs from the
// main queue, finding the row by its id, so a console closed first makes it
// do nothing.
#include "tools/console/searchrow.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/console/clickscreen.h"
#include "tools/console/consoleview.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindow.h"
#include "tools/console/zelwindowcontroller.h"
#include "zel/console.h"
#include "zel/defer.h"
#include "zel/hashtab.h"
#include "zel/sysmem.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/systhread.h"
#include "zel/typedmess.h"

namespace zel::console {

namespace {

using zel::asMethod;

// Two blanks and a small downward triangle: the menu arrow after a label.
constexpr const char *kMenuSuffix = "  \xE2\x96\xBE";
// Room for a menu text; a longer one is cut.
constexpr size_t kItemText = 256;

// Set once by searchrow_initclass; until then searchrow_new returns null.
t_class *g_class = nullptr;
// Counts up from 1 and never goes back, so 0 can stand for no row and an old id does not find a
// later row.
uint64_t g_nextId = 1;
uint64_t g_menuRow = 0;  // the row whose menu is open, 0 for none
// The living rows by id.
std::unordered_map<uint64_t, t_searchrow *> &liveRows() {
  // Never destroyed, so a row freed or a deferred call run while the program exits still finds the
  // map.
  static auto *rows = new std::unordered_map<uint64_t, t_searchrow *>;
  return *rows;
}

bool hostEdition() { return zelwindow_hostversion11(); }

t_linklist *rowsOf(t_zelwindowcontroller *x) { return x ? x->searchrows : nullptr; }

// ---- the value ----

t_object *valueObject(const t_searchrow *x) {
  // The atom's pointer is read only when its type says object; a number or a symbol gives null.
  return x->value.a_type == atomtype_obj ? static_cast<t_object *>(x->value.a_w.w_obj) : nullptr;
}

// Every object value must come through here, because the attachment is what brings the object's
// "free" to rowNotify. The old object is detached first: with the same object set again, the other
// order would end with the row detached.
void setValue(t_searchrow *x, const t_atom &value) {
  if (t_object *old = valueObject(x)) object_detach_byptr(x, old);
  x->value = value;
  if (t_object *now = valueObject(x)) object_attach_byptr_register(x, now, ps_nobox);
}

// The long -1 stands for Any, the value that adds no filter; setValue also lets go of an object
// held before.
void setAny(t_searchrow *x) {
  t_atom a;
  atom_setlong(&a, -1);
  setValue(x, a);
}

void setObjectValue(t_searchrow *x, t_object *object) {
  t_atom a;
  atom_setobj(&a, object);
  setValue(x, a);
}

const char *criterionName(t_atom_long criterion) {
  switch (criterion) {
    case searchcriterion_class: return str_tr("Class");
    case searchcriterion_patcher: return str_tr("Patcher");
    case searchcriterion_object: return str_tr("Object");
    case searchcriterion_device: return str_tr("Zel for Trelo Device");
    default: return "";
  }
}

// Never null, so callers may read s_name at once, also for a null patcher or one without a name.
t_symbol *patcherName(t_object *patcher) {
  t_symbol *name = patcher ? object_attr_getsym(patcher, ps_name) : nullptr;
  return name ? name : ps_;
}

// An object may name another one to stand for it; without that method, or with a null answer, it
// stands for itself.
t_object *referenceOf(t_object *o) {
  if (!o || !zgetfn(o, ps_postreference)) return o;
  auto *answer = static_cast<t_object *>(object_method(o, ps_postreference));
  return answer ? answer : o;
}

// The text follows the value's type: -1 is Any, a symbol is its own name, a patcher or a device
// shows its name and another object its class. The post reference changes only what is shown; the
// row keeps holding the original object.
std::string valueText(const t_searchrow *x) {
  const t_atom &v = x->value;
  if (v.a_type == atomtype_long) return atom_getlong(&v) == -1 ? str_tr("Any") : "";
  if (v.a_type == atomtype_sym) return atom_getsym(&v)->s_name;
  t_object *o = referenceOf(valueObject(x));
  if (!o) return "";
  if (object_classname(o) == ps_jpatcher) return patcherName(o)->s_name;
  if (x->criterion == searchcriterion_device) {
    t_symbol *name = object_attr_getsym(o, ps_name);
    return name ? name->s_name : "";
  }
  return object_classname(o)->s_name;
}

// ---- labels ----

double patchingWidth(t_object *box) {
  // The rectangle is x, y, width, height; it starts as zeros, so a failed read gives a width of 0
  // here.
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(box, ps_patching_rect, 4, r);
  return r[2];
}

// The label is told its room and cuts the text itself: a box 100 wide gets 96. The width is read
// from the box now, so the layout has to run before the text is set.
void showLabel(t_object *label, const std::string &text) {
  if (!label) return;
  t_atom a[3];
  atom_setsym(a, gensym(text.c_str()));
  atom_setlong(a + 1, (t_atom_long)std::lround(patchingWidth(label) - 4));
  atom_setsym(a + 2, gensym(kMenuSuffix));
  object_method_typed(label, ps_setwithtruncation, 3, a, nullptr);
}

void showValue(t_searchrow *x) { showLabel(x->valuelabel, valueText(x)); }

// Sent as a message to the controller, where searchChangedMethod builds the filters again from the
// rows.
void searchChanged(t_zelwindowcontroller *x) { object_method(&x->ob, ps_searchchanged); }

// ---- boxes ----

t_object *makeArea(t_object *patcher, t_searchrow *row) {
  // The row is the area's listener; rowMousedown and rowMouseup tell the four areas apart by
  // comparing pointers.
  t_object *box = newobject_sprintf(patcher, "@zelclass clickscreen @patching_rect 0. 0. 100. 100.");
  if (box) object_attr_setobj(box, ps_listener, &row->ob);
  return box;
}

t_object *makeLabel(t_object *patcher, const char *extra) {
  t_symbol *font = interface_preferences_getsystemfontname();
  std::string name = font && *font->s_name ? font->s_name : "Arial";
  // The name goes into a line of attribute text, where a blank would end it: Lucida Grande has to
  // be written in quotes to stay one word.
  if (name.find(' ') != std::string::npos) name = "\"" + name + "\"";
  t_object *box = newobject_sprintf(patcher,
                                    "@zelclass comment @patching_rect 0. 0. 100. 100. @fontname %s @fontsize %.2f "
                                    "@textcolor 0.9 0.9 0.9 1 @bgcolor 0.8 0. 0. 0. 1 @fontface 1%s",
                                    name.c_str(), 12.0, extra);
  // The numbers in the text above are the starting colour; this ties the text colour to a named
  // one.
  if (box) jcolor_linkcolor(box, ps_zelwindow_posttext, ps_textcolor);
  return box;
}

// Made one unit large at -100, -100, so it stays out of the row until searchrow_layout places it.
t_object *makeIcon(t_object *patcher, const char *file) {
  t_object *box =
      newobject_sprintf(patcher, "@zelclass svgcolor @patching_rect -100 -100 1 1 @filename %s @draggable 0", file);
  if (!box) return nullptr;
  auto remap = [box](const char *message, double a, double b, double c, double d, double e, double f, double g,
                     double h) {
    // Packs the eight numbers into one typed message to the icon box.
    t_atom v[8];
    const double values[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i) atom_setfloat(v + i, values[i]);
    object_method_typed(box, gensym(message), 8, v, nullptr);
  };
  remap("remap_global", 1, 1, 1, 1, 1, 1, 1, 0);
  remap("remap_off", 0, 0, 0, 1, 0.9, 0.9, 0.9, 1);
  remap("remap_mouseover", 0, 0, 0, 1, 0.9, 0.9, 0.9, 1);
  jcolor_linkcolor(box, ps_zelwindow_posttext, ps_off_remap);
  jcolor_linkcolor(box, ps_zelwindow_posttext, ps_mouseover_remap);
  return box;
}

// A box that could not be made leaves its field null; setRect, showLabel and freeBoxes skip such a
// field.
void makeBoxes(t_searchrow *x, t_object *p) {
  x->criterionarea = makeArea(p, x);
  x->criterionlabel = makeLabel(p, "");
  // Gets its text here for good: searchrow_update sets just the criterion's and the value's
  // labels.
  x->islabel = makeLabel(p, " @text is");
  x->valuearea = makeArea(p, x);
  x->valuelabel = makeLabel(p, "");
  x->minusarea = makeArea(p, x);
  x->minusicon = makeIcon(p, "minus.svg");
  x->plusarea = makeArea(p, x);
  x->plusicon = makeIcon(p, "plus.svg");
  x->separator = newobject_sprintf(p, "@zelclass trelo.line @patching_rect 0 0 100. 100. @linecolor %.2f %.2f %.2f %.2f",
                                   0.5, 0.5, 0.5, 1.0);
  x->background = newobject_sprintf(p, "@zelclass panel @patching_rect 0. 0. 100. 100. @rounded 0 @bgcolor %.2f %.2f %.2f %.2f",
                                    0.37, 0.38, 0.39, 1.0);
  if (x->background) jcolor_linkcolor(x->background, ps_inspector_background, ps_bgcolor);
  // The background, made last, goes behind the row's other boxes.
  if (x->background) object_method(x->background, ps_sendtoback);
  // The areas lie over the labels and icons they cover, so that the
  // clicks reach them rather than an icon's own button.
  for (t_object *area : {x->criterionarea, x->valuearea, x->minusarea, x->plusarea})
    if (area) object_method(area, ps_bringtofront);
}

// Treats the row's box fields as one array. The eleven pointers that makeBoxes fills must
// therefore stand side by side in t_searchrow with criterionlabel first; a box field added or
// moved there means changing the count here.
t_object **boxesOf(t_searchrow *x, int *count) {
  *count = 11;
  return &x->criterionlabel;
}

// Takes the boxes out of the owner's patcher, or frees them directly when there is none. Needs
// x->owner, so it has to run before the row is freed; rowFree does not call it.
void freeBoxes(t_searchrow *x) {
  int n = 0;
  t_object **boxes = boxesOf(x, &n);
  t_object *patcher = x->owner ? x->owner->patcher : nullptr;
  for (int i = 0; i < n; ++i) {
    t_object *box = boxes[i];
    // Cleared before the box goes, so that code run by the deletion does not find a dying box in
    // the row.
    boxes[i] = nullptr;
    if (!box) continue;
    if (patcher)
      jpatcher_deleteobj(patcher, box);
    else
      freeobject(box);
  }
}

void setRect(t_object *box, double x, double y, double w, double h) {
  if (!box) return;
  t_atom r[4];
  atom_setfloat(r, x);
  atom_setfloat(r + 1, y);
  atom_setfloat(r + 2, w);
  atom_setfloat(r + 3, h);
  object_attr_setvalueof(box, ps_patching_rect, 4, r);
}

// ---- the menus ----

juce::Rectangle<int> belowOnScreen(t_zelwindowcontroller *owner, t_object *label) {
  // The label's place in canvas coordinates. Both corners are converted on their own, so that the
  // view's zoom and scroll position count for the size too: a label at 5, 4 of 100 by 20 gives the
  // corners 5, 4 and 105, 24.
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(label, ps_patching_rect, 4, r);
  long sx = (long)r[0], sy = (long)r[1], ex = (long)(r[0] + r[2]), ey = (long)(r[1] + r[3]);
  if (owner->patcherview) {
    patcherview_canvas_to_screen(owner->patcherview, r[0], r[1], &sx, &sy);
    patcherview_canvas_to_screen(owner->patcherview, r[0] + r[2], r[1] + r[3], &ex, &ey);
  }
  // At least one pixel each way, so a label without a size still gives the menu a rectangle to
  // open at.
  return {(int)sx, (int)sy, (int)std::max(1L, ex - sx), (int)std::max(1L, ey - sy)};
}

// Callbacks and deferred calls keep the id and look the row up here when they run; null means the
// row has been freed meanwhile.
t_searchrow *liveRow(uint64_t id) {
  auto it = liveRows().find(id);
  return it == liveRows().end() ? nullptr : it->second;
}

// The controller's menu guard stays set until the menu has gone; a row
// freed meanwhile clears it (rowFree).
void openMenu(t_searchrow *x, t_object *label, const std::vector<links::MenuItem> &items,
              std::function<void(int)> chosen) {
  // The callbacks below may run after the row is gone, so they hold its id and not x.
  const uint64_t id = x->id;
  x->owner->menuguard = 1;
  g_menuRow = id;
  links::popupmenu_open(
      items, belowOnScreen(x->owner, label),
      [id, chosen](int item) {
        // The menus' own callbacks do hold the row's plain pointer; this check is what allows them
        // to use it.
        if (liveRow(id)) chosen(item);
      },
      [id] {
        if (t_searchrow *row = liveRow(id)) row->owner->menuguard = 0;
        // Another row's menu may have opened since, and its id must stay.
        if (g_menuRow == id) g_menuRow = 0;
      });
}

// The item numbers are the criterion values themselves, so the values from class to device must
// follow each other without a gap, and the picked number is stored as it is.
void criterionMenu(t_searchrow *x) {
  std::vector<links::MenuItem> items;
  const t_atom_long last = hostEdition() ? searchcriterion_device : searchcriterion_object;
  for (t_atom_long c = searchcriterion_class; c <= last; ++c)
    items.push_back({(int)c, juce::String::fromUTF8(criterionName(c))});
  openMenu(x, x->criterionlabel, items, [x](int item) {
    // No pick changes nothing, and picking the current criterion again keeps the row's value.
    if (item < 1 || item == x->criterion) return;
    x->criterion = item;
    // A value of the old criterion means nothing under the new one: a class name, say, cannot
    // filter by patcher.
    setAny(x);
    x->followspatcher = 0;
    searchrow_update(x);
  });
}

// Asks the root view for the view of its current tab; null without a root view, without that
// method or without a tab.
t_object *currentPatcher(t_zelwindowcontroller *owner) {
  t_object *root = owner->rootpatcherview;
  t_object *tab = nullptr;
  if (root && zgetfn(root, ps_currenttabpatcherview)) object_method(root, ps_currenttabpatcherview, &tab);
  return tab ? view::patcher(tab) : nullptr;
}

// What a value menu offers after "Any": the values in order and their texts.
struct Offer {
  std::vector<t_atom> values;
  std::vector<std::string> texts;
  bool thisPatcher = false;  // the first offer is the current patcher
};

// Copies the keys and frees the array the table handed out, so the result does not depend on the
// table any more. Keys may be addresses stored as symbol pointers, so a caller must know its table
// before it reads a key as a symbol.
std::vector<t_symbol *> tableKeys(t_hashtab *table) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_symbol **keys = nullptr;
  if (!table || hashtab_getkeys(table, &n, &keys) != KERR_NONE || !keys) return out;
  out.assign(keys, keys + n);
  sysmem_freeptr(keys);
  return out;
}

void offerObject(Offer &offer, t_object *o, const std::string &text) {
  t_atom a;
  atom_setobj(&a, o);
  offer.values.push_back(a);
  offer.texts.push_back(text);
}

// A text cut to a buffer may end inside a UTF-8 sequence (at most 3 bytes
// of one): that part goes.
std::string wholeCharacters(std::string text) {
  // An "é" is the two bytes C3 A9: cut after C3, the text is not valid, one byte is dropped and
  // the rest passes. Three rounds are enough, as a sequence has at most four bytes and a cut one
  // lacks at least one.
  for (int i = 0; i < 3 && !text.empty(); ++i) {
    if (juce::CharPointer_UTF8::isValidString(text.data(), (int)text.size())) break;
    text.pop_back();
  }
  return text;
}

// Gives texts such as "print foo (in main)", or "print (in main)" for an object without a post
// name.
std::string objectItemText(t_object *o) {
  t_symbol *classname = object_classname(o);
  t_symbol *postname = nullptr;
  t_object *holder = o;
  if (classname == ps_printobj) {
    classname = ps_print;
    // The patcher named is that of the object referred to, while the post name is still asked of o
    // itself.
    holder = referenceOf(o);
  }
  if (zgetfn(o, ps_postname)) postname = static_cast<t_symbol *>(object_method(o, ps_postname));
  const char *name = postname && postname->s_name ? postname->s_name : "";
  char text[kItemText];
  std::snprintf(text, sizeof text, "%s %s%s(in %s)", classname->s_name, name, *name ? " " : "",
                patcherName(object_patcher(holder))->s_name);
  return wholeCharacters(text);
}

// The translated "%s (this patcher)" with the name in place of its "%s": a
// translation is text, never a format, and the result is cut to a menu
// text's room.
std::string thisPatcherText(const char *name) {
  // Only the first "%s" is replaced, and the name put in its place is not searched again, so a
  // patcher named "%s" shows as it is.
  std::string text = str_tr("%s (this patcher)");
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  // At most 255 bytes stay, the same room snprintf leaves in objectItemText; the cut may split a
  // character, hence the last step.
  if (text.size() >= kItemText) text.resize(kItemText - 1);
  return wholeCharacters(std::move(text));
}

Offer offers(t_searchrow *x) {
  Offer offer;
  // The console shown by the owner's viewer comes before the global one, so the menu offers what
  // that console has collected.
  t_zelwindow *model = reinterpret_cast<t_zelwindow *>(zelwindow_global());
  if (x->owner->viewer && x->owner->viewer->console) model = x->owner->viewer->console;
  ZelwindowState *s = model ? model->state : nullptr;
  if (!s) return offer;
  if (x->criterion == searchcriterion_class) {
    for (t_symbol *name : tableKeys(s->classes)) {
      t_atom a;
      atom_setsym(&a, name);
      offer.values.push_back(a);
      offer.texts.push_back(name->s_name);
    }
  } else if (x->criterion == searchcriterion_patcher) {
    t_object *current = currentPatcher(x->owner);
    // The current patcher has to be the first offer, since valueMenu takes item 2 as this patcher
    // when the flag is set; the loop below skips it so that it is not listed twice.
    if (current) {
      offerObject(offer, current, thisPatcherText(patcherName(current)->s_name));
      offer.thisPatcher = true;
    }
    // The table loses a patcher when the model hears its "free".
    for (t_symbol *key : tableKeys(s->patchers)) {
      // The key is the patcher's address, not a real symbol.
      auto *p = reinterpret_cast<t_object *>(key);
      if (p != current) offerObject(offer, p, patcherName(p)->s_name);
    }
  } else if (x->criterion == searchcriterion_object) {
    for (t_symbol *key : tableKeys(s->objects)) {
      auto *o = reinterpret_cast<t_object *>(key);
      // Stays 0 when the lookup fails, and postingobjects_exists refuses 0. A new object at a
      // freed one's address has another serial and is left out as well.
      t_atom_long serial = 0;
      hashtab_lookuplong(s->objects, key, &serial);
      // A freed object is never read: only its address and serial are.
      if (postingobjects_exists(o, (uint64_t)serial)) offerObject(offer, o, objectItemText(o));
    }
  }
  return offer;
}

void valueMenu(t_searchrow *x) {
  // Shared with the callback, so that the picked number is matched against the list the menu
  // showed, even if the console's tables have changed since.
  auto offer = std::make_shared<Offer>(offers(x));
  std::vector<links::MenuItem> items{{1, juce::String::fromUTF8(str_tr("Any"))}};
  // Names are UTF-8 (a patcher's may be any text).
  for (size_t i = 0; i < offer->texts.size(); ++i)
    items.push_back({(int)i + 2, juce::String::fromUTF8(offer->texts[i].c_str())});
  openMenu(x, x->valuelabel, items, [x, offer](int item) {
    // Item 1 is Any and item i + 2 is values[i]: with three values the items 2 to 4 are valid, and
    // item 4 takes values[2].
    if (item < 1 || item > (int)offer->values.size() + 1) return;
    if (item == 1) {
      setAny(x);
      x->followspatcher = 0;
    } else {
      setValue(x, offer->values[item - 2]);
      // Only the entry for the current patcher makes the row follow the tabs; another patcher
      // picked by name stays fixed.
      x->followspatcher = x->criterion == searchcriterion_patcher && offer->thisPatcher && item == 2;
    }
    searchrow_update(x);
  });
}

// ---- the class ----

void deleteLater(t_object *, t_symbol *, long argc, t_atom *argv) {
  // The one argument is the row's id, as packed by rowMouseup.
  if (argc < 1) return;
  t_searchrow *row = liveRow((uint64_t)atom_getlong(argv));
  if (!row) return;
  object_method(&row->owner->ob, ps_deletesearchrow, row);
}

// Menus open on the press. While one is open the controller's guard is set, and further presses on
// any of its rows are ignored.
void rowMousedown(t_searchrow *x, t_object *area, t_object *, t_pt, long) {
  if (!x->owner || x->owner->menuguard) return;
  if (area == x->criterionarea) criterionMenu(x);
  if (area == x->valuearea) valueMenu(x);
}

void rowMouseup(t_searchrow *x, t_object *area, t_object *, t_pt, long) {
  if (!x->owner) return;
  // Deleting frees the very area whose click is being handled, so it waits for the main queue.
  // Inserting frees nothing and runs at once.
  if (area == x->minusarea) {
    t_atom a;
    atom_setlong(&a, (t_atom_long)x->id);
    defer_low(nullptr, asMethod(deleteLater), nullptr, 1, &a);
  } else if (area == x->plusarea) {
    object_method(&x->owner->ob, ps_insertsearchrow, x);
  }
}

// The main-thread half of rowNotify; the row may be gone by the time it runs.
void updateLater(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (t_searchrow *row = argc > 0 ? liveRow((uint64_t)atom_getlong(argv)) : nullptr) searchrow_update(row);
}

t_zel_err rowNotify(t_searchrow *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // Other messages, and a "free" from an object that is no longer the value, are left alone.
  if (msg != ps_free || !sender || sender != valueObject(x)) return KERR_NONE;
  object_detach_byptr(x, sender);
  // The value turns to Any right here on the notifying thread, before the update is put off, so
  // that the row does not keep a pointer to the freed object in the meantime.
  atom_setlong(&x->value, -1);
  x->followspatcher = 0;
  // The search must not keep the freed object in a list either; an object
  // freed on another thread is dropped from the lists on the main thread.
  if (!x->owner) return KERR_NONE;
  if (systhread_ismainthread()) {
    searchrow_update(x);
  } else {
    t_atom id;
    atom_setlong(&id, (t_atom_long)x->id);
    defer_low(nullptr, asMethod(updateLater), nullptr, 1, &id);
  }
  return KERR_NONE;
}

void rowFree(t_searchrow *x) {
  // First of all, the id stops finding the row, which turns pending deletions, updates and menu
  // picks into nothing.
  liveRows().erase(x->id);
  // The closing menu no longer finds this row to clear the guard; left set, it would make the
  // controller's other rows ignore presses.
  if (g_menuRow == x->id) {
    g_menuRow = 0;
    if (x->owner) x->owner->menuguard = 0;
  }
  // Ends the attachment, so the object does not notify a row that is gone.
  if (t_object *o = valueObject(x)) object_detach_byptr(x, o);
  atom_setlong(&x->value, -1);
}

// ---- the controller's operations ----

long indexOf(t_zelwindowcontroller *x, t_searchrow *row) {
  // Compares addresses without reading the row, and gives -1 for one that is not in this
  // controller's list or when there is no list.
  t_linklist *rows = rowsOf(x);
  const long n = rows ? (long)linklist_getsize(rows) : 0;
  for (long i = 0; i < n; ++i)
    if (linklist_getindex(rows, i) == row) return i;
  return -1;
}

// The layout comes before searchrow_update because the labels are cut to the widths it sets; a new
// box still has its starting width of 100. Needs x->searchrows, which both callers check.
t_searchrow *insertAt(t_zelwindowcontroller *x, long index) {
  t_searchrow *row = searchrow_new(x);
  if (!row) return nullptr;
  linklist_insertindex(x->searchrows, row, index);
  zelwindowcontroller_layout(x);
  searchChanged(x);
  searchrow_update(row);
  return row;
}

t_zel_err addSearchRow(t_zelwindowcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->searchrows) insertAt(x, 0);
  return KERR_NONE;
}

long addSearchRowEnabled(t_zelwindowcontroller *, t_symbol *) { return 1; }

t_searchrow *insertSearchRow(t_zelwindowcontroller *x, t_searchrow *after) {
  if (!x->searchrows) return nullptr;
  const long at = after ? indexOf(x, after) : -1;
  // The new row goes right below the given one: after index 2 it gets index 3. A null or unknown
  // row puts it at the top.
  return insertAt(x, at < 0 ? 0 : at + 1);
}

// Returns -1 for a row this controller does not hold. The order matters: the boxes go while the
// row still knows its owner, and the row leaves the list before it is freed, so the layout and the
// search do not meet it.
long deleteSearchRow(t_zelwindowcontroller *x, t_searchrow *row) {
  const long at = row ? indexOf(x, row) : -1;
  if (at < 0) return -1;
  freeBoxes(row);
  linklist_chuckindex(x->searchrows, at);
  freeobject(&row->ob);
  zelwindowcontroller_layout(x);
  searchChanged(x);
  return 0;
}

// Adds at most one entry. The value's type has to fit the criterion: a class row holding the
// symbol print adds it to the class list, while a row set to Any adds nothing.
void appendFilter(ZelWindowEventViewerModel &m, const t_searchrow *row) {
  const t_atom &v = row->value;
  if (v.a_type == atomtype_long) return;
  if (row->criterion == searchcriterion_class && v.a_type == atomtype_sym) {
    if (atom_getsym(&v) != ps_) m.classList.push_back(atom_getsym(&v));
  } else if (row->criterion == searchcriterion_patcher && valueObject(row)) {
    m.patcherList.push_back(valueObject(row));
  } else if (row->criterion == searchcriterion_object && valueObject(row)) {
    m.objectList.push_back(valueObject(row));
  }
}

void searchChangedMethod(t_zelwindowcontroller *x) {
  // The controller may have no viewer, or one without a model; then there is nothing to filter.
  t_zelviewerbox *v = x->viewer;
  if (!v || !v->model) return;
  // The lists are filled from nothing every time, so the filter of a deleted or changed row does
  // not linger.
  zelviewerbox_clearfilterlist(v);
  t_linklist *rows = rowsOf(x);
  const long n = rows ? (long)linklist_getsize(rows) : 0;
  for (long i = 0; i < n; ++i) appendFilter(*v->model, static_cast<t_searchrow *>(linklist_getindex(rows, i)));
  zelviewerbox_rebuild(v);
}

}  // namespace

void searchrow_initclass() {
  // May be called again: a class already made here or registered under that name is kept.
  if (g_class || class_findbyname(ps_nobox, ps_searchrow)) return;
  // No constructor is given, since searchrow_new allocates and fills the row itself; rowFree runs
  // when a row is freed.
  t_class *c = class_new("searchrow", nullptr, asMethod(rowFree), sizeof(t_searchrow), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(rowMousedown), "clickscreen_mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(rowMouseup), "clickscreen_mouseup", atomtype_cant, 0);
  class_addmethod(c, asMethod(rowNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

void searchrow_addcontrollermethods(t_class *c) {
  // The command form comes with a function that says whether it is enabled. The methods below are
  // untyped because two of them take a row's pointer, which cannot travel as an atom list.
  class_addcommand(c, asMethod(addSearchRow), asMethod(addSearchRowEnabled), nullptr, "addsearchrow");
  class_addmethod(c, asMethod(insertSearchRow), "insertsearchrow", atomtype_cant, 0);
  class_addmethod(c, asMethod(searchChangedMethod), "searchchanged", atomtype_cant, 0);
  class_addmethod(c, asMethod(deleteSearchRow), "deletesearchrow", atomtype_cant, 0);
}

t_searchrow *searchrow_new(t_zelwindowcontroller *owner) {
  // The boxes are made in the owner's patcher, so a row cannot exist without one.
  if (!g_class || !owner || !owner->patcher) return nullptr;
  auto *x = static_cast<t_searchrow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->criterion = searchcriterion_class;
  atom_setlong(&x->value, -1);
  x->followspatcher = 0;
  x->owner = owner;
  x->id = g_nextId++;
  // Registered before the boxes are made, as the areas get the row as their listener. The caller
  // still has to put the row into the controller's list and lay it out.
  liveRows()[x->id] = x;
  makeBoxes(x, owner->patcher);
  return x;
}

// Shares the width among nine pieces: criterion, gap, "is", gap, value, filler, minus, gap, plus.
// At width 293 outside the host edition the starting sizes fit exactly (283): the value begins at
// 127, minus at 252 and plus at 274, ending at 288.
void searchrow_layout(t_object *row, double width, double y) {
  auto *x = reinterpret_cast<t_searchrow *>(row);
  if (!x) return;
  juce::StretchableObjectResizer r;
  if (hostEdition())
    r.addItem(150, 150, 150, 0);
  else
    r.addItem(100, 100, 150, 0);
  r.addItem(5, 5, 5, 0);
  r.addItem(12, 12, 12, 0);
  r.addItem(5, 5, 5, 0);
  r.addItem(100, 50, 150, 0);
  // The filler's huge upper limit lets it take nearly all spare width, which keeps minus and plus
  // at the right edge.
  r.addItem(25, 4, 32768, 0);
  r.addItem(14, 14, 14, 0);
  r.addItem(8, 8, 8, 0);
  r.addItem(14, 14, 14, 0);
  // Five units stay free at either side.
  r.resizeToFit(width - 10);
  double s[9];
  for (int i = 0; i < 9; ++i) s[i] = r.getItemSize(i);
  setRect(x->background, 0, y, width, kSearchRowHeight);
  setRect(x->separator, 0, y + 29, width, 1);
  setRect(x->criterionlabel, 5, y + 4, s[0], 20);
  // The area has exactly its label's rectangle, so a click on the text lands on the area; the
  // value, minus and plus below are paired the same way.
  setRect(x->criterionarea, 5, y + 4, s[0], 20);
  setRect(x->islabel, 5 + s[0] + s[1], y + 4, s[2], 20);
  const double valueX = 5 + s[0] + s[1] + s[2] + s[3];
  setRect(x->valuelabel, valueX, y + 4, s[4], 20);
  setRect(x->valuearea, valueX, y + 4, s[4], 20);
  const double minusX = valueX + s[4] + s[5];
  setRect(x->minusicon, minusX, y + 8, s[6], 14);
  setRect(x->minusarea, minusX, y + 8, s[6], 14);
  const double plusX = minusX + s[6] + s[7];
  setRect(x->plusicon, plusX, y + 8, s[8], 14);
  setRect(x->plusarea, plusX, y + 8, s[8], 14);
}

// Call this after any change to the row's criterion or value: it has the filters rebuilt and shows
// both texts again. A null row is ignored.
void searchrow_update(t_searchrow *x) {
  if (!x || !x->owner) return;
  searchChanged(x->owner);
  showLabel(x->criterionlabel, criterionName(x->criterion));
  showValue(x);
}

// Runs with the view of the tab now in front, which may be null.
void searchrows_followtab(t_zelwindowcontroller *x, t_object *tabview) {
  t_object *p = tabview ? view::patcher(tabview) : nullptr;
  bool changed = false;
  t_linklist *rows = rowsOf(x);
  const long n = rows ? (long)linklist_getsize(rows) : 0;
  for (long i = 0; i < n; ++i) {
    auto *row = static_cast<t_searchrow *>(linklist_getindex(rows, i));
    if (!row->followspatcher) continue;
    changed = true;
    // Without a patcher the row keeps its last value, but the search is still run again.
    if (!p) continue;
    // Set directly and not through the menu's path, so followspatcher stays on for the next tab.
    setObjectValue(row, p);
    showValue(row);
  }
  if (x->sidebarpatcher) {
    changed = true;
    // A sidebar limited to its patcher moves to the new tab's patcher even when no row follows the
    // tabs.
    if (p && x->viewer && x->viewer->model) x->viewer->model->sidebarPatcher = p;
  }
  // Sent once after all rows have their new values, so the viewer does not rebuild for every row.
  if (changed) searchChanged(x);
}

// Leaves exactly one row with this criterion and object, or Any when the object is null; if that
// row cannot be made, the list stays empty.
void searchrows_replace(t_zelwindowcontroller *x, long criterion, t_object *object) {
  t_linklist *rows = rowsOf(x);
  if (!rows) return;
  // Each pass removes the first row, so the list shrinks until it is empty.
  while (linklist_getsize(rows) > 0)
    deleteSearchRow(x, static_cast<t_searchrow *>(linklist_getindex(rows, 0)));
  t_searchrow *row = searchrow_new(x);
  if (!row) return;
  // Not done through insertAt, which would run the search before the criterion and the value are
  // set.
  linklist_insertindex(rows, row, 0);
  row->criterion = criterion;
  if (object) setObjectValue(row, object);
  zelwindowcontroller_layout(x);
  searchrow_update(row);
}

void searchrows_free(t_zelwindowcontroller *x) {
  t_linklist *rows = rowsOf(x);
  if (!rows) return;
  // Cleared before the list is freed, so that a call arriving meanwhile sees a controller without
  // rows and not a dying list.
  x->searchrows = nullptr;
  freeobject(reinterpret_cast<t_object *>(rows));
}

}  // namespace zel::console
