// The event reporter: describes the calling thread's current event context
// as six atoms (class name, code name, value, the object's class name, its
// patcher's file name and its project's name, "<none>" where there is
// nothing to name). Any message to the reporter sends the description out
// of its outlet as the message "event".

#include "kernel/core/eventreporter_internal.h"

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/interface.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// The codes 0 to 8 index the table directly, so the upper bound in the test must change along with
// the nine names. A code of 2 gives "class_ui"; -1 and 9 both give ps_class_other without touching
// the table.
t_symbol *className(t_atom_long cls) {
  static const char *const names[] = {"class_unknown", "class_startup",   "class_ui",
                                      "class_queue",   "class_scheduler", "class_sysqueue",
                                      "class_audio",   "class_midi",      "class_loading"};
  return cls >= 0 && cls <= 8 ? gensym(names[cls]) : ps_class_other;
}

// Searches by value instead of indexing, so the codes need be neither contiguous nor in the
// table's order. A code without an entry falls through to ps_variant_other.
t_symbol *codeName(t_atom_long code) {
  struct Name {
    t_atom_long code;
    const char *name;
  };
  static const Name names[] = {{EVENTCONTEXT_CODE_NONE, "variant_none"},
                               {EVENTCONTEXT_CODE_COMMAND, "variant_command"},
                               {EVENTCONTEXT_CODE_MOUSE, "variant_mouse"},
                               {EVENTCONTEXT_CODE_KEYBOARD, "variant_keyboard"},
                               {EVENTCONTEXT_CODE_ENTERTEXT, "variant_entertext"},
                               {EVENTCONTEXT_CODE_PAINT, "variant_paint"},
                               {EVENTCONTEXT_CODE_WINDOW, "variant_window"},
                               {EVENTCONTEXT_CODE_CONSTRUCTION, "variant_construction"},
                               {EVENTCONTEXT_CODE_LOADBANG, "variant_loadbang"},
                               {EVENTCONTEXT_CODE_ZELTILDE, "variant_zeltilde"},
                               {EVENTCONTEXT_CODE_TZDV, "variant_tzdv"}};
  for (const Name &n : names)
    if (n.code == code) return gensym(n.name);
  return ps_variant_other;
}

// The symbol of an attribute, or the fallback when it is empty; null when
// it cannot be read.
t_symbol *symbolAttr(t_object *x, const char *attr, const char *whenEmpty) {
  long count = 0;
  t_atom *atoms = nullptr;
  // A failed read, an empty result and a missing array are treated alike: null tells nameObject to
  // leave its output as it was.
  if (object_attr_getvalueof(x, gensym(attr), &count, &atoms) != KERR_NONE || count < 1 || !atoms) {
    sysmem_freeptr(atoms);
    return nullptr;
  }
  // The symbol is taken out before the atoms are released. A value of another type, such as a
  // number, counts as unreadable and is not converted.
  t_symbol *s = atom_gettype(atoms) == atomtype_sym ? atom_getsym(atoms) : nullptr;
  sysmem_freeptr(atoms);
  if (!s) return nullptr;
  return s == ps_ ? gensym(whenEmpty) : s;
}

void nameObject(t_object *x, t_symbol **cls, t_symbol **patcherName, t_symbol **projectName) {
  t_symbol *own = object_classname(x);
  *cls = own ? own : ps_;
  t_object *patcher = nullptr;
  // An object that knows no live patcher may be a patcher itself; then the search for the top
  // patcher starts from it.
  if (object_obex_lookup(x, ps_pound_P, &patcher) != KERR_NONE || !patcher || object_isnogood(patcher))
    patcher = *cls == ps_jpatcher ? x : nullptr;
  t_object *top = patcher ? interface_jpatcher_get_toppatcher(patcher) : nullptr;
  // The project branch below is also reached when no live top patcher was found, which lets a
  // project object report its own name.
  if (top && !object_isnogood(top)) {
    if (t_symbol *s = symbolAttr(top, "filename", "patcher_untitled")) *patcherName = s;
    auto *project = static_cast<t_object *>(object_attr_getobj(top, ps_project));
    if (project && !object_isnogood(project))
      if (t_symbol *s = symbolAttr(project, "name", "project_untitled")) *projectName = s;
  } else if (*cls == ps_project) {
    if (t_symbol *s = symbolAttr(x, "name", "project_untitled")) *projectName = s;
  }
}

}  // namespace

namespace zel::eventcontext {

void describe(t_object *reporter, t_atom out[6]) {
  t_symbol *none = ps_bracket_none;
  t_symbol *cls = none, *code = none, *objectClass = none, *patcher = none, *project = none;
  t_atom_long value = 0;
  t_eventcontext *ec = eventcontext_get();
  if (!ec) {
    object_post(reporter, "no event context");
  } else {
    cls = className(ec->ec_class);
    code = codeName(ec->ec_code);
    value = ec->ec_value;
    // A context can be without an object, because begin was given null or because forgetObject
    // cleared it when the object was freed.
    if (ec->ec_object && !object_isnogood(ec->ec_object)) nameObject(ec->ec_object, &objectClass, &patcher, &project);
  }
  atom_setsym(&out[0], cls);
  atom_setsym(&out[1], code);
  atom_setlong(&out[2], value);
  atom_setsym(&out[3], objectClass);
  atom_setsym(&out[4], patcher);
  atom_setsym(&out[5], project);
}

}  // namespace zel::eventcontext

namespace {

// The object header must stay the first member: object_alloc's result is cast to this type and
// handed out as the object.
struct Reporter {
  t_object ob;
  void *outlet;
};

// Stays null until eventreporter_init succeeds, and doubles as its mark that the class exists.
t_class *g_reporterClass = nullptr;

}  // namespace

extern "C" {

void *eventreporter_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Reporter *>(object_alloc(g_reporterClass));
  if (x) x->outlet = outlet_new(x, nullptr);
  return x;
}

// Ignores the message's name and arguments. The description is made during the call, on the
// sender's thread, so it shows the context in which the message was sent. The atoms live on this
// stack frame and are gone once the outlet call returns.
void eventreporter_anything(Reporter *x, t_symbol *, long, t_atom *) {
  t_atom event[6];
  zel::eventcontext::describe(&x->ob, event);
  outlet_anything(x->outlet, ps_event, 6, event);
}

}  // extern "C"

void eventreporter_init() {
  // Makes repeated calls harmless. The global is set last, so after a failed class_new a later
  // call tries again.
  if (g_reporterClass) return;
  t_class *c = class_new("eventreporter", zel::asMethod(eventreporter_new),
                         nullptr, sizeof(Reporter), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, zel::asMethod(eventreporter_anything), "anything",
                  atomtype_gimme, 0);
  class_register(ps_box, c);
  g_reporterClass = c;
}
