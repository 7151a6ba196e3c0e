// The three classes of the routing plug-in, shared by its two files.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "zel/zel.h"

namespace trelo {

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Requests to the device: the address, the selector (empty for none), the
// text in a t_string freed after the call.
void sendRequest(t_object *device, const char *address, const char *selector, const char *text);

// The request channel set for one request or reply, the previous one back
// afterwards.
struct ChannelScope {
  ChannelScope(int32_t &channel, long to) : channel_(channel), was_(channel) { channel_ = (int32_t)to; }
  ~ChannelScope() { channel_ = was_; }
  ChannelScope(const ChannelScope &) = delete;
  ChannelScope &operator=(const ChannelScope &) = delete;

 private:
  int32_t &channel_;
  int32_t was_;
};

// "api_sendmessage" hands its reply to a deferred call tied to the object;
// the strings it made are kept here until the call frees them, so that a
// call dropped with its target leaves nothing behind.
struct PendingReplies {
  std::mutex lock;  // a reply may come from another thread
  std::vector<t_object *> strings;
  // The reply converted to the system's form (a null text counts as
  // empty) and deferred to fn(target, selector string, text string): 0, or
  // -1 when it cannot be converted or made.
  t_atom_long hand(t_object *target, method fn, const char *selector, const char *text);
  void take(t_object *s);
  void freeAll();
};

// Identifiers of a list's entries by position; empty for entries that are
// not dictionaries with one.
using Identifiers = std::vector<std::optional<t_atom_long>>;

}  // namespace trelo

// The observer: a mailbox addressed by "<box path> <unique id>".
struct t_trelo_routing_observer {
  t_object ob;
  t_object *owner;
  t_symbol *uniqueid;
  long channel;
};

struct t_trelo_routing_deviceio_info;

extern "C" {
t_trelo_routing_observer *trelo_routing_observer_new(t_object *owner, long channel);
void trelo_routing_observer_free(t_trelo_routing_observer *x);
t_trelo_routing_deviceio_info *trelo_routing_deviceio_info_new(t_object *owner, t_atom_long id);
void trelo_routing_deviceio_info_initclasses(void);
}
