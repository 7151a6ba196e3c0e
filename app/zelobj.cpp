// The application object: the class "zel" in "nobox", its one instance and
// the names it is published under. zel_initclass adds the message families
// in a fixed order (the families of files, diagnostics and environment
// messages take their places below when they are built), then the instance
// attributes, then the registration hooks of "zel" (zelobj_hooks.cpp keeps
// their order). The instance is never freed.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/app_neighbours_internal.h"
#include "app/interface.h"
#include "app/zelobj_internal.h"
#include "app/zelobj_documents.h"
#include "zel/host/method.h"
#include "zel/jdialog.h"
#include "zel/jgraphics_color.h"
#include "zel/host/dispatch.h"
#include "zel/host/preferences.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;
using zel::app::Listed;

// Builds the application class and its single instance, then publishes that instance under its
// symbols. m_obj_init drives it: zel_initclass fills the class and stores it in g_class, zel_new
// allocates from g_class, and bindNames makes the result reachable. While the class is being
// filled, g_undocumentedRegion tells addMessages how to mark each message, and documentedMessages
// later reads those marks. At run time zel_notify receives notices and passes them to the document
// or plug-in scan code. The globals have no lock.
t_class *g_class = nullptr;
t_zelobj *g_instance = nullptr;
// Mirrors the sticky "undocumented" attribute on the class, so addMessages knows what a new method
// gets by itself. Change it only through setUndocumentedRegion, or the two drift apart.
bool g_undocumentedRegion = false;

// ---- attributes

enum AttrExtra : unsigned { kNone = 0, kDefault = 1, kPaint = 2, kDocumented = 4 };

// One row per attribute that is a single field of t_zelobj. The type name must agree with the C
// type at the offset, because values are read and written there by that type.
struct AttrRow {
  const char *name;
  const char *type;
  long flags;
  size_t offset;
  unsigned extra;
  // Read only when extra contains kDefault; rows without that bit leave it null.
  const char *defaultText;
};

constexpr long kUserCantSet = attrflag_user_set_closed;

const AttrRow kAttributes[] = {
    {"activewindow", "object", kUserCantSet, offsetof(t_zelobj, activewindow), kNone, nullptr},
    {"activenonfloatingwindow", "object", kUserCantSet, offsetof(t_zelobj, activenonfloatingwindow), kNone, nullptr},
    {"eventinterval", "long", 0, offsetof(t_zelobj, eventinterval), kNone, nullptr},
    {"fontpanelfontname", "symbol", kUserCantSet, offsetof(t_zelobj, fontpanelfontname), kDefault, "Arial"},
    {"fontpanelfontsize", "float64", kUserCantSet, offsetof(t_zelobj, fontpanelfontsize), kDefault, "12."},
    {"mixerlatency", "float64", 0, offsetof(t_zelobj, mixerlatency), kNone, nullptr},
    {"mixerramptime", "float64", 0, offsetof(t_zelobj, mixerramptime), kNone, nullptr},
    // fontpanelfontcolor is an array attribute, added on its own below.
    {"locked", "long", 0, offsetof(t_zelobj, locked), kNone, nullptr},
    {"fontpanelfontface", "char", kUserCantSet, offsetof(t_zelobj, fontpanelfontface), kDefault, "0"},
    {"mixerparallel", "char", 0, offsetof(t_zelobj, mixerparallel), kNone, nullptr},
    {"mixerasyncmode", "char", 0, offsetof(t_zelobj, mixerasyncmode), kNone, nullptr},
    {"mixergbitmode", "char", 0, offsetof(t_zelobj, mixergbitmode), kNone, nullptr},
    {"openzelzip", "char", 0, offsetof(t_zelobj, openzelzip), kNone, nullptr},
    {"scrollbarmode", "char", 0, offsetof(t_zelobj, scrollbarmode), kNone, nullptr},
    {"arrowkeysscrollpatcher", "char", 0, offsetof(t_zelobj, arrowkeysscrollpatcher), kNone, nullptr},
    {"nativefontpanel", "char", 0, offsetof(t_zelobj, nativefontpanel), kNone, nullptr},
    {"quitting", "char", kUserCantSet, offsetof(t_zelobj, quitting), kDefault, "0"},
    {"isruntime", "char", 0, offsetof(t_zelobj, isruntime), kNone, nullptr},
    {"islib", "char", 0, offsetof(t_zelobj, islib), kNone, nullptr},
    {"zelurlproxy", "symbol", 0, offsetof(t_zelobj, zelurlproxy), kNone, nullptr},
    {"disablevirtualmidisources", "char", 0, offsetof(t_zelobj, disablevirtualmidisources), kDocumented, nullptr},
    {"disablevirtualmididestinations", "char", 0, offsetof(t_zelobj, disablevirtualmididestinations), kDocumented,
     nullptr},
};

