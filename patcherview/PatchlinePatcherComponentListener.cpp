// Cord hover: the cord under the pointer is marked (with its channel count
// when it carries several channels, and a resize cursor over a segment
// between two mid points).
#include "patcherview/PatchlinePatcherComponentListener.h"

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

// ---- cord hover

PatchlinePatcherComponentListener::~PatchlinePatcherComponentListener() { stopTimer(); }

PatchlineComponent *PatchlinePatcherComponentListener::getHoveredLine() const { return hovered_.getComponent(); }

// The previous cord is unmarked first, so at most one cord is marked at a time. When the hovered
// component is no cord, nothing stays marked.
void PatchlinePatcherComponentListener::mouseEnterLine(PatcherComponent *canvas) {
  handleMouseExitLine();
  if (!canvas) return;
  const auto &g = canvas->getHover();
  auto *cord = dynamic_cast<PatchlineComponent *>(g.hoverComponent.getComponent());
  hovered_ = cord;
  if (!cord) return;
  t_object *model = cord->getObject();
  const long mids = jpatchline_get_nummidpoints(model);
  const long segment = g.hoverDetail;
  cord->setMouseIsOver(true);
  if (jpatchline_ismultichannelsignal(model) && !cord->getInfoBadge()) cord->showTemporaryBadge();
  cord->repaint();
  // Segment n runs from mid point n - 1 to mid point n, counted from 0. The first and last
  // segments end at a box and are left out: with 3 mid points only segments 1 and 2 pass.
  if (segment <= 0 || segment >= mids) return;
  long ac = 0;
  t_atom *av = nullptr;
  // The list holds x, y pairs, so segment 1 reads atoms 0 to 3 and needs at least 4. The check
  // guards against a list shorter than the mid point count promised.
  if (object_attr_getvalueof(model, ps_midpoints, &ac, &av) == KERR_NONE && ac >= 2 * (segment + 1)) {
    const double x1 = atom_getfloat(av + 2 * (segment - 1)), y1 = atom_getfloat(av + 2 * (segment - 1) + 1);
    const double x2 = atom_getfloat(av + 2 * segment), y2 = atom_getfloat(av + 2 * segment + 1);
    // A vertical segment moves sideways and a horizontal one up and down; a slanted one gets the
    // four-way cursor.
    auto cursor = x1 == x2   ? juce::MouseCursor::LeftRightResizeCursor
                  : y1 == y2 ? juce::MouseCursor::UpDownResizeCursor
                             : juce::MouseCursor::UpDownLeftRightResizeCursor;
    canvas->getContentComponent()->setMouseCursor(cursor);
  }
  sysmem_freeptr(av);
}

// A cord already deleted reads as null here, so only the timer is stopped. Clearing hovered_ makes
// repeated calls harmless, which matters because several mouse events and the timer all end here.
void PatchlinePatcherComponentListener::handleMouseExitLine() {
  if (auto *cord = hovered_.getComponent()) {
    cord->setMouseIsOver(false);
    if (jpatchline_ismultichannelsignal(cord->getObject()) && cord->getInfoBadge()) cord->deleteInfoBadge();
    cord->repaint();
    hovered_ = nullptr;
    if (canvas_ && canvas_->getContentComponent())
      canvas_->getContentComponent()->setMouseCursor(juce::MouseCursor::NormalCursor);
  }
  stopTimer();
}

void PatchlinePatcherComponentListener::mouseExitLine(PatcherComponent *) {
  if (hovered_.getComponent()) handleMouseExitLine();
}

// Called with the cord still alive, so its badge and cursor can be undone; freeing some other cord
// leaves the hover alone.
void PatchlinePatcherComponentListener::freeingLine(PatcherComponent *, PatchlineComponent *cord) {
  if (cord && cord == hovered_.getComponent()) handleMouseExitLine();
}
