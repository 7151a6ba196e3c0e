// The "inspector" box: a data view client with the columns "attrname",
// "name" and "value" and one row per attribute of the inspected objects.
// Its objects come as object atoms from code, or as addresses only when a
// builder handed them over (jinspector_handover): an address typed or read
// from a file names nothing.
#include <algorithm>
#include <set>

#include "dataview/jdataview.h"
#include "dataview/uiboxes.h"
#include "tools/inspector/inspector_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher_document.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {
namespace {

constexpr long kBoxFlags = 327;
constexpr long kClassBoxFlags = 0x142000;

// Stays null until inspector_initclass has finished, so a null value means the class is not
// registered yet.
t_class *g_class = nullptr;

// Counts hand-overs per address: an object handed over twice is in here twice and can be named by
// address twice. The set holds bare addresses and owns none of the objects.
std::multiset<t_object *> &handedOver() {
  static std::multiset<t_object *> objects;
  return objects;
}

// Takes one hand-over of the address; false when there is none.
bool takeHandedOver(t_object *o) {
  auto &h = handedOver();
  auto it = h.find(o);
  if (it == h.end()) return false;
  // Erasing through the iterator removes one entry. Erasing by value would drop every hand-over of
  // the same address at once.
  h.erase(it);
  return true;
}

// Object atoms are used as they come; an integer counts only if its address was handed over, and
// using it spends one hand-over. Nulls and atoms of other types are skipped without an error, so
// an object atom, a null and an integer nobody handed over give a list of one. Order and
// duplicates are kept.
t_objectlist *listFromAtoms(long argc, t_atom *argv) {
  std::vector<t_object *> objects;
  for (long i = 0; i < argc; ++i) {
    if (atom_gettype(argv + i) == atomtype_obj) {
      if (auto *o = static_cast<t_object *>(atom_getobj(argv + i))) objects.push_back(o);
    } else if (atom_gettype(argv + i) == atomtype_long) {
      auto *o = reinterpret_cast<t_object *>((t_ptr_int)atom_getlong(argv + i));
      if (o && takeHandedOver(o)) objects.push_back(o);
    }
  }
  return objectlist_new((long)objects.size(), objects.empty() ? nullptr : objects.data());
}

// Ends the notifications to this box from both lists but frees neither; the callers do that
// afterwards, while the pointers are still valid.
void detachAll(t_inspector *x) {
  if (x->inspectees) objectlist_detach(x->inspectees, &x->box.ob);
  if (x->held) objectlist_detach(x->held, &x->box.ob);
}

// Detaches from the old list before freeing it, and replaces it even when no atom names an object.
// The new list is not attached here: jinspector_initialize does that once there are rows.
t_zel_err setInspectees(t_inspector *x, t_object *, long argc, t_atom *argv) {
  detachAll(x);
  if (x->inspectees) freeobject(&x->inspectees->ob);
  x->inspectees = listFromAtoms(argc, argv);
  return KERR_NONE;
}

// Without a list it answers a count of zero and leaves argv untouched, so callers must look at the
// count first.
t_zel_err getInspectees(t_inspector *x, t_object *, long *argc, t_atom **argv) {
  if (!x->inspectees) {
    *argc = 0;
    return KERR_NONE;
  }
  return objectlist_toatoms(x->inspectees, argc, argv);
}

// Serves both inset attributes and tells them apart by the attribute's own name; whatever is not
// "top_inset" goes to the bottom one. While the dictionary is being read in inspectorNew there is
// no data view yet, so the value is only stored and setUpDataView passes it on.
t_zel_err setInset(t_inspector *x, t_object *attr, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  auto *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  (name == ps_top_inset ? x->top_inset : x->bottom_inset) = (int32_t)atom_getlong(argv);
  if (x->dv) jdataview_setrowinset(x->dv, x->top_inset, x->bottom_inset);
  return KERR_NONE;
}

void linkColour(t_object *dv, const char *theme, const char *attr) {
  jcolor_linkcolor(dv, gensym(theme), gensym(attr));
}

void setUpColumn(t_jcolumn *c, const char *caption, double width, double minw, double maxw) {
  jcolumn_setlabel(c, gensym_tr(caption));
  // The attributes are doubles but the data view takes whole numbers, so fractions are cut off: a
  // width of 160.9 becomes 160.
  jcolumn_setwidth(c, (t_atom_long)width);
  jcolumn_setminwidth(c, (t_atom_long)minw);
  jcolumn_setmaxwidth(c, (t_atom_long)maxw);
  jcolumn_setdraggable(c, 0);
}

// Shared by the "attrname" and "name" columns, so both sort, draw and give clues through the same
// messages. A change here affects both.
void nameMessages(t_jcolumn *c) {
  jcolumn_sethideable(c, 1);
  jcolumn_setindentspacing(c, 20);
  jcolumn_setcustomsort(c, ps_name_sort);
  jcolumn_setrowcomponentmsg(c, ps_name_rowcomponent);
  jcolumn_setvaluemsg(c, ps_name_setvalue, nullptr, nullptr);
  jcolumn_setcellcluemsg(c, ps_cell_clue);
  jcolumn_setcelltextcolormsg(c, ps_name_textcolor);
  jcolumn_setcelltextstylemsg(c, ps_name_textstyle);
}

// The columns are added hidden and stay so until showColumns runs, after the rows have been made.
void addColumns(t_inspector *x) {
  t_object *dv = x->dv;
  t_jcolumn *a = jdataview_addcolumn_hidden(dv, ps_attrname, nullptr);
  setUpColumn(a, "Attribute", x->attrname_width, x->attrname_minwidth, x->attrname_maxwidth);
  nameMessages(a);
  t_jcolumn *n = jdataview_addcolumn_hidden(dv, ps_name, nullptr);
  setUpColumn(n, "Setting", x->name_width, x->name_minwidth, x->name_maxwidth);
  nameMessages(n);
  jdataview_setsearchcolumn(dv, n);
  jcolumn_setshowinfobutton(n, 1);
  t_jcolumn *v = jdataview_addcolumn_hidden(dv, ps_value, nullptr);
  setUpColumn(v, "Value", x->value_width, x->value_minwidth, x->value_maxwidth);
  jcolumn_setrowcomponentmsg(v, ps_value_rowcomponent);
  jcolumn_setvaluemsg(v, ps_value_setvalue, ps_value_beginchange, ps_value_endchange);
  jcolumn_setcellcluemsg(v, ps_cell_clue);
  jcolumn_setcelltextcolormsg(v, ps_name_textcolor);
  jdataview_setreturnkeycolumn(dv, v);
}

// The "attrname" column appears only when the "attrvisible" attribute is set; the other two are
// shown whenever they exist. Each lookup is tested because a column may be absent.
void showColumns(t_inspector *x) {
  t_jcolumn *a = jdataview_getnamedcolumn(x->dv, ps_attrname);
  if (a && x->attrvisible) {
    jcolumn_setwidth(a, (t_atom_long)x->attrname_width);
    jcolumn_setvisible(a, 1);
  }
  if (t_jcolumn *n = jdataview_getnamedcolumn(x->dv, ps_name)) {
    jcolumn_setwidth(n, (t_atom_long)x->name_width);
    jcolumn_setvisible(n, 1);
  }
  if (t_jcolumn *v = jdataview_getnamedcolumn(x->dv, ps_value)) {
    jcolumn_setwidth(v, (t_atom_long)x->value_width);
    jcolumn_setvisible(v, 1);
  }
}

// Reads the controller, fonts, insets, widths and inspected objects from the inspector, so it must
// run after the dictionary's attributes have been processed.
void setUpDataView(t_inspector *x) {
  t_object *dv = x->dv;
  jdataview_setclient(dv, &x->box.ob);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 0);
  jdataview_setheight(dv, (t_atom_long)x->rowheight);
  jdataview_setfontname(dv, x->box.fontname);
  jdataview_setfontsize(dv, x->box.fontsize);
  jdataview_setdragenabled(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, ps_columnheaderclue);
  // The controller decides whether there is a header: 24 high with one, 0 without.
  jdataview_setcolumnheaderheight(dv, inspectorcontroller_showsheader(x->controller) ? 24 : 0);
  jdataview_setrowinset(dv, x->top_inset, x->bottom_inset);
  jdataview_setpaintcellseparator(dv, 0);
  jdataview_setdrawgrid(dv, 0);
  jdataview_setdrawheadertopline(dv, 1);
  jdataview_setdrawheaderbottomline(dv, 0);
  jdataview_setheadersolidcolor(dv, 1);
  linkColour(dv, "inspector_selectedrow", "selectcolor");
  linkColour(dv, "inspector_background", "rowcolor1");
  linkColour(dv, "refbar_stripe2", "rowcolor2");
  linkColour(dv, "zelwindow_posttext", "headertextcolor");
  linkColour(dv, "inspector_header_background", "headerbgcolor");
  linkColour(dv, "inspector_headerline", "headerlinecolor");
  jdataview_setautosizerightcolumn(dv, 1);
  jdataview_setcontext(dv, objectlist_getfirst(x->inspectees));
  addColumns(x);
}

