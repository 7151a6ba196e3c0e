// "trelo.routing": inside a device of the host application, shows and sets
// how one of the device's audio or MIDI inputs or outputs is routed. It finds
// the host's device object, learns its device's id, observes the list of
// ports of its kind and makes one information object for the entry at its
// index, which does the rest.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "trelo_routing.h"
#include "trelobridge.h"

using trelo::fn;

namespace {

// Tells which conversation a request or reply belongs to. request() adds the observer's key to the
// address for kPortObserver alone; the other three use the plain box path.
enum Channel : int32_t { kBox = 0, kPath = 1, kPortObserver = 2, kFreeing = 3 };

// Indexed by Routing::kind, 0 to 3, so the order must match the rows in kindOf().
const char *const kPortNames[] = {"audio_inputs", "audio_outputs", "midi_inputs", "midi_outputs"};
// Serves both as the key the observer is stored under in the box and as the second word of its
// address.
const char *const kPortObserverKey = "trelo_routing_obs_port";

// object_alloc() hands out raw memory and runs no C++ constructors, so members that have one are
// held by pointer, made in trelo_routing_new() and deleted in trelo_routing_free().
struct Routing {
  t_object ob;
  t_object *device;
  t_atom_long deviceid;
  // Owned by the box; null until a port list with an entry at index arrives. setup() does nothing
  // while it is set, so it has to be freed before starting over.
  t_object *info;
  void *dumpout, *outChannels, *outTypes, *outChannel, *outType;
  int32_t channel;
  int32_t kind;
  t_atom_long count;
  t_atom_long index;
  trelo::Identifiers *channels;
  trelo::Identifiers *types;
  t_symbol *boxpath;
  char freeing;
  trelo::PendingReplies *pending;
};

t_class *g_class = nullptr;

t_symbol *empty() { return gensym(""); }

// Integers are clamped, so -2 gives 0 and 7 gives 3. Symbols are compared with the rows below,
// "midi_in" giving 2; unknown words and atoms of other types, floats included, give 1, the audio
// outputs.
int32_t kindOf(const t_atom *a) {
  if (atom_gettype(a) == atomtype_long) {
    const t_atom_long v = atom_getlong(a);
    return (int32_t)(v < 0 ? 0 : v > 3 ? 3 : v);
  }
  if (atom_gettype(a) != atomtype_sym) return 1;
  const std::string s = atom_getsym(a)->s_name;
  const char *names[4][3] = {{"audioin", "audio_in", "audio_inputs"},
                             {"audioout", "audio_out", "audio_outputs"},
                             {"midiin", "midi_in", "midi_inputs"},
                             {"midiout", "midi_out", "midi_outputs"}};
  for (int32_t k = 0; k < 4; ++k)
    for (const char *n : names[k])
      if (s == n) return k;
  return 1;
}

t_object *patcherOf(t_object *x) {
  t_object *p = nullptr;
  return object_obex_lookup(x, gensym("#P"), &p) == KERR_NONE ? p : nullptr;
}

// Works in steps and is called again before each request: first the device, then, once that is
// ready, the box path. True means both are known. A false result is normal early on; the device's
// ready notice makes setup() try again.
bool verifyDevice(Routing *x) {
  if (x->device && x->boxpath != empty()) return true;
  if (x->freeing) return false;
  if (!x->device) {
    t_object *patcher = patcherOf(&x->ob), *device = nullptr;
    if (!patcher || object_obex_lookup(patcher, gensym("##plugdevice##"), &device) != KERR_NONE || !device)
      return false;
    x->device = device;
    // Registers for the device's notifications; trelo_routing_notify() needs them to learn that
    // the device is ready or being freed.
    object_attach_byptr_register(x, device, gensym("nobox"));
    if (x->boxpath != empty()) return false;
  }
  if (object_attr_getlong(x->device, gensym("ready")) == 0) return false;
  t_object *box = nullptr;
  if (object_obex_lookup(&x->ob, gensym("#B"), &box) != KERR_NONE || !box) return false;
  t_symbol *path = jbox_get_boxpath(box);
  if (!path) return false;
  x->boxpath = path;
  return true;
}

t_object *portObserver(Routing *x) {
  t_object *o = nullptr;
  if (object_obex_lookup(&x->ob, gensym(kPortObserverKey), &o) == KERR_NONE && o) return o;
  o = reinterpret_cast<t_object *>(trelo_routing_observer_new(&x->ob, kPortObserver));
  if (o) object_obex_store(&x->ob, gensym(kPortObserverKey), o);
  return o;
}

// Dropped silently when device or path is unknown. With box path "p" the address is "p", or "p
// trelo_routing_obs_port" on the port observer's channel.
void request(Routing *x, const char *selector, const char *text) {
  if (!verifyDevice(x) || !x->boxpath) return;
  std::string address = x->boxpath->s_name;
  if (x->channel == kPortObserver) {
    if (!portObserver(x)) return;
    address += std::string(" ") + kPortObserverKey;
  }
  trelo::sendRequest(x->device, address.c_str(), selector, text);
}

void freeInfo(Routing *x) {
  if (!x->info) return;
  t_object *info = x->info;
  // Cleared before the object is freed, since freeing it makes its observers send messages, and
  // nothing reached from there should find a half-freed object.
  x->info = nullptr;
  object_detach_byptr(x, info);
  object_free(info);
}

// Runs from the constructor, the ready notice and each rebuild; while an information object exists
// it does nothing. The order matters: old targets are cleared, the path request brings the
// device's id, and the observer is given its object before its property.
void setup(Routing *x) {
  if (!verifyDevice(x) || x->boxpath == empty() || x->info) return;
  x->channel = kBox;
  request(x, "obj_set_id", "0");
  request(x, "obs_set_id", "0");
  request(x, "obs_set_prop", nullptr);
  x->channel = kPath;
  request(x, "path_set_path", "this_device");
  // The id may come from the reply to the path request just sent or from an earlier pass;
  // replyDeferred() stores it.
  if (x->deviceid != 0) {
    x->channel = kPortObserver;
    request(x, "obs_set_id", std::to_string(x->deviceid).c_str());
    request(x, "obs_set_prop", kPortNames[x->kind]);
  }
  x->channel = kBox;
}

void rebuild(Routing *x) {
  freeInfo(x);
  setup(x);
}

void rebuildDeferred(Routing *x, t_symbol *, long, t_atom *) { rebuild(x); }

// ---- replies

void replyDeferred(Routing *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  // hand() made these two strings and keeps them in pending; they are given back at the end, after
  // the last use of their text.
  t_object *sel = static_cast<t_object *>(atom_getobj(argv)), *txt = static_cast<t_object *>(atom_getobj(argv + 1));
  const std::string selector = string_getptr(reinterpret_cast<t_string *>(sel));
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, string_getptr(reinterpret_cast<t_string *>(txt)));
  if (n > 0) {
    if (selector == "path_curr_id") {
      x->deviceid = atom_getlong(atoms);
    } else if (selector == "obs_list_val" && x->channel == kPortObserver) {
      // The list is read as pairs of a word and a number: "id 3 id 5" has 4 atoms, so count is 2
      // and ids is {3, 5}; index 1 then picks 5.
      x->count = n / 2;
      std::vector<t_atom_long> ids;
      for (long i = 0; i < n; ++i)
        if (atom_gettype(atoms + i) == atomtype_long) ids.push_back(atom_getlong(atoms + i));
      if (x->index >= 0 && x->index < (t_atom_long)ids.size() && x->index < x->count) {
        freeInfo(x);
        x->info = reinterpret_cast<t_object *>(trelo_routing_deviceio_info_new(&x->ob, ids[(size_t)x->index]));
      }
    }
  }
  sysmem_freeptr(atoms);
  x->pending->take(sel);
  x->pending->take(txt);
}

