// Chooser boxes in a real patcher: every outlet wired to a recorder that
// logs "<outlet>: <message>", the items read back through the "items"
// attribute, messages typed as text, and a test player class ("sfplay~")
// that logs what it is sent and answers the link.
#pragma once

#include <string>
#include <vector>

#include "dataview/chooser.h"
#include "dataview/chooserquery_testing.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test::dataview {

struct TestPlayer {
  t_object ob;
  std::vector<std::string> *log;
  t_atom_long state;
  double position;
  t_atom_long automatic;
};

class ChooserTest : public UiBoxesTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A chooser box with the extra JSON members (",\"items\":[...]"), wired.
  t_object *chooser(const std::string &extra = "");
  // Sends "selector args..." parsed as atoms.
  static void send(t_object *x, const std::string &text);
  // The "items" attribute as text, a comma atom shown as ",".
  static std::string items(t_object *x);
  static void setAttr(t_object *x, const std::string &name, const std::string &value);
  std::vector<std::string> takeOuts();
  std::vector<std::string> posted();
  // A player box in the patcher, its object, and a cord from outlet 4.
  TestPlayer *player(t_object *c, const char *cls = "sfplay~");
  static t_object *dataviewOf(t_object *x) { return reinterpret_cast<t_chooser *>(x)->dataview; }
  // The path layer's text of the folder.
  static std::string pathText(const std::string &folder);

  std::vector<std::string> outs;
  t_object *cord = nullptr;  // the latest cord to a player
  std::vector<std::string> playerLog;
  std::vector<t_object *> recorders;
  TempFolder tmp;
};

}  // namespace zel::test::dataview
