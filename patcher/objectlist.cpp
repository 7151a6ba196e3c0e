// Object lists: counted arrays of object references the inspector edits
// together, and the operations it runs on all members at once.

#include "zel/objectlist.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "zel/atom.h"
#include "zel/attr_inspect.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary_access.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/patcher_links.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/localize.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;

// Null until listClass makes the class for the first list; later lists reuse it.
t_class *g_class = nullptr;

// A list attaches itself to members while clients are attached through it,
// so that a member that goes is dropped before anyone reads it again.
void dropMember(t_objectlist *x, t_object *gone) {
  while (objectlist_contains(x, gone)) objectlist_remove(x, gone);
}

// Reached through the attachment that objectlist_attach makes between the list and its members.
// The sender is used just as an address to compare, and dropMember repeats the removal because a
// member may be listed twice.
t_zel_err listNotify(t_objectlist *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == ps_free && sender) dropMember(x, static_cast<t_object *>(sender));
  return KERR_NONE;
}

// The lists attached to their members (only those touch them when freed).
std::set<t_objectlist *> &watching() {
  // Holds plain pointers without owning the lists, so listFree has to take a list out before its
  // memory goes.
  static std::set<t_objectlist *> lists;
  return lists;
}

// The class's free method. The members are detached first because objectlist_free releases the
// array and zeroes the count that this loop walks.
void listFree(t_objectlist *x) {
  // erase answers 1 for a list that was attached and 0 otherwise, so one call both forgets the
  // list and decides whether there is anything to detach.
  if (watching().erase(x))
    for (t_atom_long i = 0; i < x->count; ++i)
      if (x->members[i]) object_detach_byptr(x, x->members[i]);
  objectlist_free(x);
}

t_class *listClass() {
  if (!g_class) {
    // Made on first use and never registered: nobody types "objectlist".
    g_class = class_new("objectlist", nullptr, asMethod(listFree), sizeof(t_objectlist), nullptr, 0);
    // Without this binding the news of a freed member would not arrive at listNotify, and the list
    // would keep a dangling pointer.
    class_addmethod(g_class, asMethod(listNotify), "notify", atomtype_cant, 0);
  }
  return g_class;
}

// Both fields are reset before anything can fail, so a zero or negative count, or a failed
// allocation, leaves a valid empty list. The false result tells of lack of memory alone.
bool setArray(t_objectlist *x, long count) {
  x->members = nullptr;
  x->count = 0;
  if (count <= 0) return true;
  x->members = static_cast<t_object **>(sysmem_newptrclear(count * (long)sizeof(t_object *)));
  if (!x->members) return false;
  // Set only once the array exists: a positive count implies an array of that many slots, cleared
  // to null.
  x->count = count;
  return true;
}

// Null means the object itself could not be made. When just the array fails, the caller gets an
// empty list, so callers loop to x->count and not to the count they asked for.
t_objectlist *make(long count) {
  auto *x = static_cast<t_objectlist *>(object_alloc(listClass()));
  if (!x) return nullptr;
  setArray(x, count);
  return x;
}

// True for a null list as well. A list that is not empty may still hold null members, which is why
// the loops below test them one by one.
bool empty(t_objectlist *x) { return !x || x->count <= 0 || !x->members; }

bool isPatcher(t_object *o) { return o && object_classname(o) == ps_jpatcher; }

// A patcher answers for itself. Anything else is asked for its patcher attribute, and as a box
// only when that gives nothing; null when neither finds a patcher.
t_object *topPatcherOf(t_object *o) {
  if (!o) return nullptr;
  if (isPatcher(o)) return jpatcher_get_toppatcher(o);
  auto *p = static_cast<t_object *>(object_attr_getobj(o, ps_patcher));
  if (!p) p = jbox_get_patcher(o);
  return p ? jpatcher_get_toppatcher(p) : nullptr;
}

// Null members are kept as object atoms holding null, so the atoms match the list in number and
// order.
std::vector<t_atom> memberAtoms(t_objectlist *x) {
  std::vector<t_atom> atoms((size_t)(empty(x) ? 0 : x->count));
  for (size_t i = 0; i < atoms.size(); ++i) atom_setobj(&atoms[i], x->members[i]);
  return atoms;
}

