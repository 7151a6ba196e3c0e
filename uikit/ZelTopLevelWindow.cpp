// The window keeps pointers to its window object and owner and asks the
// owner for everything it shows (content, title, edited state, background);
// the window object tells it when those change. Everything that changes the
// native window's look goes through recreateDesktopWindow, which waits while
// recreation is disabled so that several changes make one new window.
#include "uikit/ZelTopLevelWindow.h"

#include <cmath>

#include "uikit/jwind_internal.h"
#include "uikit/sysmenu.h"
#include "uikit/uikit_links_shell_internal.h"
#include "uikit/windoworder_internal.h"
#include "zel/host/symbols.h"

namespace {

using namespace zel::uikit;

// Six cascade positions, 25 pixels apart from (25, 47) off the usable
// area's corner; each counts the windows holding it.
constexpr int kCascadeSlots = 6;
constexpr int kNoSlot = 127;
signed char s_wind_canons[kCascadeSlots] = {0, 0, 0, 0, 0, 0};

juce::MenuBarModel *s_menuModel = nullptr;
bool s_menuBarHidden = false;
juce::KeyListener *s_menuKeys = nullptr;

// Asking for the focus of a window that X has not mapped yet.
constexpr int kFocusRetries = 10, kFocusRetryMs = 20;

// Where an owner gives no "windowrect".
constexpr double kDefaultContent[4] = {0, 0, 640, 480};

juce::Rectangle<int> mainUsableArea() {
  const auto *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
  return d ? d->userArea : juce::Rectangle<int>();
}

// The strict comparison makes the lowest index win a tie: counts 1, 1, 0, 0, 0, 0 give position 2,
// and with all six at 1 the next window shares position 0.
int smallestSlot() {
  int best = 0;
  for (int i = 1; i < kCascadeSlots; ++i)
    if (s_wind_canons[i] < s_wind_canons[best]) best = i;
  return best;
}

// Components are limited to 0..1 and rounded, in the order red, green, blue, alpha: 0.5 becomes
// 127.5 and then 128, and 1.7 becomes 255.
juce::Colour toColour(const double c[4]) {
  auto channel = [](double v) { return (juce::uint8)std::lround(juce::jlimit(0.0, 1.0, v) * 255.0); };
  return juce::Colour(channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3]));
}

bool peerFullScreen(const juce::Component &c) {
  auto *peer = c.getPeer();
  return (peer && peer->isFullScreen()) || juce::Desktop::getInstance().getKioskModeComponent() == &c;
}

}  // namespace

//==============================================================================
ZelTopLevelWindow::ZelTopLevelWindow(t_jwind *w, t_object *owner)
    : juce::DocumentWindow({}, juce::Colours::white, juce::DocumentWindow::allButtons, false),
      windowObject(w),
      ownerObject(owner),
      constrainer(owner) {
  nativeTitleBarHeight = getTitleBarHeight();
  setWantsKeyboardFocus(false);
  setUsingNativeTitleBar(true);
  setDropShadowEnabled(false);
  setResizable(true, false);
  constrainer.setSizeLimits(50, 50, 32768, 32768);
  setConstrainer(&constrainer);

  double r[4] = {kDefaultContent[0], kDefaultContent[1], kDefaultContent[2], kDefaultContent[3]};
  ownerRect(owner, "windowrect", r);
  juce::Rectangle<int> content((int)std::lround(r[0]), (int)std::lround(r[1]), (int)std::lround(r[2]),
                               (int)std::lround(r[3]));
  // An origin of exactly (0, 0), which is also the default when the owner gives no rectangle,
  // means the window has no place of its own yet.
  const bool cascade = r[0] == 0 && r[1] == 0;
  // Comes before the bounds are set, since getBoundsForContentComponentBounds adds the height of
  // the bar.
  applyMenuBar();
  int slot = kNoSlot;
  if (cascade) {
    slot = smallestSlot();
    content.setPosition(mainUsableArea().getTopLeft() + juce::Point<int>(25 + 25 * slot, 47 + 25 * slot));
  }
  setBoundsForContent(content);
  // The position is claimed after setBoundsForContent because setBounds ends up in moved(), which
  // gives up a position the window holds.
  if (cascade) {
    ++s_wind_canons[slot];
    cascadeSlot = slot;
  }

  // The native window has to exist before the title and edited state are set, as showEditedInTitle
  // does nothing without a peer.
  addToDesktop(getDesktopWindowStyleFlags());
  ++nativeWindows_;
  updateTitle();
  updateDirty();
  updateBackgroundColor();
}

