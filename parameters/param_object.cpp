// The parameter record's life: creation on an owner, the owner's and
// patchers' notifications, the deleted state kept when the owner goes,
// destruction, the cached look-ups of hub, host device and "valueof", and
// the start-up and shut-down of the parameter subsystem.

#include <cstring>

#include "parameters/param_object_internal.h"
#include "parameters/param_hub_internal.h"
#include "parameters/param_api_internal.h"
#include "parameters/param_banks_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/param_symbols.h"
#include "zel/host/message_neighbours.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/parameter.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::parameters {
namespace {

// Stays null until param_object_initclass has registered the class. Until then param_object_new
// returns null.
t_class *g_class = nullptr;

bool isPatcher(t_object *x) { return x && object_classname(x) == ps_jpatcher; }

t_object *patcherOf(t_object *x) {
  t_object *p = nullptr;
  if (x) object_obex_lookup(x, ps_pound_P, &p);
  return p;
}

// With objects set, the objects held in the atoms are freed along with the array. Enum items and
// icons are plain symbols and pass false; the kept last value passes true because the record owns
// what it holds.
void freeAtomList(t_atom_long count, t_atom *atoms, bool objects) {
  if (!atoms) return;
  if (objects)
    for (t_atom_long i = 0; i < count; ++i)
      if (atoms[i].a_type == atomtype_obj && atoms[i].a_w.w_obj) object_free(atoms[i].a_w.w_obj);
  sysmem_freeptr(atoms);
}

// The starting state is a Float with an upper limit of 127. The index of -1 keeps
// param_object_is_automated false until a real index is given, since it asks for index >= 0.
void initFields(t_param_object *x, t_object *owner) {
  x->owner = owner;
  x->type = kFloat;
  x->type_enable = 1;
  x->index = -1;
  x->longname = x->shortname = ps_;
  x->mmax = x->lmax = x->modmax = 127;
  atom_setlong(&x->zelval, 0);
  x->unitstyle = kUnitNative;
  x->exponent = 1.0;
  x->speedlim = 1.0;
  x->units = x->info = x->annotation_name = x->registryname = ps_;
  x->assign_midi = x->assign_key = x->assign_macro = ps_;
  x->fileref_path = x->fileref_displaypath = x->fileref_displayname = ps_;
  x->saved_boxpath = ps_;
  x->notify_on_set = 1;
  x->restored = 1;
}

void gestureQfn(t_param_object *x) { param_object_trelo_gesture_begin_qfn(x); }

// Makes the mutex, critical region and gesture element; false leaves none.
bool makeLocks(t_param_object *x) {
  critical_new(&x->critical);
  x->gesture = qelem_new(x, asMethod(gestureQfn));
  // A partial failure releases whatever was made and nulls the fields. The nulls matter:
  // param_object_new then calls object_free, and param_object_free would otherwise free the same
  // handles a second time.
  if (systhread_mutex_new(&x->mutex, 0) == 0 && x->critical && x->gesture) return true;
  if (x->mutex) systhread_mutex_free(x->mutex);
  if (x->critical) critical_free(x->critical);
  if (x->gesture) qelem_free(x->gesture);
  x->mutex = nullptr;
  x->critical = nullptr;
  x->gesture = nullptr;
  return false;
}

t_object *lookValueof(t_param_object *x) { return x->owner ? object_attr_get(x->owner, ps_valueof) : nullptr; }

t_object *lookDevice(t_param_object *x) {
  t_object *d = nullptr;
  object_parameter_getplugdevice(x->owner, &d);
  return d;
}

// An owner that is itself a patcher is searched from directly; other owners are searched from the
// patcher that holds them. A hub that is found gets attached to, so its "free" message reaches
// paramNotify and the cached pointer can be dropped.
t_object *lookHub(t_param_object *x) {
  if (!x->owner) return nullptr;
  t_object *p = isPatcher(x->owner) ? x->owner : patcherOf(x->owner);
  if (!p) return nullptr;
  t_object *hub = ::parameter_get_hub_for_patcher(links::hubholder(p), 0);
  if (hub) object_attach_byptr_register(x, hub, ps_nobox);
  return hub;
}

// True when the name of the patcher's open transaction contains one of the names after
// localization. The match is case-sensitive: untranslated, "Encapsulate" is not found in
// "De-encapsulate", which is why that edit has a list of its own in deletedState.
bool transactionContains(t_object *patcher, const char *const *names, int count) {
  t_symbol *open = links::open_transaction_name(patcher);
  if (!open) return false;
  for (int i = 0; i < count; ++i)
    if (std::strstr(open->s_name, links::localize(ps_transactions, names[i]))) return true;
  return false;
}

// 3 when the owner goes in an edit that brings an equivalent object back.
// A replacing paste is one: its name holds "Replace", not "replace".
int32_t deletedState(t_object *patcher) {
  static const char *const kReplacing[] = {"replace", "Prototype", "Encapsulate", "Paste Replace"};
  static const char *const kParent[] = {"De-encapsulate"};
  if (!patcher) return 2;
  if (transactionContains(patcher, kReplacing, 4)) return 3;
  // De-encapsulating is looked for on the parent patcher, not on the one the owner sits in.
  if (transactionContains(jpatcher_get_parentpatcher(patcher), kParent, 1)) return 3;
  return 2;
}

// Keeps the owner's value for the time after the owner is gone, so it must run while x->owner is
// still set. The array handed over by the attribute call is not freed here: the record keeps it,
// and the next call or param_object_free releases it with its objects. If the owner gives no
// value, the record is left with none.
void keepLastValue(t_param_object *x) {
  long count = 0;
  t_atom *atoms = nullptr;
  freeAtomList(x->last_count, x->last_value, true);
  x->last_count = 0;
  x->last_value = nullptr;
  if (object_attr_getvalueof(x->owner, ps_valueof, &count, &atoms) != 0 || !atoms) return;
  for (long i = 0; i < count; ++i) param_object_fix_atom(x, &atoms[i], &atoms[i], 0);
  x->last_count = count;
  x->last_value = atoms;
}

// Turns a live record into a deleted one without freeing it. Box path, deletion state and last
// value are all read through the owner, so x->owner is cleared after them. The state goes into
// bogus last but one, and the touch comes at the end so that listeners find the record already
// complete.
void ownerFreed(t_param_object *x) {
  object_detach_byptr(x, x->owner);
  object_detach_byptr(x->owner, x);
  // A record that was never tied to a patcher simply lets go of its owner; no path, value or
  // deletion state is kept.
  if (!x->hubpatcher) {
    x->owner = nullptr;
    return;
  }
  object_detach_byptr(x, x->hubpatcher);
  x->hubpatcher = nullptr;
  t_object *box = nullptr;
  object_obex_lookup(x->owner, ps_pound_B, &box);
  x->saved_boxpath = links::boxpath(box);
  int32_t state = deletedState(patcherOf(x->owner));
  keepLastValue(x);
  x->owner = nullptr;
  // These answers were found through the owner, so they must not outlive it. With the owner null,
  // new look-ups return null.
  cached_forget(x->valueof);
  cached_forget(x->device);
  cached_forget(x->hub);
  x->bogus = state;
  // The hub and those watching it hear of the deletion.
  object_attr_touch(x, ps_parameter_bogus);
}

// An instance inside an abstraction remembers the parameter attributes
// changed on it, under the attribute's name without the leading "_".
void recordOverride(t_param_object *x, t_symbol *name) {
  // The caller has checked that the name starts with "_parameter_", so skipping one character is
  // valid: "_parameter_range" is filed under "parameter_range". A failed read or an empty value
  // leaves an override recorded earlier as it was.
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(x->owner, name, &count, &atoms) != 0 || count <= 0 || !atoms) {
    sysmem_freeptr(atoms);
    return;
  }
  if (!x->overrides) x->overrides = dictionary_new();
  if (x->overrides) {
    for (long i = 0; i < count; ++i) param_utils_atom_fix_objects(&atoms[i], &atoms[i]);
    t_symbol *key = gensym(name->s_name + 1);
    // The earlier entry goes first, so the key ends up holding just the latest value. One atom is
    // stored as a plain value, several as a list.
    dictionary_deleteentry(x->overrides, key);
    count == 1 ? dictionary_appendatom(x->overrides, key, atoms) : dictionary_appendatoms(x->overrides, key, count, atoms);
  }
  sysmem_freeptr(atoms);
}

}  // namespace