// Copies the names and frees the system's array here, so callers have nothing to release. A failed
// query looks the same as an object without attributes.
std::vector<t_symbol *> namesOf(t_object *o) {
  long n = 0;
  t_symbol **names = nullptr;
  std::vector<t_symbol *> out;
  if (object_attr_getnames(o, &n, &names) == KERR_NONE && names) {
    out.assign(names, names + n);
    sysmem_freeptr(names);
  }
  return out;
}

// Gives the caller an array to free with sysmem_freeptr. No names is a success with a null array
// and count 0; the one error is lack of memory, and it leaves both outputs cleared too.
t_zel_err handOut(const std::vector<t_symbol *> &kept, long *count, t_symbol ***names) {
  *count = 0;
  *names = nullptr;
  if (kept.empty()) return KERR_NONE;
  *names = static_cast<t_symbol **>(sysmem_newptr((long)(kept.size() * sizeof(t_symbol *))));
  if (!*names) return KERR_GENERIC;
  std::copy(kept.begin(), kept.end(), *names);
  *count = (long)kept.size();
  return KERR_NONE;
}

// The controller methods the lists send; a patcher's least controller has
// none of them, and then nothing is undoable.
bool controllerHas(t_object *controller, const char *message) {
  return controller && object_getmethod(controller, gensym(message));
}

// "setattr" of the controller: attribute, inheritance, value count,
// values, then the objects.
void sendSetattr(t_object *controller, t_symbol *name, long inheritance, long argc, t_atom *argv, long count,
                 t_atom *objects) {
  // Three leading atoms, then the values, then the objects. With 2 values and 2 objects that makes
  // 7 atoms: the values at 3 and 4, the objects at 5 and 6.
  std::vector<t_atom> a((size_t)(3 + argc + count));
  atom_setsym(&a[0], name);
  atom_setlong(&a[1], inheritance);
  // Values and objects travel in one flat array, so this count is what marks where the values end.
  atom_setlong(&a[2], argc);
  for (long i = 0; i < argc; ++i) a[(size_t)(3 + i)] = argv[i];
  for (long i = 0; i < count; ++i) a[(size_t)(3 + argc + i)] = objects[i];
  object_method_typed(controller, ps_setattr, (long)a.size(), a.data(), nullptr);
}

bool hasAttr(t_object *o, t_symbol *name) { return o && name && object_attr_get(o, name); }

// The order of the tests matters: the category is asked only of an attribute known to exist on an
// object that also has ps_parameter_enable.
bool isParameterAttr(t_object *o, t_symbol *name) {
  return hasAttr(o, name) && hasAttr(o, ps_parameter_enable) &&
         object_attr_attr_getsym(o, name, ps_category) == ps_Parameter;
}

}  // namespace

