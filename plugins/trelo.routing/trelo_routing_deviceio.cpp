// The routing box's helpers: "trelo.routing.deviceio.info" stands for one
// input or output of the host device (its lists of routing types and
// channels, its current ones, setting new ones) and reports to its box by
// notifications; "trelo.routing.observer" is the mailbox the device
// addresses replies to, forwarding them to its owner with its channel.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "trelo_routing.h"
#include "trelobridge.h"

using trelo::fn;

// Says which answer is expected on channel 0. replyDeferred() takes the name of its notice from
// here, not from the reply, so it is set before each "obj_get".
enum Pending : int32_t { kNone = 0, kSettingId = 1, kType = 2, kChannel = 3, kChannelIsNone = 4 };

struct t_trelo_routing_deviceio_info {
  t_object ob;
  t_object *owner;
  t_object *device;
  // 0 asks and sets the object, 1 observes the list of types, 2 the list of channels; it is also
  // the index into observers.
  int32_t channel;
  int32_t pending;
  t_atom_long id;
  t_symbol *boxpath;
  // The last lists received, each holding one reference, given up when replaced or when the object
  // is freed.
  t_dictionary *types;
  t_dictionary *channels;
  t_trelo_routing_observer *observers[3];
  t_qelem *refresh;
  trelo::PendingReplies *replies;
};

namespace {

t_class *g_info = nullptr;
t_class *g_observer = nullptr;

using Info = t_trelo_routing_deviceio_info;

// Makes a mailbox at the first request on its channel; a channel outside 0 to 2 uses 0.
t_trelo_routing_observer *ensureObserver(Info *x) {
  const int32_t c = x->channel >= 0 && x->channel <= 2 ? x->channel : 0;
  if (!x->observers[c]) x->observers[c] = trelo_routing_observer_new(&x->ob, c);
  return x->observers[c];
}

void request(Info *x, const char *selector, const char *text) {
  if (!x->device || !x->boxpath || x->boxpath == gensym("")) return;
  t_trelo_routing_observer *o = ensureObserver(x);
  if (!o) return;
  // The address is made of the box path and the mailbox's unique id, so the mailbox must be in the
  // box's store under that id before the request goes out. The lookup keeps it from being stored
  // twice.
  t_object *stored = nullptr;
  if (object_obex_lookup(x->owner, o->uniqueid, &stored) != KERR_NONE || !stored)
    object_obex_store(x->owner, o->uniqueid, &o->ob);
  const std::string address = std::string(x->boxpath->s_name) + " " + o->uniqueid->s_name;
  trelo::sendRequest(x->device, address.c_str(), selector, text);
}

// pending is set before each request because the reply may come while it is being sent. It is left
// at kType, so callers put back what they need.
void getCurrent(Info *x) {
  x->pending = kChannel;
  request(x, "obj_get", "routing_channel");
  x->pending = kType;
  request(x, "obj_get", "routing_type");
}

// Runs from the queue, where channel and pending may belong to other work, so both are put back.
void refreshCurrent(Info *x) {
  const int32_t channel = x->channel, pending = x->pending;
  x->channel = 0;
  getCurrent(x);
  x->channel = channel;
  x->pending = pending;
}

// Takes over the caller's reference to d. The box turns current values into positions in the list
// it was last sent, so after a new list they are asked for again; the queue element merges several
// such lists into one refresh.
void keepList(Info *x, t_dictionary **place, t_dictionary *d, const char *notice) {
  if (*place) dictobj_release(reinterpret_cast<t_object *>(*place));
  *place = d;
  object_notify(x, gensym(notice), d);
  qelem_set(x->refresh);
}

void replyDeferred(Info *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  t_object *sel = static_cast<t_object *>(atom_getobj(argv)), *txt = static_cast<t_object *>(atom_getobj(argv + 1));
  const char *selector = string_getptr(reinterpret_cast<t_string *>(sel));
  const char *text = string_getptr(reinterpret_cast<t_string *>(txt));
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text);
  if (n > 0) {
    const std::string s = selector;
    if ((x->channel == 1 || x->channel == 2) && s == "obs_dict_val") {
      t_dictionary *d = nullptr;
      t_symbol *name = nullptr;
      if (trelo_api_dictionary_fromstring(text, &d, &name) == 0) {
        if (x->channel == 1)
          keepList(x, &x->types, d, "available_routing_types");
        else
          keepList(x, &x->channels, d, "available_routing_channels");
      }
      cpost("%s (%ld): %s\n", selector, (long)x->channel, text);
    } else if (x->channel == 0 && s == "obj_prop_val") {
      if (x->pending == kType || x->pending == kChannel) {
        t_dictionary *d = nullptr;
        t_symbol *name = nullptr;
        if (trelo_api_dictionary_fromstring(text, &d, &name) == 0) {
          // Released right after the notice, so the box has to read what it needs during the call.
          object_notify(x, gensym(x->pending == kType ? "routing_type" : "routing_channel"), d);
          dictobj_release(reinterpret_cast<t_object *>(d));
        } else {
          object_notify(x, gensym("unknown"), (void *)text);
        }
      } else {
        object_notify(x, gensym(x->pending == kChannelIsNone ? "default_external_routing_channel_is_none" : "unknown"),
                      (void *)text);
      }
      cpost("%s (%ld/%ld): %s\n", selector, (long)x->channel, (long)x->pending, text);
    }
  }
  sysmem_freeptr(atoms);
  // selector and text point into these strings, so they go last.
  x->replies->take(sel);
  x->replies->take(txt);
}

