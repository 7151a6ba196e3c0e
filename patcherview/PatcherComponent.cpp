// The canvas: structure and layers, the scrollable area, zoom, scrolling,
// coordinates and the visibility of content in locked and presentation
// modes.
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"

#include "patcherview/BoxScalingComponent.h"
#include "patcherview/PatchlineLayerComponent.h"
#include "patcherview/TingeComponent.h"

#include <algorithm>
#include <cmath>

#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatchline.h"
#include "zel/sysmem.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/typedmess.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "uikit/lookandfeels.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

const juce::Identifier ZoomableComponent::PROP_ZOOMABLECOMPONENT("ZoomableComponent");
const juce::Identifier PatcherComponent::PROP_SELECTED("selected");
const juce::Identifier PatcherComponent::PROP_START_X("start_x");
const juce::Identifier PatcherComponent::PROP_START_Y("start_y");
const juce::Identifier PatcherComponent::PROP_START_WIDTH("start_width");
const juce::Identifier PatcherComponent::PROP_START_HEIGHT("start_height");
const juce::Identifier PatcherComponent::PROP_START_FONTSIZE("start_fontsize");
const juce::Identifier PatcherComponent::PROP_SELECTED_AT_DRAG_START("selected_at_drag_start");

int PatcherComponent::s_boxfadetime = 200;
int PatcherComponent::s_scrollanimatetime = 200;
long PatcherComponent::s_boxsnapmargin = 2;
juce::Colour PatcherComponent::s_assistance_bgcolor, PatcherComponent::s_assistance_textcolor,
    PatcherComponent::s_box_selectioncolor, PatcherComponent::s_box_activeselectioncolor;

// ---- the zoom controller and the zoomable base

void ZoomController::setZoomFactor(double factor) {
  // Both matrices are cached together and must change together. Nothing moves here: components
  // keep their old bounds until updateBoundsRecursivelyOnAllChildren runs, as ZoomTo does right
  // after. The factor must not be 0, which has no inverse.
  zoomFactor_ = factor;
  transform_ = juce::AffineTransform::scale((float)factor);
  inverse_ = transform_.inverted();
}

juce::Point<int> ZoomController::canvasToContent(double x, double y) const {
  float fx = (float)x, fy = (float)y;
  transform_.transformPoint(fx, fy);
  return {canvasRound(fx) + origin_.x, canvasRound(fy) + origin_.y};
}

juce::Point<double> ZoomController::contentToCanvas(double x, double y) const {
  float fx = (float)(x - origin_.x), fy = (float)(y - origin_.y);
  inverse_.transformPoint(fx, fy);
  return {fx, fy};
}

// A parent is placed before its children, because a child's bounds are worked out relative to
// where its parent stands. Plain components such as the layers are walked through as well, since
// zoomable ones sit inside them.
void ZoomController::updateBoundsRecursivelyOnAllChildren(juce::Component *c) {
  if (!c) return;
  if (auto *z = dynamic_cast<ZoomableComponent *>(c)) z->updateComponentBounds();
  for (int i = c->getNumChildComponents(); --i >= 0;) updateBoundsRecursivelyOnAllChildren(c->getChildComponent(i));
}

ZoomableComponent::ZoomableComponent(ZoomController &zoom) : zoom_(zoom) {
  getProperties().set(PROP_ZOOMABLECOMPONENT, 1);
}

// The two corners are rounded, not the size, so things that share an edge on the canvas share it
// on screen. The price is a pixel of play: at factor 1.2 a width of 4 is 4.8 pixels and can come
// out as 4 or 5, depending on the position.
juce::Rectangle<int> ZoomableComponent::getComponentBounds() {
  double x = 0, y = 0, w = 0, h = 0;
  getBoundsCanvasRelative(x, y, w, h);
  auto tl = zoom_.canvasToContent(x, y);
  auto br = zoom_.canvasToContent(x + w, y + h);
  auto *parent = getParentComponent();
  auto &content = zoom_.getContentComponent();
  // The corners are in content coordinates, while setBounds wants the parent's. A component lying
  // deeper than the content, in a layer for instance, needs them converted.
  if (parent && parent != &content) {
    tl = parent->getLocalPoint(&content, tl);
    br = parent->getLocalPoint(&content, br);
  }
  return juce::Rectangle<int>::leftTopRightBottom(tl.x, tl.y, br.x, br.y);
}