// Must run before attr_dictionary_process, or it would overwrite the values the dictionary brings.
// The widths and row height repeat the defaults declared in addAttributes, so change both
// together.
void setDefaults(t_inspector *x) {
  x->name_minwidth = 100, x->name_maxwidth = 550, x->name_width = 160;
  x->attrname_minwidth = 60, x->attrname_maxwidth = 450, x->attrname_width = 120;
  x->value_minwidth = 100, x->value_maxwidth = 450, x->value_width = 180;
  x->rowheight = 24;
  x->clueclass = ps_inspector;
  x->newattrcounter = 1;
  x->filtertext = ps_;
  x->viewname = ps_;
  x->poptime = 0;
  x->inchange = 0;
}

// Makes an inspector only from a dictionary with an "inspectees" entry; otherwise the answer is
// null and nothing is allocated. The order matters: defaults, then attributes, then the data view
// built from them, then rows, then visible columns.
void *inspectorNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d || !dictionary_hasentry(d, ps_inspectees)) return nullptr;
  auto *x = static_cast<t_inspector *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->peer = new InspectorPeer;
  setDefaults(x);
  // Tests the dictionary, not the field, so that a font or size given there is kept.
  if (!dictionary_hasentry(d, ps_fontname)) x->box.fontname = systemfontsym();
  if (!dictionary_hasentry(d, ps_fontsize)) x->box.fontsize = 10;
  x->disclosure = dictionary_new();
  // This runs setInspectees, which fills the list that the following steps read.
  attr_dictionary_process(x, d);
  // The first inspected object gets the inspector before the data view exists, so widths, insets
  // or row height it changes still reach setUpDataView.
  if (t_object *first = objectlist_getfirst(x->inspectees)) object_method(first, ps_inspector_customize, x);
  x->dv = jdataview_new();
  if (x->dv) {
    setUpDataView(x);
    jinspector_initialize(x);
    showColumns(x);
    // Sorted last, when the rows and the "name" column are both there.
    jdataview_sortcolumn(x->dv, ps_name, 1);
  }
  jbox_ready(&x->box.ob);
  // The inspector attaches to itself, so its own changes arrive at its "notify" method too.
  // inspectorFree undoes this.
  object_attach_byptr_register(x, x, ps_box);
  return x;
}