t_atom_long infoSendmessageFromObserver(Info *x, long channel, const char *selector, const char *text) {
  trelo::ChannelScope scope(x->channel, channel);
  return x->replies->hand(&x->ob, fn(replyDeferred), selector, text);
}

void infoHandlemessageFromObserver(Info *x, long channel, const char *selector, const char *text) {
  trelo::ChannelScope scope(x->channel, channel);
  request(x, selector, text);
}

// The entry as "<key> \"<its JSON, quotes as &quot;, white space collapsed>\"".
bool sendEntry(Info *x, t_dictionary *entry) {
  if (x->channel != 0 || (x->pending != kType && x->pending != kChannel)) return false;
  const char *key = x->pending == kType ? "routing_type" : "routing_channel";
  t_handle blob = nullptr;
  if (object_method(entry, gensym("serializeblob"), &blob) != nullptr || !blob || !*blob) {
    if (blob) sysmem_freehandle(blob);
    return false;
  }
  char *quoted = nullptr;
  const bool ok = trelo_api_enquote_string(*blob, &quoted) == 0 && quoted;
  sysmem_freehandle(blob);
  if (!ok) return false;
  std::string collapsed;
  for (const char *p = quoted; *p; ++p) {
    // A run of white space becomes one space, inside JSON strings too: "a", a line break, a tab
    // and "b" give "a b".
    if (std::isspace((unsigned char)*p)) {
      if (collapsed.empty() || collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += *p;
    }
  }
  sysmem_freeptr(quoted);
  const std::string text = std::string(key) + " \"" + collapsed + "\"";
  // trelo_api_restring_totrelo() frees its argument with sysmem_freeptr(), on failure as well, so
  // it gets a sysmem copy that is not touched again.
  auto *copy = static_cast<char *>(sysmem_newptr((t_ptr_size)text.size() + 1));
  if (!copy) return false;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  char *plain = trelo_api_restring_totrelo(copy);
  if (!plain) return false;
  request(x, "obj_set", plain);
  sysmem_freeptr(plain);
  return true;
}

// n is a position in the last list received, from 0; without a list, or with n outside it, nothing
// is sent. With 3 entries, 2 is the last accepted.
void choose(Info *x, t_atom_long n, t_dictionary *list, const char *key, int32_t pending) {
  long count = 0;
  t_atom *entries = nullptr;
  if (!list || dictionary_getatoms(list, gensym(key), &count, &entries) != KERR_NONE) return;
  if (n < 0 || n >= count || atom_gettype(entries + n) != atomtype_obj) return;
  t_object *entry = static_cast<t_object *>(atom_getobj(entries + n));
  if (!entry || object_classname(entry) != gensym("dictionary")) return;
  x->channel = 0;
  x->pending = pending;
  if (sendEntry(x, reinterpret_cast<t_dictionary *>(entry))) {
    // Asks for both values again, so that the box reports what the device took.
    getCurrent(x);
    x->channel = 0;
    x->pending = pending;
  }
}

void infoType(Info *x, t_atom_long n) { choose(x, n, x->types, "available_routing_types", kType); }
void infoChannel(Info *x, t_atom_long n) { choose(x, n, x->channels, "available_routing_channels", kChannel); }

// Also runs when trelo_routing_deviceio_info_new() gives up halfway, so each member is tested.
void infoFree(Info *x) {
  // Comes first, so that no queued refresh runs on an object being taken apart.
  if (x->refresh) qelem_free(x->refresh);
  for (t_trelo_routing_observer *&o : x->observers) {
    if (!o) continue;
    t_symbol *id = o->uniqueid;
    // Freeing a mailbox sends last requests back through request(). The slot and the entry in the
    // box's store must still be there then: an empty slot would make a new mailbox, a missing
    // entry would be stored again. Both are cleared afterwards.
    trelo_routing_observer_free(o);
    o = nullptr;
    object_obex_chuck(x->owner, id);
  }
  if (x->types) dictobj_release(reinterpret_cast<t_object *>(x->types));
  if (x->channels) dictobj_release(reinterpret_cast<t_object *>(x->channels));
  if (x->replies) x->replies->freeAll();
  delete x->replies;
}

// The owner may be the box or an information object: both have this method, and the channel tells
// them which mailbox got the reply.
t_atom_long observerApiSendmessage(t_trelo_routing_observer *x, const char *selector, const char *text) {
  if (!x->owner) return -1;
  return (t_atom_long)(t_ptr_int)object_method(x->owner, gensym("sendmessage_fromobserver"),
                                               (void *)(t_ptr_int)x->channel, (void *)selector, (void *)text);
}

// Clears the mailbox's targets through the owner, so the owner must outlive it and still have its
// device.
void observerFree(t_trelo_routing_observer *x) {
  if (!x->owner) return;
  t_symbol *m = gensym("handlemessage_fromobserver");
  void *channel = (void *)(t_ptr_int)x->channel;
  object_method(x->owner, m, channel, (void *)"obj_set_id", (void *)"0");
  object_method(x->owner, m, channel, (void *)"obs_set_id", (void *)"0");
  object_method(x->owner, m, channel, (void *)"free", (void *)nullptr);
}

}  // namespace