t_atom_long trelo_routing_api_sendmessage(Routing *x, const char *selector, const char *text) {
  return x->pending->hand(&x->ob, fn(replyDeferred), selector, text);
}

t_atom_long trelo_routing_sendmessage_fromobserver(Routing *x, long channel, const char *selector, const char *text) {
  trelo::ChannelScope scope(x->channel, channel);
  return trelo_routing_api_sendmessage(x, selector, text);
}

void trelo_routing_handlemessage_fromobserver(Routing *x, long channel, const char *selector, const char *text) {
  trelo::ChannelScope scope(x->channel, channel);
  request(x, selector, text);
}

// ---- what the information object reports

trelo::Identifiers identifiersOf(long n, t_atom *entries) {
  trelo::Identifiers ids;
  // Entries without an identifier still take a slot, so slots match list positions: identifiers
  // 10, none, 12 put 12 at position 2.
  for (long i = 0; i < n; ++i) {
    t_object *d = atom_gettype(entries + i) == atomtype_obj ? static_cast<t_object *>(atom_getobj(entries + i)) : nullptr;
    t_atom_long id = 0;
    if (d && object_classname(d) == gensym("dictionary") &&
        dictionary_getlong(reinterpret_cast<t_dictionary *>(d), gensym("identifier"), &id) == KERR_NONE)
      ids.emplace_back(id);
    else
      ids.emplace_back(std::nullopt);
  }
  return ids;
}