void addAttrAttrs(t_class *c, const char *name, const char *type, unsigned extra, const char *defaultText) {
  class_attr_addattr_parse(c, name, "invisible", ps_long, 0, "1");
  // The default is parsed as the attribute's own type, so "12." for fontpanelfontsize becomes a
  // float64. It only describes the attribute; zel_new sets the field itself, and the two should be
  // kept equal.
  if (extra & kDefault) class_attr_addattr_parse(c, name, "default", gensym(type), 0, defaultText);
  if (extra & kPaint) class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
  if (extra & kDocumented) class_attr_addattr_parse(c, name, "documented", ps_long, 0, "1");
}

void addAttributes(t_class *c) {
  for (const AttrRow &row : kAttributes) {
    // The offset serves as the row's identity: only activewindow gets its own setter, the rest
    // pass null.
    method setter = row.offset == offsetof(t_zelobj, activewindow) ? asMethod(zel_attr_setactivewindow) : nullptr;
    class_addattr(c, attr_offset_new(row.name, gensym(row.type), row.flags, nullptr, setter, (long)row.offset));
    addAttrAttrs(c, row.name, row.type, row.extra, row.defaultText);
  }
  // Four doubles in a row, red to alpha, so it can't be a table row, which describes one value.
  // The default "0. 0. 0. 1." is opaque black and matches zel_new, which sets element 3 to 1.
  class_addattr(c, attr_offset_array_new("fontpanelfontcolor", ps_float64, 4, kUserCantSet, nullptr,
                                         asMethod(jgraphics_attr_setrgba), 0,
                                         offsetof(t_zelobj, fontpanelfontcolor)));
  addAttrAttrs(c, "fontpanelfontcolor", "float64", kDefault | kPaint, "0. 0. 0. 1.");
}

// ---- names

void bindNames(t_zelobj *x) {
  ps_zel->s_thing = &x->ob;
  // Not an object: the symbol carries an address from the dispatcher, so it must not be sent
  // messages.
  ps_g_zel_newest->s_thing = reinterpret_cast<t_object *>(zel::dispatch::newestAddress());
  t_symbol *ruvex = ps_ruvex;
  // Made only when nothing is bound yet, so an object already there is kept. The second symbol
  // then shares the same pointer.
  if (!ruvex->s_thing) ruvex->s_thing = static_cast<t_object *>(object_new(ps_nobox, ps_ruvexdummy));
  ps_rvx->s_thing = ruvex->s_thing;
}

// ---- the dialogs published under symbols

void bindDialogs() {
  // These symbols hold function addresses, not objects. A reader must cast s_thing back to the
  // exact function type before calling.
  gensym("name+password")->s_thing = reinterpret_cast<t_object *>(jdialog_getnameandpassword);
  gensym("name+password+remember")->s_thing = reinterpret_cast<t_object *>(jdialog_getnameandpasswordandremember);
}

// The "free" notice of a patcher opened by name.
void patcherFreed(t_zelobj *, t_object *sender) { zel::app::documentFreed(sender); }

}  // namespace

namespace zel::app {

// Gives null for a null class, a class without the table or an unknown selector, since mo starts
// null.
t_object *methodObject(t_class *c, t_symbol *selector) {
  // Until the class registers, its method objects are only in its "methods"
  // table.
  auto *table = c ? static_cast<t_hashtab *>(class_extra_lookup(c, ps_methods)) : nullptr;
  t_object *mo = nullptr;
  if (table) hashtab_lookup(table, selector, &mo);
  return mo;
}

}  // namespace zel::app

