// The world of the snapshot window tests: a snapshot-capable test object
// that keeps names and embed flags and logs every call it gets with
// whether it ran inside the snapshot-edit context for itself, a stand-in
// application object with "activewindow", the real patcher views and the
// program's interface file, and a fixture that frees what a test made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "patcherframe/SnapshotListViewComponent.h"
#include "patcherframe/snapshots.h"
#include "zel/zel.h"

namespace zel::test::snapshots {

struct Snap {
  std::string name;
  bool embedded = false;
};

// Box classes "snaptest" and "snaptestsingle" (also made free-standing by
// makeObject).
struct SnapObject {
  t_object ob;
  std::vector<Snap> *snaps;
  std::vector<std::string> *log;
  t_atom_long current;
  char valid;
  t_atom_long autosavesnapshot;
  const char *help;     // "helpname" text
  long cansnapshot;
  bool answersList;  // answers "snapshotlist" (with itself)
  bool fileExists;   // "getfileinfo" names a file that exists
};

struct App {
  t_object ob;
  t_object *activewindow;
};

// Hears the notifications of one object, by name.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
};

class SnapshotsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A free-standing object with these snapshot names; one at a time, it
  // exports and imports single snapshots only ("snaptestsingle").
  SnapObject *makeObject(std::vector<std::string> names = {}, bool oneAtATime = false);
  // A box "snaptest" in the document patcher; its object is set up as above.
  t_object *makeBox(std::vector<std::string> names, double x, double y);
  static SnapObject *objectOf(t_object *box);
  // A free-standing sidebar showing o (may be null).
  t_object *freeSidebar(t_object *o);
  // The document patcher's view in a window, and a sidebar docked in its
  // drawer; the document window becomes the active one.
  t_object *dockedSidebar();
  t_object *documentView();
  t_object *sidebarView(t_object *sidebar);
  t_object *listBox(t_object *sidebar);
  SnapshotListViewComponent *listComponent(t_object *sidebar);
  void setActiveWindow(t_object *window);
  void listen(t_object *o);
  long heardCount(const std::string &name) const;
  // Lines of the object's log that begin with the text.
  std::vector<std::string> logged(const std::string &prefix) const;
  static void settle(int ms = 60);

  std::vector<std::string> log;
  std::vector<std::vector<Snap>> snapLists;
  std::vector<std::string> heard;
  std::vector<t_object *> objects, sidebars, listeners;
  std::vector<t_object *> plainObjects;  // freed after the sidebars
  t_object *doc = nullptr;
  t_object *docView = nullptr;
  App *app = nullptr;
  t_object *wasZel = nullptr;
  zelapp_zelpatcher_interface patcherServices;
};

// The popup the row menu goes through in these tests: records the names
// and answers the choice set by the test.
struct MenuRecord {
  std::vector<std::string> names;
  long choice = -1;
  long shown = 0;
};
MenuRecord &menuRecord();

}  // namespace zel::test::snapshots
