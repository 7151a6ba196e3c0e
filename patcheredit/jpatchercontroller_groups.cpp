// The box-group edits: create, delete, append and remove as undoable steps,
// and the view-side callers that run them (freeing the groups of boxes
// that go, grouping pasted boxes). Invocations name boxes by monikers, so
// they find boxes made again by an undo. An edit the groups refuse leaves
// nothing behind: its invocations are recorded only after the change took.

#include <vector>

#include "zel/host/jpatcher.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/jboxgroup.h"

namespace zel::patcheredit {
namespace {

namespace nb = links;

// All four edits run through runEdit; the value selects the message, the minimum number of boxes,
// the group call and the way the undo step is built.
enum class Edit { Create, Delete, Append, Remove };

struct EditForm {
  const char *message;
  long least;  // fewest boxes the edit accepts
};

// The message serves both as the redo invocation's name and as the key of the transaction's title.
// The minimum is tested against the boxes that resolve, not the atoms passed.
EditForm formOf(Edit e) {
  switch (e) {
    case Edit::Create: return {"boxgroup_create", 2};
    case Edit::Delete: return {"boxgroup_delete", 1};
    case Edit::Append: return {"boxgroup_append", 2};
    case Edit::Remove: return {"boxgroup_remove", 1};
  }
  return {"", 1};
}

// Atoms that name nothing are dropped, and the others become plain object atoms in the same order,
// so the result may be shorter than count.
std::vector<t_atom> resolved(Controller *x, long count, t_atom *boxes) {
  std::vector<t_atom> out;
  for (long i = 0; i < count; ++i)
    if (t_object *b = resolve(x, boxes + i)) {
      t_atom a;
      atom_setobj(&a, b);
      out.push_back(a);
    }
  return out;
}

t_object *invocationFor(Controller *x, const char *message, long count, t_atom *boxes) {
  return jpatchercontroller_jboxgroup_newinvocation(&x->ob, gensym(message), count, boxes);
}

// The change itself; the report is what the undo needs (added boxes for an
// append, the former members for a remove).
long change(Controller *x, Edit e, std::vector<t_atom> &boxes, long *reportcount, t_atom **report) {
  t_object *view = jpatcher_get_firstview(x->patcher);
  const long n = (long)boxes.size();
  switch (e) {
    case Edit::Create: return jboxgroup_newforpatcherview(view, x->patcher, n, boxes.data());
    // Delete asks for no report, because its undo step is built from the box list before the call.
    case Edit::Delete: return jboxgroup_removeboxes(x->patcher, view, n, boxes.data(), nullptr, nullptr);
    case Edit::Append: return jboxgroup_appendboxes(x->patcher, view, n, boxes.data(), reportcount, report);
    case Edit::Remove: return jboxgroup_removeboxes(x->patcher, view, n, boxes.data(), reportcount, report);
  }
  return -1;
}

// Outside recording, the edit is just applied. While recording, the undo and redo invocations are
// built around the change but held back until it succeeds. The result is 0 on success, -1 for too
// few boxes, else the code of the group call.
long runEdit(Controller *x, Edit e, long argc, t_atom *argv) {
  const EditForm form = formOf(e);
  // A null controller is harmless here, as resolve then returns null for each atom and the list
  // stays empty; the test below turns it away.
  std::vector<t_atom> boxes = resolved(x, argc, argv);
  if (!x || (long)boxes.size() < form.least) return -1;
  long reportcount = 0;
  t_atom *report = nullptr;
  if (!recording(x)) {
    const long r = change(x, e, boxes, &reportcount, &report);
    sysmem_freeptr(report);
    return r;
  }
  const long n = (long)boxes.size();
  // Create and delete record the state before the change.
  t_object *undo = nullptr;
  // Create and delete are each other's inverse over the same boxes: creating a group of three
  // records a "boxgroup_delete" of those three.
  if (e == Edit::Create) undo = invocationFor(x, "boxgroup_delete", n, boxes.data());
  if (e == Edit::Delete) undo = invocationFor(x, "boxgroup_create", n, boxes.data());
  t_object *redo = invocationFor(x, form.message, n, boxes.data());
  jpatchercontroller_begintransaction_localized(&x->ob, gensym(form.message));
  const long r = change(x, e, boxes, &reportcount, &report);
  // Only the boxes actually added may be taken out again. If A, B and C are appended and the
  // report holds just C, undo removes C and leaves A and B grouped. An empty report leaves undo
  // null, which record ignores.
  if (e == Edit::Append && reportcount > 0) undo = invocationFor(x, "boxgroup_remove", reportcount, report);
  if (e == Edit::Remove && reportcount > 0) undo = invocationFor(x, "boxgroup_append", reportcount, report);
  sysmem_freeptr(report);
  // Neither invocation has been handed to a list yet, so both are freed here, and the command
  // opened above is still closed before the error is returned.
  if (r != 0) {
    if (undo) freeobject(undo);
    if (redo) freeobject(redo);
    jpatchercontroller_wrapper_end(&x->ob, 1);
    return r;
  }
  // From here the invocations belong to the command's lists, or are freed by record if there is
  // none, so they must not be touched or freed afterwards.
  record(x, false, undo);
  record(x, true, redo);
  jpatchercontroller_endtransaction(&x->ob);
  return 0;
}

long methodCreate(Controller *x, t_symbol *, long argc, t_atom *argv) { return runEdit(x, Edit::Create, argc, argv); }
long methodDelete(Controller *x, t_symbol *, long argc, t_atom *argv) { return runEdit(x, Edit::Delete, argc, argv); }
long methodAppend(Controller *x, t_symbol *, long argc, t_atom *argv) { return runEdit(x, Edit::Append, argc, argv); }
long methodRemove(Controller *x, t_symbol *, long argc, t_atom *argv) { return runEdit(x, Edit::Remove, argc, argv); }

// A null list gives an empty vector. The atoms hold the objects themselves, so the vector stays
// usable after the list is gone only while those objects live.
std::vector<t_atom> atomsOfList(t_linklist *groups) {
  std::vector<t_atom> out;
  for (long i = 0; groups && i < (long)linklist_getsize(groups); ++i) {
    t_atom a;
    atom_setobj(&a, linklist_getindex(groups, i));
    out.push_back(a);
  }
  return out;
}

// The members of a group as a new block (the caller frees it).
long membersOf(t_object *group, t_atom **atoms) {
  // Count and block start empty, so a group that does not answer the message yields no members.
  long n = 0;
  *atoms = nullptr;
  object_method(group, ps_getboxes, &n, atoms);
  return n;
}

// A null view, or one without a patcher, gives null, which callers must test.
t_object *controllerOfView(t_object *view) {
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

}  // namespace

void addGroupEdits(t_class *c) {
  // The names must match those in formOf and the inverse names in runEdit, because undo and redo
  // reach these methods by sending them.
  class_addmethod(c, asMethod(methodCreate), "boxgroup_create", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodDelete), "boxgroup_delete", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodAppend), "boxgroup_append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(methodRemove), "boxgroup_remove", atomtype_gimme, 0);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

// The edit is fixed by the function, so the message symbol is ignored here and in the three that
// follow.
long jpatchercontroller_jboxgroup_create_imp(t_object *controller, t_symbol *, long argc, t_atom *argv) {
  return runEdit(asController(controller), Edit::Create, argc, argv);
}
long jpatchercontroller_jboxgroup_delete_imp(t_object *controller, t_symbol *, long argc, t_atom *argv) {
  return runEdit(asController(controller), Edit::Delete, argc, argv);
}
long jpatchercontroller_jboxgroup_append_imp(t_object *controller, t_symbol *, long argc, t_atom *argv) {
  return runEdit(asController(controller), Edit::Append, argc, argv);
}
long jpatchercontroller_jboxgroup_remove_imp(t_object *controller, t_symbol *, long argc, t_atom *argv) {
  return runEdit(asController(controller), Edit::Remove, argc, argv);
}

long jpatchercontroller_jboxgroup_create(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_jboxgroup_create_imp(controller, ps_boxgroup_create, count, boxes);
}
long jpatchercontroller_jboxgroup_delete(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_jboxgroup_delete_imp(controller, ps_boxgroup_delete, count, boxes);
}
long jpatchercontroller_jboxgroup_append(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_jboxgroup_append_imp(controller, ps_boxgroup_append, count, boxes);
}
long jpatchercontroller_jboxgroup_remove(t_object *controller, long count, t_atom *boxes) {
  return jpatchercontroller_jboxgroup_remove_imp(controller, ps_boxgroup_remove, count, boxes);
}

// Each atom is resolved and then turned into a moniker, and those that fail either step are left
// out: four atoms with one stale box give three arguments. An invocation is built even when none
// remain.
t_object *jpatchercontroller_jboxgroup_newinvocation(t_object *controller, t_symbol *message, long count,
                                                     t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || !message) return nullptr;
  std::vector<t_atom> monikers;
  for (long i = 0; i < count; ++i)
    if (t_object *m = monikerFor(x, resolve(x, boxes + i))) {
      t_atom a;
      atom_setobj(&a, m);
      monikers.push_back(a);
    }
  return invocationOf(x, message->s_name, (long)monikers.size(), monikers.data());
}

// This records a group that already exists and changes no group itself. It needs an open command,
// and at least two boxes, the same minimum that replaying "boxgroup_create" demands.
t_zel_err jpatchercontroller_jboxgroup_newcreateinvocations(t_object *controller, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || !x->opencommand || count < 2) return -1;
  record(x, true, jpatchercontroller_jboxgroup_newinvocation(controller, ps_boxgroup_create, count, boxes));
  record(x, false, jpatchercontroller_jboxgroup_newinvocation(controller, ps_boxgroup_delete, count, boxes));
  return 0;
}