void ZoomableComponent::updateComponentBounds() {
  const auto target = getComponentBounds();
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // The duration is 0 except while updateVisibilityOfContent holds it above that, so other calls
  // place the component at once.
  if (isShowing() && zoom_.getAnimationDuration() != 0) {
    animator.animateComponent(this, target, 1.0f, zoom_.getAnimationDuration(), false, 1.0, 1.0);
    return;
  }
  // An animation still running would move the component off the new bounds at its next tick.
  animator.cancelAnimation(this, false);
  setBounds(target);
}

SelectableComponent::SelectableComponent(PatcherComponent &canvas)
    : ZoomableComponent(canvas.getZoomController()), canvas_(canvas) {}

bool SelectableComponent::isSelected() const {
  return (bool)getProperties().getWithDefault(PatcherComponent::PROP_SELECTED, false);
}

// ---- the screens

PatcherComponentDisableScreen::PatcherComponentDisableScreen(juce::Component &canvas, juce::Colour colour)
    : canvas_(canvas), colour_(colour) {
  setInterceptsMouseClicks(true, true);
  setAlwaysOnTop(true);
  setBounds(canvas.getLocalBounds());
  // The screen keeps a reference to the canvas and listens to it, so it must go before the canvas
  // does; ~PatcherComponent resets both screens itself.
  canvas.addComponentListener(this);
}

PatcherComponentDisableScreen::~PatcherComponentDisableScreen() { canvas_.removeComponentListener(this); }

void PatcherComponentDisableScreen::componentMovedOrResized(juce::Component &c, bool, bool) {
  setSize(c.getWidth(), c.getHeight());
}

// ---- construction