void listReported(Routing *x, t_dictionary *d, t_symbol *key, void *outlet, trelo::Identifiers *copy) {
  long n = 0;
  t_atom *entries = nullptr;
  if (!d || dictionary_getatoms(d, key, &n, &entries) != KERR_NONE) return;
  std::vector<t_atom> names;
  for (long i = 0; i < n; ++i) {
    t_object *e = atom_gettype(entries + i) == atomtype_obj ? static_cast<t_object *>(atom_getobj(entries + i)) : nullptr;
    t_symbol *name = nullptr;
    if (e && object_classname(e) == gensym("dictionary") &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(e), gensym("display_name"), &name) == KERR_NONE && name) {
      t_atom a;
      atom_setsym(&a, name);
      names.push_back(a);
    }
  }
  // The first name becomes the message's selector and the rest its arguments: "Main", "Sub" goes
  // out as Main with one argument. An empty list sends nothing but still replaces the copy.
  if (!names.empty())
    outlet_anything(outlet, atom_getsym(names.data()), (short)(names.size() - 1), names.data() + 1);
  *copy = identifiersOf(n, entries);
  (void)x;
}

void currentReported(t_dictionary *d, t_symbol *key, void *outlet, const trelo::Identifiers &copy) {
  t_object *sub = nullptr;
  t_atom_long id = 0;
  if (!d || dictionary_getdictionary(d, key, &sub) != KERR_NONE || !sub ||
      dictionary_getlong(reinterpret_cast<t_dictionary *>(sub), gensym("identifier"), &id) != KERR_NONE)
    return;
  // With a copy of 10, none, 12, identifier 12 sends 2. An identifier not in the list sends
  // nothing.
  for (size_t i = 0; i < copy.size(); ++i)
    if (copy[i] && *copy[i] == id) {
      outlet_int(outlet, (t_atom_long)i);
      return;
    }
}