// Puts a record in the deleted state on request, by the same road as the owner's "free" message. A
// second call does nothing, because the first one cleared the owner.
void param_object_bogusify(t_param_object *x) {
  if (!x || !x->owner) return;
  ownerFreed(x);
}

namespace {

void attrModified(t_param_object *x, t_object *attr) {
  t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
  if (!name) return;
  // With linked names, a new scripting name on the owner becomes the long name. setLongname raises
  // renaming while it writes varname itself; without that test the two would keep calling each
  // other.
  if (name == ps_varname && x->linknames && !x->renaming) {
    t_atom a;
    atom_setsym(&a, object_attr_getsym(x->owner, ps_varname));
    object_attr_setvalueof(x, ps_parameter_longname, 1, &a);
  } else if (name == ps_annotation) {
    // The field is written directly and then touched. Going through the parameter_info setter
    // would write the annotation back to the owner, and that change would be reported here again.
    x->info = object_attr_getsym(x->owner, ps_annotation);
    object_attr_touch(x, ps_parameter_info);
  } else if (name == ps_annotation_name) {
    x->annotation_name = object_attr_getsym(x->owner, ps_annotation_name);
    object_attr_touch(x, ps_parameter_annotation_name);
  }
  // Changes made before the record is loaded come from the abstraction's own settings being read,
  // so they are not noted as overrides. The 11 is the length of "_parameter_".
  if (x->loaded && x->in_abstraction && std::strncmp(name->s_name, "_parameter_", 11) == 0) recordOverride(x, name);
}

bool isNumber(const t_atom &a) { return a.a_type == atomtype_long || a.a_type == atomtype_float; }

// The owner reported a new value: it takes the road of an owner's own change.
void numberPath(t_param_object *x) {
  // Applies to Float, Int and Enum on a parameter-enabled class while suppress is zero. In the
  // other cases the hub is at most told to refresh its values, and a non-zero suppress stops that
  // too.
  if (x->type <= kEnum && __atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) == 0 &&
      (object_class(x->owner)->flags & CLASS_FLAG_PARAMETER)) {
    long count = 0;
    t_atom *atoms = nullptr;
    // The extended value is taken if it starts with a number. If it starts with a symbol, say, the
    // plain value is asked for instead.
    if (object_getvalueof_ext(x->owner, &count, &atoms, 0) == 0 && count > 0 && isNumber(atoms[0])) {
      param_owner_value_changed(x, count, atoms);
    } else {
      sysmem_freeptr(atoms);
      // Pointer and count are reset so the second request starts from nothing and the shared
      // release below does not free the first array twice.
      atoms = nullptr;
      count = 0;
      if (object_getvalueof(x->owner, &count, &atoms) == 0 && count > 0) param_owner_value_changed(x, count, atoms);
    }
    sysmem_freeptr(atoms);
    return;
  }
  if (__atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) == 0)
    param_hub_update_values_for_param(param_hub_cast(param_object_get_hub(x)), x);
}

