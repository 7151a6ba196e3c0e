// route (second name "routepass") and messfilt: a message compared with
// match values and sent, whole or less its first word, out of the outlet of
// every value it matches, or unchanged out of the rightmost (reject) outlet.
// Invariant: argument k owns outlet k; the reject outlet is the rightmost.

#include <cstring>
#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Routes a message by comparing it with stored values. In route, each input handler first offers
// its input to storeMatch, which consumes anything from a right inlet; otherwise the handler walks
// the entries from 0 up, sends to those that match, and falls back to reject when none did. Lists
// and words that lose their first item leave through sendRest. messfilt compares just the message
// name, keeps its outlets in fixed arrays and walks them from the last argument down through
// forEachMatch.
struct RouteEntry {
  t_atom match;
  void *outlet;
};

// Owns two separate allocations, entries and proxies, which routeFree releases. count stays within
// 1 and 32767. proxies has one slot more than entries, so that an inlet number indexes it
// directly; slot 0 stays null.
struct t_route {
  t_object ob;
  void *reject;
  short count;
  void **proxies;  // inlets 1 .. count
  RouteEntry *entries;
  char pass;
};

t_class *g_route = nullptr;
t_class *g_messfilt = nullptr;

void *routeNew(t_symbol *s, long argc, t_atom *argv) {
  std::vector<t_atom> matches(argv, argv + (argc > 0 ? argc : 0));
  // Without arguments the box behaves as if 0 had been typed, so there is at least one entry.
  if (matches.empty()) matches.push_back(t_atom{atomtype_long, {0}});
  // count and the loops over it are short, so the list is cut to what a short can hold.
  if (matches.size() > 32767) matches.resize(32767);
  auto *x = static_cast<t_route *>(object_alloc(g_route));
  if (!x) return nullptr;
  x->count = (short)matches.size();
  // Both box names create this class; the name typed decides whether a match keeps its first word.
  x->pass = s == ps_routepass;
  x->entries = static_cast<RouteEntry *>(sysmem_newptrclear(x->count * (long)sizeof(RouteEntry)));
  x->proxies = static_cast<void **>(sysmem_newptrclear((x->count + 1) * (long)sizeof(void *)));
  // freeobject runs routeFree on the half-built object. That works because count is already set
  // and the proxy slots were cleared, so the loop there finds nulls.
  if (!x->entries || !x->proxies) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Max puts a new inlet or outlet to the left of those already made. Both loops therefore count
  // down, and reject is created before the entry outlets to end up rightmost.
  for (short k = x->count; k >= 1; --k) x->proxies[k] = proxy_new(x, k, nullptr);
  x->reject = outlet_new(x, nullptr);
  for (short k = x->count - 1; k >= 0; --k) {
    x->entries[k].match = matches[k];
    x->entries[k].outlet = outlet_new(x, nullptr);
  }
  return x;
}

void routeFree(t_route *x) {
  if (x->proxies)
    for (short k = 1; k <= x->count; ++k)
      if (x->proxies[k]) freeobject(static_cast<t_object *>(x->proxies[k]));
  sysmem_freeptr(x->proxies);
  sysmem_freeptr(x->entries);
}

bool isSym(const t_atom &a, t_symbol *s) { return a.a_type == atomtype_sym && a.a_w.w_sym == s; }

// A message in a right inlet replaces a match value; true when it did.
bool storeMatch(t_route *x, const t_atom &value) {
  // Inlet 0 is the left one, where input is routed. Inlet k replaces entry k - 1, type included:
  // the word int sent there turns that entry into one that catches all ints.
  long in = (long)proxy_getinlet(&x->ob);
  if (in <= 0) return false;
  if (in <= x->count) x->entries[in - 1].match = value;
  return true;
}

void routeInt(t_route *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  if (storeMatch(x, a)) return;
  // There is no early exit, so equal values both fire: with arguments 5 5, an int 5 sends two
  // bangs and nothing from reject.
  bool matched = false;
  for (short k = 0; k < x->count; ++k) {
    const t_atom &m = x->entries[k].match;
    if (isSym(m, ps_int)) {
      zel::outlet::sendInt(x->entries[k].outlet, n);
      // Types must agree here: int 3 does not match a stored 3.0, although a list that begins with
      // 3 does. On a match the number itself counts as the first word, so dropping it leaves a
      // bang.
      matched = true;
    } else if (m.a_type == atomtype_long && m.a_w.w_long == n) {
      if (x->pass) zel::outlet::sendInt(x->entries[k].outlet, n);
      else zel::outlet::sendBang(x->entries[k].outlet);
      matched = true;
    }
  }
  if (!matched) zel::outlet::sendInt(x->reject, n);
}

