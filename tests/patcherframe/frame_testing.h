// The world of the frame tests: a stand-in patcher view that answers what
// the frame asks ("patchercomponent", "toolbarid", "toolbarvisible",
// "drawercontroller", "active", "activate", and for the toolbars "getwind",
// "toolbarcommandvisible", "paintovericon", "owner", "captionowner", for the
// controls "zoomfactor" and "hasfocus", and the
// commands "tb_owner" and "tb_hold" it records) and owns a real window object,
// a stand-in canvas implementing FramedCanvas (a viewport onto a large
// content), a drawer controller with its "drawerwidth", and a click-screen
// owner that counts "clickinscreen".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "patcherframe/DrawerComponent.h"
#include "patcherframe/FramedCanvas.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameClickScreenComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherFrameComponentFocusContainer.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelTopLevelWindow.h"
#include "zel/zel.h"

namespace zel::test::frame {

struct TestView {
  t_object ob;
  t_symbol *toolbarid;
  char toolbarvisible;
  t_atom_long active;
  t_object *drawercontroller;
  t_object *patcher;
  t_symbol *title;
  double windowrect[4], rect[4], bgcolor[4];
  juce::Component *canvas;
  juce::Component *frame;
  std::vector<long> *activations;
  // What the toolbars ask and tell the view.
  t_object *wind;
  t_object *owner, *captionowner;
  std::set<t_symbol *> *hiddenForKind;     // "toolbarcommandvisible" with 0
  std::set<t_symbol *> *hiddenForPatcher;  // and with 1
  std::vector<std::vector<t_atom_long>> *paintovers;
  std::vector<std::string> *received;  // commands run on the view
  // What the toolbar controls read.
  double zoomfactor;
  t_atom_long hasfocus;
  char drawer_cantresize;
};

struct DrawerController {
  t_object ob;
  t_atom_long drawerwidth;
};

struct ClickOwner {
  t_object ob;
  long clicks;
};

// A canvas whose viewport scrolls a 4000 x 4000 content; "selecting" a
// rectangle of the content makes scrollSelectedObjectsIntoView bring it in.
class TestCanvas : public juce::Component, public FramedCanvas {
 public:
  TestCanvas();
  juce::Component *getFramedContentComponent() const override { return content.get(); }
  juce::Point<int> getFramedViewPosition() const override { return viewport.getViewPosition(); }
  void setFramedViewPosition(juce::Point<int> p) override { viewport.setViewPosition(p); }
  void doUpdateBounds(bool) override { ++boundsUpdates; }
  void scrollSelectedObjectsIntoView(bool) override;
  void resized() override { viewport.setBounds(getLocalBounds()); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }

  juce::Viewport viewport;
  std::unique_ptr<juce::Component> content;
  juce::Rectangle<int> selection;
  int boundsUpdates = 0;
};

// A frame whose window reports a user resize when the test says so (X
// windows without a window manager never do).
class TestFrame : public PatcherFrameComponent {
 public:
  using PatcherFrameComponent::PatcherFrameComponent;
  bool userSizing = false;

 protected:
  bool isUserSizing(juce::ComponentPeer &) const override { return userSizing; }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The view (with a drawer controller of that width when not negative),
  // its canvas and its frame, not yet in a window.
  TestFrame &makeFrame(const char *toolbarid = "patchereditor", bool toolbarvisible = false,
                       long drawerwidth = -1);
  // Shows the frame in the view's window so that the canvas lies at the
  // screen rectangle; waits until it shows.
  void showWindow(juce::Rectangle<int> canvasOnScreen);
  ZelTopLevelWindow &window();
  // Makes a toolbar visible at its 34 pixels (toolbars have no items yet).
  static void showToolbar(PatcherToolbarComponent *t, bool pinned = true);
  // Runs the message loop until the desktop's animator is idle.
  static void settle();
  juce::Rectangle<int> canvasOnScreen() const { return canvas->getScreenBounds(); }
  // Keeps the window up for ZEL_UI_HOLD_MS milliseconds when that is set,
  // so that a screenshot can be taken of it.
  static void holdIfAsked();

  TestView *view = nullptr;
  DrawerController *controller = nullptr;
  std::unique_ptr<TestCanvas> canvas;
  std::unique_ptr<TestFrame> frame;
  t_object *wind = nullptr;
  std::vector<long> activations;
  std::set<t_symbol *> hiddenForKind, hiddenForPatcher;
  // The patcher the next view made answers with ("patcher").
  t_object *patcherForViews = nullptr;
  std::vector<std::vector<t_atom_long>> paintovers;
  std::vector<std::string> received;
};

ClickOwner *newClickOwner();

}  // namespace zel::test::frame