// Stores the owner's whole atom list as the record's blob, then refreshes the hub. An empty or
// failed answer leaves the old blob, but the hub is still refreshed unless suppress is set.
void blobPath(t_param_object *x) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_getvalueof_ext(x->owner, &count, &atoms, 0) == 0 && count > 0) {
    param_object_parameter_setblobval(x, count, atoms);
    // The blob holds its own copies; the owner's objects stay the owner's.
  }
  sysmem_freeptr(atoms);
  if (__atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) == 0)
    param_hub_update_values_for_param(param_hub_cast(param_object_get_hub(x)), x);
}

void valueChanged(t_param_object *x) {
  // While the hub is restoring, the owner's reports are echoes of values being put back and are
  // ignored.
  if (param_hub_restoring(param_object_get_hub(x))) return;
  bool blob;
  // Number types are kept as a blob just when they are stored but not automated. A Blob type does
  // so unless hidden; a File type also needs to be outside the device host. What remains goes to
  // numberPath, which for Blob and File only refreshes the hub.
  if (x->type <= kEnum)
    blob = x->invisible == kStoredOnly;
  else
    blob = x->invisible != kHidden &&
           (x->type == kBlob || !object_parameter_is_in_Trelo(x->owner));
  blob ? blobPath(x) : numberPath(x);
}

