// The inspector controller's menu and toolbar commands with their enablers.
// A command that needs a selected row and finds none does nothing and is
// disabled; a handler that sets the result atom to 1 keeps the forwarding
// view from handling the command too.
#include <cstdio>
#include <cstring>
#include <string>

#include "dataview/jdataview.h"
#include "patcheredit/jbox_quickref.h"
#include "zel/host/jmenu.h"
#include "tools/inspector/inspectorcontroller_internal.h"
#include "zel/atom.h"
#include "zel/defaults.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"
#include "zel/jdataview.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::inspector::controller {
namespace {

using X = t_inspectorcontroller;
using Result = t_atom *;

// Room for the reference page's file name with its closing null. The suffix attrrefCmd adds takes
// 11 characters, so a page name of up to 500 characters fits.
constexpr size_t kPageBytes = 512;

using zel::asMethod;

// Ends a command that has dealt with its message, so even one that found nothing to change can
// report success. The early KERR_GENERIC returns skip it and leave the result atom as it was. A
// caller may pass no result atom.
t_zel_err handled(Result r) {
  if (r) atom_setlong(r, 1);
  return KERR_NONE;
}

t_object *rowFirst(t_attreditor *r) { return r ? objectlist_getfirst(r->list) : nullptr; }

// Judged on the row's first object alone, even when the row edits several. A missing row or an
// empty list counts as not settable.
bool userCanSet(t_attreditor *r) {
  t_object *o = rowFirst(r);
  return o && object_attr_usercanset(o, r->name);
}

// One frozen object is enough. Null slots in the list are skipped, and a null row or list gives
// false, so enablers can call it without checking first.
bool anyFrozen(t_attreditor *r) {
  for (t_atom_long i = 0; r && r->list && i < r->list->count; ++i)
    if (r->list->members[i] && object_attr_frozen(r->list->members[i], r->name)) return true;
  return false;
}

// A non-null result also proves that x->inspector is set, which showattrsCmd relies on when it
// uses the inspector without a check of its own.
t_object *dataview(X *x) { return x->inspector ? jinspector_getdataview(x->inspector) : nullptr; }

// The answer comes back as a pointer-sized value and is only compared with null.
bool cellTextSelected(X *x) {
  return x->inspector && object_method(x->inspector, ps_textselected, (void *)(t_ptr_int)1) != nullptr;
}

// The caller owns the new object and must free it; it can be null.
t_object *newClipboard() { return static_cast<t_object *>(object_new(ps_nobox, ps_clipboard)); }

// Makes a clipboard object for this one question and frees it again. When none can be made, the
// answer is no, which leaves the paste command disabled.
bool clipboardHas(long type) {
  t_object *clip = newClipboard();
  if (!clip) return false;
  const bool has = object_method(clip, ps_hasdatatype, (void *)(t_ptr_int)type) != nullptr;
  freeobject(clip);
  return has;
}

// "%s Attribute" filled with the command's own label.
void relabel(t_symbol *command) {
  // A command without a registered label falls back to its own symbol name. A label "Copy" gives
  // "Copy Attribute" when the format has no translation.
  const _jcommand *c = jcommand_lookup(command);
  const char *label = c && c->label ? c->label->s_name : command->s_name;
  jmenu_command_settext(command, fillFormat(str_tr("%s Attribute"), label).c_str());
}

void redrawRow(X *x, t_attreditor *r) {
  if (t_object *dv = dataview(x)) jdataview_redrawrow(dv, r);
}

// ---- commands

t_zel_err addattrCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  // Adds an attribute holding the single value 0 to the whole inspectee list, then makes sure the
  // inspector has a row for it.
  t_inspector *insp = x->inspector;
  if (!insp || !x->inspectees || x->inspectees->count <= 0) return KERR_GENERIC;
  char name[64];
  // The counter belongs to the inspector and goes up on each attempt, even one that fails below,
  // so a number is not tried twice: 0 gives untitled_attr_0, the next call untitled_attr_1. The 14
  // letters plus the longest 64-bit number stay well inside 64 bytes.
  std::snprintf(name, sizeof name, "untitled_attr_%lld", (long long)insp->newattrcounter++);
  t_atom zero;
  atom_setlong(&zero, 0);
  if (!objectlist_addattr(x->inspectees, gensym(name), ps_atom, 0, 1, &zero)) return KERR_GENERIC;
  // The inspector is told only when it has no row of that name yet, which avoids a second row if
  // adding the attribute already brought one.
  if (x->inspector && !jinspector_getrow(x->inspector, gensym(name)))
    object_method(x->inspector, ps_attr_added, gensym(name));
  return handled(res);
}