namespace {

// A function bound to a hook symbol, kept once found.
method hookFunction(const char *name, method &kept) {
  // A miss is not remembered: while the symbol is unbound each call looks again, so a hook bound
  // late is still found. Once found, a later rebinding goes unnoticed.
  if (!kept) kept = reinterpret_cast<method>(gensym(name)->s_thing);
  return kept;
}

// "scanstatus" and "scanstatus_complete" from the audio framework's plug-in
// scanner: time-out dialogs through its hooks, and the scan state.
void scanStatus(t_zelobj *x, t_dictionary *d) {
  static method modal = nullptr, exitModal = nullptr;
  t_symbol *status = ps_, *state = ps_;
  if (d) dictionary_getsym(d, ps_status, &status);
  // A time-out shows the dialog through its hook, if one is bound, and returns without touching
  // the scan state.
  if (status == ps_timeout) {
    t_symbol *current = ps_;
    if (d) dictionary_getsym(d, ps_current, &current);
    if (method f = hookFunction("##setplugpath_vstscan_timeout_modal##", modal)) zel::invoke(f, x, current);
    return;
  }
  if (status == ps_timeout_laststatus) return;
  if (method f = hookFunction("##setplugpath_vstscan_timeout_exitmodal##", exitModal)) zel::invoke(f, x);
  // Starting at -1 separates "no progress given" from progress 0. With 0 the state becomes
  // ps_inscan; with no entry or a negative value it stays the empty symbol, which marks no scan
  // running.
  t_atom_long progress = -1;
  if (d && dictionary_getlong(d, ps_progress, &progress) == KERR_NONE && progress >= 0) state = ps_inscan;
  object_attr_setsym(x, ps_vstscan, state);
}

}  // namespace