void routeFloat(t_route *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  if (storeMatch(x, a)) return;
  bool matched = false;
  for (short k = 0; k < x->count; ++k) {
    const t_atom &m = x->entries[k].match;
    if (isSym(m, ps_float)) {
      zel::outlet::sendFloat(x->entries[k].outlet, f);
      matched = true;
    } else if (m.a_type == atomtype_float && m.a_w.w_float == f) {
      if (x->pass) zel::outlet::sendFloat(x->entries[k].outlet, f);
      else zel::outlet::sendBang(x->entries[k].outlet);
      matched = true;
    }
  }
  if (!matched) zel::outlet::sendFloat(x->reject, f);
}

// Numbers of a list compare through single precision.
bool listMatches(const t_atom &m, const t_atom &first) {
  switch (m.a_type) {
    case atomtype_long:
      if (first.a_type == atomtype_long) return first.a_w.w_long == m.a_w.w_long;
      // In a mixed pair only the integer is narrowed: a stored 16777217 becomes 16777216 and so
      // matches a list that begins with 16777216.0. Pairs of the same type compare in full.
      return first.a_type == atomtype_float && first.a_w.w_float == (double)(float)m.a_w.w_long;
    case atomtype_float:
      if (first.a_type == atomtype_float) return first.a_w.w_float == m.a_w.w_float;
      return first.a_type == atomtype_long && (double)(float)first.a_w.w_long == m.a_w.w_float;
    case atomtype_sym:
      // The word list catches lists that open with a number. It does not match the symbol list as
      // a first item.
      if (m.a_w.w_sym == ps_list) return isNumber(&first);
      return isSym(first, m.a_w.w_sym);
    default:
      return false;
  }
}

// What a match sends when the first word is dropped.
void sendRest(void *out, long argc, t_atom *argv) {
  // With the value 5, the list 5 sends a bang, 5 7 sends the single item 7, and 5 7 8 sends the
  // list 7 8.
  if (argc <= 0) zel::outlet::sendBang(out);
  else if (argc == 1) outletAtom(out, argv);
  else outletAtoms(out, argc, argv);
}

void routeList(t_route *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0) return;
  // A list in a right inlet stores its first item and ignores the rest. The empty list has
  // returned by now, so argv[0] exists.
  if (storeMatch(x, argv[0])) return;
  bool matched = false;
  for (short k = 0; k < x->count; ++k) {
    const t_atom &m = x->entries[k].match;
    if (!listMatches(m, argv[0])) continue;
    matched = true;
    void *out = x->entries[k].outlet;
    // A match on the word list keeps the whole list even without pass, since its first item is
    // data and not the word that was matched.
    if (x->pass || isSym(m, ps_list)) outlet_list(out, nullptr, (short)argc, argv);
    else sendRest(out, argc - 1, argv + 1);
  }
  if (!matched) outlet_list(x->reject, nullptr, (short)argc, argv);
}

void routeAnything(t_route *x, t_symbol *s, long argc, t_atom *argv) {
  t_atom a;
  atom_setsym(&a, s);
  // The message name is stored and its arguments are dropped. A bang arrives here too and is
  // stored as the symbol bang.
  if (storeMatch(x, a)) return;
  bool matched = false;
  for (short k = 0; k < x->count; ++k) {
    if (!isSym(x->entries[k].match, s)) continue;
    matched = true;
    void *out = x->entries[k].outlet;
    if (x->pass) outlet_anything(out, s, (short)argc, argv);
    else sendRest(out, argc, argv);
  }
  if (!matched) outlet_anything(x->reject, s, (short)argc, argv);
}

void routeBang(t_route *x) { routeAnything(x, ps_bang, 0, nullptr); }

void routeAssist(t_route *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) {
    // Inlets are off by one from entries because inlet 0 takes the input: inlet k describes entry
    // k - 1, while outlet k describes entry k.
    if (arg == 0) assistf(dst, "Number or list to be Routed");
    else if (arg <= x->count) assistf(dst, "Change Selector for Match %s", atom_string(&x->entries[arg - 1].match));
  } else if (arg >= 0 && arg < x->count) {
    assistf(dst, "Outputs if Input Matches %s", atom_string(&x->entries[arg].match));
  } else {
    assistf(dst, "Input if Input Doesn't Match");
  }
}