// The logged groups have been made already, so only their invocations are added, all inside one
// transaction that undoes them together. With an empty log, or outside recording, no transaction
// is opened.
t_zel_err jpatchercontroller_processnewgroups(t_object *controller) {
  Controller *x = asController(controller);
  const long n = jboxgroup_loggedgroupscount();
  if (!x || n <= 0 || !recording(x)) return 0;
  jpatchercontroller_begintransaction_localized(controller, ps_boxgroup_create_wrapper);
  for (long i = 0; i < n; ++i) {
    // Both are reset for each group, so a failed lookup cannot free the previous group's block
    // again.
    long count = 0;
    t_atom *boxes = nullptr;
    if (jboxgroup_boxes_forloggedgroup(i, &count, &boxes) == 0)
      jpatchercontroller_jboxgroup_newcreateinvocations(controller, count, boxes);
    sysmem_freeptr(boxes);
  }
  jpatchercontroller_endtransaction(controller);
  return 0;
}

// If losing the boxes would dissolve no group, they are simply removed from theirs. Otherwise each
// group that would go is deleted through its full member list. In a group of A and B, losing A
// dooms the group, so the delete names both and its undo can create the pair again.
t_zel_err jpatchercontroller_freegroups_forboxes(t_object *controller, long count, t_atom *boxes) {
  Controller *x = asController(controller);
  if (!x || count <= 0 || !boxes) return 0;
  t_linklist *doomed = nullptr;
  const long n = jboxgroup_wouldbedeleted(x->patcher, count, boxes, &doomed);
  // The groups are copied out first because the loop below still needs them after the list is
  // released.
  const std::vector<t_atom> groups = atomsOfList(doomed);
  if (doomed) linklist_chuck(doomed);
  if (n == 0) {
    jpatchercontroller_jboxgroup_remove(controller, count, boxes);
  } else {
    // Each doomed group goes with all its members, so that the undo makes
    // it again whole (a lone removed box cannot make a group).
    if (n > 1) jpatchercontroller_wrapper_begin(controller, "boxgroup_delete_wrapper");
    // With two or more groups the wrapper makes the separate deletes one undo step. The first
    // refusal stops the loop, yet the wrapper is still closed after it.
    for (const t_atom &g : groups) {
      t_atom *members = nullptr;
      const long m = membersOf(static_cast<t_object *>(atom_getobj(&g)), &members);
      const long r = jpatchercontroller_jboxgroup_delete(controller, m, members);
      sysmem_freeptr(members);
      if (r != 0) break;
    }
    if (n > 1) jpatchercontroller_wrapper_end(controller, 0);
  }
  // Numbering is brought up to date after either branch, whether or not the edits succeeded; only
  // the early return for missing input skips it.
  jboxgroup_renumber(x->patcher);
  return 0;
}