namespace zel::app {

t_zelobj *instance() { return g_instance; }
t_class *zelClass() { return g_class; }

void setUndocumentedRegion(t_class *c, bool on) {
  g_undocumentedRegion = on;
  if (on)
    class_sticky(c, ps_sticky_method, ps_undocumented,
                 attribute_new_parse("undocumented", ps_long, 0, "1"));
  else
    class_sticky_clear(c, ps_sticky_method, ps_undocumented);
}

std::vector<t_symbol *> documentedMessages(t_class *c) {
  std::vector<t_symbol *> out;
  long count = 0;
  t_symbol **keys = nullptr;
  auto *table = c ? static_cast<t_hashtab *>(class_extra_lookup(c, ps_methods)) : nullptr;
  if (!table || hashtab_getkeys(table, &count, &keys) != KERR_NONE) return out;
  for (long i = 0; i < count; ++i) {
    t_object *mo = methodObject(c, keys[i]);
    // A method with no mark or a mark of 0 is listed; a mark of 1 keeps it out.
    if (!object_attr_getlong(mo, ps_undocumented)) out.push_back(keys[i]);
  }
  // The key array was allocated for this function and is freed here; the symbols it pointed to
  // stay valid in out.
  sysmem_freeptr(keys);
  // Sorted by the text of the names, since symbol addresses have no useful order.
  std::sort(out.begin(), out.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
  return out;
}

void addMessages(t_class *c, const MessageRow *rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MessageRow &r = rows[i];
    const int *t = r.types;
    // Passes seven type slots and a closing 0. The list ends at the first 0, so a row with just
    // atomtype_long sends that type and then stops.
    class_addmethod(c, r.fn, r.name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
    t_object *mo = methodObject(c, gensym(r.name));
    // Only rows that differ from the region need a mark of their own. Inside the region a listed
    // row is set back to 0; outside it an unlisted row, such as "notify", is set to 1.
    if (g_undocumentedRegion && r.listed == Listed::yes)
      object_addattr_parse(mo, "undocumented", ps_long, 0, "0");
    else if (!g_undocumentedRegion && r.listed == Listed::no)
      object_addattr_parse(mo, "undocumented", ps_long, 0, "1");
  }
}

// Without a receiver, or with nothing bound to it, the reply is dropped silently.
void replyLong(t_symbol *receiver, t_atom_long value) {
  if (!receiver || !receiver->s_thing) return;
  t_atom a;
  atom_setlong(&a, value);
  typedmess(receiver->s_thing, ps_int, 1, &a);
}

void replyFloat(t_symbol *receiver, double value) {
  if (!receiver || !receiver->s_thing) return;
  t_atom a;
  atom_setfloat(&a, value);
  typedmess(receiver->s_thing, ps_float, 1, &a);
}

}  // namespace zel::app

extern "C" {

// Needs g_class, so it can run only after zel_initclass has finished.
t_zelobj *zel_new(void) {
  auto *x = static_cast<t_zelobj *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->eventinterval = 2;
  x->fontpanelfontname = ps_Arial;
  x->fontpanelfontsize = 12;
  x->mixerlatency = 30;
  x->mixerramptime = 10;
  x->fontpanelfontcolor[3] = 1;
  x->locked = 1;
  x->openzelzip = 1;
  x->scrollbarmode = 2;
  x->isruntime = 1;
  x->zelurlproxy = ps_;
  x->packagebrowserserver = ps_production;
  return x;
}

t_zel_err zel_attr_setactivewindow(t_zelobj *x, t_object *, long argc, t_atom *argv) {
  if (!x) return KERR_BADPTR;
  // An empty argument list clears the window to null.
  x->activewindow = argc > 0 && argv ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  return KERR_NONE;
}

// For "free" the sender is the patcher going away, and a null sender is ignored; for the scan
// messages data must be a dictionary or null.
void zel_notify(t_zelobj *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == ps_free && sender)
    patcherFreed(x, sender);
  else if (msg == ps_scanstatus || msg == ps_scanstatus_complete)
    scanStatus(x, static_cast<t_dictionary *>(data));
}

t_class *zel_initclass(void) {
  using namespace zel::app;
  t_class *c = class_new("zel", asMethod(zel_new), nullptr, sizeof(t_zelobj), nullptr, atomtype_cant, 0);
  if (!c) return nullptr;
  // Messages added from here until the region is switched off count as undocumented unless their
  // row says otherwise, so moving a family across that line changes what documentedMessages
  // returns.
  setUndocumentedRegion(c, true);
  addTimingMessages(c);
  addDocumentMessages(c);
  addDeveloperMessages(c);
  addRegistryMessages(c);
  addOldDatabaseMessages(c);
  bindDialogs();
  // Family 4 up to and including "setbadgeforcategory".
  addDialogSettingMessages(c);
  addEnvironmentMessages(c);
  setUndocumentedRegion(c, false);
  addLateEnvironmentMessages(c);
  addDialogSuppressMessage(c);
  addLateServiceMessages(c);
  addLateDocumentMessages(c);
  const MessageRow notify[] = {{"notify", asMethod(zel_notify), Listed::no, {atomtype_cant}}};
  addMessages(c, notify);
  const MessageRow window[] = {
      {"setmaxdeferredpaintrects", asMethod(+[](t_zelobj *, long n) { zel_set_maxdeferredpaintrects(n); }),
       Listed::no, {atomtype_long}},
      {"enablefontfallback", asMethod(+[](t_zelobj *, long flag) { zel_set_enablefontfallback(flag); }), Listed::no,
       {atomtype_long}}};
  addMessages(c, window);
  addAttributes(c);
  // The hooks run while the class is still open, before class_register, so they can look up its
  // method objects through methodObject.
  run_class_registration(c);
  class_register(ps_nobox, c);
  g_class = c;
  // Has to come before bindNames, which may create a ruvexdummy object.
  ruvexdummy_initclass();
  return c;
}

// May be called again: an existing instance ends it at once, and after a failure the next call
// reuses a class that was already built.
void m_obj_init(void) {
  if (g_instance) return;
  if (!g_class && !zel_initclass()) return;
  g_instance = zel_new();
  if (!g_instance) return;
  zel::prefs::setOwner(&g_instance->ob);
  object_register_unique(ps_nobox, symbol_unique(), g_instance);
  // Comes last, so whoever finds the object through its symbol sees it filled in and registered.
  bindNames(g_instance);
}

}  // extern "C"
