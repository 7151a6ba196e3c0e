// The editor's side of the named buses: a send or receive box offers to make
// its other end beside it, and double-clicking a bus lists the boxes that use
// it (send, receive, value) in every open patcher and reveals the one chosen.
// A send, receive and value keep their bus where t_bususer says.

#include <string>
#include <vector>

#include "objects/message/through.h"
#include "patcheredit/box_ui.h"
#include "zel/host/patcher_links.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmouse.h"
#include "zel/jpopupmenu.h"
#include "zel/loadbang.h"

namespace {

using zel::asMethod;
using zel::message::t_bususer;
using zel::message::t_through;

// Where the other end goes, from the box's corner in the view.
constexpr double kCounterpartOffset = 25;

// The translated format with its "%s" replaced by the text; no printf, so
// neither a name nor a translation can add conversions.
std::string withName(const char *format, const char *name) {
  std::string out = str_tr(format);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

// The name of the bus a send or receive is attached to, or null.
t_symbol *busName(t_object *x) {
  t_through *bus = reinterpret_cast<t_bususer *>(x)->bus;
  return bus ? bus->name : nullptr;
}

// One entry naming the other end, or none when the box has no bus.
void enumerateCounterpart(t_object *x, const char *format, long *count, t_symbol ***items) {
  if (count) *count = 0;
  if (items) *items = nullptr;
  t_symbol *name = busName(x);
  if (!name || !count || !items) return;
  auto *block = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
  if (!block) return;
  block[0] = gensym(withName(format, name->s_name).c_str());
  *items = block;
  *count = 1;
}

// The box text "<class> <name>" with the name as one symbol: blanks,
// semicolons and commas inside it are quoted or escaped, never read as more
// atoms or another message.
std::string boxText(t_symbol *cls, t_symbol *name) {
  t_atom a;
  atom_setsym(&a, name);
  long size = 0;
  char *text = nullptr;
  std::string out = cls->s_name;
  if (atom_gettext(1, &a, &size, &text, atomtext_quotenumbers) == KERR_NONE && text) out += std::string(" ") + text;
  sysmem_freeptr(text);
  return out;
}


// Makes "<cls> <name>" in the first view of the box's patcher, beside the
// box; the view's insertion is one step of the patcher's undo history.
void makeCounterpart(t_object *x, t_symbol *cls) {
  t_symbol *name = busName(x);
  t_object *box = nullptr;
  if (!name || object_obex_lookup(x, ps_pound_B, &box) != KERR_NONE || !box) return;
  t_object *patcher = jbox_get_patcher(box);
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  method found = view ? zgetfn(view, ps_insertobj) : nullptr;
  t_rect r{0, 0, 0, 0};
  if (!found || jbox_get_rect_for_view(box, view, &r) != KERR_NONE) return;
  const std::string text = boxText(cls, name);
  t_atom atoms[3];
  atom_setsym(atoms, ps_newobj);
  atom_setsym(atoms + 1, gensym("@text"));
  atom_setsym(atoms + 2, gensym(text.c_str()));
  zel::invoke<void>(found, view, 3L, atoms, r.x + kCounterpartOffset, r.y + kCounterpartOffset);
}

void nothing(t_object *) {}

void receiveEnumerate(t_object *x, long *count, t_symbol ***items) {
  enumerateCounterpart(x, "Create send %s", count, items);
}
// Boxes are made on the main thread only (defer runs at once there).
void makeSend(t_object *x) { makeCounterpart(x, ps_send); }
void makeReceive(t_object *x) { makeCounterpart(x, ps_receive); }
void receiveItemchosen(t_object *x, long) { defer(x, asMethod(makeSend), nullptr, 0, nullptr); }
void sendEnumerate(t_object *x, long *count, t_symbol ***items) {
  enumerateCounterpart(x, "Create receive %s", count, items);
}
void sendItemchosen(t_object *x, long) { defer(x, asMethod(makeReceive), nullptr, 0, nullptr); }

// ---- the bus list

struct BusEntry {
  t_object *object;
  std::string text;
};

struct BusWalk {
  t_through *bus;
  std::vector<BusEntry> entries;
};

bool usesBus(t_object *o, t_through *bus) {
  t_symbol *cls = object_classname(o);
  if (cls != ps_send && cls != ps_receive && cls != ps_value) return false;
  return reinterpret_cast<t_bususer *>(o)->bus == bus;
}

// One patcher's object boxes; the walk stops once the list is full.
long collectBoxes(t_object *patcher, void *arg) {
  auto *walk = static_cast<BusWalk *>(arg);
  if ((long)walk->entries.size() >= zel::patcheredit::kBusListEntries) return 1;
  t_symbol *title = object_attr_getsym(patcher, ps_fulltitle);
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    if (object_classname(box) != ps_newobj) continue;
    t_object *o = jbox_get_object(box);
    if (!o || o == box || !usesBus(o, walk->bus)) continue;
    std::string text = std::string(object_classname(o)->s_name) + " " + walk->bus->name->s_name + " (" +
                       (title ? title->s_name : "") + ")";
    walk->entries.push_back({o, std::move(text)});
    if ((long)walk->entries.size() >= zel::patcheredit::kBusListEntries) return 1;
  }
  return 0;
}

// The box of the object becomes the selection of its patcher's first view.
void selectBox(t_object *o) {
  t_object *box = nullptr;
  t_object *view = zel::patcher::links::object_reveal(o, 0);
  if (!view || object_obex_lookup(o, ps_pound_B, &box) != KERR_NONE || !box) return;
  t_atom a;
  atom_setobj(&a, box);
  object_attr_setvalueof(view, ps_selectedboxes, 1, &a);
}

long busDblclick(t_through *x) {
  if (!x || !x->name) return 0;
  // The list is a menu: shown from the main thread only.
  if (!systhread_ismainthread()) {
    defer_low(x, asMethod(busDblclick), nullptr, 0, nullptr);
    return 1;
  }
  BusWalk walk{x, {}};
  walk.entries.reserve(16);
  patcher_eachdo(collectBoxes, &walk);
  if (walk.entries.empty()) return 0;
  t_jpopupmenu *menu = jpopupmenu_create();
  if (!menu) return 0;
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  for (size_t i = 0; i < walk.entries.size(); ++i)
    jpopupmenu_additem(menu, (int)i + 1, walk.entries[i].text.c_str(), nullptr, 0, 0, nullptr);
  int mx = 0, my = 0;
  jmouse_getposition_global(&mx, &my);
  const int chosen = jpopupmenu_popup(menu, t_pt{(double)mx, (double)my}, 0);
  jpopupmenu_destroy(menu);
  if (chosen < 1 || chosen > (int)walk.entries.size()) return 1;
  // The menu's loop may have run other work: the box must still be there.
  t_object *o = walk.entries[(size_t)chosen - 1].object;
  BusWalk again{x, {}};
  patcher_eachdo(collectBoxes, &again);
  for (const BusEntry &e : again.entries)
    if (e.object == o) {
      zel::patcher::links::object_show(1, &o, nullptr);
      selectBox(o);
      break;
    }
  return 1;
}

void replaceThree(t_class *c, method dblclick, method enumerate, method chosen) {
  if (!c) return;
  class_replacemethod(c, dblclick, "dblclick", atomtype_cant, 0);
  class_replacemethod(c, enumerate, "objectspecific_enumerate", atomtype_cant, 0);
  class_replacemethod(c, chosen, "objectspecific_itemchosen", atomtype_cant, 0);
}

}  // namespace

extern "C" {

void send_ui_initclass(void) {
  replaceThree(class_findbyname(ps_box, ps_send), asMethod(nothing), asMethod(sendEnumerate), asMethod(sendItemchosen));
}

void receive_ui_initclass(void) {
  replaceThree(class_findbyname(ps_box, ps_receive), asMethod(nothing), asMethod(receiveEnumerate),
               asMethod(receiveItemchosen));
}

void through_ui_initclass(void) {
  if (t_class *c = class_findbyname(ps_nobox, ps_through))
    class_replacemethod(c, asMethod(busDblclick), "dblclick", atomtype_cant, 0);
}

}  // extern "C"
