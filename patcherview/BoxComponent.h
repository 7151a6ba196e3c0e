// The view of one box on one canvas. It covers the box's rectangle in the
// view grown by a margin of 7 canvas units on every side. The box's object
// draws its content through "paint"; around it the view draws the
// background and frame (cached as box layers), the inlets and outlets, the
// selection outline and the marks of the editing environment, and it turns
// the mouse and keys into messages to the object when the canvas says the
// box is operated. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "patcherview/TextfieldComponent.h"
#include "patcherview/ZoomableComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/ObjectComponent.h"
#include "zel/host/method.h"
#include "zel/jbox.h"

class BoxComponent;
struct _hashtab;

// Tells the box object when its view moves or resizes on screen (also when
// an ancestor does) and when it is shown or hidden.
class MyComponentMovementWatcher : public juce::ComponentMovementWatcher {
 public:
  explicit MyComponentMovementWatcher(BoxComponent &box);
  // JUCE's watcher reports moves relative to the top-level window only; a
  // move of the window itself is caught here, since the object needs every
  // change of the box's screen position.
  void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override;
  void componentVisibilityChanged() override;

 private:
  BoxComponent &box_;
  juce::Point<int> lastScreen_;
  bool reported_ = false;
};

// Hands every mouse event over a box view or its children to the patcher's
// box listeners, with the point in box coordinates.
class BoxComponentMouseListener : public juce::MouseListener {
 public:
  BoxComponentMouseListener(BoxComponent &box, juce::Component *target = nullptr);
  ~BoxComponentMouseListener() override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  bool hasEntered() const { return entered_; }

 private:
  void tell(const juce::MouseEvent &e, const char *message);
  BoxComponent &box_;
  juce::Component::SafePointer<juce::Component> target_;
  bool entered_ = false;
};