ZelTopLevelWindow::~ZelTopLevelWindow() {
  cancelPendingUpdate();
  setVisible(false);
  if (windowObject) jwind_checkactive(&windowObject->ob);
  clearContentComponent();
  releaseCascadeSlot();
  removeFromDesktop();
  // The constrainer is a member and is destroyed before the JUCE base class, which must not keep a
  // pointer to it.
  setConstrainer(nullptr);
}

//==============================================================================
juce::Component *ZelTopLevelWindow::ownerComponent(const char *message) const {
  juce::Component *c = nullptr;
  // The owner stores its component through the pointer. If it has no such method, the result stays
  // null and means no content.
  if (ownerObject && object_getmethod(ownerObject, gensym(message))) object_method(ownerObject, gensym(message), &c);
  return c;
}

void ZelTopLevelWindow::makeVisible() {
  if (!ownerObject) return;
  juce::Component *c = ownerComponent("getcomponent");
  // The content is sized to the window, not the window to the content: false in setContentNonOwned
  // stops JUCE from resizing the window, and the component stays the owner's.
  if (c) c->setSize(getWidth(), getHeight() - titleHeight() - menuHeight());
  setContentNonOwned(c, false);
  setVisible(true);
  // Has to follow setVisible, because retryFocus gives up at once on a hidden window.
  bringToFrontWithFocus();
  setBroughtToFrontOnMouseClick(true);
}

void ZelTopLevelWindow::makeInvisible() {
  setVisible(false);
  if (windowObject) jwind_checkactive(&windowObject->ob);
  clearContentComponent();
  releaseCascadeSlot();
}

void ZelTopLevelWindow::updateComponent() {
  setContentNonOwned(ownerComponent("getcomponent"), false);
  constrainer.updateFrame(ownerObject);
}

void ZelTopLevelWindow::updateTitle() {
  t_symbol *title = ownerText(ownerObject, "title");
  // Setting the name also writes the bare title to the peer, so showEditedInTitle has to come
  // after it to put the "*" back.
  setName(juce::String::fromUTF8(title ? title->s_name : ""));
  setProxyIcon();
  showEditedInTitle();
}

void ZelTopLevelWindow::updateDirty() {
  const bool dirty = ownerObject && object_attr_getlong(ownerObject, ps_dirty) != 0;
  if (dirty == documentEditedShown) return;
  documentEditedShown = dirty;
  if (auto *peer = getPeer()) peer->setDocumentEditedStatus(dirty);
  showEditedInTitle();
}

// A peer that cannot show the edited state (X11 has no such hint) gets it
// as a leading "*" in the native title; the window's name stays the title.
void ZelTopLevelWindow::showEditedInTitle() {
  auto *peer = getPeer();
  if (!peer) return;
  const bool shownByPeer = peer->setDocumentEditedStatus(documentEditedShown);
  peer->setTitle(documentEditedShown && !shownByPeer ? "*" + getName() : getName());
}

void ZelTopLevelWindow::updateBackgroundColor() {
  const juce::Colour c = getOwnerBackgroundColor();
  // Transparency is fixed when the native window is made. A change from one opaque colour to
  // another is just set, while going between opaque and translucent needs a new window.
  if (c.isOpaque() == isOpaque())
    setBackgroundColour(c);
  else
    recreateDesktopWindow();
}

void ZelTopLevelWindow::handleAsyncUpdate() { updateBackgroundColor(); }

