// Sizing boxes by a handle.
#include "patcherview/SizeBoxesGesture.h"

#include "zel/host/jbox.h"
#include "zel/jbox.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace pvlinks = zel::patcherview::links;
namespace gs = zel::patcherview::gesture;

void SizeBoxesGesture::beginSelected(bool notify, SizingCode code) {
  long n = 0;
  t_atom *av = nullptr;
  if (!selectedBoxes(n, av)) return;
  begin(n, av, notify, code);
  // The atoms are freed as soon as begin() returns, so begin() must not keep the pointer it was
  // given.
  sysmem_freeptr(av);
}

void SizeBoxesGesture::begin(long count, t_atom *boxes, bool notify, SizingCode code) {
  if (running_) finish();
  t_object *view = canvas_.getView(), *controller = canvas_.getController();
  // While mapping is enabled no resize starts and running_ stays false, which makes a following
  // step() do nothing.
  if (view && object_attr_getlong(view, ps_ismappingenabled)) return;
  // A transaction already held is used again; otherwise a new one is named for one box or for
  // several.
  if (!holdsTransaction() && controller)
    transaction_.emplace(controller, count < 2 ? ps_sizebox : ps_sizeboxes, ControllerTransaction::Name::Localized);
  record(count, boxes);
  running_ = true;
  canvas_.setSuspendBounds(true);
  code_ = code;
  showHideWhenDragging(canvas_.getHideWhenDraggingLayer(), false);
  auto &listeners = canvas_.getListeners();
  // Listeners hear of the resize last, when the boxes are recorded and getCode() already answers
  // with the handle.
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->sizeBoxBegin(&canvas_, notify);
}

// The travel is the total since the gesture began, not the change since the last step, because it
// is added to each box's start rectangle. Repeating a step with the same numbers therefore does
// not move the edges further.
void SizeBoxesGesture::step(double dx, double dy) {
  if (!running_) return;
  const SizingCode m = code_;
  const double dl0 = sizingMovesLeft(m) ? dx : 0, dr0 = sizingMovesRight(m) ? dx : 0;
  const double dt0 = sizingMovesTop(m) ? dy : 0, db0 = sizingMovesBottom(m) ? dy : 0;
  // Shift is read at each step, so pressing or releasing it during a drag takes effect at the next
  // one.
  const bool keep = gs::shift(juce::ModifierKeys::currentModifiers);
  t_object *patcher = canvas_.getPatcher();
  t_symbol *attr = canvas_.getRectAttribute();
  const double zoom = canvas_.getZoomFactor();
  const bool whole = patcher && object_attr_getchar(patcher, ps_integercoordinates) != 0;

  // Boxes are skipped with continue inside the loop, never with return, so this bulk update is
  // always closed below.
  pvlinks::jpatcher_beginbulkupdate(patcher);
  for (auto &b : boxes_) {
    BoxComponent *v = b.view.getComponent();
    if (!v) continue;
    t_object *box = v->getObject();
    if (jbox_get_nogrow(box)) continue;
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    // A box with neither flag grows only in width, growy alone allows only height, and growboth
    // allows both.
    const bool canWidth = growboth || !growy, canHeight = growy || growboth;
    const bool aspect = keep || !canWidth;
    const bool hasFont = object_attr_get(box, ps_fontsize) != nullptr;
    double cur[4];
    if (jbox_getrect(box, attr, cur) != KERR_NONE) continue;
    const t_rect s = b.start;
    double dl = dl0, dr = dr0, dt = dt0, db = db0;
    double out[4] = {cur[0], cur[1], cur[2], cur[3]};
    bool scaleFont = false;
    // The first pass finds what size the box accepts and the second places the edges for it.
    // Example: a box at x 100, width 60, has its left edge dragged by 50, asking for width 10. If
    // the box insists on 30, the difference of 20 turns the travel into 30, so the second pass
    // gives left 130 and width 30, and the right edge stays at 160.
    for (int pass = 0; pass < 2; ++pass) {
      double left = s.x + dl, top = s.y + dt, right = s.x + s.width + dr, bottom = s.y + s.height + db;
      if (aspect) PatcherComponent::constrainAspectRatio(m, left, top, right, bottom, s);
      const double w = toWholePixels(right - left, zoom, whole);
      double h = toWholePixels(bottom - top, zoom, whole);
      if (!canHeight) {
        // A box that cannot grow in height but has a font takes the proportional rectangle as it
        // is, without the size check, because its font will be scaled to fit.
        if (aspect && hasFont) {
          scaleFont = true;
          out[0] = left, out[1] = top, out[2] = w, out[3] = h;
          break;
        }
        // Without font scaling, the top and height are held at their start values whatever the
        // vertical travel.
        top = s.y;
        h = s.height;
      }
      double checked[4] = {left, top, w, h};
      jbox_checksize(box, attr, checked);
      out[0] = checked[0], out[1] = checked[1], out[2] = checked[2], out[3] = checked[3];
      bool corrected = false;
      if (checked[2] != w) {
        const double diff = checked[2] - w;
        // The correction goes to the edge being dragged, so the opposite edge keeps its place. A
        // handle that moves neither side edge passes a width correction to the right.
        if (sizingMovesLeft(m))
          dl -= diff;
        else
          dr += diff;
        corrected = true;
      }
      if (checked[3] != h) {
        const double diff = checked[3] - h;
        if (sizingMovesTop(m))
          dt -= diff;
        else
          db += diff;
        corrected = true;
      }
      if (!corrected) break;
    }
    const t_rect nr{out[0], out[1], out[2], out[3]};
    const double startFont = b.startFontSize;
    if (scaleFont) {
      // No start size is recorded until the first step that scales the font, when the box still
      // has the font it was pressed with.
      if (startFont <= 0) {
        b.recordStartFontSize(jbox_get_fontsize(box));
      } else {
        // Each step scales from the press: scaling from the last step's
        // text-fitted height would let the font drift with the number of
        // steps.
        jbox_set_fontsize(box, startFont);
        jbox_set_rect_for_sym(box, attr, &s);
      }
      jbox_setrect_scalefontsize(box, attr, out);
    } else {
      // Reached with a recorded size when an earlier step scaled the font and this one does not,
      // for instance after Shift is released; the font returns to its size at the press.
      if (startFont > 0 && jbox_get_fontsize(box) != startFont) jbox_set_fontsize(box, startFont);
      jbox_set_rect_for_sym(box, attr, &nr);
    }
  }
  pvlinks::jpatcher_finishbulkupdate(patcher);
  // Listeners are told after the bulk update has closed, once for the whole step and not once per
  // box.
  host_.notifyListeners(&PatcherComponentListener::sizedBox);
  host_.updateDragoverFeedback(boxes_, false);
}