void *paramNotify(t_param_object *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  // Dispatches what the attached objects send. On "free" the order of tests decides: the owner's
  // going starts the deleted state, while a patcher or cached hub is forgotten and detached. The
  // last branch detaches other senders, including a hub already forgotten by ownerFreed.
  if (msg == ps_free) {
    if (sender == x->owner && x->owner)
      ownerFreed(x);
    else if (sender == x->hubpatcher && sender)
      x->hubpatcher = nullptr, object_detach_byptr(x, sender);
    else if (x->hub.done && sender == x->hub.value && sender)
      cached_forget(x->hub), object_detach_byptr(x, sender);
    else
      object_detach_byptr(x, sender);
  } else if (msg == ps_loadbang_parameter) {
    param_object_loadfn(x);
  } else if (msg == ps_attr_modified && sender == x->owner && x->owner) {
    attrModified(x, static_cast<t_object *>(data));
  } else if ((msg == ps_modified || msg == ps_setvalueof) && sender == x->owner && x->owner) {
    valueChanged(x);
  }
  return nullptr;
}

void *automationNotify(t_param_object *x, t_symbol *msg, void *data) {
  // With no automation client registered, the message is not sent and the answer is null. The
  // count is kept by the two autoclient methods and must stay balanced.
  if (x->autoclients <= 0) return nullptr;
  return reinterpret_cast<void *>((t_ptr_int)object_notify(x, msg, data));
}

void *paramAutomate(t_param_object *x, void *d) { return automationNotify(x, ps_param_automate, d); }
void *paramClipmodulate(t_param_object *x, void *d) { return automationNotify(x, ps_param_clipmodulate, d); }
void *paramParammodulate(t_param_object *x, void *d) { return automationNotify(x, ps_param_parammodulate, d); }
void autoclientAdd(t_param_object *x) { ++x->autoclients; }
void autoclientRemove(t_param_object *x) { --x->autoclients; }

// Owner and record hear each other, and the record hears the owner's
// patcher; all or none.
bool attachAll(t_param_object *x, t_object *owner) {
  if (object_attach_byptr(owner, x) != 0) return false;
  if (object_attach_byptr_register(x, owner, ps_nobox) != 0) {
    object_detach_byptr(owner, x);
    return false;
  }
  t_object *p = patcherOf(owner);
  // A box being read is not in its patcher yet: the patcher being built
  // sends the parameter loadbang at the end of the load.
  if (!p && links::loading_eventcontext()) p = ps_pound_P->s_thing;
  // Something other than a patcher found here is not listened to. The null is still recorded in
  // hubpatcher, which makes ownerFreed take its short path.
  if (p && object_classname(p) != ps_jpatcher) p = nullptr;
  if (p && object_attach_byptr_register(x, p, ps_nobox) != 0) {
    object_detach_byptr(owner, x);
    object_detach_byptr(x, owner);
    return false;
  }
  x->hubpatcher = p;
  return true;
}

}  // namespace

t_class *param_object_class() { return g_class; }

// A missing method may be reported as method_false instead of null, so both count as no answer.
bool param_answers(t_object *x, t_symbol *selector) {
  method m = x ? object_getmethod(x, selector) : nullptr;
  return m && m != reinterpret_cast<method>(method_false);
}