void ZelTopLevelWindow::setName(const juce::String &name) {
  links::setInsideTitleSet(true);
  juce::DocumentWindow::setName(name);
  links::setInsideTitleSet(false);
}

// Linux has no proxy icon; the peer ignores the file, the call is kept.
void ZelTopLevelWindow::setProxyIcon() {
  t_symbol *path = ownerText(ownerObject, "filepath");
  auto *peer = getPeer();
  if (!path || !peer || object_attr_getlong(ownerObject, ps_titleoverride)) return;
  short vol = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(path->s_name, &vol, name) || !name[0]) return;
  char native[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(vol, name, native, 0)) return;
  peer->setRepresentedFile(juce::File(juce::String::fromUTF8(native)));
  peer->setDocumentEditedStatus(documentEditedShown);
}

//==============================================================================
void ZelTopLevelWindow::setFloating(bool b) {
  // The style flags reach the native window in addToDesktop, so a changed flag needs a new window;
  // an unchanged one returns here and avoids a needless rebuild.
  if (b == floating) return;
  floating = b;
  recreateDesktopWindow();
}

void ZelTopLevelWindow::setPlainBorder(bool b) {
  if (b == plainBorder) return;
  plainBorder = b;
  recreateDesktopWindow();
}

void ZelTopLevelWindow::setHud(bool b) {
  if (b == hud) return;
  hud = b;
  recreateDesktopWindow();
}

void ZelTopLevelWindow::setTitleBarButtons(bool zoom, bool close, bool minimise) {
  if (zoom == hasZoom && close == hasClose && minimise == hasMinimise) return;
  hasZoom = zoom;
  hasClose = close;
  hasMinimise = minimise;
  recreateDesktopWindow();
}

void ZelTopLevelWindow::setRecreateDisabled(bool b) {
  recreateDisabled = b;
  // If setFloating and setHud both change something while recreation is disabled, they just mark
  // it as pending and one rebuild follows here. The mark is cleared first so it can't cause a
  // second.
  if (!b && recreatePending) {
    recreatePending = false;
    recreateDesktopWindow();
  }
}

void ZelTopLevelWindow::setReallyFullScreen(bool b) {
  // Remembered even without a peer: recreateDesktopWindow reads it and enters full screen once a
  // native window exists.
  reallyFullScreen = b;
  if (getPeer()) setFullScreen(b);
}

void ZelTopLevelWindow::setTopmost(bool b) {
  if (auto *peer = getPeer()) peer->setAlwaysOnTop(b);
}

bool ZelTopLevelWindow::isFullScreen() const { return getPeer() && peerFullScreen(*this); }

bool ZelTopLevelWindow::externalEditorEnabled() const { return ownerText(ownerObject, "filepath") != nullptr; }

//==============================================================================
int ZelTopLevelWindow::getDesktopWindowStyleFlags() const {
  int flags = juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowHasDropShadow;
  if (isOpaque()) flags |= juce::ComponentPeer::windowHasDropShadow;
  if (floating) flags |= juce::ComponentPeer::windowIsFloating;
  if (plainBorder) flags |= juce::ComponentPeer::windowHasPlainBorder;
  if (hud) flags |= juce::ComponentPeer::windowIsHUD;
  return flags;
}

void ZelTopLevelWindow::applyTitleBar() {
  if (plainBorder) {
    setTitleBarHeight(0);
    setUsingNativeTitleBar(false);
    setTitleBarButtonsRequired(0, false);
    return;
  }
  setUsingNativeTitleBar(true);
  setTitleBarHeight(nativeTitleBarHeight);
  int buttons = 0;
  if (hasClose) buttons |= closeButton;
  if (hasZoom && isResizable()) buttons |= maximiseButton;
  if (hasMinimise) buttons |= minimiseButton;
  setTitleBarButtonsRequired(buttons, false);
}

