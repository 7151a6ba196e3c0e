// The editing surface of one patcher view: a viewport onto a content
// component of six stacked layers, one view per box and per patch cord, the
// box and cord selections, zoom, scrolling and the size of the scrollable
// area, and the model's notifications turned into view updates. It never
// changes the model itself. Message thread only.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/FramedCanvas.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/BoxesGesture.h"
#include "patcherview/CanvasGesture.h"
#include "patcherview/GestureHost.h"
#include "patcherview/PatcherComponent_gesture.h"
#include "patcherview/SizingCode.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "patcherview/PaletteTargetComponent.h"
#include "patcherview/TingeComponent.h"
#include "patcherview/ZoomableComponent.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/geometry.h"
#include "zel/qelem.h"

// Covers the canvas in one colour, catching every click; follows the
// canvas's size.
class PatcherComponentDisableScreen : public juce::Component, private juce::ComponentListener {
 public:
  PatcherComponentDisableScreen(juce::Component &canvas, juce::Colour colour);
  ~PatcherComponentDisableScreen() override;
  void paint(juce::Graphics &g) override { g.fillAll(colour_); }
  juce::Colour getColour() const { return colour_; }
  void setColour(juce::Colour c) {
    if (c == colour_) return;
    colour_ = c;
    repaint();
  }

 private:
  void componentMovedOrResized(juce::Component &c, bool, bool) override;
  juce::Component &canvas_;
  juce::Colour colour_;
};

class PatchlineHandleComponent;
class OpenRectGesture;
class ConnectGesture;
class MoveBoxesGesture;
class SizeBoxesGesture;
class BoxScalingComponent;
class TingeComponent;
class PaletteTargetComponent;

// The selection summary the menus read: counts of selected boxes and cords
// with each property; oneclass and editing are 0/1 flags.
struct t_pvselinfo {
  t_atom_long boxes, lines, hiddenboxes, hiddenlines, clickableboxes, settableignoreclickboxes, backgroundboxes,
      styledcolorboxes, infoboxes, fixwidthboxes, subpatcherboxes, presentationboxes, tappedlines, tapflag1lines,
      tapflag2lines, flaggedtaplines, oneclass, editing, cornerlines, disabledlines, signallines, dblclickboxes;
};