t_zel_err trelo_routing_notify(Routing *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (sender == x->device && x->device) {
    if (msg == gensym("free")) {
      object_detach_byptr(x, x->device);
      x->device = nullptr;
    } else if (msg == gensym("deviceready") || msg == gensym("deviceready_nobang")) {
      setup(x);
    }
    return KERR_NONE;
  }
  // Recognised by class, not by comparing with x->info, which is not assigned until
  // trelo_routing_deviceio_info_new() returns, while reports can already come during that call.
  if (!sender || object_classname(sender) != gensym("trelo.routing.deviceio.info")) return KERR_NONE;
  // For some messages data is plain text, not a dictionary; those end in the last branch, which
  // does not use d.
  auto *d = static_cast<t_dictionary *>(data);
  if (msg == gensym("available_routing_types"))
    listReported(x, d, msg, x->outTypes, x->types);
  else if (msg == gensym("available_routing_channels"))
    listReported(x, d, msg, x->outChannels, x->channels);
  else if (msg == gensym("routing_type"))
    currentReported(d, msg, x->outType, *x->types);
  else if (msg == gensym("routing_channel"))
    currentReported(d, msg, x->outChannel, *x->channels);
  else
    cpost("unhandled deviceio message: %s\n", msg->s_name);
  return KERR_NONE;
}

// ---- messages and attributes

void passToInfo(Routing *x, t_symbol *s, long argc, t_atom *argv) {
  // The selector, "type" or "channel", is also the name of the method called. These methods take
  // an untyped argument, hence the integer passed as a pointer. Dropped while there is no
  // information object.
  if (x->info && argc > 0) object_method(x->info, s, (void *)(t_ptr_int)atom_getlong(argv));
}

void trelo_routing_type(Routing *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  defer(x, fn(passToInfo), gensym("type"), 1, &a);
}

void trelo_routing_channel(Routing *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  defer(x, fn(passToInfo), gensym("channel"), 1, &a);
}

// Queued at the back, so that the rebuild runs after the save notice has returned.
void trelo_routing_savebang(Routing *x) { defer_low(x, fn(rebuildDeferred), nullptr, 0, nullptr); }

t_zel_err trelo_routing_attr_port_get(Routing *x, void *, long *argc, t_atom **argv) {
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*argv, x->kind >= 0 && x->kind <= 3 ? gensym(kPortNames[x->kind]) : empty());
  return KERR_NONE;
}

t_zel_err trelo_routing_attr_port_set(Routing *x, void *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  x->kind = kindOf(argv);
  defer(x, fn(rebuildDeferred), nullptr, 0, nullptr);
  return KERR_NONE;
}

t_zel_err trelo_routing_attr_index_get(Routing *x, void *, long *argc, t_atom **argv) {
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*argv, x->index);
  return KERR_NONE;
}

// Before the port list is known the position is kept (at least 0) for the
// list's arrival.
t_zel_err trelo_routing_attr_index_set(Routing *x, void *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  t_atom_long v = atom_getlong(argv);
  // With 4 ports, 9 becomes 3 and -2 becomes 0; with count still 0, 9 is kept.
  if (v < 1) v = 0;
  if (x->count > 0 && v > x->count - 1) v = x->count - 1;
  x->index = v;
  defer(x, fn(rebuildDeferred), nullptr, 0, nullptr);
  return KERR_NONE;
}

// io is 1 for an inlet, 2 for an outlet.
void trelo_routing_assist(Routing *, void *, long io, long index, char *text) {
  const char *outlets[] = {"current type", "current channel", "available types (list)", "available channels (list)",
                           "dumpout"};
  if (io == 1)
    strncpy_zero(text, "int, messages in", 512);
  else if (io == 2 && index >= 0 && index < 5)
    strncpy_zero(text, outlets[index], 512);
}