void ZelTopLevelWindow::applyMenuBar() {
  const bool want = wantsMenu() && s_menuModel;
  // A bar that comes or goes keeps the content where it was: the window
  // grows or shrinks around it (else a patcher's saved rectangle moved
  // down by the bar's height at every save).
  juce::Component *content = getContentComponent();
  const bool changes = content && want != (getMenuBarComponent() != nullptr);
  // Read before setMenuBar, which lays the content out anew; afterwards the old place on the
  // screen would be lost.
  const juce::Rectangle<int> kept = changes ? content->getScreenBounds() : juce::Rectangle<int>();
  setMenuBar(want ? s_menuModel : nullptr);
  if (changes) setBoundsForContent(kept);
  // The shortcuts belong to the application, not to the bar: a window that
  // shows none (a tool window, full screen) still closes with Ctrl+W.
  if (menuKeys_) removeKeyListener(menuKeys_);
  // menuKeys_ remembers the listener this window really added, so the right one is removed even
  // after s_menuKeys has changed.
  menuKeys_ = s_menuModel ? s_menuKeys : nullptr;
  if (menuKeys_) addKeyListener(menuKeys_);
}

void ZelTopLevelWindow::recreateDesktopWindow() {
  if (!isOnDesktop()) return;
  if (recreateDisabled) {
    recreatePending = true;
    return;
  }
  // These are read now because removeFromDesktop deletes the old peer; the context and the inhibit
  // flag are handed to the new one below.
  const bool wasVisible = isVisible();
  auto *oldPeer = getPeer();
  void *context = oldPeer ? oldPeer->eventContextParam : nullptr;
  const bool inhibit = oldPeer && oldPeer->getInhibitOsBoundsConstraints();

  // The owner gets ps_recreate_invis here and ps_recreate_vis at the end; the early returns above
  // send neither.
  if (ownerObject) object_method(ownerObject, ps_recreate_invis);
  setVisible(false);
  // reallyFullScreen stays set, so a window that should be full screen enters it again below.
  if (peerFullScreen(*this)) setFullScreen(false);
  removeFromDesktop();
  // Sets the opacity too, which getDesktopWindowStyleFlags asks for, so it must precede
  // addToDesktop. At this point there is no peer, which is why getOwnerBackgroundColor also looks
  // at reallyFullScreen.
  setBackgroundColour(getOwnerBackgroundColor());

  applyTitleBar();
  applyMenuBar();
  addToDesktop(getDesktopWindowStyleFlags());
  ++nativeWindows_;
  if (wasVisible) bringToFrontWithFocus();
  if (!plainBorder && !peerFullScreen(*this) && !floating && !single_check()) setProxyIcon();
  if (reallyFullScreen) setFullScreen(true);
  if (auto *peer = getPeer()) {
    peer->eventContextParam = context;
    if (inhibit) peer->setInhibitOsBoundsConstraints(true);
  }
  showEditedInTitle();
  setVisible(wasVisible);
  if (ownerObject) object_method(ownerObject, ps_recreate_vis);
}

//==============================================================================
int ZelTopLevelWindow::titleHeight() const { return isUsingNativeTitleBar() ? 0 : getTitleBarHeight(); }

int ZelTopLevelWindow::menuHeight() const {
  auto *bar = getMenuBarComponent();
  if (!bar) return 0;
  // Before the first layout the bar has no height yet; it gets the default.
  return bar->getHeight() > 0 ? bar->getHeight() : const_cast<ZelTopLevelWindow *>(this)->getLookAndFeel().getDefaultMenuBarHeight();
}

// With a 24-pixel menu bar, a native title and no border, content at (100, 100) of 640 by 480
// gives a window at (100, 76) of 640 by 504.
juce::Rectangle<int> ZelTopLevelWindow::getBoundsForContentComponentBounds(juce::Rectangle<int> r) const {
  const int t = titleHeight(), m = menuHeight();
  const juce::BorderSize<int> b = const_cast<ZelTopLevelWindow *>(this)->getBorderThickness();
  return {r.getX() - b.getLeft(), r.getY() - t - m - b.getTop(), r.getWidth() + b.getLeftAndRight(),
          std::max(0, r.getHeight() + t + m) + b.getTopAndBottom()};
}