extern "C" {

t_trelo_routing_observer *trelo_routing_observer_new(t_object *owner, long channel) {
  auto *x = static_cast<t_trelo_routing_observer *>(object_alloc(g_observer));
  if (!x) return nullptr;
  x->owner = owner;
  x->channel = channel;
  // Unique, so that mailboxes of several objects in one box do not clash; the box's own port
  // observer is stored under a fixed key instead.
  std::string id = std::string("trelo_routing_") + symbol_unique()->s_name;
  if (id.size() > 255) id.resize(255);
  x->uniqueid = gensym(id.c_str());
  return x;
}

void trelo_routing_observer_free(t_trelo_routing_observer *x) {
  if (x) object_free(x);
}

t_trelo_routing_deviceio_info *trelo_routing_deviceio_info_new(t_object *owner, t_atom_long id) {
  auto *x = static_cast<Info *>(object_alloc(g_info));
  if (!x) return nullptr;
  x->owner = owner;
  x->id = id;
  x->boxpath = object_attr_getsym(owner, gensym("boxpath"));
  x->device = static_cast<t_object *>(object_attr_getobj(owner, gensym("device")));
  // Cleared before the first failure exit, as object_free() runs infoFree() on them.
  x->types = x->channels = nullptr;
  for (auto &o : x->observers) o = nullptr;
  x->replies = new (std::nothrow) trelo::PendingReplies;
  x->refresh = qelem_new(x, fn(refreshCurrent));
  if (!x->replies || !x->refresh) {
    object_free(x);
    return nullptr;
  }
  // Done before the requests, so that replies arriving during them already reach the box.
  object_attach_byptr_register(owner, x, gensym("nobox"));
  const std::string text = std::to_string(id);
  // Lists are requested before current values, because the box finds a current value by its
  // identifier in the list. Each channel has its own mailbox, and the object's id has to be set on
  // it before a property is named.
  x->channel = 2;
  request(x, "obs_set_id", text.c_str());
  request(x, "obs_set_prop", "available_routing_channels");
  x->channel = 1;
  request(x, "obs_set_id", text.c_str());
  request(x, "obs_set_prop", "available_routing_types");
  x->channel = 0;
  x->pending = kSettingId;
  request(x, "obj_set_id", text.c_str());
  x->pending = kChannel;
  request(x, "obj_get", "routing_channel");
  x->pending = kType;
  request(x, "obj_get", "routing_type");
  x->pending = kChannelIsNone;
  request(x, "obj_get", "default_external_routing_channel_is_none");
  x->channel = 0;
  x->pending = kNone;
  return x;
}

void trelo_routing_deviceio_info_initclasses(void) {
  if (g_info) return;
  t_class *c = class_new("trelo.routing.deviceio.info", nullptr, fn(infoFree), sizeof(Info), nullptr, 0);
  if (!c) return;
  class_addmethod(c, fn(infoType), "type", atomtype_cant, 0);
  class_addmethod(c, fn(infoChannel), "channel", atomtype_cant, 0);
  class_addmethod(c, fn(infoSendmessageFromObserver), "sendmessage_fromobserver", atomtype_cant, 0);
  class_addmethod(c, fn(infoHandlemessageFromObserver), "handlemessage_fromobserver", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  g_info = c;
  t_class *o = class_new("trelo.routing.observer", nullptr, fn(observerFree), sizeof(t_trelo_routing_observer),
                         nullptr, 0);
  if (!o) return;
  class_addmethod(o, fn(observerApiSendmessage), "api_sendmessage", atomtype_cant, 0);
  class_addattr(o, attr_offset_new("uniqueid", gensym("symbol"), 0, nullptr, nullptr,
                                   offsetof(t_trelo_routing_observer, uniqueid)));
  class_attr_addattr_parse(o, "uniqueid", "invisible", gensym("long"), 0, "1");
  class_register(gensym("nobox"), o);
  g_observer = o;
}

}  // extern "C"
