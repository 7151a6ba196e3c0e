// Deleting the selection, and taking one box out of the chain it sits in
// ("extract"): its upstream boxes get connected to its downstream ones
// before it goes, so that the chain stays whole. Every change runs through
// the controller; deleting boxes and cords together is one undo step.

#include <vector>

#include "zel/host/jbox.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/object_attr.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace {

struct Ends {
  std::vector<t_object *> in, out;  // cords ending at the box, starting at it
};

Ends endsOf(t_object *patcher, t_object *box) {
  Ends e;
  for (t_object *cord : pvlinks::patcher_lines(patcher)) {
    if (jpatchline_get_box2(cord) == box) e.in.push_back(cord);
    if (jpatchline_get_box1(cord) == box) e.out.push_back(cord);
  }
  return e;
}

std::vector<t_atom> midpointsOf(t_object *cord) {
  long n = 0;
  t_atom *av = nullptr;
  std::vector<t_atom> out;
  if (object_attr_getvalueof(cord, ps_midpoints, &n, &av) == KERR_NONE && av) out.assign(av, av + n);
  sysmem_freeptr(av);
  return out;
}

std::vector<t_atom> atomsOf(const std::vector<t_object *> &objects) {
  std::vector<t_atom> out(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) atom_setobj(&out[i], objects[i]);
  return out;
}

// The cord that now joins the two ends, with the incoming cord's colour and
// both cords' corners.
void bridge(t_object *controller, t_object *patcher, t_object *in, t_object *out) {
  t_object *source = jpatchline_get_box1(in), *dest = jpatchline_get_box2(out);
  const long outlet = jpatchline_get_outletnum(in), inlet = jpatchline_get_inletnum(out);
  jpatchercontroller_connectobjects(controller, source, outlet, dest, inlet, ps_extract);
  t_object *made = jpatcher_getpatchline(patcher, source, outlet, dest, inlet);
  if (!made) return;
  t_atom a;
  atom_setobj(&a, made);
  t_jrgba colour{};
  if (jpatchline_get_color(in, &colour) == KERR_NONE)
    jpatchercontroller_setcolorattr(controller, 1, &a, ps_patchlinecolor, 0, &colour);
  std::vector<t_atom> corners = midpointsOf(in);
  const std::vector<t_atom> after = midpointsOf(out);
  corners.insert(corners.end(), after.begin(), after.end());
  if (!corners.empty())
    jpatchercontroller_setattr(controller, 1, &a, ps_midpoints, 0, (long)corners.size(), corners.data());
}

}  // namespace

bool canBoxBeExtracted(t_object *patcher, t_object *box) {
  if (!patcher || !box || jbox_numinlets(box) < 1 || jbox_numoutlets(box) < 1) return false;
  const Ends e = endsOf(patcher, box);
  if (e.in.empty() || e.out.empty()) return false;
  for (t_object *c : e.in)
    if (jpatchline_get_inletnum(c) != 0) return false;
  for (t_object *c : e.out)
    if (jpatchline_get_outletnum(c) != 0) return false;
  // Every pair is checked before anything changes.
  for (t_object *in : e.in)
    for (t_object *out : e.out)
      if (!jbox_outletcanconnecttoinlet(jpatchline_get_box2(out), jpatchline_get_box1(in), jpatchline_get_outletnum(in),
                                        jpatchline_get_inletnum(out)))
        return false;
  return true;
}

void extractBox(t_object *patcher, t_object *box) {
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!controller || !canBoxBeExtracted(patcher, box)) return;
  const Ends e = endsOf(patcher, box);
  for (t_object *in : e.in)
    for (t_object *out : e.out) bridge(controller, patcher, in, out);
  std::vector<t_object *> old = e.in;
  old.insert(old.end(), e.out.begin(), e.out.end());
  std::vector<t_atom> cords = atomsOf(old);
  jpatchercontroller_removelines(controller, (long)cords.size(), cords.data());
}

void PatcherComponent::deleteSelection() {
  if (!controller_) return;
  const bool mapping = view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0;
  long nb = 0, nl = 0;
  t_atom *boxes = nullptr, *cords = nullptr;
  getSelectedBoxes(&nb, &boxes);
  getSelectedLines(&nl, &cords);
  sysmem_freeptr(cords);
  const bool both = nb > 0 && nl > 0;
  if (both) jpatchercontroller_begintransaction_localized(controller_, ps_delete);
  if (!mapping && nb > 0) {
    t_object *only = nb == 1 ? static_cast<t_object *>(atom_getobj(boxes)) : nullptr;
    const bool extract = !both && only && juce::ModifierKeys::getCurrentModifiers().isShiftDown() &&
                         canBoxBeExtracted(patcher_, only);
    if (extract) {
      jpatchercontroller_begintransaction_localized(controller_, ps_extract);
      extractBox(patcher_, only);
    }
    jpatchercontroller_removeobjects(controller_, nb, boxes);
    if (extract) jpatchercontroller_endtransaction(controller_);
  }
  sysmem_freeptr(boxes);
  // Read again: cords of the removed boxes are gone with them.
  nl = 0;
  cords = nullptr;
  getSelectedLines(&nl, &cords);
  if (!mapping && nl > 0) jpatchercontroller_removelines(controller_, nl, cords);
  sysmem_freeptr(cords);
  if (both) jpatchercontroller_endtransaction(controller_);
}