juce::Colour ZelTopLevelWindow::getOwnerBackgroundColor() const {
  double c[4] = {1, 1, 1, 1};
  if (!ownerObject || object_attr_getdouble_array(ownerObject, ps_bgcolor, 4, c) < 4) return juce::Colours::white;
  const juce::Colour colour = toColour(c);
  // The owner's alpha is kept for a plain border, for full screen, and for a window off the
  // desktop that is about to be full screen. Other windows need the owner's attribute below, or
  // the colour is made opaque.
  if (plainBorder || (getPeer() && peerFullScreen(*this)) || (!isOnDesktop() && reallyFullScreen)) return colour;
  if (object_attr_getlong(ownerObject, ps_enabletransparentbgwithtitlebar)) return colour;
  return colour.withAlpha(1.0f);
}

bool ZelTopLevelWindow::wantsMenu() const {
  if (floating || plainBorder || s_menuBarHidden) return false;
  return windowObject && windowObject->userwantsmenu && !peerFullScreen(*this);
}

void ZelTopLevelWindow::updateUserWantsMenu() {
  const bool want = wantsMenu() && s_menuModel != nullptr;
  if (want != (getMenuBarComponent() != nullptr)) recreateDesktopWindow();
}

// Just stores the pointer: windows take it up at their next applyMenuBar, so the caller has to
// refresh them afterwards.
void ZelTopLevelWindow::setApplicationMenuBarModel(juce::MenuBarModel *model) { s_menuModel = model; }
void ZelTopLevelWindow::setApplicationMenuKeys(juce::KeyListener *keys) { s_menuKeys = keys; }
juce::MenuBarModel *ZelTopLevelWindow::getApplicationMenuBarModel() { return s_menuModel; }
void ZelTopLevelWindow::setApplicationMenuBarHidden(bool hidden) {
  JUCE_ASSERT_MESSAGE_THREAD
  if (hidden == s_menuBarHidden) return;
  s_menuBarHidden = hidden;
  for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
    if (auto *w = dynamic_cast<ZelTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i))) w->applyMenuBar();
}
bool ZelTopLevelWindow::isApplicationMenuBarHidden() { return s_menuBarHidden; }
int ZelTopLevelWindow::cascadeCount(int slot) {
  return slot >= 0 && slot < kCascadeSlots ? s_wind_canons[slot] : 0;
}

//==============================================================================
void ZelTopLevelWindow::releaseCascadeSlot() {
  // moved, makeInvisible and the destructor all end up here; after the first release the slot is
  // kNoSlot, so the count drops once per window.
  if (cascadeSlot == kNoSlot) return;
  --s_wind_canons[cascadeSlot];
  cascadeSlot = kNoSlot;
}

void ZelTopLevelWindow::moved() {
  juce::DocumentWindow::moved();
  releaseCascadeSlot();
}

// A window whose top (its title and menu bar) would be above the display it
// is on comes down onto it, so it can still be grabbed and its menus reached.
void ZelTopLevelWindow::setBoundsForContent(juce::Rectangle<int> content) {
  // The window moves and keeps its size: with a usable area starting at y 0, content at y 10 under
  // a 24-pixel bar gives a top of -14, which becomes 0 and puts the content at y 24.
  juce::Rectangle<int> bounds = getBoundsForContentComponentBounds(content);
  const auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForRect(bounds);
  if (d && bounds.getY() < d->userArea.getY()) bounds.setY(d->userArea.getY());
  setBounds(bounds);
}

