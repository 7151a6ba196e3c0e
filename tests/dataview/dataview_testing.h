// The world of the data view tests: the kernel in the editor edition (flags
// 0x21) with the data view classes, a client class whose rows are records
// with a text and a value and which answers the client messages (cell text
// and value, "selected", "sortdata", a custom comparison, a text colour, a
// clue and the font target), and a recording font panel.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview.h"
#include "tests/support/test_console.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace zel::test::dataview {

struct Row {
  std::string text;
  double value = 0;
};

// The client: rows live in a deque (their addresses stay put), and every
// message it answers is logged as one line.
struct Client {
  t_object ob;
  std::deque<Row> *rows;
  std::vector<std::string> *log;
  t_object *nestedSortView;  // "sortdata" starts a sort of this view
};

// A row whose cell text fills the whole buffer and leaves no terminator.
constexpr const char *kFillsBuffer = "!fill";

// Starts the kernel once for the program, with the patcher and data view
// classes.
void startDataViewKernel();

class DataViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A view with this test's client; freed by the fixture unless freed.
  t_object *newView();
  void freeView(t_object *v);
  // A row of the client.
  Row *row(const std::string &text, double value = 0);
  // A component shown for a stand-in patcher view (no window), listed.
  DataViewComponent *component(t_object *v, t_object *pv = nullptr);
  // Takes the component out of its view's list and deletes it now.
  void destroyComponent(t_object *v, DataViewComponent *c);
  // The names the component heard, in order.
  static std::vector<std::string> heardNames(const DataViewComponent *c);
  static long count(const DataViewComponent *c, const std::string &name);
  // Runs the main queue until it is empty.
  static void drain();
  // The rows of a section in order, as their texts.
  std::vector<std::string> texts(t_object *v, t_jdv_section *s = nullptr);
  long logged(const std::string &line) const;

  Client *client = nullptr;
  std::deque<Row> rows;
  std::vector<std::string> log;
  std::vector<t_object *> views;
  std::vector<t_object *> patcherviews;
  TestConsole console;
};

inline t_jdataview *view(t_object *v) { return reinterpret_cast<t_jdataview *>(v); }

// The client's custom sort message and the recording font panel.
extern const char *const kCustomSort;
t_object *newFontPanel(std::vector<std::string> *log);

}  // namespace zel::test::dataview
