// Sizing the open rectangle or the device area by a drag on its edge.
#include "patcherview/OpenRectGesture.h"

#include <algorithm>

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

OpenRectGesture::OpenRectGesture(GestureHost &host, bool width, bool height, bool device)
    : canvas_(host.canvas()), host_(host), width_(width), height_(height), device_(device) {}

// Keeps the rectangle as it was at the press, from which every drag step is worked out. Fewer than
// four atoms leave atPress_ as it was.
void OpenRectGesture::begin() {
  t_object *patcher = canvas_.getPatcher();
  long n = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(patcher, ps_openrect, &n, &av) == KERR_NONE && n >= 4)
    atPress_ = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  sysmem_freeptr(av);
  // The device area has its own size attributes, so they replace the size taken from the open
  // rectangle.
  if (device_) {
    atPress_.width = object_attr_getfloat(patcher, ps_devicewidth);
    atPress_.height = object_attr_getfloat(patcher, ps_deviceheight);
  }
  if (t_object *controller = canvas_.getController())
    transaction_.emplace(controller, device_ ? gensym("Change Device Width") : gensym("Change Initial Window Position"),
                         ControllerTransaction::Name::Localized);
  host_.notifyListeners(&PatcherComponentListener::sizeOpenRectBegin);
}

void OpenRectGesture::drag(const juce::MouseEvent &e) {
  // Both points are turned into patcher coordinates before they are subtracted, so the travel does
  // not depend on the zoom.
  const auto a = canvas_.contentToPatcher(canvas_.getPressPosition());
  const auto b = canvas_.contentToPatcher(canvas_.contentPosition(e));
  const t_rect &r = atPress_;
  // Only the dragged sides change, and neither goes below 5: a width of 200 dragged by -198 would
  // be 2 and becomes 5.
  const double w = width_ ? std::max(5.0, r.width + (b.x - a.x)) : r.width;
  const double h = height_ ? std::max(5.0, r.height + (b.y - a.y)) : r.height;
  t_object *controller = canvas_.getController();
  if (device_) {
    t_atom v;
    atom_setfloat(&v, w);
    jpatchercontroller_setpatcherattr(controller, ps_devicewidth, 1, &v);
  } else {
    t_atom v[4];
    atom_setfloat(v, r.x);
    atom_setfloat(v + 1, r.y);
    atom_setfloat(v + 2, w);
    atom_setfloat(v + 3, h);
    jpatchercontroller_setpatcherattr(controller, ps_openrect, 4, v);
  }
  host_.notifyListeners(&PatcherComponentListener::sizedOpenRect);
}

void OpenRectGesture::end(const juce::MouseEvent &) { finish(); }

// Losing the focus keeps the steps made so far, as the release does.
void OpenRectGesture::cancel() { finish(); }

// Release and loss of focus both end here. The transaction closes before the listeners are told,
// so they hear of the end when the change is complete.
void OpenRectGesture::finish() {
  transaction_.reset();
  host_.notifyListeners(&PatcherComponentListener::sizeOpenRectEnd);
}
