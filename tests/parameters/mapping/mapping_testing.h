// The world of the mapping tests: patchers of parameter boxes, the mapping
// classes started once (with the key source's name hook of the
// application), a controller table that performs the mapping steps and
// undoes them, a stand-in patcher view that keeps the learning focus and
// records what the table tells it, and events as the MIDI input and the key
// handling make them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "parameters/mapping/parameter_map_internal.h"
#include "tests/parameters/param_api_testing.h"
#include "zel/service_tables.h"

namespace zel::test {

// Performs "mapping_create", "mapping_delete", "mapping_update" and
// "mapping_state" on the patcher as the editing controller does, keeping an
// undo step per call or per wrapper.
class MappingController : public zel::DefaultJpatchercontrollerInterface {
 public:
  MappingController();
  ~MappingController();
  t_zel_err jpatchercontroller_wrapper_begin(t_object *c, const char *name) override;
  t_zel_err jpatchercontroller_wrapper_end(t_object *c, long discard) override;
  void jpatchercontroller_mapping_state(t_object *c, t_object *d) override;
  t_zel_err jpatchercontroller_mapping_update(t_object *c, t_object *before, t_object *after) override;
  t_zel_err jpatchercontroller_mapping_delete(t_object *c, t_object *d, unsigned char apply) override;
  t_zel_err jpatchercontroller_mapping_create(t_object *c, t_object *d, unsigned char apply) override;
  // Undoes the last step (all of a wrapper's calls).
  void undo();

  t_object *patcher = nullptr;
  std::vector<std::string> calls;  // "create", "delete", "update", "state", "begin <name>", "end <discard>"
  std::vector<std::thread::id> threads;
  size_t steps() const { return undo_.size(); }

 private:
  void push(std::function<void()> f);
  std::vector<std::vector<std::function<void()>>> undo_;
  int depth_ = 0;
};

// A patcher view stand-in: "getlearningfocusbox" answers `focus`; the other
// view messages of mapping mode are recorded.
struct StandInView {
  t_object ob;
  t_object *focus;
  t_object *nextview;
  std::vector<std::string> *heard;
  double colour[4];
};

class MappingTest : public ParamByName {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A patcher with parameter boxes of these names ("obj-1" ...), each with
  // the range 0 127, the controller pointed at it and a stand-in view.
  t_object *patcherWith(const std::vector<std::string> &names);
  static t_parameter_map *table(t_object *p) { return zel::mapping::parameter_map_get(p, false); }
  // A copy of the mapping (nullptr when none), freed with the test.
  t_parameter_mapinfo *mapping(t_object *p, const char *type, const char *name);
  // Files a mapping directly.
  static void file(t_object *p, const char *type, const char *srcname, const char *name, double min, double max,
                   const std::string &more = "");
  static double valueOf(t_object *p, const char *name);
  static void setValue(t_object *p, const char *name, double v);
  static void midi(unsigned kind, unsigned d1, unsigned d2, long channel = 0, t_midiportinfo *port = nullptr,
                   int16_t portnumber = 0);
  static void key(bool down, long character, long keycode, long modifiers = 0, long programkey = 0);
  t_object *boxOf(t_object *p, const char *id);
  static std::string json(t_dictionary *d);

  MappingController controller_;
  StandInView *view_ = nullptr;
  std::vector<std::string> viewHeard_;
  std::vector<t_parameter_mapinfo *> copies_;
};

}  // namespace zel::test
