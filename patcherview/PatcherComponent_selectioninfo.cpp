// What the selection holds, for the menus (which items are enabled) and the
// colour panel: one pass over the selected boxes and one over the selected
// cords, counting each property the summary names.

#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object_attr.h"
#include "zel/style.h"

namespace {

// Asks the box first and then the object it holds, so a message that either one handles counts.
// The o != box test spares a second lookup when the box is its own object.
bool understands(t_object *box, const char *message) {
  if (!box) return false;
  if (zgetfn(box, gensym(message))) return true;
  t_object *o = jbox_get_object(box);
  return o && o != box && zgetfn(o, gensym(message));
}

// A missing attribute, a null symbol and ps_ all fall back to ps_color, so the callers always have
// a name to read.
t_symbol *colourAttrOf(t_object *x) {
  t_symbol *name = object_attr_get(x, ps_colorattrname) ? object_attr_getsym(x, ps_colorattrname) : nullptr;
  return name && name != ps_ ? name : ps_color;
}

bool styled(t_object *x) {
  t_symbol *mapped = object_attr_attrname_forstylemap(x, ps_color);
  return mapped && mapped != ps_;
}

// The class a subpatcher box's object has in the patcher's name space.
t_symbol *subpatcherClass(t_object *patcher) {
  // A null patcher ends up as ps_jpatcher, like the ps_box name space. countBox compares the
  // result with object_classname by pointer, which works because symbols are unique per name.
  t_symbol *ns = patcher ? object_attr_getsym(patcher, ps_classnamespace) : nullptr;
  if (!ns || ns == ps_ || ns == ps_box) return ps_jpatcher;
  return ns == ps_quox ? ps_p : ps_kel;
}

// The zgetfn test keeps ps_getflags from being sent to a tap that has no such method. That case
// and a cord without a tap both give 0.
long tapFlags(t_object *cord) {
  t_object *tap = jpatchline_get_wiretap(cord);
  return tap && zgetfn(tap, ps_getflags) ? (long)(t_ptr_int)object_method(tap, ps_getflags) : 0;
}

void countBox(t_pvselinfo &i, t_object *box, t_symbol *subclass) {
  t_jrgba c{};
  const bool hidden = jbox_get_hidden(box) != 0, ignore = jbox_get_ignoreclick(box) != 0;
  t_object *o = jbox_get_object(box);
  ++i.boxes;
  i.hiddenboxes += hidden;
  i.clickableboxes += !ignore;
  // Only boxes that ignore clicks now are candidates here, and of those only the ones whose
  // attribute the user may set.
  i.settableignoreclickboxes += ignore && object_attr_usercanset(box, ps_ignoreclick) != 0;
  i.backgroundboxes += jbox_get_background(box) != 0;
  i.styledcolorboxes += object_attr_getcolor(box, colourAttrOf(box), &c) != KERR_NONE || styled(box);
  i.infoboxes += understands(box, "info");
  i.fixwidthboxes += understands(box, "bfixwidth");
  i.subpatcherboxes += o && object_classname(o) == subclass;
  i.presentationboxes += jbox_get_presentation(box) != 0;
  i.dblclickboxes += understands(box, "dblclick");
}

void countCord(t_pvselinfo &i, t_object *cord) {
  // Read once and tested three ways: flags of 3 raise tapflag1lines, tapflag2lines and
  // flaggedtaplines, while flags of 4 raise only flaggedtaplines.
  const long flags = tapFlags(cord);
  ++i.lines;
  i.hiddenlines += jpatchline_get_hidden(cord) != 0;
  i.tappedlines += jpatchline_get_wiretap(cord) != nullptr;
  i.tapflag1lines += (flags & 1) != 0;
  i.tapflag2lines += (flags & 2) != 0;
  i.flaggedtaplines += flags != 0;
  i.cornerlines += jpatchline_get_nummidpoints(cord) > 0;
  i.disabledlines += jpatchline_get_disabled(cord) != 0;
  i.signallines += jpatchline_issignaltype(cord) != 0;
}

// The bound is tested before the array is touched, so asking for item 0 of an empty selection
// gives null even when atoms is null.
t_object *objectAt(t_atom *atoms, long n, long index) {
  return index < n ? static_cast<t_object *>(atom_getobj(&atoms[index])) : nullptr;
}

}  // namespace

void PatcherComponent::menu_selectioninfo(t_pvselinfo *info) {
  if (!info) return;
  *info = t_pvselinfo{};
  long nb = 0, nl = 0;
  t_atom *boxes = nullptr, *cords = nullptr;
  getSelectedBoxes(&nb, &boxes);
  getSelectedLines(&nl, &cords);
  t_symbol *subclass = subpatcherClass(patcher_);
  t_object *first = objectAt(boxes, nb, 0);
  // Null when the first box holds no object. The loop gives such boxes the same null, so a
  // selection made up only of them still counts as one class.
  t_symbol *firstClass = first && jbox_get_object(first) ? object_classname(jbox_get_object(first)) : nullptr;
  bool oneClass = true;
  for (long k = 0; k < nb; ++k) {
    t_object *box = objectAt(boxes, nb, k);
    countBox(*info, box, subclass);
    t_object *o = jbox_get_object(box);
    oneClass = oneClass && (o ? object_classname(o) : nullptr) == firstClass;
  }
  for (long k = 0; k < nl; ++k) countCord(*info, objectAt(cords, nl, k));
  // Boxes decide when there are any, whatever cords are selected with them. Cords alone count as
  // one class, and an empty selection does not.
  info->oneclass = (nb > 0 && oneClass) || (nb == 0 && nl > 0);
  PatcherComponent *outer = this;
  // The walk does not stop at the first canvas found, so outer ends as the outermost one, and text
  // editing is asked of that canvas even when this one is nested.
  for (auto *p = getParentComponent(); p; p = p->getParentComponent())
    if (auto *c = dynamic_cast<PatcherComponent *>(p)) outer = c;
  info->editing = outer->getCurrentEditBox() != nullptr;
  sysmem_freeptr(boxes);
  sysmem_freeptr(cords);
}

bool PatcherComponent::getColorOfSelection(t_jrgba *colour) {
  long nb = 0, nl = 0;
  t_atom *boxes = nullptr, *cords = nullptr;
  // Cords come first: with one cord and three boxes selected, the cord's colour is reported and
  // the boxes are not even fetched.
  getSelectedLines(&nl, &cords);
  t_object *x = objectAt(cords, nl, 0);
  if (!x) {
    getSelectedBoxes(&nb, &boxes);
    x = objectAt(boxes, nb, 0);
  }
  // Only the atom arrays are freed. x is a copy of the object pointer one of them held, so it
  // stays usable below.
  sysmem_freeptr(boxes);
  sysmem_freeptr(cords);
  if (!x) return false;
  t_jrgba c{};
  // The style's attribute is tried only when x's own colour cannot be read and a mapping exists.
  // The result is true whenever something is selected, so it does not tell whether a colour was
  // read.
  if (object_attr_getcolor(x, colourAttrOf(x), &c) != KERR_NONE && styled(x))
    object_attr_getcolor(x, object_attr_attrname_forstylemap(x, ps_color), &c);
  if (colour) *colour = c;
  return true;
}