namespace {

t_zel_err snapMarginGet(t_object *, t_object *, long *ac, t_atom **av) {
  char made = 0;
  if (!ac || !av || atom_alloc(ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, PatcherComponent::s_boxsnapmargin);
  *ac = 1;
  return KERR_NONE;
}

t_zel_err snapMarginSet(t_object *, t_object *, long ac, t_atom *av) {
  // An empty list is refused and the old margin stays. A negative value is stored as 0, so readers
  // of the margin never meet one below that.
  if (ac < 1 || !av) return KERR_GENERIC;
  PatcherComponent::s_boxsnapmargin = std::max<long>(0, (long)atom_getlong(av));
  return KERR_NONE;
}

std::unique_ptr<juce::Component> layer() {
  auto c = std::make_unique<juce::Component>();
  // A layer takes clicks only through its children. Were it to take them itself, the empty parts
  // of an upper layer would block everything in the layers below.
  c->setInterceptsMouseClicks(false, true);
  return c;
}

}  // namespace

void PatcherComponent::defineStatics() {
  static bool done = false;
  if (done) return;
  // The statics are shared by all canvases and filled by the first one built, so theme colours are
  // read here once and the preference is defined once.
  done = true;
  s_assistance_bgcolor = zel::uikit::themeColour("toolbar_background_active", juce::Colours::lightgrey);
  s_assistance_textcolor = zel::uikit::themeColour("zelwindow_posttext", juce::Colours::black);
  s_box_selectioncolor = zel::uikit::themeColour("box_selection_background", juce::Colour(0xff4a90d9));
  s_box_activeselectioncolor = s_box_selectioncolor;
  pvlinks::preferences_define("patcher_boxsnapmargin", "long", "Box Snap Margin", "Patching",
                         zel::asMethod(snapMarginGet), zel::asMethod(snapMarginSet));
}

PatcherComponent::PatcherComponent(t_object *patcher, t_object *view)
    : DragRecipient(this), patcher_(patcher), view_(view) {
  defineStatics();
  // The queue element carries a raw pointer to this canvas, which is why the destructor unsets and
  // frees it.
  boundsUpdater_ = sysqelem_new(this, zel::asMethod(boundsUpdaterRun), nullptr, nullptr);

  content_ = std::make_unique<PatcherContentComponent>(*this);
  content_->setWantsKeyboardFocus(true);
  content_->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
  backgroundLayer_ = layer();
  boxLayer_ = layer();
  cordLayer_ = std::make_unique<PatchlineLayerComponent>();
  toolsLayer_ = layer();
  hideWhenDraggingLayer_ = layer();
  patchingToolsLayer_ = layer();

  disableScreen_ = std::make_unique<PatcherComponentDisableScreen>(*this, juce::Colour::fromFloatRGBA(
                                                                               245 / 255.f, 245 / 255.f, 245 / 255.f, 0.7f));
  frozenScreen_ = std::make_unique<PatcherComponentDisableScreen>(*this, pvlinks::freeze_colour());
  addChildComponent(*disableScreen_);
  addChildComponent(*frozenScreen_);

  if (zel_get_buffercordstoimage()) cordLayer_->setBufferedToImage(true);
  // Cords never take events through the tree: the canvas finds them itself.
  cordLayer_->setInterceptsMouseClicks(false, false);

  // The controller refers to the content, so it comes after it, and it must exist before any box
  // or cord view is built, because ZoomableComponent keeps a reference to it.
  zoom_ = std::make_unique<ZoomController>(*this, *content_);
  juce::Desktop::getInstance().getAnimator().addChangeListener(this);
  selectedBoxes_.setOwner(this);
  selectedLines_.setOwner(this);
  if (patcher_) controller_ = jpatcher_get_controller(patcher_);

  listeners_.push_back(std::make_unique<AssistancePatcherComponentListener>(*this));
  listeners_.push_back(std::make_unique<SizingPatcherComponentListener>(*this));
  listeners_.push_back(std::make_unique<SignalProbePatcherComponentListener>(*this));
  listeners_.push_back(std::make_unique<PatchlinePatcherComponentListener>(*this));
  listeners_.push_back(std::make_unique<BoxIOComponentListener>(*this));
  t_symbol *space = patcher_ ? object_attr_getsym(patcher_, ps_classnamespace) : nullptr;
  listeners_.push_back(std::make_unique<EventProbePatcherComponentListener>(*this, space));

  // The order of adding is the stacking order, background at the bottom and patching tools on top.
  // updateVisibilityOfContent later moves only the cord layer.
  for (auto *l : {backgroundLayer_.get(), boxLayer_.get(), cordLayer_.get(), toolsLayer_.get(),
                  hideWhenDraggingLayer_.get(), patchingToolsLayer_.get()})
    content_->addAndMakeVisible(l);

  viewport_ = std::make_unique<PatcherViewport>(*this);
  addAndMakeVisible(*viewport_);
  viewport_->setLookAndFeel(&zel::uikit::patcherLookAndFeel());
  // The false leaves ownership of the content with content_; the viewport must not delete it.
  viewport_->setViewedComponent(content_.get(), false);
  freeCachedImages();
  installKeyForwarding();
}

PatcherComponent::~PatcherComponent() {
  // The teardown runs from what refers to others towards what is referred to: gesture, tools and
  // cords first, then boxes, then the viewport. Moving a step up can leave a later one with a view
  // that is already gone.
  destroying_ = true;
  // A gesture under way closes its transaction while the views still stand.
  gesture_.reset();
  scalingComponent_.reset();
  keptTinges_.clear();
  tinges_.clear();
  paletteTarget_.reset();
  releaseHeldKeys();
  if (keyForwarder_) content_->removeKeyListener(keyForwarder_.get());
  editBox_ = nullptr;
  selectedLines_.deselectAll();
  selectedLines_.setOwner(nullptr);
  for (auto &v : cordViews_)
    if (auto *p = v->getParentComponent()) p->removeChildComponent(v.get());
  // The lookup map is emptied before the vector that owns the views, so no lookup can hand out a
  // deleted cord view. The boxes below go the same way.
  cordViewsByCord_.clear();
  cordViews_.clear();
  selectedBoxes_.deselectAll();
  selectedBoxes_.setOwner(nullptr);
  sizingComponents_.clear();
  scalingComponent_.reset();
  boxViewsByBox_.clear();
  for (auto &v : boxViews_) juce::Desktop::getInstance().getAnimator().cancelAnimation(v.get(), false);
  boxViews_.clear();
  // The animator belongs to the desktop and outlives the canvas, so it must forget this listener
  // or it would call into a destroyed object.
  juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
  if (viewport_) viewport_->setViewedComponent(nullptr, false);
  viewport_.reset();
  disableScreen_.reset();
  frozenScreen_.reset();
  if (boundsUpdater_) {
    // A run still queued would call doUpdateBounds on a dead canvas, so it is withdrawn before the
    // element is freed.
    sysqelem_unset(boundsUpdater_);
    freeobject(reinterpret_cast<t_object *>(boundsUpdater_));
  }
  listeners_.clear();
}

bool PatcherComponent::getLocked() const { return view_ && object_attr_getlong(view_, ps_locked) != 0; }
bool PatcherComponent::getPresentation() const {
  return view_ && object_attr_getlong(view_, ps_presentation) != 0;
}

// The walk goes up through every parent and the last canvas met wins, so all canvases nested in
// one another share the outermost one's edit box. Reading editBox_ on an inner canvas directly
// would miss it.
BoxComponent *PatcherComponent::getCurrentEditBox() {
  PatcherComponent *outer = this;
  for (auto *p = getParentComponent(); p; p = p->getParentComponent())
    if (auto *c = dynamic_cast<PatcherComponent *>(p)) outer = c;
  return outer->editBox_;
}

void PatcherComponent::resized() {
  viewport_->setBounds(getLocalBounds());
  if (view_ && zgetfn(view_, ps_resizenotify)) object_method(view_, ps_resizenotify);
  // Forced, because the area depends on the canvas's size and must match it now, even during an
  // animation or while updates are suspended.
  doUpdateBounds(true);
}

bool PatcherComponent::hitTest(int x, int y) {
  // A canvas shown inside a box lets its holder take locked clicks; the
  // holding box's settings come with the patcher-in-a-box boxes.
  return juce::Component::hitTest(x, y);
}

void PatcherComponent::freeCachedImages() {
  for (auto &v : boxViews_) {
    auto *b = reinterpret_cast<t_jbox *>(v->getObject());
    if (b && b->useimagebuffer) {
      // Switching the buffer off drops the cached image and switching it on starts an empty one.
      // Asking for true alone would keep the old picture.
      v->setBufferedToImage(false);
      v->setBufferedToImage(true);
    }
  }
  viewport_->setBufferedToImage(false);
}

// ---- the bounds updater and the animator

void PatcherComponent::boundsUpdaterRun(PatcherComponent *x) { x->doUpdateBounds(false); }

void PatcherComponent::requestBoundsUpdate() {
  if (boundsUpdater_) sysqelem_set(boundsUpdater_);
}

void PatcherComponent::changeListenerCallback(juce::ChangeBroadcaster *source) {
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // A pass put off by doUpdateBounds is asked for again here once the animator rests. Asking
  // earlier would only see it put off again.
  if (source == &animator && boundsPending_ && !animator.isAnimating()) requestBoundsUpdate();
}

juce::Point<int> PatcherComponent::viewPosition() const {
  // During a smooth scroll the target counts, not the position being passed. Bounds are then
  // worked out for where the view will end, and setViewPositionOrTarget writes back to the same
  // place.
  return viewport_->isSmoothScrolling() ? viewport_->getSmoothScrollTarget() : viewport_->getViewPosition();
}

void PatcherComponent::setViewPositionOrTarget(juce::Point<int> p) {
  if (viewport_->isSmoothScrolling())
    viewport_->setSmoothScrollTarget(p);
  else
    viewport_->setViewPosition(p);
}

// ---- the scrollable area

void PatcherComponent::doUpdateBounds(bool force) {
  // This comes before the test below, so the scaling component follows its boxes even when the
  // rest is put off.
  if (scalingComponent_) scalingComponent_->updateComponentBounds();
  if (!force && (suspendBounds_ || patcherNotifying_ || juce::Desktop::getInstance().getAnimator().isAnimating())) {
    boundsPending_ = 1;
    return;
  }
  ++boundsUpdates_;
  const auto pos = viewPosition();
  const int visW = viewport_->getMaximumVisibleWidth(), visH = viewport_->getMaximumVisibleHeight();
  // The visible corners are kept in canvas coordinates, because the origin may change below and
  // content pixels would then mean another place.
  const auto visTL = zoom_->contentToCanvas(pos.x, pos.y);
  const auto visBR = zoom_->contentToCanvas(pos.x + visW, pos.y + visH);

  t_rect span{0, 0, 0, 0};
  if (patcher_) jpatcher_boxspan(patcher_, view_, 0, nullptr, &span);
  // The area takes in the canvas origin and at least the component's own size. With boxes from -50
  // to 50 and a canvas 800 wide it runs from -50 to 800.
  double tlx = std::min(0.0, span.x), tly = std::min(0.0, span.y);
  double brx = std::max((double)getWidth(), span.x + span.width);
  double bry = std::max((double)getHeight(), span.y + span.height);

  if (view_) {
    double mv[4] = {0, 0, 0, 0};
    // The four values are left, top, width and height. They can only enlarge the area, and count
    // when at least one of width and height is above 0.
    if (object_attr_getdouble_array(view_, ps_minimumviewspan, 4, mv) == 4 && (mv[2] > 0 || mv[3] > 0)) {
      brx = std::max(brx, mv[0] + mv[2]);
      bry = std::max(bry, mv[1] + mv[3]);
      tlx = std::min(tlx, mv[0]);
      tly = std::min(tly, mv[1]);
    }
  }
  // Without a refit the area never shrinks below what is in view, so removing the rightmost box
  // doesn't make the view jump. A refit lasts for one completed pass; a pass put off keeps the
  // flag.
  if (!refitBounds_) {
    brx = std::max(brx, visBR.x);
    bry = std::max(bry, visBR.y);
  }

  if (zoom_->getZoomFactor() <= 1.0) {
    const int t = viewport_->getScrollBarThickness();
    const int W = viewport_->getWidth(), H = viewport_->getHeight();
    const int contentW = canvasRound(span.x + span.width) - canvasRound(tlx);
    const int contentH = canvasRound(span.y + span.height) - canvasRound(tly);
    const bool hAllowed = viewport_->isHorizontalScrollBarShown();
    const bool vAllowed = viewport_->isVerticalScrollBarShown();
    bool hShown = false, heightFits = true;
    if (brx - tlx > W) {
      if (!hAllowed) {
        hShown = false, heightFits = true;
      } else {
        hShown = true;
        if (contentH > H - t && vAllowed) {
          bry += t;
          heightFits = false;
        } else {
          heightFits = true;
        }
      }
    } else if (bry - tly > H && vAllowed) {
      if (contentW > W - t && hAllowed) {
        brx += t;
        hShown = true;
        heightFits = false;
      } else {
        hShown = false, heightFits = false;
      }
    }
    // JUCE's scroll bars never fade out.
    const bool fades = false;
    // A bar along one side takes its thickness from the other axis. If the area is too wide but
    // the boxes fit in height, a 10 pixel horizontal bar takes 10 off the height, so that it
    // doesn't bring up a vertical bar as well. When both bars are needed, t was already added
    // above and neither line applies.
    if (hShown && heightFits && !fades) bry -= t;
    if (!hShown && !heightFits && !fades) brx -= t;
  }
  // The trimming above must not cut into the boxes' span, or the outermost box could not be
  // scrolled to in full.
  brx = std::max(brx, span.x + span.width);
  bry = std::max(bry, span.y + span.height);

  float ftlx = (float)tlx, ftly = (float)tly, fbrx = (float)brx, fbry = (float)bry;
  zoom_->getTransform().transformPoint(ftlx, ftly);
  zoom_->getTransform().transformPoint(fbrx, fbry);
  const juce::Point<int> mtl(canvasRound(ftlx), canvasRound(ftly)), mbr(canvasRound(fbrx), canvasRound(fbry));
  // The origin is the negated top left corner in pixels. With a box at -50 and factor 2 the corner
  // is -100 and the origin 100, which puts that box at content pixel 0. Each position includes the
  // origin, so a new one means placing everything again.
  if (zoom_->getOriginOffset() != -mtl) {
    zoom_->setOriginOffset(-mtl);
    ZoomController::updateBoundsRecursivelyOnAllChildren(content_.get());
  }
  const juce::Rectangle<int> area(0, 0, mbr.x - mtl.x, mbr.y - mtl.y);
  if (content_->getBounds() != area) content_->setBounds(area);

  // The view goes back to the same canvas point, not the same pixel. If the origin grew from 0 to
  // 100 at factor 2, a view at pixel 30 showed canvas 15 and now moves to pixel 130.
  setViewPositionOrTarget(zoom_->canvasToContent(visTL.x, visTL.y));
  viewport_->constrainVisibleArea();
  // This pass has done the work of any run still queued, so that run is withdrawn.
  if (boundsUpdater_) sysqelem_unset(boundsUpdater_);
  boundsPending_ = 0;
  refitBounds_ = 0;
}

// ---- zoom

bool PatcherComponent::ZoomTo(double factor) {
  // A singular transform would lose every view: keep the current factor.
  if (!std::isfinite(factor) || factor <= 0) return false;
  // Repeated zoom steps rarely come back to exactly 1, so a result such as 1.004 is taken as 1. A
  // change under 0.001 counts as done: it returns true and sends no notification.
  if (factor > 0.995 && factor < 1.005) factor = 1.0;
  if (std::fabs(factor - zoom_->getZoomFactor()) < 0.001) return true;

  juce::Point<double> fixed;
  const bool mapping = view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0;
  // One canvas point is to end up in the middle of the view: the centre of the selection or, with
  // nothing selected or in mapping mode, the point already there.
  if (mapping || selectedBoxes_.getNumSelected() == 0) {
    // The exact centre: rounding it here and the new position again below
    // moved an odd-sized view by up to a pixel at each zoom.
    const auto pos = viewport_->getViewPosition();
    fixed = zoom_->contentToCanvas(pos.x + viewport_->getMaximumVisibleWidth() / 2.0,
                                   pos.y + viewport_->getMaximumVisibleHeight() / 2.0);
  } else {
    long n = 0;
    t_atom *atoms = nullptr;
    selectedBoxes_.getSelectedObjects(&n, &atoms, 0, 0);
    t_rect span{0, 0, 0, 0};
    jpatcher_boxspan(patcher_, view_, n, atoms, &span);
    if (atoms) sysmem_freeptr(atoms);
    fixed = {span.x + span.width / 2, span.y + span.height / 2};
  }

  zoom_->setZoomFactor(factor);
  ZoomController::updateBoundsRecursivelyOnAllChildren(content_.get());
  // From the old scroll position the pass below would count a stretch at the new scale as visible
  // and stretch the area to hold it. The pass is forced because the centring needs the new origin
  // at once.
  viewport_->setViewPosition(0, 0);
  doUpdateBounds(true);

  const auto p = zoom_->canvasToContent(fixed.x, fixed.y);
  // Canvas point 300 at factor 2 with no origin offset is pixel 600; in a view 800 wide the left
  // edge goes to 200. Near the area's edge constrainVisibleArea has the last word, and the point
  // ends up off centre.
  const juce::Point<int> centred(canvasRound(p.x - viewport_->getMaximumVisibleWidth() / 2.0),
                                 canvasRound(p.y - viewport_->getMaximumVisibleHeight() / 2.0));
  setViewPositionOrTarget(centred);
  viewport_->constrainVisibleArea();

  for (auto &v : boxViews_) v->invalidateLayers();
  repaint();
  if (view_) {
    // The factor was set on the controller, not through the view's attribute, so those watching
    // the attribute are told by hand.
    if (t_object *attr = object_attr_get(view_, ps_zoomfactor))
      object_notify(view_, ps_attr_modified, attr);
    if (zgetfn(view_, ps_commandupdate)) object_method(view_, ps_commandupdate);
  }
  return true;
}

// ---- scrolling

void PatcherComponent::scrollViewportTo(const t_pt *point, bool animate) {
  if (!point || !viewport_) return;
  const auto p = zoom_->canvasToContent(point->x, point->y);
  // A scroll still under way would carry on to its old target and undo this one. The point given
  // ends up at the view's top left corner, as far as the area allows.
  viewport_->stopSmoothScroll();
  if (animate && s_scrollanimatetime != 0)
    viewport_->startSmoothScroll(juce::Time::getMillisecondCounter() + (juce::uint32)s_scrollanimatetime, p);
  else
    viewport_->setViewPosition(p);
  viewport_->constrainVisibleArea();
}

void PatcherComponent::scrollViewportToShow(const t_rect *rect, bool animate) {
  if (!rect || !viewport_) return;
  doUpdateBounds(false);
  const auto pos = viewPosition();
  const auto tl = zoom_->contentToCanvas(pos.x, pos.y);
  const auto br = zoom_->contentToCanvas(pos.x + viewport_->getMaximumVisibleWidth(),
                                         pos.y + viewport_->getMaximumVisibleHeight());
  const double visW = br.x - tl.x, visH = br.y - tl.y;
  double left = tl.x, top = tl.y;
  // Each axis moves by the least that brings the rectangle in. With 0 to 400 in view, one from 380
  // to 430 gives a left edge of 430 - 400 = 30; one already inside moves nothing. Too wide a
  // rectangle is aligned by its left edge if it starts before the view, otherwise by its right.
  if (tl.x > rect->x)
    left = rect->x;
  else if (rect->x + rect->width > br.x)
    left = rect->x + rect->width - visW;
  if (tl.y > rect->y)
    top = rect->y;
  else if (rect->y + rect->height > br.y)
    top = rect->y + rect->height - visH;
  if (left != tl.x || top != tl.y) {
    const t_pt p{left, top};
    scrollViewportTo(&p, animate);
  }
  viewport_->constrainVisibleArea();
}

// ---- coordinates

void PatcherComponent::worldToCanvas(int x, int y, double &cx, double &cy) const {
  const auto p = zoom_->contentToCanvas(x, y);
  cx = p.x, cy = p.y;
}

void PatcherComponent::screenToCanvas(int x, int y, double &cx, double &cy) const {
  // The null source tells JUCE that the point is in screen coordinates.
  const auto local = content_->getLocalPoint(nullptr, juce::Point<int>(x, y));
  worldToCanvas(local.x, local.y, cx, cy);
}

void PatcherComponent::canvasToScreen(double cx, double cy, int &x, int &y) const {
  const auto p = content_->localPointToGlobal(zoom_->canvasToContent(cx, cy));
  x = p.x, y = p.y;
}

void PatcherComponent::componentPositionToCanvas(juce::Component *c, int x, int y, double &cx, double &cy) const {
  // With no component the point is taken to be in content coordinates already.
  const auto local = c ? content_->getLocalPoint(c, juce::Point<int>(x, y)) : juce::Point<int>(x, y);
  worldToCanvas(local.x, local.y, cx, cy);
}

// ---- visibility of content

void PatcherComponent::fadeOut(juce::Component &c, bool painted) {
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // Something not on screen or never painted has nothing to fade from and is hidden at once, after
  // any animation that might still act on it is cancelled.
  if (s_boxfadetime != 0 && painted && c.isShowing()) {
    animator.fadeOut(&c, s_boxfadetime);
    return;
  }
  animator.cancelAnimation(&c, false);
  c.setVisible(false);
}

void PatcherComponent::updateVisibilityOfContent(bool animate) {
  int duration = 0;
  // While the canvas isn't showing the duration stays 0 and everything is put in place directly.
  // Holding Shift slows an animated change sevenfold, 200 ms becoming 1400.
  if (isShowing()) {
    if (animate && patcher_) {
      duration = (int)object_attr_getlong(patcher_, ps_boxanimatetime);
      if (juce::ModifierKeys::getCurrentModifiers().isShiftDown()) duration *= 7;
    } else {
      duration = s_boxfadetime;
    }
  }
  if (animate) zoom_->setAnimationDuration(duration);

  viewport_->repaint();
  const bool locked = getLocked(), presentation = getPresentation();
  // Focus moves only inside a window that already has it, so changing the mode of a canvas in the
  // background doesn't take the keyboard from another window.
  if (auto *top = getTopLevelComponent(); top && top->hasKeyboardFocus(true)) {
    if (content_->isShowing())
      content_->grabKeyboardFocus();
    else
      grabKeyboardFocus();
  }

  auto &animator = juce::Desktop::getInstance().getAnimator();
  for (auto &v : boxViews_) {
    auto *b = reinterpret_cast<t_jbox *>(v->getObject());
    // Presentation shows only the boxes marked for it. The hidden flag counts only when locked, so
    // a hidden box can still be seen and edited in an unlocked patcher.
    bool visible = presentation ? b->presentation != 0 : true;
    if (locked && b->hidden) visible = false;
    const auto target = v->getComponentBounds();
    if (duration != 0 && v->hasBeenPainted()) {
      if (visible) v->setVisible(true);
      // The size jumps to its final value first, so the animation only slides and fades the box
      // instead of resizing it at each frame.
      v->setSize(target.getWidth(), target.getHeight());
      if (visible) {
        animator.animateComponent(v.get(), target, 1.0f, duration, false, 1.0, 1.0);
      } else {
        // The true makes JUCE animate a snapshot in the box's place, which is why the box itself
        // can be hidden on the next line while the picture still fades out.
        animator.animateComponent(v.get(), target, 0.0f, duration, true, 1.0, 1.0);
        v->setVisible(false);
      }
    } else {
      animator.cancelAnimation(v.get(), false);
      v->setAlpha(visible ? 1.0f : 0.0f);
      v->setBounds(target);
      v->setVisible(visible);
    }
    v->repaint();
    v->notify_locked(locked);
    // A locked box that ignores clicks lets them through to what lies beneath, though its child
    // components still get theirs.
    v->setInterceptsMouseClicks(!(locked && b->ignoreclick), true);
  }

  if (view_) object_notify(view_, ps_startdrag, nullptr);
  selectedBoxes_.updateSelectionForView();
  selectedLines_.updateSelectionForView();
  if (view_) object_notify(view_, ps_enddrag, nullptr);
  // From here ZoomableComponent::updateComponentBounds places things at once again. Left set, the
  // duration would animate every later move and zoom.
  zoom_->setAnimationDuration(0);

  // When locked, cords run behind the boxes; when unlocked, they lie over the boxes and just under
  // the tools, where they can be seen and picked.
  cordLayer_->toBehind(locked ? boxLayer_.get() : toolsLayer_.get());
  cordLayer_->setVisible(true);
  patchingToolsLayer_->setVisible(!presentation);

  for (auto &c : cordViews_) {
    // No cord is shown in presentation, and one marked hidden goes away only when locked, the same
    // rule as for boxes.
    const bool hide = presentation || (locked && jpatchline_get_hidden(c->getObject()));
    if (hide) {
      if (c->isVisible()) fadeOut(*c, c->hasBeenPainted() && duration != 0);
      continue;
    }
    c->updateComponentBounds();
    // A fade from an earlier mode change may still be running or have left the alpha low, so both
    // are reset before the cord is shown.
    animator.cancelAnimation(c.get(), false);
    c->setAlpha(1.0f);
    c->setVisible(true);
  }

  const bool bglocked = patcher_ && object_attr_getlong(patcher_, ps_bglocked) != 0;
  // The layer itself never takes a click. Its boxes do, unless the patcher is unlocked for editing
  // and its background is locked.
  backgroundLayer_->setInterceptsMouseClicks(false, locked || !bglocked);

  if (locked || presentation) {
    press_.active = false;
    content_->setMouseCursor(juce::MouseCursor::NormalCursor);
  }
  viewport_->getMappingOverlay().updateVisibility(view_ &&
                                                  object_attr_getlong(view_, ps_ismappingenabled) != 0);
  // Another mode can show a much smaller set of boxes, so the next pass may shrink the area. It is
  // requested rather than run here because boxes may still be sliding; doUpdateBounds then waits
  // for the animator to finish.
  refitBounds_ = 1;
  requestBoundsUpdate();
  content_->repaint();
}