class PatcherComponent : public juce::Component,
                         public DragRecipient,
                         public juce::DragAndDropContainer,
                         public juce::TooltipClient,
                         public juce::ChangeListener,
                         public FramedCanvas,
                         private GestureHost {
 public:
  static const juce::Identifier PROP_SELECTED;
  // No view carries the start properties: a move or resize keeps its start
  // rectangles itself (getMovingBoxes).
  static const juce::Identifier PROP_START_X, PROP_START_Y, PROP_START_WIDTH, PROP_START_HEIGHT,
      PROP_START_FONTSIZE, PROP_SELECTED_AT_DRAG_START;

  static int s_boxfadetime;
  static int s_scrollanimatetime;
  static long s_boxsnapmargin;
  static juce::Colour s_assistance_bgcolor, s_assistance_textcolor, s_box_selectioncolor,
      s_box_activeselectioncolor;

  PatcherComponent(t_object *patcher, t_object *view);
  ~PatcherComponent() override;

  // ---- members
  t_object *getPatcher() const { return patcher_; }
  t_object *getView() const { return view_; }
  t_object *getController() const { return controller_; }
  PatcherViewport *getViewport() const { return viewport_.get(); }
  PatcherContentComponent *getContentComponent() const { return content_.get(); }
  juce::Component *getBoxLayer() const { return boxLayer_.get(); }
  juce::Component *getBackgroundLayer() const { return backgroundLayer_.get(); }
  juce::Component *getCordLayer() const { return cordLayer_.get(); }
  juce::Component *getHideWhenDraggingLayer() const { return hideWhenDraggingLayer_.get(); }
  juce::Component *getToolsLayer() const { return toolsLayer_.get(); }
  juce::Component *getPatchingToolsLayer() const { return patchingToolsLayer_.get(); }
  PatcherComponentDisableScreen *getDisableScreen() const { return disableScreen_.get(); }
  PatcherComponentDisableScreen *getFrozenScreen() const { return frozenScreen_.get(); }
  ZoomController &getZoomController() const { return *zoom_; }
  double getZoomFactor() const { return zoom_->getZoomFactor(); }
  bool getLocked() const;
  bool getPresentation() const;
  const std::vector<std::unique_ptr<PatcherComponentListener>> &getListeners() const { return listeners_; }
  void addListener(std::unique_ptr<PatcherComponentListener> l) { listeners_.push_back(std::move(l)); }
  SelectedComponentSet &getSelectedBoxSet() { return selectedBoxes_; }
  SelectedComponentSet &getSelectedLineSet() { return selectedLines_; }
  const std::deque<std::unique_ptr<BoxComponent>> &getBoxViews() const { return boxViews_; }
  const std::deque<std::unique_ptr<PatchlineComponent>> &getCordViews() const { return cordViews_; }
  bool isBoundsPending() const { return boundsPending_ != 0; }
  void setPatcherNotifying(bool on) { patcherNotifying_ = on ? 1 : 0; }
  void setSuspendBounds(bool on) { suspendBounds_ = on ? 1 : 0; }
  // Counts the runs of doUpdateBounds that changed or checked the area.
  int getBoundsUpdateCount() const { return boundsUpdates_; }
  // Sets the bounds updater: doUpdateBounds(false) runs once on the main
  // thread.
  void requestBoundsUpdate();

  BoxComponent *getCurrentEditBox();
  // The component that takes the keyboard focus when the canvas gains it.
  juce::Component *getFocusComponent() const { return focusComponent_.getComponent(); }
  void setFocusComponent(juce::Component *c) { focusComponent_ = c; }
  // The box view being edited (the outermost canvas holds it): the one it
  // replaces gets its frame back, and the view's clients hear "editbox"
  // change (PatcherComponent_keys.cpp).
  void setCurrentEditBox(BoxComponent *b);

  // ---- juce::Component
  void resized() override;
  void paint(juce::Graphics &) override {}
  void paintOverChildren(juce::Graphics &) override {}
  bool hitTest(int x, int y) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  // Double clicks are recognised at the release.
  void mouseDoubleClick(const juce::MouseEvent &) override {}
  void mouseMagnify(const juce::MouseEvent &e, float scale) override;
  bool keyPressed(const juce::KeyPress &) override { return false; }
  bool keyStateChanged(bool) override { return false; }
  juce::Component *getPressedComponent() const { return press_.component.getComponent(); }

  // ---- gestures on boxes (PatcherComponent_mouse_box.cpp): true tells the
  // box view to hand the event to its object, as in a locked view.
  bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box);
  bool mouseMove(const juce::MouseEvent &e, BoxComponent *box);
  bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, long hit, long hitDetail, bool allowEditOnClick,
                 bool wantsUnlockedInteraction);
  bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box);
  bool mouseUp(const juce::MouseEvent &e, BoxComponent *box);
  bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box);
  bool mouseWheelMoveOverBox(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel, BoxComponent *box);
  bool mouseExit(const juce::MouseEvent &e, BoxComponent *box);

  // ---- canvas gestures (PatcherComponent_mouse.cpp)
  void beginMouseDown(const juce::MouseEvent &e, juce::Component *component);
  bool canSizeOpenRect(const juce::MouseEvent &e, bool &canWidth, bool &canHeight, bool &isDevice);
  void selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle);
  // The marquee's band repainted; a hand-scroll step (thin entries to the
  // active gesture).
  void repaintDragRect();
  void handleDragScroll(const juce::MouseEvent &e);
  void handleDragAutoScroll(const juce::MouseEvent &e);
  void showObjectPalette(const juce::MouseEvent &e);
  // ---- the circle menu (PatcherComponent_mouse_box.cpp)
  // Shows the box's circle menu, then lets hover states be found again.
  void showCircleMenuFor(BoxComponent *box);
  // Whether the hover over the box shows the inspector button.
  bool wantsInspectorButton(const juce::MouseEvent &e, BoxComponent *box, long hit);
  void showInspectorButton(BoxComponent *box);
  bool getLockedLineEdit() const;
  void lockedLineEditMouseMove(const juce::MouseEvent &e);
  // The cord deleter goes (it calls this from its own mouse callbacks).
  void deleteLineDeleter();
  PatchlineDeleterComponent *getLineDeleter() const { return hover_.deleter.get(); }
  void setCurrentUseBox(BoxComponent *box);
  BoxComponent *getCurrentUseBox() const { return currentUseBox_; }
  // A box view that goes stops being the one in use, without a repaint.
  void forgetCurrentUseBox(BoxComponent *box) {
    if (currentUseBox_ == box) currentUseBox_ = nullptr;
  }
  void setLearningFocusBox(BoxComponent *box, bool reveal);
  // Content-component point to patcher coordinates.
  juce::Point<double> contentToPatcher(juce::Point<int> p) const;
  juce::Point<int> contentPosition(const juce::MouseEvent &e) const;
  bool isMouseDown() const { return press_.active; }
  bool getMarquee(juce::Rectangle<int> &rect) const;
  // Where the pointer is and what it is over.
  const CanvasHover &getHover() const { return hover_; }
  // Whether the gesture under way holds an open controller transaction.
  bool isTransactionOpen() const;
  // The open-rectangle sizing under way, or null.
  const OpenRectGesture *getOpenRectGesture() const;
  // Ends what a gesture holds at once (deactivation, Escape).
  void cancelGesture();

  // ---- connecting cords (PatcherComponent_connect.cpp)
  t_object *startConnecting(t_object *box, long index, bool fromOutlet);
  void insertPendingLineEndpoint(t_object *cord, const juce::Point<int> &p);
  void updatePendingLinesEndpoint(const juce::Point<int> &p);
  void updateHighlightedInletOrOutlet(double x, double y);
  void finishPendingLine(const juce::MouseEvent &e);
  void abandonPendingLine(bool immediate);
  void handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, int segment);
  void handleDragPatchline(const juce::MouseEvent &e);
  void updateMouseNearParameters(long hit, juce::Component *component, long detail);
  PatchlineComponent *getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment);
  PatchlineComponent *getPatchLineAt(juce::Point<int> contentPoint, int *segment);
  void addMousePositionToHistory(const juce::MouseEvent &e);
  bool hasPendingLines() const;
  std::vector<t_object *> getPendingLines() const;
  // Whether the cords being drawn get a corner at each click.
  bool isSegmentedConnection() const;
  void setDraggedHandle(PatchlineHandleComponent *handle);
  // A cord going away leaves the gesture state.
  void forgetLine(t_object *cord);

  // ---- drag recipient, tooltips, animator
  t_object *getDragReceiver() override { return patcher_; }
  t_object *getDragReference() override { return view_; }
  void itemDragExit(const SourceDetails &details) override;
  void itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position) override;
  void itemDropped(const SourceDetails &details) override;
  void filesDropped(const juce::StringArray &files, int x, int y) override;
  // The snapping in force for the current modifier keys.
  void getEffectiveSnapSettings(bool &grid, bool &objects);
  // A box drag that began with Option held: Option does not toggle snapping
  // until it is up.
  void setOptionDrag(bool on) { optionDrag_ = on; }
  bool hasAlignmentGuides() const { return hGuide_ != nullptr || vGuide_ != nullptr; }
  AlignmentGuideComponent *getHorizontalGuide() const { return hGuide_.get(); }
  AlignmentGuideComponent *getVerticalGuide() const { return vGuide_.get(); }
  juce::String getTooltip() override;
  int getDelayBeforeTipAppears() override;
  void updateTooltipBounds(const juce::String &text, juce::Point<int> mousePos, juce::Rectangle<int> parentArea,
                           juce::Rectangle<int> &bounds) override;
  juce::TooltipClient *getTooltipClientForHintObjectUnderMouse();
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;

  // ---- content, bounds, zoom and scrolling
  void freeCachedImages();
  void updateVisibilityOfContent(bool animate);
  void doUpdateBounds(bool force) override;
  // False when the factor is refused (0, negative or not finite).
  bool ZoomTo(double factor);
  void scrollViewportTo(const t_pt *point, bool animate);
  void scrollViewportToShow(const t_rect *rect, bool animate);

  // ---- coordinates
  void worldToCanvas(int x, int y, double &cx, double &cy) const;
  void screenToCanvas(int x, int y, double &cx, double &cy) const;
  void canvasToScreen(double cx, double cy, int &x, int &y) const;
  void componentPositionToCanvas(juce::Component *c, int x, int y, double &cx, double &cy) const;

  // ---- selection, hidden objects, snapshots
  t_zel_err getSelectedBoxes(long *count, t_atom **atoms, long before = 0, long after = 0);
  t_zel_err getSelectedLines(long *count, t_atom **atoms);
  void setSelectedBoxes(long count, t_atom *atoms);
  void setSelectedLines(long count, t_atom *atoms);
  void addBoxesToSelection(long count, t_atom *atoms);
  BoxComponent *boxComponentFromBox(t_object *box) const;
  PatchlineComponent *lineComponentFromLine(t_object *cord) const;
  t_zel_err getHiddenBoxes(long *count, t_atom **atoms);
  t_zel_err getHiddenLines(long *count, t_atom **atoms);
  t_zel_err setHiddenBoxes(long count, t_atom *atoms);
  t_zel_err setHiddenLines(long count, t_atom *atoms);
  bool getAutoLockUnselected(BoxComponent *box);
  juce::Image createPatcherSnapshot(const t_rect *area, bool selectedOnly, bool noFade);
  // What a selection change resets.
  void selectionChanged();

  // ---- deleting (PatcherComponent_delete.cpp): the selected boxes and
  // cords through the controller, one "delete" step when both go; with
  // shift and a single box that can be extracted, its neighbours stay
  // connected. Nothing while mapping is on.
  void deleteSelection();

  // ---- the selection summary and colour (PatcherComponent_selectioninfo.cpp)
  void menu_selectioninfo(t_pvselinfo *info);
  // The colour of the first selected cord, else of the first selected box;
  // false when nothing is selected (or mapping is on).
  bool getColorOfSelection(t_jrgba *colour);

  // The shown scaling tool's mode, -1 without one.
  int getScaleMode() const;
  // ---- highlights (PatcherComponent_tinge.cpp). A tinge over the canvas
  // rectangle (scrolled to when asked and both scroll bars show); without
  // keep it fades after 2500 ms (hilite) or 1000 ms and null is answered,
  // with keep it stays until fadeTingeAndDelete (negative ms: at once).
  TingeComponent *tinge(const t_rect &rect, bool hilite, bool scrollTo, bool animate, bool keep);
  void fadeTingeAndDelete(TingeComponent *tinge, int ms);
  // Called by a tinge whose fade ended; it goes after the current call.
  void deleteTinge(TingeComponent *tinge);
  const std::vector<TingeComponent *> &getKeptTinges() const { return keptTinges_; }
  size_t getTingeCount() const { return tinges_.size(); }
  // The object palette's target at a canvas point, replacing an earlier
  // one; hideTarget deletes it.
  void showTarget(int x, int y);
  void hideTarget();
  PaletteTargetComponent *getPaletteTarget() const { return paletteTarget_.get(); }

  // ---- box groups (PatcherComponent_groups.cpp)
  // True when the view's box is in a group: then the group, or the box alone
  // as the group individual selection, is appended to the array (or, without
  // one, becomes the box selection). False leaves all to the caller.
  bool handleBoxGroup(BoxComponent *view, juce::Array<SelectableComponent *> *array);
  // handleBoxGroup, or the box itself when it is in no group.
  void addBoxOrGroup(BoxComponent *view, juce::Array<SelectableComponent *> &array);
  BoxComponent *getGroupIndividualSelection() const { return groupIndividual_.getComponent(); }
  t_object *getGroupIndividualBox() const;
  void setGroupIndividualSelection(BoxComponent *view) { groupIndividual_ = view; }
  void clearGroupIndividualSelection() { groupIndividual_ = nullptr; }
  void updateSelectedBoxesForView() { selectedBoxes_.updateSelectionForView(); }
  void forgetDuplicateOffset() { hasDuplicateOffset_ = false; }
  // ---- duplicating (PatcherComponent_duplicate.cpp). Before the copies
  // are made: repeats the distance the previous copies were moved by
  // (the patcher's offset set, the controller's own offset off); false
  // keeps the controller's default. After: remembers what was duplicated.
  bool applyDuplicateOffset(const t_rect &span);
  void rememberDuplicateSpan(const t_rect &span);
  // The part of the canvas the viewport shows, in patcher coordinates.
  t_rect visibleCanvasRect();

  // ---- model notifications (argument: the box or the cord)
  void boxnotify_newobject(t_object *box);
  void boxnotify_free(t_object *box);
  void boxnotify_hidden(t_object *box);
  void boxnotify_presentation(t_object *box);
  void boxnotify_presentation_rect(t_object *box);
  void boxnotify_rect(t_object *box);
  void boxnotify_zorder(t_object *box);
  void boxnotify_canhilite(t_object *box);
  void boxnotify_ignoreclick(t_object *box);
  void boxnotify_redraw(t_object *box);
  void boxnotify_redrawcontents(t_object *box);
  void boxnotify_color(t_object *box);
  void boxnotify_grabfocus(t_object *box);
  void boxnotify_inletoutlet(t_object *box);
  void boxnotify_annotation(t_object *box);
  void boxnotify_opaque(t_object *box);
  void boxnotify_useimagebuffer(t_object *box);
  // The text notifications, by name; false for a name that is none of them.
  bool boxnotify_text(t_symbol *name, t_object *box);
  void linenotify_newobject(t_object *cord);
  void linenotify_hidden(t_object *cord);
  void linenotify_free(t_object *cord);
  void linenotify_linechanged(t_object *cord);
  void linenotify_color(t_object *cord);
  void linenotify_addwiretap(t_object *cord);
  void linenotify_removewiretap(t_object *cord);
  void linenotify_pulsate(t_object *cord);
  void linenotify_watchpoint_gotmessage(t_object *cord);
  void patcherviewnotify_mappingenabled(bool enabled, t_symbol *kind, juce::Colour colour);
  BoxComponent *getLearningFocusBox() const { return learningFocus_; }
  // Whether the box's object is a parameter mapped for the source type
  // (ParameterMappingOverlay.cpp).
  bool isBoxMapped(BoxComponent *box, t_symbol *srctype) const;

  // ---- the frame's view of the canvas
  juce::Component *getFramedContentComponent() const override;
  juce::Point<int> getFramedViewPosition() const override;
  void setFramedViewPosition(juce::Point<int> position) override;
  // Scrolls the span of the selected boxes, grown by 20 on every side, into
  // view; nothing when mapping is on or nothing is selected.
  void scrollSelectedObjectsIntoView(bool animate) override;


  // ---- moving and sizing boxes (PatcherComponent_move.cpp); rectangles are
  // those of the view's mode. notify is true for mouse gestures.
  void beginMoveSelectedBoxes(bool notify);
  void beginMoveBoxes(long count, t_atom *boxes, const char *name, bool notify);
  // Every box of the gesture at its start position plus (dx, dy).
  void moveBoxes(double dx, double dy);
  void endMoveBoxes(bool cancel);
  void beginSizeSelectedBoxes(bool notify, SizingCode mode);
  void beginSizeBoxes(long count, t_atom *boxes, bool notify, SizingCode mode);
  void sizeBoxes(double dx, double dy);
  // Ends a resize under way (the release of its press).
  void endSizeBoxes();
  // mode: a handle number (SizingCode).
  static void constrainAspectRatio(int mode, double &left, double &top, double &right, double &bottom,
                                   const t_rect &start);
  static void constrainAspectRatio(SizingCode mode, double &left, double &top, double &right, double &bottom,
                                   const t_rect &start);
  bool isMovingBoxes() const;
  // The last press, in content pixels.
  juce::Point<int> getPressPosition() const { return press_.position; }
  bool isSizingBoxes() const;
  // The handle of the resize under way (None without one), as a number too.
  SizingCode getSizingCode() const;
  int getSizingMode() const { return sizingNumber(getSizingCode()); }
  // The boxes being moved or sized with their start rectangles, in the
  // gesture's order (empty without a gesture).
  const std::vector<MovingBox> &getMovingBoxes() const;
  // The entry of a live view of the move or resize under way, or null.
  MovingBox *findMovingBox(const BoxComponent *view) const;
  t_symbol *getRectAttribute() const;
  // The cord a single dragged box would be inserted into, or null.
  PatchlineComponent *getDragoverCord() const;
  void addDragoverFeedbackBadge(BoxComponent *view, t_object *object);

  // ---- keys (PatcherComponent_keys.cpp)
  bool keyPressedFromContentComponent(const juce::KeyPress &key);
  bool keyStateChangedFromContentComponent(bool isDown);
  bool sendKeyMessageToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector);
  void beginEditBox(t_object *box, const char *text);
  // The view on this canvas of the box that editing ended with, or null.
  BoxComponent *endEditBox();
  // Reports every key this canvas holds down as released.
  void releaseHeldKeys();
  // Keys while parameter mapping is on, and the application's key
  // commands: true when handled (PatcherComponent_keycommands.cpp).
  bool mappingKeyPressed(const juce::KeyPress &key);
  bool runKeyCommand(const juce::KeyPress &key);

  // Called by a box view's destructor.
  void notifyBoxComponentIsAboutToDie(BoxComponent *b);

  // ---- edit commands (PatcherComponent_edit.cpp): the text being edited,
  // else a focused box that keeps the keyboard, else the selection.
  void menu_cut();
  void menu_copy(bool compressed);
  // atPress: at the last press point (a context menu's paste).
  void menu_paste(bool atPress);
  void menu_clear();
  void menu_dup();

  // ---- cord handles and box sizing handles
  // The cord handle under the pointer (a weak reference), or null.
  PatchlineHandleComponent *getPatchlineHandleUnderMouse() const;
  void setPatchlineHandleUnderMouse(PatchlineHandleComponent *h);
  // True from the start of the destructor on: views dying with the canvas
  // must not call into it.
  bool isBeingDestroyed() const { return destroying_; }
  // A sizing handle of a box view (compass codes 0 top-left to 7 left), in
  // the hide-when-dragging layer; the canvas owns it.
  BoxSizingComponent *createBoxSizingComponent(BoxComponent *box, int behaviour, int position);
  std::vector<std::unique_ptr<BoxSizingComponent>> &getBoxSizingComponents() { return sizingComponents_; }
  // The box scaling tool (PatcherComponent_scale.cpp): shows it in the
  // mode, or removes it when it shows in that mode already.
  void handle_scale_menu(long mode);
  BoxScalingComponent *getScalingComponent() const { return scalingComponent_.get(); }


 private:
  void defineStatics();
  juce::Point<int> viewPosition() const final;
  void setViewPositionOrTarget(juce::Point<int> p) final;
  void boxVisibleOrDeselect(BoxComponent *view);
  void fadeOut(juce::Component &c, bool painted);
  void eachViewUpdate();
  static void boundsUpdaterRun(PatcherComponent *x);

  t_object *patcher_;
  t_object *view_;
  t_object *controller_ = nullptr;
  std::unique_ptr<PatcherContentComponent> content_;
  // The guides shown while a drag over the canvas snaps to boxes.
  std::unique_ptr<AlignmentGuideComponent> hGuide_, vGuide_;
  bool optionDrag_ = false;
  juce::Point<int> dropPointToGlobal(juce::Point<int> p) override;
  void deleteAlignmentGuides();
  std::unique_ptr<ZoomController> zoom_;
  std::unique_ptr<juce::Component> backgroundLayer_, boxLayer_, cordLayer_, toolsLayer_, hideWhenDraggingLayer_,
      patchingToolsLayer_;
  std::unique_ptr<PatcherViewport> viewport_;
  std::unordered_map<t_object *, BoxComponent *> boxViewsByBox_;
  std::unordered_map<t_object *, PatchlineComponent *> cordViewsByCord_;
  // Deques: a big patcher closing frees its boxes from one end, and each
  // view then goes in constant time.
  std::deque<std::unique_ptr<BoxComponent>> boxViews_;
  std::deque<std::unique_ptr<PatchlineComponent>> cordViews_;
  SelectedComponentSet selectedBoxes_;
  SelectedComponentSet selectedLines_;
  std::vector<std::unique_ptr<PatcherComponentListener>> listeners_;
  t_sysqelem *boundsUpdater_ = nullptr;
  char suspendBounds_ = 0;
  char patcherNotifying_ = 0;
  char boundsPending_ = 0;
  char refitBounds_ = 0;
  std::unique_ptr<PatcherComponentDisableScreen> disableScreen_, frozenScreen_;
  BoxComponent *editBox_ = nullptr;
  // The box view in use by an unlocked interaction.
  BoxComponent *currentUseBox_ = nullptr;
  BoxComponent *learningFocus_ = nullptr;
  bool hasDuplicateOffset_ = false;
  t_rect lastDuplicateSpan_{0, 0, 0, 0};
  juce::Component::SafePointer<BoxComponent> groupIndividual_;
  std::vector<std::unique_ptr<TingeComponent>> tinges_;
  std::vector<TingeComponent *> keptTinges_;
  std::unique_ptr<PaletteTargetComponent> paletteTarget_;
  juce::Component::SafePointer<juce::Component> focusComponent_;
  int boundsUpdates_ = 0;
  juce::Component::SafePointer<juce::Component> handleUnderMouse_;
  std::vector<std::unique_ptr<BoxSizingComponent>> sizingComponents_;
  std::unique_ptr<BoxScalingComponent> scalingComponent_;
  void dropScalingComponent();
  bool destroying_ = false;
  CanvasPress press_;
  CanvasHover hover_;
  // The gesture under way, chosen by the press's hit test (or made by a
  // named entry); cords being drawn keep theirs past the release.
  std::unique_ptr<CanvasGesture> gesture_;
  // The gesture whose release or cancel runs, taken out of gesture_.
  CanvasGesture *ending_ = nullptr;
  // Ends the gesture when the canvas's window loses the keyboard focus
  // (deactivated) while cords are pending or a transaction is open.
  std::unique_ptr<juce::Timer> deactivationWatch_;
  // Pinching keeps a running zoom value that nothing applies.
  double pinchZoom_ = 0;
  juce::uint32 pinchTime_ = 0;
  // ---- GestureHost: what the gestures reach beyond the public face.
  GestureHost &gestureHost() { return *this; }
  PatcherComponent &canvas() final { return *this; }
  const CanvasPress &press() const final { return press_; }
  void setPressEndedCords(bool ended) final { press_.endedCords = ended; }
  const CanvasHover &hover() const final { return hover_; }
  void setLastMousePosition(juce::Point<int> p) final { hover_.lastMousePosition = p; }
  CanvasGesture *activeGesture() const { return gesture_ ? gesture_.get() : ending_; }
  void startGesture(std::unique_ptr<CanvasGesture> gesture);
  // The release (or the cancel) of the gesture under way; it goes after.
  void endGesture(const juce::MouseEvent &e);
  bool isDraggingSegment() const;
  MoveBoxesGesture *getMoveGesture() const;
  SizeBoxesGesture *getSizeGesture() const;
  BoxesGesture *getBoxesGesture() const;
  ConnectGesture *getConnectGesture() const;
  ConnectGesture &connectGestureForStart();
  template <class Gesture, class... Args>
  Gesture &gestureForBegin(Args &&...args);
  void dropEndedGesture(const BoxesGesture *gesture);
  void updateDragoverFeedback(const std::vector<MovingBox> &boxes, bool final) final;
  std::unique_ptr<juce::KeyListener> keyForwarder_;
  void installKeyForwarding();
  bool walkCords(int code);
  void notifyListeners(void (PatcherComponentListener::*fn)(PatcherComponent *)) final;
  void clearPress();
  void updateOpenRectCursor(const juce::MouseEvent &e);
  // Steps of a press: sizing the open rectangle, the selection a press on
  // a box makes and the gesture a press on a box chooses.
  bool beginOpenRectSize(const juce::MouseEvent &e);
  void selectPressedBox(const juce::MouseEvent &e, BoxComponent *box, bool allowEditOnClick);
  void chooseBoxGesture();
  /** Pops up the unlocked patcher's box context menu (the interface file's
      "patchercontextmenu_<class name space>") at the mouse, for a context
      click released on a box. */
  void showPatcherContextMenu();
};

// A box can be taken out of its chain when it has inlets and outlets, cords
// arrive only at inlet 0 and leave only from outlet 0 (at least one each),
// and every arriving source can connect to every leaving destination.
bool canBoxBeExtracted(t_object *patcher, t_object *box);
// Joins each arriving cord's source to each leaving cord's destination (its
// colour and both cords' corners kept) and removes the old cords; the
// caller holds the transaction.
void extractBox(t_object *patcher, t_object *box);