extern "C" {

// Copies the pointers, not the objects, and leaves the caller's array alone. With null objects the
// list has count empty slots for the caller to fill.
t_objectlist *objectlist_new(long count, t_object **objects) {
  t_objectlist *x = make(count);
  // Bounded by x->count, which is 0 when the array could not be made, so nothing is then copied
  // into a null array.
  if (x && objects && x->count) std::copy(objects, objects + x->count, x->members);
  return x;
}

// Releases the contents, not the list object, which stays usable as an empty list.
// objectlist_remove relies on this for the last member; a second call finds nothing to free.
void objectlist_free(t_objectlist *list) {
  if (!list) return;
  if (list->members) sysmem_freeptr(list->members);
  list->members = nullptr;
  list->count = 0;
}

// With flag, long atoms are taken as object addresses. Atoms of other types are skipped, so the
// list can be shorter than count: an object, a symbol and a long give 1 member without flag and 2
// with it.
t_objectlist *objectlist_new_fromatoms(long count, t_atom *atoms, long flag) {
  std::vector<t_object *> members;
  for (long i = 0; atoms && i < count; ++i) {
    if (flag && atom_gettype(atoms + i) == atomtype_long)
      members.push_back(reinterpret_cast<t_object *>((t_ptr_int)atom_getlong(atoms + i)));
    else if (atom_gettype(atoms + i) == atomtype_obj)
      members.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
  }
  return objectlist_new((long)members.size(), members.data());
}

// The caller frees the atoms with sysmem_freeptr. An empty list succeeds with null atoms and count
// 0.
t_zel_err objectlist_toatoms(t_objectlist *list, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  *count = 0;
  *atoms = nullptr;
  if (empty(list)) return KERR_NONE;
  *atoms = static_cast<t_atom *>(sysmem_newptr((long)(list->count * sizeof(t_atom))));
  if (!*atoms) return KERR_GENERIC;
  for (t_atom_long i = 0; i < list->count; ++i) atom_setobj(*atoms + i, list->members[i]);
  *count = (long)list->count;
  return KERR_NONE;
}

// Keeps the order, so member i of the result is the object of box i. An empty or null source gives
// an empty list, not null.
t_objectlist *objectlist_fromboxobjectlist(t_objectlist *list) {
  t_objectlist *x = make(empty(list) ? 0 : (long)list->count);
  for (t_atom_long i = 0; x && i < x->count; ++i) x->members[i] = jbox_get_object(list->members[i]);
  return x;
}

// Order counts: A, B is not the same as B, A. Two null lists are the same, but a null list differs
// from an empty one.
long objectlist_same(t_objectlist *a, t_objectlist *b) {
  if (!a || !b) return a == b;
  if (a->count != b->count) return 0;
  for (t_atom_long i = 0; i < a->count; ++i)
    if (a->members[i] != b->members[i]) return 0;
  return 1;
}

long objectlist_contains(t_objectlist *list, t_object *object) {
  if (empty(list)) return 0;
  return std::find(list->members, list->members + list->count, object) != list->members + list->count;
}

// Unlike objectlist_same, ignores order: B, A matches A, B. A null list matches a count of 0.
long objectlist_matchlist(t_objectlist *list, long count, t_object **objects) {
  if (!list) return count == 0;
  if (count != list->count) return 0;
  for (long i = 0; i < count; ++i)
    if (!objectlist_contains(list, objects[i])) return 0;
  return 1;
}

// Compares position by position and accepts object atoms only, so an address held in a long does
// not match. A null list answers 0 even for a count of 0.
long objectlist_atom_sameobjects(t_objectlist *list, long count, t_atom *atoms) {
  if (!list || count != list->count) return 0;
  for (long i = 0; i < count; ++i)
    if (atom_gettype(atoms + i) != atomtype_obj || atom_getobj(atoms + i) != list->members[i]) return 0;
  return 1;
}

t_atom_long objectlist_count(t_objectlist *list) { return list ? list->count : 0; }

t_object *objectlist_getfirst(t_objectlist *list) { return empty(list) ? nullptr : list->members[0]; }

long objectlist_sameclass(t_objectlist *list) { return objectlist_classname(list) ? 1 : 0; }

// Null for an empty list, for mixed classes and when a member is null; objectlist_sameclass is
// built on that. A single member always agrees with itself.
t_symbol *objectlist_classname(t_objectlist *list) {
  if (empty(list) || !list->members[0]) return nullptr;
  t_symbol *first = object_classname(list->members[0]);
  for (t_atom_long i = 1; i < list->count; ++i)
    if (!list->members[i] || object_classname(list->members[i]) != first) return nullptr;
  return first;
}

// Starts from the first member's names and strikes out those another member rules out, so the
// result keeps the first member's order.
t_zel_err objectlist_getcommonboxattributes(t_objectlist *list, long *count, t_symbol ***names) {
  if (!count || !names) return KERR_GENERIC;
  std::vector<t_symbol *> kept;
  if (t_object *first = objectlist_getfirst(list)) {
    for (t_symbol *name : namesOf(first)) {
      bool keep = true;
      if (list->count == 1) {
        // With one member nothing is shared, so attributes marked unique stay in.
        keep = object_attr_inspectable(first, name) != 0;
      } else {
        for (t_atom_long i = 1; keep && i < list->count; ++i) {
          t_object *m = list->members[i];
          keep = hasAttr(m, name) && object_attr_inspectable(m, name) && !object_attr_unique(m, name);
        }
      }
      if (keep) kept.push_back(name);
    }
  }
  return handOut(kept, count, names);
}

// Members of one class are taken to share their attributes, so the first one is asked for all. A
// mixed list, or one of patchers, succeeds with no names.
t_zel_err objectlist_getcommonobjattributes(t_objectlist *list, long *count, t_symbol ***names) {
  if (!count || !names) return KERR_GENERIC;
  std::vector<t_symbol *> kept;
  t_object *first = objectlist_getfirst(list);
  if (first && objectlist_sameclass(list) && !isPatcher(first))
    for (t_symbol *name : namesOf(first))
      if (object_attr_inspectable(first, name)) kept.push_back(name);
  return handOut(kept, count, names);
}

t_zel_err objectlist_attach(t_objectlist *list, t_object *client) {
  if (empty(list) || !client) return KERR_GENERIC;
  // The array may shrink while attaching when a member is freed meanwhile:
  // walk a copy.
  std::vector<t_object *> members(list->members, list->members + list->count);
  for (t_object *m : members) {
    if (!m) continue;
    object_attach_byptr_register(client, m, ps_box);
    // The list attaches as well as the client, so that listNotify hears when this member is freed.
    object_attach_byptr(list, m);
  }
  // Lets listFree know that it must detach. Attaching a second client changes nothing here, as a
  // set holds the list once.
  watching().insert(list);
  return KERR_NONE;
}

t_zel_err objectlist_detach(t_objectlist *list, t_object *client) {
  if (empty(list) || !client) return KERR_GENERIC;
  // The list itself stays attached until it goes, to hear of freed members.
  for (t_atom_long i = 0; i < list->count; ++i)
    if (list->members[i]) object_detach_byptr(client, list->members[i]);
  return KERR_NONE;
}

// Reports success once the members were visited; the results of the single sets are not passed on.
t_zel_err objectlist_attr_setvalueof(t_objectlist *list, t_symbol *name, long argc, t_atom *argv) {
  if (empty(list) || !name) return KERR_GENERIC;
  // A member's set may free the list itself (it closes the inspector that
  // holds it): the members are read once, before the first set.
  const std::vector<t_object *> members(list->members, list->members + list->count);
  for (t_object *m : members) {
    if (!m) continue;
    // Opened and closed around each member, because members may lie under different top patchers.
    eventcontext_begin(0, 0, 0, topPatcherOf(m));
    t_object *controller = isPatcher(m) ? jpatcher_get_controller(m) : nullptr;
    // A patcher whose controller knows this message is set through it, with name, value count and
    // values: one value makes 3 atoms. Other members are set directly.
    if (controllerHas(controller, "setpatcherattr")) {
      std::vector<t_atom> a((size_t)(2 + argc));
      atom_setsym(&a[0], name);
      atom_setlong(&a[1], argc);
      for (long k = 0; k < argc; ++k) a[(size_t)(2 + k)] = argv[k];
      object_method_typed(controller, ps_setpatcherattr, (long)a.size(), a.data(), nullptr);
    } else {
      object_attr_setvalueof(m, name, argc, argv);
    }
    eventcontext_end();
  }
  return KERR_NONE;
}

// Sends one message for the whole list, where objectlist_setinherited sends one per member. A
// controller lacking the needed method gives an error and nothing is set.
t_zel_err objectlist_setattr(t_objectlist *list, t_symbol *name, t_object *controller, long argc, t_atom *argv) {
  if (empty(list) || !name || !controller) return KERR_GENERIC;
  std::vector<t_atom> members = memberAtoms(list);
  if (argc == 1 && argv && atomisdictionary(argv)) {
    if (!controllerHas(controller, "dictionary_setattr")) return KERR_GENERIC;
    // A dictionary goes as an untyped call with the name as a C string; the integers are widened
    // to pointer size to fit the argument slots.
    object_method(controller, ps_dictionary_setattr, name->s_name, atom_getobj(argv), (void *)(t_ptr_int)-1,
                  (void *)(t_ptr_int)members.size(), members.data());
    return KERR_NONE;
  }
  if (!controllerHas(controller, "setattr")) return KERR_GENERIC;
  sendSetattr(controller, name, -1, argc, argv, (long)members.size(), members.data());
  return KERR_NONE;
}

// Sends each member its own present value back along with flag, so the value stays and the
// inheritance is what changes. One message per member is needed because the mapped name and the
// value can differ between them.
t_zel_err objectlist_setinherited(t_objectlist *list, t_symbol *name, t_object *controller, long flag) {
  if (empty(list) || !name || !controllerHas(controller, "setattr")) return KERR_GENERIC;
  for (t_atom_long i = 0; i < list->count; ++i) {
    t_object *m = list->members[i];
    if (!m) continue;
    t_symbol *mapped = object_attr_attrname_forstylemap(m, name);
    if (!mapped) mapped = name;
    long n = 0;
    t_atom *value = nullptr;
    object_attr_getvalueof(m, mapped, &n, &value);
    t_atom self;
    atom_setobj(&self, m);
    sendSetattr(controller, mapped, flag, n, value, 1, &self);
    // The value was allocated by the query above and is released only after sendSetattr has copied
    // its atoms.
    if (value) sysmem_freeptr(value);
  }
  return KERR_NONE;
}

// Every member needs an attribute object of its own. Returns the first one added, which then
// belongs to its member and is not the caller's to free; null when none could be added.
t_object *objectlist_addattr(t_objectlist *list, t_symbol *name, t_symbol *type, long flags, long argc,
                             t_atom *argv) {
  if (empty(list) || !name || !type) return nullptr;
  t_object *first = nullptr;
  for (t_atom_long i = 0; i < list->count; ++i) {
    t_object *m = list->members[i];
    if (!m) continue;
    t_object *attr = attribute_new(name->s_name, type, flags, nullptr, nullptr);
    if (!attr) continue;
    // On failure the attribute still belongs to this function, so it is freed and the member
    // skipped.
    if (object_addattr(m, attr) != KERR_NONE) {
      freeobject(attr);
      continue;
    }
    // Must follow object_addattr, since the value is set by name and the name has to exist on the
    // member.
    object_attr_setvalueof(m, name, argc, argv);
    object_attr_addattr_parse(m, name->s_name, "instanceattr", ps_long, 0, "1");
    if (!first) first = attr;
  }
  return first;
}

t_zel_err objectlist_deleteattr(t_objectlist *list, t_symbol *name) {
  if (empty(list) || !name) return KERR_GENERIC;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (list->members[i]) object_deleteattr(list->members[i], name);
  return KERR_NONE;
}

// Takes out one occurrence, the last, because the search runs on after a match: removing A from A,
// B, A leaves A, B. An object not in the list is an error.
t_zel_err objectlist_remove(t_objectlist *list, t_object *object) {
  if (empty(list)) return KERR_GENERIC;
  t_atom_long at = -1;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (list->members[i] == object) at = i;
  if (at < 0) return KERR_GENERIC;
  // Removing the only member frees the array instead of making one of length zero.
  if (list->count == 1) {
    objectlist_free(list);
    return KERR_NONE;
  }
  auto *shorter = static_cast<t_object **>(sysmem_newptr((long)((list->count - 1) * sizeof(t_object *))));
  if (!shorter) {
    // Without memory for a new array, close the gap in the old one.
    std::copy(list->members + at + 1, list->members + list->count, list->members + at);
  } else {
    std::copy(list->members, list->members + at, shorter);
    // With 4 members and at 1, member 0 was copied above and members 2 and 3 now land in slots 1
    // and 2.
    std::copy(list->members + at + 1, list->members + list->count, shorter + at);
    sysmem_freeptr(list->members);
    list->members = shorter;
  }
  // Lowered last, since the copies on both paths measure with the old count.
  --list->count;
  return KERR_NONE;
}

t_zel_err objectlist_notify(t_objectlist *list, t_symbol *message, void *data) {
  if (empty(list)) return KERR_GENERIC;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (list->members[i]) object_notify(list->members[i], message, data);
  return KERR_NONE;
}

void objectlist_redraw(t_objectlist *list) {
  if (empty(list)) return;
  for (t_atom_long i = 0; i < list->count; ++i) {
    t_object *m = list->members[i];
    if (!m) continue;
    t_symbol *cls = object_classname(m);
    // Patchers and patch lines have redraw calls of their own; whatever is left is treated as a
    // box.
    if (cls == ps_jpatcher)
      jpatcher_redraw(m);
    else if (cls == ps_jpatchline)
      jpatchline_notifychanged(m);
    else
      jbox_redraw(m);
  }
}

// An empty list answers 1 here but 0 in objectlist_anyhasstyle. A null member counts as having no
// style here, and is passed over there.
long objectlist_allhavestyle(t_objectlist *list) {
  if (empty(list)) return 1;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (!list->members[i] || !object_hasstyle(list->members[i])) return 0;
  return 1;
}

long objectlist_anyhasstyle(t_objectlist *list) {
  if (empty(list)) return 0;
  for (t_atom_long i = 0; i < list->count; ++i)
    if (list->members[i] && object_hasstyle(list->members[i])) return 1;
  return 0;
}

void objectlist_show(t_objectlist *list) {
  if (empty(list)) return;
  zel::patcher::links::object_show((long)list->count, list->members, nullptr);
}

// Applies the entry called name, or every key of d when name is null. When undoable, the values
// are recorded before and after the change inside one transaction. An error is returned when
// nothing could be applied.
t_zel_err objectlist_apply(t_objectlist *list, t_symbol *name, t_dictionary *d) {
  if (empty(list) || !d) return KERR_GENERIC;
  t_object *first = list->members[0];
  // The first member's patcher supplies the controller for the whole list. Without one the
  // attributes are still applied, only without undo.
  t_object *patcher = first ? jbox_get_patcher(first) : nullptr;
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  const bool undoable = controllerHas(controller, "saveattr") && controllerHas(controller, "begintransaction");
  std::vector<t_atom> members = memberAtoms(list);
  long nkeys = 0;
  t_symbol **keys = nullptr;
  if (!name) dictionary_getkeys(d, &nkeys, &keys);
  if (undoable) {
    const char *title = "";
    // A failed lookup resets the title, so the transaction gets a valid string either way.
    if (localize_lookupstring(ps_transactions, ps_pasteattr, &title) != 0) title = "";
    object_method(controller, ps_begintransaction, title);
    // Without a name the old values of every key are recorded.
    for (long k = 0; k < (name ? 1 : nkeys); ++k)
      object_method(controller, ps_saveattr, (void *)0, (void *)(t_ptr_int)members.size(), members.data(),
                    name ? name : keys[k]);
  }
  bool changed = false;
  for (t_atom_long i = 0; i < list->count; ++i) {
    t_object *m = list->members[i];
    if (!m) continue;
    if (name) {
      // The |= does not short-circuit, so later members are still set after one has changed.
      changed |= dictionary_applyattributes(d, m, name) == KERR_NONE;
    } else {
      for (long k = 0; k < nkeys; ++k) changed |= dictionary_applyattributes(d, m, keys[k]) == KERR_NONE;
    }
  }
  if (undoable) {
    if (changed) {
      // Second pass over the same names, now with 1 in place of 0, to record the values after the
      // change.
      for (long k = 0; k < (name ? 1 : nkeys); ++k)
        object_method(controller, ps_saveattr, (void *)1, (void *)(t_ptr_int)members.size(), members.data(),
                      name ? name : keys[k]);
      object_method(controller, ps_endtransaction);
    } else {
      // Nothing was set: no empty step in the Undo menu.
      object_method(controller, ps_canceltransaction, (void *)0);
    }
  }
  // Freed only here because the second recording pass still reads the keys. With a name, keys
  // stayed null.
  if (keys) sysmem_freeptr(keys);
  return changed ? KERR_NONE : KERR_GENERIC;
}

// Asks the first member alone; an empty list gives 0.
long objectlist_attr_isparam(t_objectlist *list, t_symbol *name) {
  return isParameterAttr(objectlist_getfirst(list), name) ? 1 : 0;
}

// Answers 1 for a parameter attribute of the first member while its ps_parameter_enable is 0. The
// two names excluded first are never purgeable, whatever that value.
long objectlist_params_purgeable(t_objectlist *list, t_symbol *name) {
  t_object *o = objectlist_getfirst(list);
  if (!name || name == ps_parameter_enable || name == ps_parameter_mappable) return 0;
  return isParameterAttr(o, name) && object_attr_getlong(o, ps_parameter_enable) == 0 ? 1 : 0;
}

}  // extern "C"