class BoxComponent : public SelectableComponent,
                     public juce::TooltipClient,
                     public DragRecipient,
                     public zel::uikit::ObjectComponent {
 public:
  static constexpr double kMargin = 7.0;
  static const juce::Identifier PROP_BOXCOMPONENT;

  BoxComponent(PatcherComponent &canvas, t_object *box);
  ~BoxComponent() override;

  // ---- juce::Component
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  bool hitTest(int x, int y) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool isKeyDown) override;
  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType cause) override;
  void focusOfChildComponentChanged(FocusChangeType cause) override;
  void resized() override;
  void moved() override;

  // ---- zoomable and selectable
  using ZoomableComponent::paint;
  using ZoomableComponent::paintOverChildren;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  t_object *getObject() override { return box_; }
  /** The box's object, for the mouse's question what is under it. */
  t_object *getShownObject() const override { return jbox_get_object(box_); }
  t_symbol *getType() override;
  bool canSelect() override;
  void selectionStatusChanged(bool selected) override;

  // ---- own virtuals
  virtual void paintFrame(t_jgraphics *g, t_jboxdrawparams *params);
  void itemDropped(const juce::DragAndDropTarget::SourceDetails &details) override;
  t_object *getDragReceiver() override { return box_; }
  t_object *getDragReference() override;
  virtual void notify_locked(bool locked);
  juce::String getTooltip() override;
  void updateTooltipBounds(const juce::String &tip, juce::Point<int> position, juce::Rectangle<int> area,
                           juce::Rectangle<int> &bounds) override;
  int getDelayBeforeTipAppears() override;
  virtual bool doesDisplayPatcherView() const { return false; }

  // ---- geometry
  double getMargin() const { return kMargin; }
  double getLeftMargin() const { return kMargin; }
  double getTopMargin() const { return kMargin; }
  double getRightMargin() const { return kMargin; }
  double getBottomMargin() const { return kMargin; }
  // 7 canvas units in pixels at the current zoom.
  int getMarginForScreen() const;
  // The box's rectangle in this view: presentation or patching.
  t_rect getBoxRect() const;
  // An event's position in box coordinates.
  juce::Point<double> boxCoordinates(const juce::MouseEvent &e) const;

  // ---- layers and painting
  t_object *getLayer(t_symbol *name, bool create);
  long removeLayer(t_symbol *name);
  long invalidateLayer(t_symbol *name);
  void invalidateAllLayers();
  void invalidateLayers() { invalidateAllLayers(); }
  void invalidateFrame();
  void paintPresentationFrame(t_jgraphics *g, t_jboxdrawparams *params, t_rect r);
  // Repaints the view's area shrunk by (zoom x inset) + margin pixels.
  void repaintCanvasInset(double inset);
  juce::Rectangle<int> getLastRepaintArea() const { return lastRepaint_; }
  // Hides juce::Component's: buffering follows the zoom and the size.
  void setBufferedToImage(bool on);
  bool getUseImageBuffer() const { return useImageBuffer_; }
  void setHilitedInletOutlet(int index, bool outlet);
  int getHilitedInlet() const { return hilitedInlet_; }
  int getHilitedOutlet() const { return hilitedOutlet_; }
  void setInspectorButtonShown(bool shown);
  bool getFrameHover() const { return frameHover_; }

  // ---- contained component and progress
  // A component shown inside the box, laid out through the canvas's zoom
  // or in plain pixels. An owned one is deleted with the box view; a
  // non-owned one stays the caller's. Setting another (or null) hands the
  // earlier one back to its caller undeleted.
  void setContainedComponentOwned(juce::Component *c, bool useCanvasTransform = true);
  void setContainedComponentNonOwned(juce::Component *c, bool useCanvasTransform = true);
  // Drops the reference: the box no longer lays the component out nor
  // deletes it.
  void forgetContainedComponent() { setContainedComponentNonOwned(nullptr); }
  juce::Component *getContainedComponent() const { return contained_.getComponent(); }
  bool ownsContainedComponent() const { return containedOwned_ && contained_ != nullptr; }
  void startProgress(double *value);
  void stopProgress();
  juce::ProgressBar *getProgressBar() const { return progressBar_.get(); }

  // ---- mouse
  long sendMouseMessage(const juce::MouseEvent &e, t_symbol *message);
  void beginMouseDown(const juce::MouseEvent &e);
  long sendMultitouchMouseMessage(const juce::MouseEvent &e, t_symbol *message);
  /** The box's context menu ("boxcontextmenu" of the box itself, which every
      box class has); the number of items shown, 0 when none. */
  long showContextMenu(const juce::MouseEvent &e);
  long sendMouseWheelMessage(const juce::MouseEvent &e, double dx, double dy);
  bool boxWantsDoubleClick();
  long help(bool) { return 0; }
  void showInletMenu(long inlet, long);
  size_t getActiveSourceCount() const { return activeSources_.size(); }
  juce::Component *getPressedChild() const { return pressedChild_.getComponent(); }

  // ---- keys and focus
  bool keyPressedFilter(juce::KeyPress &key);
  bool editorKeyPressed(const juce::KeyPress &key);
  void handleFocusGained(FocusChangeType cause);
  void handleFocusLost(FocusChangeType cause);
  bool isFocusMessageSent() const { return focusMessageSent_; }
  // The keys box views handed to their objects and not yet released.
  static const std::vector<std::pair<BoxComponent *, juce::KeyPress>> &heldKeys();

  // ---- in-box text
  TextfieldComponent *getTextField() const { return textField_.get(); }
  bool canEdit();
  bool beginEdit(const juce::KeyPress *key);
  void endEdit();
  bool canCutOrCopyTextEditing();
  void setTextHighlightedRegion(int start, int length);
  void setTextCaretPosition(int position);
  long insertText(const char *text);
  void showAutocompletion();
  void textfieldComponentNotifyTextChanged(const char *text);
  void textfieldComponentMouseDownOnCharacter(int index, int character, const juce::String &word);
  void menu_cut();
  void menu_copy();
  void menu_paste();
  void menu_clear();

  // ---- annotation
  void showAnnotation();
  void clearAnnotation();
  bool isAnnotationShown() const { return annotationShown_; }
  juce::TooltipClient *getTooltipClientUnderMouse();

  // ---- notifications from the canvas
  virtual void notify_presentation();
  virtual void notify_presentation_rect();
  virtual void notify_rect();
  virtual void notify_canhilite(bool locked);
  virtual void notify_textchanged();
  virtual void notify_textcolor() { textSomethingChanged(); }
  virtual void notify_readonly() { textSomethingChanged(); }
  virtual void notify_wordwrap() { textSomethingChanged(); }
  virtual void notify_useellipsis() { textSomethingChanged(); }
  virtual void notify_autoscroll() { textSomethingChanged(); }
  virtual void notify_wantsreturn() { textSomethingChanged(); }
  virtual void notify_wantstab() { textSomethingChanged(); }
  virtual void notify_textmargins();
  virtual void notify_editonclick();

 private:
  void textSomethingChanged();
  void applyBuffering();
  void takeFocusRules(bool locked);
  bool inActiveSources(const juce::MouseEvent &e) const;
  void removeActiveSource(const juce::MouseEvent &e);
  void endGestureIfIdle();
  t_object *paintTarget(t_symbol *name);
  void callPaintMethod(juce::Graphics &g, t_symbol *name);
  void strokeRounded(t_jgraphics *g, double x, double y, double w, double h, double r, double width,
                     const t_jrgba &colour);
  void drawInletsAndOutlets(t_jgraphics *g, const t_jboxdrawparams &p, bool showUnconnected);

  t_object *box_;
  std::unique_ptr<BoxComponentMouseListener> mouseListener_;
  std::unique_ptr<TextfieldComponent> textField_;
  juce::Component::SafePointer<juce::Component> contained_;
  bool containedUsesCanvasTransform_ = true;
  bool containedOwned_ = false;
  bool containedInterceptsClicks_ = false, containedInterceptsChildClicks_ = false;
  juce::Component::SafePointer<juce::Component> pressedChild_;
  std::unique_ptr<MyComponentMovementWatcher> watcher_;
  juce::MouseCursor savedCursor_;
  bool focusMessageSent_ = false;
  bool useImageBuffer_ = false;
  struct Source {
    int type;
    int index;
  };
  std::vector<Source> activeSources_;
  bool gestureOpen_ = false;
  juce::Point<int> dragDeltaPosition_;
  juce::Point<int> pressScreenPosition_;
  juce::Point<float> pressPosition_;
  bool annotationShown_ = false;
  int hilitedInlet_ = -1, hilitedOutlet_ = -1;
  bool frameHover_ = false;
  bool inspectorButtonShown_ = false;
  _hashtab *layers_ = nullptr;
  float bgCorner_ = -1;
  t_jrgba bgFill_{-1, -1, -1, -1};
  float frameCorner_ = -1, frameThickness_ = -1;
  t_jrgba frameColour_{-1, -1, -1, -1};
  // What the frame layer's inlets and outlets were drawn from; another
  // state draws the layer again.
  std::vector<double> frameKey_;
  std::vector<double> frameKey(bool locked, bool presentation);
  std::unique_ptr<juce::ProgressBar> progressBar_;
  std::unique_ptr<juce::Path> selectionPath_;
  double selWidth_ = 0, selCorner_ = 0, selBoxWidth_ = 0, selBoxHeight_ = 0;
  juce::Rectangle<int> lastRepaint_;
};