void SizeBoxesGesture::finish() {
  // Listeners are told while running_ and code_ are still set, so getCode() still names the handle
  // during sizeBoxEnd.
  if (running_) host_.notifyListeners(&PatcherComponentListener::sizeBoxEnd);
  running_ = false;
  code_ = SizingCode::None;
  showHideWhenDragging(canvas_.getHideWhenDraggingLayer(), true);
  host_.updateDragoverFeedback(boxes_, true);
  finishBoxes(false);
}

// ---- the press on a sizing handle

void SizeBoxesGesture::drag(const juce::MouseEvent &e) {
  if (canvas_.getLocked()) return;
  const auto d = trackPointer(e);
  if (!running_) {
    // A box whose text is being edited is sized alone, whatever the selection holds.
    if (BoxComponent *edited = canvas_.getCurrentEditBox()) {
      t_atom a;
      atom_setobj(&a, edited->getObject());
      begin(1, &a, true, pressedCode_);
    } else {
      beginSelected(true, pressedCode_);
    }
  }
  // If begin() declined or nothing was selected, running_ is still false: this step does nothing
  // and the next drag event tries to begin again.
  step(d.x, d.y);
}

void SizeBoxesGesture::end(const juce::MouseEvent &) {
  // A press that never became a drag has no resize to finish, but the drag state is still cleared
  // for the next press.
  if (running_) finish();
  dragDistance_ = 0;
  dragStarted_ = false;
}

// Losing the focus keeps the steps made so far.
void SizeBoxesGesture::cancel() {
  if (running_) finish();
  // The transaction is destroyed after finish(), so the closing notifications go out while it is
  // still held, and it goes even if no resize was running.
  transaction_.reset();
}
