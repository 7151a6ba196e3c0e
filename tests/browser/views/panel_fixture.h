// The file browser panel in a real patcher window: a test owner under test
// categories gives fixed rows, tabs and details without the file database,
// and logs what it is asked.
#pragma once

#include <string>
#include <vector>

#include "browser/views/patcherbrowser.h"
#include "tests/browser/views/views_fixture.h"

namespace zel::test::views {

struct OwnerPlan {
  std::vector<std::string> rows;  // file names; "nokind..." rows have no kind
  std::vector<std::string> log;   // "query <text> <extra as text>", "close", "makedetails <row name>"...
  long detailsheight = 40;
  bool tabsHaveSubs = true;
  long tabs = 3;
  std::string lastExtra;
  std::string folder;  // where the rows' files are (metadata "path")
};
extern OwnerPlan g_owner;

class PanelTest : public ViewsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A locked patcher window of 600 x 400, shown.
  t_object *hostWindow();
  // Opens the category's panel and lets its first results arrive.
  t_patcherbrowser *open(const char *category);
  // Lets the model's wait pass and its results reach the panel.
  void letResultsArrive();
  long ownerLogged(const std::string &prefix) const;
  t_rect rectOf(t_object *box) const;
  // The panel's list boxes' components.
  ResultsComponent *resultsList(t_patcherbrowser *p);
  ResultsComponent *filterList(t_patcherbrowser *p);
  PhotoGrid2Component *grid(t_patcherbrowser *p);
  // The panel view's component and a snapshot of the host window.
  juce::Component *panelView(t_patcherbrowser *p) { return zel::views::patcherbrowser_component(p); }
  void snapshot(t_object *hostview, const char *name);

  t_object *host = nullptr;
  juce::File folder;
};

}  // namespace zel::test::views