// The box view that shows a whole patcher view: the contained view draws
// the content; the holder draws its frame over it and decides which clicks
// it, the contained canvas or what lies under the box takes
// (ViewHolderBoxComponent.cpp).
class ViewHolderBoxComponent : public BoxComponent {
 public:
  using BoxComponent::BoxComponent;
  bool hitTest(int x, int y) override;
  using BoxComponent::paint;
  using BoxComponent::paintOverChildren;
  void paint(juce::Graphics &, const juce::AffineTransform &) override {}
  void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) override;
  bool doesDisplayPatcherView() const override { return true; }
};

namespace zel::patcherview {
// The object's method for a message to call directly, and the object to
// call it on; null when it has none.
method box_direct_method(t_object *x, t_symbol *s, t_object **self);
// The same, callable with the arguments of the method's own type. A box's
// method takes its own record, not a t_object, so the call goes through
// zel::invoke, which the function-type sanitizer lets pass.
template <typename F>
struct BoxDirectFn;
template <typename R, typename... A>
struct BoxDirectFn<R (*)(A...)> {
  method m;
  explicit operator bool() const { return m != nullptr; }
  R operator()(A... args) const { return zel::invoke<R>(m, args...); }
};
template <typename F>
BoxDirectFn<F> box_direct_fn(t_object *x, t_symbol *s, t_object **self) {
  return {box_direct_method(x, s, self)};
}
// The in-box text editor's selection and insertion, kept inside the text.
void select_text_region(juce::TextEditor &editor, int start, int length);
void insert_editor_text(juce::TextEditor &editor, const char *text);
}  // namespace zel::patcherview

extern "C" {
// False in a locked view and while the format palette targets the box;
// else whether the canvas's view of the box is selected.
long jbox_is_selected_in_view(t_object *box, t_object *view);
}
