// What documentation and drawing code ask of wrapped boxes (their class
// records, which selectors are attributes, left out or grouped, and their
// attribute names), and two ways of running a message on the main thread.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rvx/rvx_box.h"
#include "rvx_box_internal.h"
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/systhread.h"
#include "zel/typedmess.h"

namespace {

std::mutex g_classexLock;
// Guarded by g_classexLock. The unique_ptr keeps each record at a fixed address, so a pointer
// handed out stays good when later insertions rehash the map.
std::unordered_map<void *, std::unique_ptr<t_zel_rvx_classex>> g_classex;

// The object whose selectors answer: the box's engine object, else x.
t_object *subjectOf(void *x) {
  if (!x) return nullptr;
  if (void *engine = zel_rvx_obex_rvxob_get(x)) return static_cast<t_object *>(engine);
  return static_cast<t_object *>(x);
}

// The mark is read as an attribute of the method's own object, found through the class of the
// subject. An unknown selector and a mark that is absent or zero all answer 0.
long methodMark(void *x, t_symbol *s, const char *mark) {
  t_object *o = subjectOf(x);
  if (!o || !s) return 0;
  t_object *m = class_getmethod_object(object_class(o), s);
  return m && object_attr_getlong(m, gensym(mark)) ? 1 : 0;
}

// ---- usurping calls: the newest atoms of each (object, selector) queued.
std::mutex g_usurpLock;
// An entry here means a runUsurped call is already in the queue for that pair, so the queue holds
// one call however many messages come in. The key is the object's address, which is why
// usurpForget must drop it when the box goes.
std::unordered_map<void *, std::unordered_map<t_symbol *, std::vector<t_atom>>> g_usurp;

// The queued call carries no atoms of its own: they are fetched here, at run time, so the newest
// ones are used. A missing entry means the box was forgotten meanwhile, and nothing is sent.
void runUsurped(t_object *x, t_symbol *s, short, t_atom *) {
  std::vector<t_atom> atoms;
  {
    std::lock_guard<std::mutex> hold(g_usurpLock);
    auto box = g_usurp.find(x);
    if (box == g_usurp.end()) return;
    auto pending = box->second.find(s);
    if (pending == box->second.end()) return;
    // The entry is taken out before the message is sent, and the lock is released too. The method
    // may then usurp the same selector again: that queues a fresh run instead of deadlocking or
    // being lost.
    atoms = std::move(pending->second);
    box->second.erase(pending);
    if (box->second.empty()) g_usurp.erase(box);
  }
  typedmess(x, s, (long)atoms.size(), atoms.data());
}

void runDeferred(t_object *x, t_symbol *s, short count, t_atom *atoms) { typedmess(x, s, count, atoms); }

}  // namespace

t_zel_rvx_classex *rvx::classexMake(void *box_class) {
  if (!box_class) return nullptr;
  std::lock_guard<std::mutex> hold(g_classexLock);
  auto &slot = g_classex[box_class];
  if (!slot) slot.reset(new t_zel_rvx_classex{nullptr, 0, 0});
  return slot.get();
}

t_symbol *rvx::boxEngineName(void *box) {
  auto *engine = static_cast<t_object *>(zel_rvx_obex_rvxob_get(box));
  if (!engine) return nullptr;
  // An engine object whose name attribute is null or empty falls through to the registry lookup
  // below.
  if (object_attr_get(engine, gensym("name"))) {
    t_symbol *name = object_attr_getsym(engine, gensym("name"));
    if (name && *name->s_name) return name;
  }
  return rvx_object_findregisteredbyptr(engine);
}

void rvx::usurpForget(void *box) {
  std::lock_guard<std::mutex> hold(g_usurpLock);
  g_usurp.erase(box);
}

extern "C" {

// Unlike classexMake this never creates a record, so a class that was never wrapped answers null
// and callers must check for it.
t_zel_rvx_classex *zel_rvx_classex_get(void *box_class) {
  std::lock_guard<std::mutex> hold(g_classexLock);
  auto found = g_classex.find(box_class);
  return found == g_classex.end() ? nullptr : found->second.get();
}

long zel_rvx_method_is_attr(void *x, t_symbol *s) {
  t_object *o = subjectOf(x);
  if (!o || !s) return 0;
  if (object_attr_get(o, s)) return 1;
  // The selector "getsize" counts when "size" is an attribute; a bare "get" does not, since
  // nothing follows the prefix.
  return std::strncmp(s->s_name, "get", 3) == 0 && s->s_name[3] && object_attr_get(o, gensym(s->s_name + 3)) ? 1 : 0;
}

long zel_rvx_method_is_undocumented(void *x, t_symbol *s) {
  t_object *o = subjectOf(x);
  if (!o || !s) return 0;
  if (methodMark(x, s, "undocumented") || methodMark(x, s, "obsolete")) return 1;
  t_messlist *m = class_mess(object_class(o), s);
  return m && (unsigned char)m->argtypes[0] == atomtype_cant ? 1 : 0;
}

long zel_rvx_method_is_groupreference(void *x, t_symbol *s) { return methodMark(x, s, "groupreference"); }

t_zel_err zel_rvx_obex_attrlist_get(void *x, long *count, t_symbol ***names) {
  t_object *o = subjectOf(x);
  if (!o || !count || !names) return KERR_BADPTR;
  return object_attr_getnames(o, count, names);
}

void zel_defer_method(void *x, t_symbol *s, long count, t_atom *atoms) {
  if (!x || !s) return;
  if (systhread_ismainthread()) {
    typedmess(static_cast<t_object *>(x), s, count, atoms);
    return;
  }
  // The queue takes a short count, so the value is clamped before the cast: 40000 atoms become
  // 32767, and -1 becomes 0.
  defer(x, rvx::asMethod(runDeferred), s, (short)std::min<long>(std::max<long>(count, 0), SHRT_MAX), atoms);
}

void zel_rvx_usurp_method(void *x, t_symbol *s, long count, t_atom *atoms) {
  if (!x || !s) return;
  // Copied before the lock is taken, since the caller's atoms need not outlive this call. Null
  // atoms or a count of zero or less give an empty list.
  std::vector<t_atom> copy(atoms && count > 0 ? atoms : nullptr, atoms && count > 0 ? atoms + count : nullptr);
  bool queued = false;
  {
    std::lock_guard<std::mutex> hold(g_usurpLock);
    auto &perBox = g_usurp[x];
    // Must be asked before the assignment below, which creates the entry. With 1, 2 and 3 sent
    // under one selector before the queue runs, only the first call queues, and the method hears
    // just 3.
    queued = perBox.count(s) != 0;
    perBox[s] = std::move(copy);
  }
  if (!queued) defer_low(x, rvx::asMethod(runUsurped), s, 0, nullptr);
}

}  // extern "C"
