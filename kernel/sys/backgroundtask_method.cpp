// Background method calls: a request whose object field holds a record of
// two messages (the call and its completion) with copies of their atoms.
// The worker sends the first, the completion function the second, and the
// completion frees the record, so a record lives exactly as long as its
// request unless the request is cancelled unrun.

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/backgroundtask_internal.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::backgroundtask {
namespace {

struct MethodCall {
  t_object *target;
  t_symbol *selector;
  long count;
  t_atom *atoms;
  t_object *cbtarget;
  t_symbol *cbselector;
  long cbcount;
  t_atom *cbatoms;
};

MethodCall *recordOf(const t_backgroundtask *r) { return reinterpret_cast<MethodCall *>(r->object); }

// A copy of the atoms in a kernel block; false when it cannot be made.
bool copyAtoms(long count, const t_atom *atoms, long *outcount, t_atom **out) {
  *outcount = 0;
  *out = nullptr;
  if (count <= 0 || !atoms) return true;
  *out = static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom)));
  if (!*out) return false;
  std::memcpy(*out, atoms, (size_t)count * sizeof(t_atom));
  *outcount = count;
  return true;
}

void freeRecord(MethodCall *m) {
  if (!m) return;
  if (m->atoms) sysmem_freeptr(m->atoms);
  if (m->cbatoms) sysmem_freeptr(m->cbatoms);
  sysmem_freeptr(m);
}

// Sends the message as a typed message would go: a missing selector is
// taken from a first symbol atom, else "list"; private methods and methods
// answering through their arguments are not called.
void send(t_object *x, t_symbol *s, long count, t_atom *atoms) {
  if (!s) {
    if (count > 0 && atoms[0].a_type == atomtype_sym) {
      s = atoms[0].a_w.w_sym;
      ++atoms;
      --count;
    } else {
      s = ps_list;
    }
  }
  if (object_isnogood(x)) {
    warn("method %s called on invalid object", s->s_name);
    return;
  }
  t_messlist *m = object_mess(x, s);
  if (!m || !m->function) return;
  char first = m->argtypes[0];
  if (first == atomtype_cant || first == atomtype_gimmeback) return;
  if (first == atomtype_gimme || (first >= atomtype_defer && first <= atomtype_usurp_low))
    zel::invoke(m->function, x, s, count, atoms);
  else
    typedmess_fun(x, m, s, count, atoms);
}

void callTask(t_object *record, void *, t_backgroundtask *) {
  auto *m = reinterpret_cast<MethodCall *>(record);
  send(m->target, m->selector, m->count, m->atoms);
}

void callCompletion(t_object *record, void *, t_backgroundtask *) {
  auto *m = reinterpret_cast<MethodCall *>(record);
  if (m->cbtarget) send(m->cbtarget, m->cbselector, m->cbcount, m->cbatoms);
  freeRecord(m);
}

}  // namespace

bool isMethodCall(const t_backgroundtask *r) { return r && r->task == callTask; }

bool methodCallInvolves(const t_backgroundtask *r, const t_object *x) {
  const MethodCall *m = recordOf(r);
  return m && (m->target == x || m->cbtarget == x);
}

t_object *methodCallTarget(const t_backgroundtask *r) {
  const MethodCall *m = recordOf(r);
  return m ? m->target : nullptr;
}

void freeMethodCall(t_backgroundtask *r) {
  freeRecord(recordOf(r));
  r->object = nullptr;
}

}  // namespace zel::backgroundtask

using namespace zel::backgroundtask;

extern "C" long backgroundtask_execute_method(t_object *target, t_symbol *selector, long count,
                                              t_atom *atoms, t_object *cbtarget,
                                              t_symbol *cbselector, long cbcount, t_atom *cbatoms,
                                              t_backgroundtask **request, long flags) {
  if (request) *request = nullptr;
  auto *m = static_cast<MethodCall *>(sysmem_newptrclear(sizeof(MethodCall)));
  if (!m) return -1;
  m->target = target;
  m->selector = selector;
  m->cbtarget = cbtarget;
  m->cbselector = cbselector;
  if (!copyAtoms(count, atoms, &m->count, &m->atoms) ||
      !copyAtoms(cbcount, cbatoms, &m->cbcount, &m->cbatoms)) {
    freeRecord(m);
    return -1;
  }
  long rc = backgroundtask_execute(reinterpret_cast<t_object *>(m), nullptr, callTask, callCompletion,
                                   request, flags);
  if (rc != 0) freeRecord(m);
  return rc;
}