// At least 50 pixels of the title strip, or the whole of a smaller one, must show in both
// directions. On a 1920 by 1080 display, a strip at x -700 that is 720 wide shows 20 pixels, so
// the window moves to (100, 100) off the main usable area's corner.
void ZelTopLevelWindow::moveIfOffDisplay() {
  auto *peer = getPeer();
  if (!peer) return;
  auto f = peer->getFrameSizeIfPresent();
  const juce::BorderSize<int> frame = f ? *f : juce::BorderSize<int>();
  const juce::Rectangle<int> b = getScreenBounds();
  const int stripHeight = frame.getTop() > 0 ? frame.getTop() : b.getHeight();
  const juce::Rectangle<int> strip(b.getX() - frame.getLeft(), b.getY() - frame.getTop(),
                                   b.getWidth() + frame.getLeftAndRight(), stripHeight);
  juce::Rectangle<int> shown;
  for (const auto &d : juce::Desktop::getInstance().getDisplays().displays) {
    const auto piece = strip.getIntersection(d.userArea);
    // Pieces on several displays are joined into one bounding rectangle, so a strip that spans two
    // screens counts in full.
    if (!piece.isEmpty()) shown = shown.isEmpty() ? piece : shown.getUnion(piece);
  }
  if (shown.getHeight() < std::min(strip.getHeight(), 50) || shown.getWidth() < std::min(strip.getWidth(), 50))
    setTopLeftPosition(mainUsableArea().getTopLeft() + juce::Point<int>(100, 100));
}

// X gives focus only to a mapped window, and a window just shown may not be
// mapped yet: the focus is asked for again a few times until it holds.
void ZelTopLevelWindow::bringToFrontWithFocus() {
  toFront(true);
  windoworder::raise(*this);
  retryFocus(kFocusRetries);
}

void ZelTopLevelWindow::retryFocus(int triesLeft) {
  auto *peer = getPeer();
  // Ten tries 20 ms apart last about 200 ms; gaining the focus or hiding the window ends them
  // early.
  if (triesLeft <= 0 || !isVisible() || (peer && peer->isFocused())) return;
  // The window may be deleted before the timer fires; the SafePointer then reads as null.
  juce::Component::SafePointer<ZelTopLevelWindow> self(this);
  juce::Timer::callAfterDelay(kFocusRetryMs, [self, triesLeft] {
    if (!self || !self->isVisible()) return;
    // The peer is asked for anew, as the native window may have been rebuilt in between.
    if (auto *p = self->getPeer(); p && !p->isFocused()) {
      self->toFront(true);
      windoworder::raise(*self);
    }
    self->retryFocus(triesLeft - 1);
  });
}

//==============================================================================
void ZelTopLevelWindow::applyActivation(bool active) {
  if (!windowObject) return;
  t_object *w = &windowObject->ob;
  t_object *app = application();
  t_object *target = windowObject->commandtarget;
  windowObject->active = active ? 1 : 0;
  if (active) {
    // The active window is recorded before the command target hears of it, so the target's handler
    // can already read the new value. A floating window leaves ps_activenonfloatingwindow alone,
    // so the last window that doesn't float stays recorded there.
    if (app) object_attr_setobj(app, ps_activewindow, w);
    if (target) object_method(target, ps_activate, (void *)(intptr_t)-1);
    if (app && !floating) object_attr_setobj(app, ps_activenonfloatingwindow, w);
    sysmenu_update();
  } else if (target) {
    object_method(target, ps_activate, (void *)0);
  }
  repaint();
}

void ZelTopLevelWindow::activeWindowStatusChanged() {
  juce::DocumentWindow::activeWindowStatusChanged();
  applyActivation(isActiveWindow());
}

void ZelTopLevelWindow::broughtToFront() {
  t_object *app = application();
  // Covers a window that comes to the front without a change in JUCE's active status; if the
  // application already names it as active, the target isn't told again.
  if (windowObject && app && object_attr_getobj(app, ps_activewindow) != &windowObject->ob)
    applyActivation(isActiveWindow());
}

void ZelTopLevelWindow::fullScreenChanged(bool entered) {
  if (ownerObject) object_notify(ownerObject, gensym(entered ? "fullscreen_entered" : "fullscreen_exited"), nullptr);
  if (windowObject) object_attr_touch(&windowObject->ob, ps_fullscreen);
}

void ZelTopLevelWindow::closeButtonPressed() {
  // Closing is left to the window object; the JUCE window doesn't delete itself here.
  if (windowObject) jwind_close(&windowObject->ob);
}