bool isInstanceAttr(t_object *o, t_symbol *name) { return o && object_attr_instanceattr(o, name); }

t_zel_err removeattrCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  // Taken out of the row now, because the row is not touched again once attr_deleted has been
  // sent.
  t_symbol *name = r->name;
  // Both the row's first object and the first inspectee must hold it as an instance attribute.
  // Otherwise nothing is removed, yet the command still counts as handled.
  if (isInstanceAttr(rowFirst(r), name) && isInstanceAttr(objectlist_getfirst(x->inspectees), name)) {
    t_inspector *insp = x->inspector;
    object_method(insp, ps_attr_deleted, name);
    objectlist_deleteattr(x->inspectees, name);
  }
  return handled(res);
}

t_zel_err revealCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!x->inspector) return KERR_GENERIC;
  // Acts on all the inspectees, not on the selected row.
  objectlist_show(x->inspectees);
  return handled(res);
}

t_zel_err freezeCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  // The command is a toggle over the whole row. With three objects of which one is frozen, the
  // first use unfreezes all three and the next freezes all three, so a mixed row never stays
  // mixed.
  const long on = anyFrozen(r) ? 0 : 1;
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (r->list->members[i]) object_attr_freeze(r->list->members[i], r->name, on);
  redrawRow(x, r);
  return handled(res);
}

// Unlike freezeCmd this only ever clears, so repeating it changes nothing further.
t_zel_err unfreezeCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  for (t_atom_long i = 0; i < r->list->count; ++i)
    if (r->list->members[i]) object_attr_freeze(r->list->members[i], r->name, 0);
  redrawRow(x, r);
  return handled(res);
}

t_zel_err showattrsCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_object *dv = dataview(x);
  t_jcolumn *c = dv ? jdataview_getnamedcolumn(dv, ps_attrname) : nullptr;
  if (!c) return KERR_GENERIC;
  const long now = jcolumn_getvisible(c) ? 0 : 1;
  // The remembered width is put back before the column appears, so it shows at its former size.
  if (now) jcolumn_setwidth(c, (t_atom_long)x->inspector->attrname_width);
  jcolumn_setvisible(c, now);
  // The new state is kept in the inspector and in the saved settings as well as in the column; all
  // three have to change together.
  x->inspector->attrvisible = (char)now;
  settings().showattrs = now;
  return handled(res);
}

t_zel_err showheaderCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_object *dv = dataview(x);
  if (!dv) return KERR_GENERIC;
  // This is the state after the command: a height of 0 means hidden now, so the header is about to
  // be shown, at 24.
  const bool shown = jdataview_getcolumnheaderheight(dv) == 0;
  jdataview_setcolumnheaderheight(dv, shown ? 24 : 0);
  settings().showheader = shown ? 1 : 0;
  return handled(res);
}

t_zel_err nothingCmd(X *, t_symbol *, long, t_atom *, Result res) { return handled(res); }

// Serves both undo and redo; the symbol passed on tells the view which one is meant.
t_zel_err forward(X *x, t_symbol *s, long argc, t_atom *argv, Result res) {
  if (!x->view) return KERR_GENERIC;
  // The view may write its own answer into res, but handled() then overwrites it with 1, and the
  // view's error code is not passed on.
  object_method_typed(x->view, s, argc, argv, res);
  return handled(res);
}

t_zel_err cutCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!x->inspector || !cellTextSelected(x)) return KERR_GENERIC;
  object_method(x->inspector, ps_cut);
  return handled(res);
}

t_zel_err copyCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!selectedRow(x)) return KERR_GENERIC;
  jinspector_copy(x->inspector);
  return handled(res);
}