void routeHelpname(t_route *x, char *dst) {
  if (dst) std::snprintf(dst, kAssistSize, "%s", x->pass ? "routepass" : "route");
}

// ---- messfilt

constexpr short kMessfiltMax = 10;

// Everything sits inside the object, so no free function is registered. Slots at count and above
// are unused.
struct t_messfilt {
  t_object ob;
  short count;
  void *reject;
  void *outlets[kMessfiltMax];
  t_symbol *selectors[kMessfiltMax];
};

void *messfiltNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_messfilt *>(object_alloc(g_messfilt));
  if (!x) return nullptr;
  // Arguments past the tenth are ignored. Unlike route, no arguments means no entries, and all
  // input goes to reject.
  x->count = (short)(argc < kMessfiltMax ? (argc > 0 ? argc : 0) : kMessfiltMax);
  for (short k = 0; k < x->count; ++k)
    x->selectors[k] = argv[k].a_type == atomtype_sym ? argv[k].a_w.w_sym : gensym(atom_string(argv + k));
  x->reject = outlet_new(x, nullptr);
  for (short k = x->count - 1; k >= 0; --k) x->outlets[k] = outlet_new(x, nullptr);
  return x;
}

// The entries of the selector, last argument first; false when none.
template <typename Send>
bool forEachMatch(t_messfilt *x, t_symbol *s, Send send) {
  bool matched = false;
  // Counting down fires the outlets from right to left when a selector is repeated, the reverse of
  // route.
  for (short k = x->count - 1; k >= 0; --k) {
    if (x->selectors[k] != s) continue;
    matched = true;
    send(x->outlets[k]);
  }
  return matched;
}

void messfiltBang(t_messfilt *x) {
  if (!forEachMatch(x, ps_bang, [](void *o) { zel::outlet::sendBang(o); })) zel::outlet::sendBang(x->reject);
}

void messfiltInt(t_messfilt *x, t_atom_long n) {
  if (!forEachMatch(x, ps_int, [n](void *o) { zel::outlet::sendInt(o, n); })) zel::outlet::sendInt(x->reject, n);
}

void messfiltFloat(t_messfilt *x, double f) {
  if (!forEachMatch(x, ps_float, [f](void *o) { zel::outlet::sendFloat(o, f); })) zel::outlet::sendFloat(x->reject, f);
}

void messfiltList(t_messfilt *x, t_symbol *, long argc, t_atom *argv) {
  auto send = [argc, argv](void *o) { outlet_list(o, nullptr, (short)argc, argv); };
  if (!forEachMatch(x, ps_list, send)) outlet_list(x->reject, nullptr, (short)argc, argv);
}

void messfiltAnything(t_messfilt *x, t_symbol *s, long argc, t_atom *argv) {
  // A match drops the name: foo 1 2 leaves as the list 1 2, and foo alone as a bang. The reject
  // outlet gets the message with its name.
  if (!forEachMatch(x, s, [argc, argv](void *o) { sendRest(o, argc, argv); }))
    outlet_anything(x->reject, s, (short)argc, argv);
}

void messfiltAssist(t_messfilt *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) assistf(dst, "Message to be Routed");
  else if (arg >= 0 && arg < x->count) assistf(dst, "Message Arguments if Message is %s", x->selectors[arg]->s_name);
  else assistf(dst, "Input Message if Message Doesn't Match");
}

void makeMessfilt() {
  t_class *c = class_new("messfilt", asMethod(messfiltNew), nullptr, sizeof(t_messfilt), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(messfiltBang), "bang", 0);
  class_addmethod(c, asMethod(messfiltInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(messfiltFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(messfiltList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(messfiltAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(messfiltAssist), "assist", atomtype_cant, 0);
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_box, c);
  g_messfilt = c;
}

}  // namespace

void route_initclass() {
  t_class *c = class_new("route", asMethod(routeNew), asMethod(routeFree), sizeof(t_route), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(routeInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(routeList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(routeFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(routeAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(routeBang), "bang", 0);
  class_addmethod(c, asMethod(routeAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(routeHelpname), "helpname", atomtype_cant, 0);
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_box, c);
  class_alias(c, ps_routepass);
  g_route = c;
  // Reached only once route itself is registered; if class_new fails above, messfilt is not made
  // either.
  makeMessfilt();
}

}  // namespace zel::message
