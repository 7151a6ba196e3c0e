// The world of the toolbar tests: the frame world with the fixture
// interface file (tests/fixtures/patcherframe/toolbarinterface.json) and its
// two icons on the search path, theme colours of its own, a receiver bound to
// "tbrecv" that records the commands it runs and answers "updatecommand", a
// patcher stand-in that records "excludetoolbaritem"/"includetoolbaritem",
// and a popup chooser in place of the modal menus.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "patcherframe/PatcherToolbarItemComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "tests/patcherframe/frame_testing.h"

namespace zel::test::frame {

struct Recorder {
  t_object ob;
  std::vector<std::string> *received;
  std::set<t_symbol *> *disabled;
  // Runs inside every command, as a command that rebuilds the toolbar does.
  std::function<void()> *during;
};

// The patcher stand-in: pinned attributes, the name space, and the edit
// menu's two messages (which also hide or show the item for the view).
struct TestPatcher {
  t_object ob;
  char pinned[4];
  t_atom_long unpinnedLastSave;
  t_symbol *classnamespace;
  std::vector<std::pair<std::string, t_symbol *>> *edits;
  std::set<t_symbol *> *hiddenForPatcher;
  t_symbol *title;
};

// One entry of a popup the chooser saw.
struct SeenItem {
  int id;
  std::string text;
};

namespace colours {
const juce::Colour off(0xffc02020), on(0xff20c020), background(0xff303840), backgroundInactive(0xff686868),
    disabledActive(0xff808000), disabledInactive(0xff404000), pin(0xffe0e000), postText(0xffe0e0e0),
    progress(0xff2080ff), pairOn(0xff2040ff), pairOff(0xffff8000);
}

class ToolbarTest : public FrameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A frame for the toolbar group in a shown window (canvas 600 x 400);
  // waits until the window is active.
  void openWindow(const char *toolbarid = "patchereditor", juce::Rectangle<int> canvas = {200, 200, 600, 400});
  TestPatcher &patcher();
  // The first item of the toolbar made for the symbol.
  static PatcherToolbarItemComponent *itemFor(PatcherToolbarComponent *t, const char *symbol);
  static juce::ToolbarItemComponent *itemWithId(PatcherToolbarComponent *t, int id);
  // The item's pixels as the toolbar paints them.
  static juce::Image itemPixels(juce::Component &item);
  // The icon's black part (its centre) and white part (near its corner).
  static juce::Colour blackPart(juce::Component &item);
  static juce::Colour whitePart(juce::Component &item);
  // Moves the X pointer and sends the move through the peer.
  static void moveTo(juce::Component &c, juce::Point<int> p, juce::ModifierKeys mods = {});
  // The captions on the desktop.
  static std::vector<ToolbarCaptionComponent *> shownCaptions();
  void refresh(PatcherToolbarComponent *t) { t->getFactory()->updateToolbar(); }

  Recorder *recorder = nullptr;
  TestPatcher *testPatcher = nullptr;
  std::vector<std::string> recorded;
  std::set<t_symbol *> disabled;
  std::vector<std::pair<std::string, t_symbol *>> edits;
  // The popups the chooser saw, and what it answers (by id) for each.
  std::vector<std::vector<SeenItem>> popups;
  std::vector<juce::Rectangle<int>> popupTargets;
  std::function<int(const std::vector<SeenItem> &)> choose;
  std::function<void()> duringCommand;
};

}  // namespace zel::test::frame