t_zel_err pasteCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  t_inspector *insp = x->inspector;
  // Marks the inspector as changing for the whole paste, so the flag must be cleared again on each
  // way out, including when no clipboard could be made.
  insp->inchange = 1;
  if (t_object *clip = newClipboard()) {
    // Type 16 is tried first and read as a dictionary whose attributes entry is applied to the
    // row's objects. Type 1 counts only when 16 is absent and text is selected in the cell, and
    // then the inspector pastes it. pasteEnabler tests in the same order.
    if (object_method(clip, ps_hasdatatype, (void *)(t_ptr_int)16)) {
      t_dictionary *d = nullptr;
      object_method(clip, ps_todictionary, &d);
      t_object *attrs = nullptr;
      if (d && dictionary_getdictionary(d, ps_attributes, &attrs) == KERR_NONE && attrs)
        objectlist_apply(r->list, nullptr, reinterpret_cast<t_dictionary *>(attrs));
      // attrs was fetched from d, so d is freed only after it has been applied, and attrs is not
      // freed separately.
      if (d) freeobject(reinterpret_cast<t_object *>(d));
    } else if (object_method(clip, ps_hasdatatype, (void *)(t_ptr_int)1) && cellTextSelected(x)) {
      object_method(insp, ps_paste);
    }
    freeobject(clip);
  }
  // The paste may have rebuilt the inspector.
  if (x->inspector == insp) insp->inchange = 0;
  return handled(res);
}

// The reference page's name: "patcher" for a shown patcher, else the
// page the row's object names (its class name when it names none); null
// for one that could name another path.
t_symbol *pageName(X *x, t_attreditor *r) {
  if (x->fallback) return ps_patcher;
  t_object *o = rowFirst(r);
  if (!o) return nullptr;
  t_object *box = nullptr;
  // The row's object may not be a box itself. Its box is looked up first, and the object stands in
  // for the box when there is none.
  if (object_obex_lookup(o, ps_pound_B, &box) != KERR_NONE || !box) box = o;
  t_object *held = jbox_get_object(box);
  t_object *named = held ? held : box;
  t_symbol *name = object_classname(named);
  if (!name || !*name->s_name) return nullptr;
  char page[MAX_FILENAME_CHARS];
  // Starts as the class name; the hook may replace it, and its result is used only when it reports
  // success and leaves a non-empty name.
  std::snprintf(page, sizeof page, "%s", name->s_name);
  if (zel::refpagehooks::refpageFile(named, page) && page[0]) name = gensym(page);
  // Tested after the hook, so class names and hook names go through the same check. A name such as
  // "a..b" passes, while ".." and "a/b" do not.
  if (std::strchr(name->s_name, '/') || std::strchr(name->s_name, '\\') || !std::strcmp(name->s_name, "..") ||
      !std::strcmp(name->s_name, "."))
    return nullptr;
  return name;
}

t_zel_err attrrefCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  t_symbol *page = pageName(x, r);
  t_object *app = ps_zel->s_thing;
  if (!page || !app) return handled(res);
  char file[kPageBytes];
  // snprintf returns the length it needed, so a value of 512 or more means the name was cut short;
  // no page is opened then.
  if (std::snprintf(file, sizeof file, "%s.zelref.xml", page->s_name) >= (int)sizeof file) return handled(res);
  t_atom a[3];
  atom_setsym(a, gensym(file));
  atom_setsym(a + 1, ps_reference);
  atom_setsym(a + 2, r->name);
  object_method_typed(app, ps_showdoc, 3, a, nullptr);
  return handled(res);
}

t_zel_err makeselectedattrCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r || x->fallback) return KERR_GENERIC;
  t_object *o = rowFirst(r);
  t_object *box = nullptr;
  if (object_obex_lookup(o, ps_pound_B, &box) != KERR_NONE || !box) box = o;
  t_symbol *name = r->name;
  t_object *view = x->view;
  if (!view) return handled(res);
  jbox_quickref_makeobject(box, view, 0, name);
  t_atom a;
  atom_setobj(&a, box);
  // Done after the new object is made, so the view ends up with the row's box alone as its
  // selection.
  object_attr_setvalueof(view, ps_selectedboxes, 1, &a);
  return handled(res);
}

t_zel_err sidebarpatcherCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  x->showpatcher = x->showpatcher ? 0 : 1;
  settings().showpatcher = x->showpatcher;
  // Runs after the flag has changed, so the selection is checked again under the new setting.
  inspectorcontroller_checkselection(x, 0);
  return handled(res);
}