// Tears down in order of dependence: an open change is ended while its rows and lists still exist,
// the data view goes before the rows it shows, and the lists are detached before they are freed.
void inspectorFree(t_inspector *x) {
  // Cleared before anything else, so code that checks the flag during the teardown already finds
  // the inspector gone.
  if (x->peer) *x->peer->alive = false;
  if (x->inchange) endChange(x);
  object_detach_byptr(x, x);
  jbox_free(&x->box.ob);
  if (x->dv) freeobject(x->dv);
  x->dv = nullptr;
  detachAll(x);
  if (x->inspectees) freeobject(&x->inspectees->ob);
  if (x->held) freeobject(&x->held->ob);
  x->inspectees = x->held = nullptr;
  freeRows(x);
  if (x->disclosure) freeobject(reinterpret_cast<t_object *>(x->disclosure));
  // Deleted after freeRows, because the rows are kept in the peer.
  delete x->peer;
  x->peer = nullptr;
}

void newPatcherView(t_inspector *x, t_object *pv) {
  if (x->dv) jdataview_patchervis(x->dv, pv, &x->box.ob);
}

void freePatcherView(t_inspector *x, t_object *pv) {
  if (x->dv) jdataview_patcherinvis(x->dv, pv);
}

long containerSizeChange(t_inspector *x, double *w, double *h, long right, long bottom, double cw, double ch) {
  return jdataview_containersizechange(&x->box.ob, w, h, (int)right, (int)bottom, cw, ch);
}

// The default is given as text and parsed to a double, so "100." and "24" both work.
void addDouble(t_class *c, const char *name, size_t offset, const char *def) {
  class_addattr(c, attr_offset_new(name, ps_float64, 0, nullptr, nullptr, (long)offset));
  class_attr_addattr_parse(c, name, "default", ps_float64, 0, def);
}