void *trelo_routing_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Routing *>(object_alloc(g_class));
  if (!x) return nullptr;
  // Set before the first failure exit, because object_free() runs trelo_routing_free(), which
  // reads these members.
  x->device = nullptr;
  x->deviceid = 0;
  x->info = nullptr;
  x->channels = new (std::nothrow) trelo::Identifiers;
  x->types = new (std::nothrow) trelo::Identifiers;
  x->pending = new (std::nothrow) trelo::PendingReplies;
  if (!x->channels || !x->types || !x->pending) {
    object_free(x);
    return nullptr;
  }
  // The host adds outlets from right to left, so dumpout ends up rightmost and outType is outlet
  // 0, as trelo_routing_assist() numbers them.
  x->dumpout = outlet_new(x, nullptr);
  x->outChannels = outlet_new(x, nullptr);
  x->outTypes = outlet_new(x, nullptr);
  x->outChannel = outlet_new(x, nullptr);
  x->outType = outlet_new(x, nullptr);
  x->kind = 1;
  x->index = 0;
  x->count = 0;
  // Counts the arguments before the first attribute: "audio_in 2 @index 1" gives 2, so kind is 0
  // and index 2, until attr_args_process() sets index to 1.
  const long plain = attr_args_offset(argc, argv);
  if (plain > 0) x->kind = kindOf(argv);
  if (plain > 1) x->index = atom_getlong(argv + 1);
  if (x->index < 0) x->index = 0;
  // These must be set before the attributes are processed, as the setters start a rebuild that
  // reads them.
  x->channel = kBox;
  x->boxpath = empty();
  x->freeing = 0;
  attr_args_process(x, argc, argv);
  setup(x);
  return x;
}

void trelo_routing_free(Routing *x) {
  x->freeing = 1;
  // Goes while the device is still attached and the box still whole, since its observers send last
  // requests and are removed from the box's store.
  freeInfo(x);
  // Null when its allocation failed in the constructor. Otherwise the box's targets are released
  // first and the "free" request comes after them.
  if (x->pending) {
    x->channel = kBox;
    request(x, "path_set_path", nullptr);
    request(x, "obj_set_id", "0");
    request(x, "obs_set_id", "0");
    x->channel = kFreeing;
    request(x, "free", nullptr);
    x->channel = kBox;
  }
  t_object *observer = nullptr;
  if (object_obex_lookup(&x->ob, gensym(kPortObserverKey), &observer) == KERR_NONE && observer) {
    object_obex_chuck(&x->ob, gensym(kPortObserverKey));
    object_free(observer);
  }
  if (x->device) object_detach_byptr(x, x->device);
  x->device = nullptr;
  delete x->channels;
  delete x->types;
  // Frees the strings of deferred calls that never ran, after the requests above, whose replies
  // still use pending.
  if (x->pending) x->pending->freeAll();
  delete x->pending;
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  common_symbols_gettable();
  t_class *c = class_new("trelo.routing", fn(trelo_routing_new), fn(trelo_routing_free), sizeof(Routing), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, fn(trelo_routing_type), "type", atomtype_long, 0);
  class_addmethod(c, fn(trelo_routing_channel), "channel", atomtype_long, 0);
  class_addmethod(c, fn(trelo_routing_api_sendmessage), "api_sendmessage", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_routing_assist), "assist", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_routing_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_routing_savebang), "savebang", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_routing_sendmessage_fromobserver), "sendmessage_fromobserver", atomtype_cant, 0);
  class_addmethod(c, fn(trelo_routing_handlemessage_fromobserver), "handlemessage_fromobserver", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("port", gensym("symbol"), 0, fn(trelo_routing_attr_port_get),
                                   fn(trelo_routing_attr_port_set), 0));
  class_addattr(c, attr_offset_new("index", gensym("long"), 0, fn(trelo_routing_attr_index_get),
                                   fn(trelo_routing_attr_index_set), offsetof(Routing, index)));
  // Not meant for the user: the information object reads "boxpath" and "device" from its owner by
  // these names.
  class_addattr(c, attr_offset_new("boxpath", gensym("symbol"), 0, nullptr, nullptr, offsetof(Routing, boxpath)));
  class_attr_addattr_parse(c, "boxpath", "invisible", gensym("long"), 0, "1");
  class_addattr(c, attr_offset_new("device", gensym("object"), 0, nullptr, nullptr, offsetof(Routing, device)));
  class_attr_addattr_parse(c, "device", "invisible", gensym("long"), 0, "1");
  class_register(gensym("box"), c);
  g_class = c;
  trelo_routing_deviceio_info_initclasses();
}
