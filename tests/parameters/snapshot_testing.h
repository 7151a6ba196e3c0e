// The world of the snapshot tests: an owner class that answers the snapshot
// protocol with one number as its state, a controller table that performs
// the sidebar's edits through the list's own methods and can undo them, a
// file database that answers searches from a table, and a fixture that
// frees what a test made.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "parameters/snapshot_internal.h"
#include "tests/parameters/param_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/service_tables.h"

namespace zel::test {

struct SnapOwner {
  t_object ob;
  void *store;
  double value;
  long can;        // answer of "cansnapshot"
  t_symbol *name;  // "snapshotname", origin of its snapshots and its search data
  long applies;
  bool reenter;  // "restore" again from inside "applysnapshotpayload"
};
t_class *snapOwnerClass();

// Hears "snapshotlistchanged" from an owner.
struct SnapListener {
  t_object ob;
  long changes;
};
t_class *snapListenerClass();

// A dictionary as one line of JSON.
std::string dictJson(t_dictionary *d);

class RecordingController : public zel::DefaultJpatchercontrollerInterface {
 public:
  RecordingController();
  ~RecordingController();
  void jpatchercontroller_addsnapshot(t_object *c, t_object *x, t_object *d, long a) override;
  void jpatchercontroller_replacesnapshot(t_object *c, t_object *x, t_symbol *id, t_object *d) override;
  void jpatchercontroller_deletesnapshot(t_object *c, t_object *x, t_symbol *id, long a) override;
  void jpatchercontroller_movesnapshot(t_object *c, t_object *x, t_symbol *id, long index) override;
  void jpatchercontroller_namesnapshot(t_object *c, t_object *x, t_symbol *id, t_symbol *old,
                                       t_symbol *name) override;
  std::vector<std::string> calls;
  std::vector<std::function<void()>> undo;
  void undoLast() {
    if (undo.empty()) return;
    auto f = undo.back();
    undo.pop_back();
    f();
  }
};

class TableDatabase : public zel::DefaultZeldbInterface {
 public:
  TableDatabase();
  ~TableDatabase();
  long zeldb_search(t_object *query, t_object *result) override;
  std::string lastQuery;
  // The "results" answered, as JSON text of one dictionary {"results": [...]}.
  std::string answer;
};

class SnapshotTest : public ParamTest {
 public:
  static t_dictionary *json(const std::string &text);

 protected:
  void SetUp() override;
  void TearDown() override;

  SnapOwner *makeSnapOwner(const char *name = "owner", long can = 1);
  // A list with the types "patcher" and "list".
  t_object *setup(SnapOwner *o, t_dictionary *d = nullptr, char autosave = 0);
  zel::snapshots::SnapshotList *listOf(SnapOwner *o) { return zel::snapshots::list_of(&o->ob); }
  SnapListener *listen(SnapOwner *o);

  static std::string jsonOf(t_dictionary *d);
  static std::vector<std::string> keysOf(t_dictionary *d);
  // Runs owner messages with atoms from text ("snapshot 1 foo").
  static void send(SnapOwner *o, const std::string &message);
  // The owner's number of snapshots, current index and names.
  static long count(SnapOwner *o);
  static t_atom_long current(SnapOwner *o);
  static std::string nameAt(SnapOwner *o, long i);
  // A folder text as a path id, and a path id as a folder text.
  static short pathOf(const std::string &folder);
  static std::string snapshotFolder();
  static std::string consoleText(const std::vector<ConsoleLine> &lines);

  RecordingController controller_;
  TableDatabase database_;
  std::vector<t_object *> snapOwners_;
  std::vector<SnapListener *> listeners_;
};

}  // namespace zel::test