// A null default declares none, as for "objtype" and "modal".
void addChar(t_class *c, const char *name, size_t offset, const char *def) {
  class_addattr(c, attr_offset_new(name, ps_char, 0, nullptr, nullptr, (long)offset));
  if (def) class_attr_addattr_parse(c, name, "default", ps_char, 0, def);
}

void addAttributes(t_class *c) {
  class_addattr(c, attr_offset_new("dv", ps_object, 0x202, nullptr, nullptr, (long)offsetof(t_inspector, dv)));
  addChar(c, "autosize", offsetof(t_inspector, autosize), "0");
  addChar(c, "boxtarget", offsetof(t_inspector, boxtarget), "0");
  addChar(c, "attrvisible", offsetof(t_inspector, attrvisible), "0");
  // Has no field offset: reading and writing go through the two functions, since the list has to
  // be built from atoms and turned back into them.
  class_addattr(c, attribute_new("inspectees", ps_atom, 0x200, asMethod(getInspectees), asMethod(setInspectees)));
  class_addattr(c, attr_offset_array_new("brgba", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_inspector, brgba)));
  class_attr_addattr_parse(c, "brgba", "paint", ps_long, 0, "1");
  class_addattr(c, attr_offset_array_new("frgba", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_inspector, frgba)));
  class_attr_addattr_parse(c, "frgba", "paint", ps_long, 0, "1");
  addDouble(c, "name_minwidth", offsetof(t_inspector, name_minwidth), "100.");
  addDouble(c, "name_maxwidth", offsetof(t_inspector, name_maxwidth), "550.");
  addDouble(c, "name_width", offsetof(t_inspector, name_width), "160.");
  addDouble(c, "attrname_minwidth", offsetof(t_inspector, attrname_minwidth), "60.");
  addDouble(c, "attrname_maxwidth", offsetof(t_inspector, attrname_maxwidth), "450.");
  addDouble(c, "attrname_width", offsetof(t_inspector, attrname_width), "120.");
  addDouble(c, "value_minwidth", offsetof(t_inspector, value_minwidth), "100.");
  addDouble(c, "value_maxwidth", offsetof(t_inspector, value_maxwidth), "450.");
  addDouble(c, "value_width", offsetof(t_inspector, value_width), "180.");
  addDouble(c, "rowheight", offsetof(t_inspector, rowheight), "24");
  class_addattr(c, attr_offset_new("clueclass", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_inspector, clueclass)));
  class_attr_addattr_parse(c, "clueclass", "default", ps_symbol, 0, "inspector");
  addChar(c, "cluelookupattr", offsetof(t_inspector, cluelookupattr), "0");
  addChar(c, "showsaveable", offsetof(t_inspector, showsaveable), "0");
  addChar(c, "objtype", offsetof(t_inspector, objtype), nullptr);
  class_addattr(c, attr_offset_new("top_inset", ps_int32, 0, nullptr, asMethod(setInset),
                                   (long)offsetof(t_inspector, top_inset)));
  class_addattr(c, attr_offset_new("bottom_inset", ps_int32, 0, nullptr, asMethod(setInset),
                                   (long)offsetof(t_inspector, bottom_inset)));
  addChar(c, "savelasttab", offsetof(t_inspector, savelasttab), "0");
  class_addattr(c,
                attr_offset_new("controller", ps_object, 0, nullptr, nullptr, (long)offsetof(t_inspector, controller)));
  addChar(c, "modal", offsetof(t_inspector, modal), nullptr);
}

}  // namespace

// Answers null when there is no controller or it lacks the message, so a caller can't tell that
// from a controller that itself answered null.
void *askController(t_inspector *x, const char *message, void *arg) {
  if (!x->controller || !zgetfn(x->controller, gensym(message))) return nullptr;
  return object_method(x->controller, gensym(message), arg);
}

void inspector_initclass() {
  if (g_class) return;
  t_class *c =
      boxClass("inspector", asMethod(inspectorNew), asMethod(inspectorFree), sizeof(t_inspector), kClassBoxFlags);
  if (!c) return;
  addAttributes(c);
  // Methods of type "cant" have no checked argument types, so they are called from code and can't
  // be sent as messages from a patcher.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(newPatcherView, "newpatcherview");
  cant(freePatcherView, "freepatcherview");
  cant(containerSizeChange, "containersizechange");
  cant(inspectorNotify, "notify");
  addCellMethods(c);
  addEditMethods(c);
  registerBox(c, 200, 200);
  // Set last, so when boxClass fails, a later call tries again.
  g_class = c;
}

}  // namespace zel::inspector

using namespace zel::inspector;