// Repeated calls do nothing. The global is set last, after the class has its methods and
// attributes and is registered.
void param_object_initclass() {
  if (g_class) return;
  t_class *c = class_new("param_object", asMethod(param_object_new), asMethod(param_object_free),
                         sizeof(t_param_object), nullptr, atomtype_cant, 0);
  class_addmethod(c, asMethod(paramNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(paramAutomate), "param_automate", atomtype_cant, 0);
  class_addmethod(c, asMethod(paramClipmodulate), "param_clipmodulate", atomtype_cant, 0);
  class_addmethod(c, asMethod(paramParammodulate), "param_parammodulate", atomtype_cant, 0);
  class_addmethod(c, asMethod(autoclientAdd), "parameter_autoclient_add", atomtype_cant, 0);
  class_addmethod(c, asMethod(autoclientRemove), "parameter_autoclient_remove", atomtype_cant, 0);
  param_object_attr_init(c);
  class_register(ps_nobox, c);
  g_class = c;
}

t_param_object *param_object_new(t_object *owner) {
  if (!owner || !g_class) return nullptr;
  auto *x = static_cast<t_param_object *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Locks, scheduler, registration and attachments follow in this order. On each failure x->owner
  // is nulled before object_free, so that param_object_free does not detach from an owner or
  // remove its stored entry for a record that was never fully attached.
  initFields(x, owner);
  if (!makeLocks(x)) {
    x->owner = nullptr;
    object_free(x);
    return nullptr;
  }
  x->finisher = param_global_apply_modulation() ? param_object_tick_finish_apply_modulation
                                                : param_object_tick_finish_do_not_apply_modulation;
  if (object_obex_storeflags(x, ps_pound_S, reinterpret_cast<t_object *>(scheduler_fromobject(owner)), 2) != 0 ||
      !object_register(ps_nobox, nullptr, x)) {
    x->owner = nullptr;
    object_free(x);
    return nullptr;
  }
  if (!attachAll(x, owner)) {
    x->owner = nullptr;
    object_free(x);
    return nullptr;
  }
  return x;
}

// Clock and deferred element go first, so nothing scheduled can fire into a record being taken
// apart; the locks go near the end.
void param_object_free(t_param_object *x) {
  param_data_free(x->speedlim_clock);
  param_data_free(x->defer_elem);
  x->speedlim_clock = x->defer_elem = nullptr;
  if (x->owner) {
    object_detach_byptr(x, x->owner);
    object_detach_byptr(x->owner, x);
    // The key is removed from the owner's store without freeing its object. This record is that
    // object and is already being freed.
    if (t_hashtab *store = object_obex_get(x->owner)) hashtab_chuckkey(store, ps__parameter);
    x->owner = nullptr;
  }
  if (x->hubpatcher) object_detach_byptr(x, x->hubpatcher);
  object_unregister(x);
  freeAtomList(x->enum_count, x->enum_items, false);
  freeAtomList(x->icon_count, x->enum_icons, false);
  if (x->initial) object_free(x->initial);
  freeAtomList(x->last_count, x->last_value, true);
  if (x->hub.done && x->hub.value) object_detach_byptr(x, x->hub.value);
  if (x->blob) object_free(x->blob);
  if (x->mutex) systhread_mutex_free(x->mutex);
  if (x->critical) critical_free(x->critical);
  if (x->gesture) qelem_free(x->gesture);
  if (x->overrides) object_free(x->overrides);
}

// Remembers the first answer even if it is null, so an owner without a device is not searched
// again until cached_forget. The value is stored before done, with release order, so a thread that
// sees done also sees the value.
t_object *cached_lookup(Cached &c, t_object *(*look)(t_param_object *), t_param_object *x) {
  if (__atomic_load_n(&c.done, __ATOMIC_ACQUIRE)) return __atomic_load_n(&c.value, __ATOMIC_ACQUIRE);
  t_object *v = look(x);
  __atomic_store_n(&c.value, v, __ATOMIC_RELEASE);
  __atomic_store_n(&c.done, 1, __ATOMIC_RELEASE);
  return v;
}

void cached_forget(Cached &c) {
  __atomic_store_n(&c.done, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&c.value, static_cast<t_object *>(nullptr), __ATOMIC_RELEASE);
}

// Unlike cached_lookup, a null result is looked up again next time.
t_object *param_object_get_hub(t_param_object *x) {
  if (!x) return nullptr;
  if (__atomic_load_n(&x->hub.done, __ATOMIC_ACQUIRE)) return __atomic_load_n(&x->hub.value, __ATOMIC_ACQUIRE);
  t_object *hub = lookHub(x);
  // Only a hub found is kept: one may be made later.
  if (hub) {
    __atomic_store_n(&x->hub.value, hub, __ATOMIC_RELEASE);
    __atomic_store_n(&x->hub.done, 1, __ATOMIC_RELEASE);
  }
  return hub;
}

t_object *param_object_get_plugdevice(t_param_object *x) {
  return x && x->owner ? cached_lookup(x->device, lookDevice, x) : nullptr;
}

t_object *param_object_get_valueof(t_param_object *x) {
  return x && x->owner ? cached_lookup(x->valueof, lookValueof, x) : nullptr;
}

bool param_object_is_visible(const t_param_object *x) { return x->invisible != kHidden; }

// Needs a number type, an assigned index and the automated visibility; a stored-only or hidden
// parameter does not count.
bool param_object_is_automated(const t_param_object *x) {
  return x->type <= kEnum && x->index >= 0 && x->invisible == kAutomatedAndStored;
}

}  // namespace zel::parameters