t_zel_err patcherview_freegroup_withboxes(t_object *view, long count, t_atom *boxes) {
  t_object *controller = controllerOfView(view);
  if (!controller) return -1;
  return jpatchercontroller_freegroups_forboxes(controller, count, boxes);
}

// Every failure becomes -1: no controller, an empty selection, or an append the groups refuse. The
// caller below relies on this to decide whether to make a new group instead.
t_zel_err patcherview_appendtogroup(t_object *view) {
  t_object *controller = controllerOfView(view);
  t_atom *selected = nullptr;
  const long n = controller ? nb::view_selection(view, "selectedboxes", &selected) : 0;
  const long r = n > 0 ? jpatchercontroller_jboxgroup_append(controller, n, selected) : -1;
  sysmem_freeptr(selected);
  return r == 0 ? 0 : -1;
}

// Appending the selection to a group is tried first, and a success ends the work there. Only when
// that fails are the patcher's new objects gathered into a group of their own, which takes at
// least two of them.
t_zel_err patcherview_newgroup_fromnewobjects(t_object *view) {
  t_object *controller = controllerOfView(view);
  if (!controller) return -1;
  if (patcherview_appendtogroup(view) == 0) return 0;
  t_object *patcher = static_cast<t_object *>(object_attr_getobj(view, ps_patcher));
  long n = 0;
  t_atom *made = nullptr;
  if (jpatcher_getnewobjects(patcher, &n, &made) != 0 || n < 2) {
    sysmem_freeptr(made);
    return -1;
  }
  const long r = jpatchercontroller_jboxgroup_create(controller, n, made);
  sysmem_freeptr(made);
  return r == 0 ? 0 : -1;
}

}  // extern "C"
