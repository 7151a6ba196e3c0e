// Menu tests' receivers: objects bound to a name that answer
// "updatecommand" as the test says and record every message they get (with
// the kind and code of the event context it arrived in), and interface
// texts read from a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"

namespace zel::test::menus {

struct Heard {
  std::string message;  // selector and arguments, blank-separated
  long contextKind, contextCode;
  t_object *contextObject;
};

struct Receiver {
  t_object ob;
  std::map<std::string, long> *answers;  // "updatecommand" per message; -1 when absent
  std::vector<Heard> *heard;
  t_object *wind;  // "getwind" answers it
  t_object *assoc;  // "getassoc" answers it
  t_symbol *bound;  // the name bound to it, or null
};

// A receiver bound to the name (null name: unbound).
Receiver *newReceiver(const char *name = nullptr);
void freeReceiver(Receiver *r);
// Frees every receiver and enumerator not freed yet, unbinding their names:
// a fixture's tear-down.
void freeMenuTestObjects();
std::vector<std::string> messages(Receiver *r);

// Reads an interface text through jmenu_interface_fromfile; its result.
long readInterface(TempFolder &folder, const std::string &json, const std::string &name = "zi.json");
// The fixtures folder's interface file of the name.
long readFixture(const std::string &name);

// The texts of a low-level menu's items, separators as "-".
std::vector<std::string> texts(t_jm *menu);
// What a converted menu shows, item by item: "text", "-", "text (off)",
// "text (ticked)", "text >" for a submenu.
std::vector<std::string> shown(const juce::PopupMenu &menu);

}  // namespace zel::test::menus

namespace zel::test::menus {
// An enumeration target bound to "enumer": "fill" (menu, command) clears
// the command's items there and adds one item per name.
struct Enumerator {
  t_object ob;
  std::vector<std::string> *names;
  long fills;
  t_symbol *bound;
};
Enumerator *newEnumerator(std::vector<std::string> names, const char *bound = "enumer");
}  // namespace zel::test::menus
