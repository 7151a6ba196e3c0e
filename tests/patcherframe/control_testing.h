// The world of the toolbar control tests: the toolbar world with the
// fixture control definitions (tests/fixtures/patcherframe/
// controlinterface.json), the application object, the control classes,
// the browser window's least class, search field colours of its own, a
// code-export patcher stand-in (class "quoxpatcher") with a remote list the
// test sets, and a probe that counts the paints of the component it covers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "patcherframe/toolbarcontrol.h"
#include "tests/patcherframe/toolbar_testing.h"

namespace zel::test::frame {

// One remote entry; an empty optional leaves the key out.
struct Remote {
  std::optional<std::string> id, label;
};

struct TestQuox {
  t_object ob;
  t_atom_long synced;
  t_symbol *remotetarget;
  std::vector<Remote> *remotes;
  std::vector<std::pair<long, std::string>> *syncs;  // "quoxremote" calls
  long *menuAsks;
  t_atom_long compilestatus;
  t_symbol *statusdesc;
  long statusAsks;  // "quoxstatus" messages
};

// Counts the paints of the area it covers; it draws nothing and takes no
// clicks.
class PaintProbe : public juce::Component {
 public:
  explicit PaintProbe(juce::Component &covered);
  void paint(juce::Graphics &) override { ++paints; }
  int paints = 0;
};

namespace controlColours {
const juce::Colour searchBackground(0xff102030), searchText(0xffd0e0f0), searchHilite(0xff305070),
    searchEmpty(0xff708090);
}

class ControlTest : public ToolbarTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The control component of the first item of the symbol on the toolbar.
  template <typename C>
  static C *controlOf(PatcherToolbarComponent *t, const char *symbol) {
    auto *item = itemFor(t, symbol);
    return item ? dynamic_cast<C *>(item->getControlComponent()) : nullptr;
  }
  // The chooser answers the item of this text.
  void chooseText(const std::string &text);
  TestQuox *newQuox();
  // What the browser window class refused, one line each (it opens nothing).
  static std::vector<std::string> &browserRequests();

  std::vector<Remote> remotes;
  std::vector<std::pair<long, std::string>> syncs;
  long menuAsks = 0;
  std::vector<t_object *> made;  // freed after the test
};

}  // namespace zel::test::frame