t_zel_err revertCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r || !r->revert) return KERR_GENERIC;
  t_inspector *insp = x->inspector;
  std::string column = "value";
  // The new value goes in between beginchange and endchange, as one bracketed edit of the value
  // column.
  object_method(insp, ps_value_beginchange, ps_value, r);
  object_method(insp, ps_value_setvalue, ps_value, r, (void *)(t_ptr_int)r->revertcount, r->revert);
  // Setting the value can replace the inspector. In that case neither the old inspector nor the
  // row is touched again.
  if (x->inspector == insp) {
    object_method(insp, ps_value_endchange, ps_value, r);
    if (t_object *dv = dataview(x)) jdataview_redrawcell(dv, ps_value, r);
  }
  return handled(res);
}

// This command and the two below pass the row to the inspector's own tools. Whether there is
// anything to change is decided in their enablers, not here.
t_zel_err setdefaultCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  jinspector_tool_default(x->inspector, r);
  return handled(res);
}

t_zel_err setnameddefaultCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  jinspector_tool_settonamedvalue(x->inspector, r);
  return handled(res);
}

t_zel_err setfrozenCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  jinspector_tool_settofrozenvalue(x->inspector, r);
  return handled(res);
}

t_zel_err closesidebarCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!x->sidebar || !x->view) return KERR_GENERIC;
  object_method(x->view, ps_closesidebar);
  return handled(res);
}

// ---- enablers

long always(X *, t_symbol *) { return 1; }
long hasInspector(X *x, t_symbol *) { return x->inspector ? 1 : 0; }
long hasRow(X *x, t_symbol *) { return selectedRow(x) ? 1 : 0; }

long removeattrEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && isInstanceAttr(rowFirst(r), r->name) ? 1 : 0;
}

long freezeEnabler(X *x, t_symbol *s) {
  t_attreditor *r = selectedRow(x);
  // Set before the early return, so the tick is also cleared when no row is selected.
  jmenu_command_setstate(s, r && anyFrozen(r) ? 1 : 0);
  if (!r) return 0;
  t_object *o = rowFirst(r);
  // Needs a first object that does not forbid freezing and that the user may set; the other
  // objects are not asked.
  return object_attr_attr_getlong(o, r->name, ps_nofreeze) == 0 && userCanSet(r) ? 1 : 0;
}

long unfreezeEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && anyFrozen(r) ? 1 : 0;
}

long showattrsEnabler(X *x, t_symbol *s) {
  t_object *dv = dataview(x);
  t_jcolumn *c = dv ? jdataview_getnamedcolumn(dv, ps_attrname) : nullptr;
  jmenu_command_setstate(s, c && jcolumn_getvisible(c) ? 1 : 0);
  return x->inspector ? 1 : 0;
}

long showheaderEnabler(X *x, t_symbol *s) {
  t_object *dv = dataview(x);
  jmenu_command_setstate(s, dv && jdataview_getcolumnheaderheight(dv) != 0 ? 1 : 0);
  return x->inspector ? 1 : 0;
}

// The tick is always cleared, as the command behind this item does nothing.
long detailsEnabler(X *x, t_symbol *s) {
  jmenu_command_setstate(s, 0);
  return x->inspector ? 1 : 0;
}

long forwardEnabler(X *x, t_symbol *s) { return x->view ? object_commandenabled(x->view, s) : 0; }

long cutEnabler(X *x, t_symbol *) { return selectedRow(x) && cellTextSelected(x) ? 1 : 0; }

long copyEnabler(X *x, t_symbol *s) {
  if (!selectedRow(x)) return 0;
  // The label changes only when no cell text is selected, since the row's attribute is then what
  // the user is copying.
  if (!cellTextSelected(x)) relabel(s);
  return 1;
}

long pasteEnabler(X *x, t_symbol *s) {
  if (!selectedRow(x)) return 0;
  if (clipboardHas(16)) {
    relabel(s);
    return 1;
  }
  return clipboardHas(1) && cellTextSelected(x) ? 1 : 0;
}

long makeselectedattrEnabler(X *x, t_symbol *) { return selectedRow(x) && !x->fallback ? 1 : 0; }

long sidebarpatcherEnabler(X *x, t_symbol *s) {
  jmenu_command_setstate(s, x->showpatcher ? 1 : 0);
  return 1;
}