extern "C" {

// Each non-null entry allows one later use of its address in an "inspectees" list. A null array is
// ignored.
void jinspector_handover(long count, t_object **objects) {
  for (long i = 0; objects && i < count; ++i)
    if (objects[i]) handedOver().insert(objects[i]);
}

// Takes back one hand-over per entry; an address already used up by listFromAtoms is not found and
// nothing happens.
void jinspector_withdraw(long count, t_object **objects) {
  for (long i = 0; objects && i < count; ++i)
    if (objects[i]) takeHandedOver(objects[i]);
}

// The list still belongs to the inspector. Setting "inspectees" again or freeing the inspector
// frees it, so callers should not keep the pointer.
t_objectlist *jinspector_getinspectees(t_inspector *x) { return x ? x->inspectees : nullptr; }
t_object *jinspector_getdataview(t_inspector *x) { return x ? x->dv : nullptr; }
void jinspector_setowner(t_inspector *x, t_object *owner) {
  if (x) x->owner = owner;
}
t_attreditor *jinspector_getrow(t_inspector *x, t_symbol *name) {
  if (!x || !x->peer) return nullptr;
  auto it = x->peer->byName.find(name);
  return it == x->peer->byName.end() ? nullptr : it->second;
}
t_symbol *jinspector_getviewname(t_inspector *x) { return x ? x->viewname : nullptr; }

// With useheld, a box is named after the object it holds, unless its inspectbox flag is set or it
// is its own object. An object without a help name, or one that writes an empty one, gets its
// class name; a null object gets ps_.
t_symbol *jinspector_objectname(t_object *o, long useheld) {
  if (!o) return ps_;
  t_object *named = o;
  if (useheld) {
    t_object *held = jbox_get_object(o);
    auto *box = reinterpret_cast<t_jbox *>(o);
    // The box field is read last, after jbox_get_object has given a different object, so the cast
    // is not relied on for objects that hold nothing.
    if (held && held != o && !box->inspectbox) named = held;
  }
  t_symbol *name = nullptr;
  if (zgetfn(named, ps_helpname)) {
    char buf[256] = "";
    object_method(named, ps_helpname, buf);
    if (buf[0]) name = gensym(buf);
  }
  return name ? name : object_classname(named);
}

// Makes the rows: first those of the attributes common to the held objects, then those common to
// the boxes. With no inspected object it does nothing.
void jinspector_initialize(t_inspector *x) {
  t_objectlist *list = x ? x->inspectees : nullptr;
  t_object *first = objectlist_getfirst(list);
  if (!first) return;
  t_objectlist *held = nullptr;
  auto *firstBox = reinterpret_cast<t_jbox *>(first);
  // Held objects are looked for only when the first object is a box in a patcher, is not a patcher
  // itself and does not ask to be inspected as a box. The first object decides for the whole list.
  if (jbox_get_patcher(first) && !isPatcher(first) && !firstBox->inspectbox) {
    held = objectlist_fromboxobjectlist(list);
    // A box that is its own object, as this inspector is, gives a held list equal to the original.
    // Keeping it would make rows twice for the same objects, so it is dropped, as is an empty one.
    if (held && (held->count <= 0 || objectlist_same(held, list))) {
      freeobject(&held->ob);
      held = nullptr;
    }
    long n = 0;
    t_symbol **names = nullptr;
    if (held && objectlist_getcommonobjattributes(held, &n, &names) == KERR_NONE && names) {
      for (long i = 0; i < n; ++i) attreditor_new(x, held, names[i], true);
      // The array of names is the caller's to free; the symbols in it are not.
      sysmem_freeptr(names);
    }
  }
  long n = 0;
  t_symbol **names = nullptr;
  if (objectlist_getcommonboxattributes(list, &n, &names) == KERR_NONE && names) {
    for (long i = 0; i < n; ++i)
      if (object_attr_inspectable(first, names[i])) attreditor_new(x, list, names[i], false);
    sysmem_freeptr(names);
  }
  // Without rows nothing is attached, and the held list must be freed here because the inspector
  // has not taken it over yet.
  if (x->peer->rows.empty()) {
    if (held) freeobject(&held->ob);
    return;
  }
  buildCategories(x);
  markBasicRows(x);
  objectlist_attach(list, &x->box.ob);
  if (held) {
    // From here the inspector owns the held list, and inspectorFree detaches and frees it.
    x->held = held;
    objectlist_attach(held, &x->box.ob);
  }
}

}  // extern "C"