using namespace zel::parameters;

extern "C" {

// Looks the hub up afresh: nothing is cached and nothing is attached, unlike param_object_get_hub.
t_object *object_parameter_get_hub(t_object *x) {
  if (!x) return nullptr;
  t_object *p = isPatcher(x) ? x : patcherOf(x);
  return p ? ::parameter_get_hub_for_patcher(links::hubholder(p), 0) : nullptr;
}

t_zel_err object_parameter_getplugdevice(t_object *x, t_object **device) {
  if (!device) return KERR_BADPTR;
  *device = nullptr;
  if (!x) return KERR_GENERIC;
  t_object *p;
  // A parameter record has no patcher of its own, so its owner's is used. A record whose owner is
  // gone gives an error and a null device.
  if (object_class(x) == g_class) {
    t_object *owner = reinterpret_cast<t_param_object *>(x)->owner;
    if (!owner) return KERR_GENERIC;
    p = patcherOf(owner);
  } else {
    p = isPatcher(x) ? x : patcherOf(x);
  }
  if (p) object_method(p, ps_getplugdevice, device);
  // If the patcher names no device, the project of the current event is asked. The answer was
  // cleared at the start, so the return code follows from whether either one filled it.
  if (!*device) {
    t_object *top = nullptr;
    t_object *project = zelcore_event_getproject(&top);
    if (project) object_method(project, ps_getplugdevice, device);
  }
  return *device ? KERR_NONE : KERR_GENERIC;
}

long object_parameter_is_in_Trelo(t_object *x) {
  if (!x) return 0;
  t_object *device = nullptr;
  object_parameter_getplugdevice(x, &device);
  return device && (object_classname(device) == ps_treloowner || object_classname(device) == ps_zft_device);
}

// Symbols are made first, before the classes and attributes that are named with them. The record
// class must exist before the first record is created.
void parameter_init(void) {
  param_symbols_init();
  parameter_symtab_init();
  attr_param_init();
  param_object_initclass();
  zel::message::neighbours::zelpcre_initclass();
  param_global_init();
  param_data_initclasses();
  param_enable_late_classes();
  param_hub_init();
  param_banks_init();
  parameter_api_init();
}

void parameter_free(void) { param_global_free_tables(); }

}  // extern "C"