// Needs a saved value to go back to, a row that has changed, and an attribute the user may set.
long revertEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && r->revert && attreditor_changed(r) && userCanSet(r) ? 1 : 0;
}

long setdefaultEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  if (!r || !userCanSet(r)) return 0;
  return objectlist_anyhasstyle(r->list) || r->hasprototype ? 1 : 0;
}

long setnameddefaultEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  if (!r || !userCanSet(r)) return 0;
  // One object that has a default and whose comparison with it yields 0 is enough. With three
  // objects, two matching and one differing, the command is enabled. setfrozenEnabler works the
  // same way with frozen values.
  for (t_atom_long i = 0; i < r->list->count; ++i) {
    t_object *o = r->list->members[i];
    if (o && object_attr_hasdefault(o, r->name) && !defaults_comparevalue(o, r->name)) return 1;
  }
  return 0;
}

long setfrozenEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  if (!r || !userCanSet(r)) return 0;
  for (t_atom_long i = 0; i < r->list->count; ++i) {
    t_object *o = r->list->members[i];
    if (o && object_attr_frozen(o, r->name) && !frozen_comparevalue(o, r->name)) return 1;
  }
  return 0;
}

long closesidebarEnabler(X *x, t_symbol *) { return x->sidebar ? 1 : 0; }

long titleEnabler(X *x, t_symbol *s) {
  // Reports through the tick whether the inspector's patcher view has the focus; the action paired
  // with it in the table does nothing.
  jmenu_command_setstate(s, x->patcherview && object_method(x->patcherview, ps_hasfocus) ? 1 : 0);
  return x->patcherview ? 1 : 0;
}

struct Command {
  const char *name;
  method action, enabler;
};

}  // namespace

void addCommands(t_class *c) {
  // Each entry ties a command name to its action and enabler. Both are stored as untyped methods,
  // so the compiler does not check their signatures: actions take the five arguments used above,
  // enablers the controller and the command symbol.
  const Command commands[] = {
      {"addattr", asMethod(addattrCmd), asMethod(hasInspector)},
      {"removeattr", asMethod(removeattrCmd), asMethod(removeattrEnabler)},
      {"attr_reveal", asMethod(revealCmd), asMethod(hasInspector)},
      {"freeze", asMethod(freezeCmd), asMethod(freezeEnabler)},
      {"unfreeze", asMethod(unfreezeCmd), asMethod(unfreezeEnabler)},
      {"showattrs", asMethod(showattrsCmd), asMethod(showattrsEnabler)},
      {"showheader", asMethod(showheaderCmd), asMethod(showheaderEnabler)},
      {"showattrdetails", asMethod(nothingCmd), asMethod(detailsEnabler)},
      {"undo", asMethod(forward), asMethod(forwardEnabler)},
      {"redo", asMethod(forward), asMethod(forwardEnabler)},
      {"cut", asMethod(cutCmd), asMethod(cutEnabler)},
      {"copy", asMethod(copyCmd), asMethod(copyEnabler)},
      {"copyattribute", asMethod(copyCmd), asMethod(hasRow)},
      {"paste", asMethod(pasteCmd), asMethod(pasteEnabler)},
      {"attr_ref", asMethod(attrrefCmd), asMethod(hasRow)},
      {"makeselectedattr", asMethod(makeselectedattrCmd), asMethod(makeselectedattrEnabler)},
      {"sidebarpatcherinspector", asMethod(sidebarpatcherCmd), asMethod(sidebarpatcherEnabler)},
      {"revert", asMethod(revertCmd), asMethod(revertEnabler)},
      {"setdefault", asMethod(setdefaultCmd), asMethod(setdefaultEnabler)},
      {"setnameddefault", asMethod(setnameddefaultCmd), asMethod(setnameddefaultEnabler)},
      {"setfrozen", asMethod(setfrozenCmd), asMethod(setfrozenEnabler)},
      {"closesidebar", asMethod(closesidebarCmd), asMethod(closesidebarEnabler)},
      {"sidebarsearchbarenabler", asMethod(nothingCmd), asMethod(always)},
      {"titleenabler", asMethod(nothingCmd), asMethod(titleEnabler)},
  };
  for (const Command &k : commands) class_addcommand(c, k.action, k.enabler, nullptr, k.name);
}

}  // namespace zel::inspector::controller
