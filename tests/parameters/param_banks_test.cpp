// Parameter banks in the editor edition: built from mapping indexes, their
// dictionary form and the hub's "parameterbanks_state", the host indexes of
// a bank, the saved "parameters" dictionary, and edits handed to the
// editing controller as undoable steps.

#include <memory>

#include "kernel/core/interface_defaults.h"
#include "tests/parameters/param_api_testing.h"
#include "zel/interface.h"
#include "zel/service_tables.h"

using namespace zel::test;
using namespace zel::parameters;

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Carries bank edits out as the editing controller does and keeps each as
// a step with the banks before it, so that the last can be undone.
class RecordingController : public zel::DefaultJpatchercontrollerInterface {
 public:
  struct Step {
    std::string what;
    t_object *hub;
    t_dictionary *before;
  };
  ~RecordingController() {
    for (Step &s : steps) object_free(s.before);
  }
  t_zel_err jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *x, long index, t_symbol *s, long argc,
                                                      t_atom *argv) override {
    return record(c, x, "newbank", [&] { return param_banks_newbank_fromcontroller(x, nullptr, index, s, argc, argv); });
  }
  t_zel_err jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *x, long index) override {
    return record(c, x, "deletebank", [&] { return param_banks_deletebank_fromcontroller(x, nullptr, index); });
  }
  t_zel_err jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *x, long index, t_symbol *s, long argc,
                                                       t_atom *argv) override {
    return record(c, x, "editbank",
                  [&] { return param_banks_editbank_fromcontroller(x, nullptr, index, s, argc, argv); });
  }
  void undo() {
    Step s = steps.back();
    steps.pop_back();
    param_banks_fromdictionary(s.hub, s.before);
    object_free(s.before);
  }
  std::vector<Step> steps;
  std::vector<t_object *> controllers;

 private:
  template <typename F>
  t_zel_err record(t_object *c, t_object *hub, const char *what, F apply) {
    controllers.push_back(c);
    t_dictionary *before = param_banks_todictionary(hub);
    if (apply() != 0) {
      object_free(before);
      return KERR_GENERIC;
    }
    steps.push_back({what, hub, before});
    return KERR_NONE;
  }
};

class ParamBanks : public ParamByName {
 protected:
  t_object *fourBoxes() {
    t_object *p = load(doc(box("obj-1", "cutoff") + "," + box("obj-2", "reso") + "," + box("obj-3", "drive") + "," +
                           box("obj-4", "gain")));
    gatherSwap(p);
    return p;
  }
  static t_dictionary *json(const std::string &text) {
    t_dictionary *d = dictionary_new();
    dictionary_deserializeblob(d, (long)text.size(), text.c_str());
    return d;
  }
  static void setState(t_object *hub, t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d);
    ASSERT_EQ(object_attr_setvalueof(hub, sym("parameterbanks_state"), 1, &a), KERR_NONE);
  }
  static std::string text(t_dictionary *d) {
    t_handle h = nullptr;
    dictionary_serializeblob(d, &h);
    std::string s(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == 0; }),
            s.end());
    return s;
  }
  static constexpr const char *kTwoBanks =
      R"({"0":{"index":0,"name":"lead","parameters":["cutoff","reso","-","-","-","-","-","-"]},)"
      R"("1":{"index":1,"name":"","parameters":["gain","-","-","-","-","-","-","drive"]}})";
};

TEST_F(ParamBanks, WithoutSavedBanksMappingIndexesFillTheSlots) {
  t_object *p = fourBoxes();
  object_attr_setlong(rec(p, "obj-1"), sym("parameter_mapping_index"), 1);
  object_attr_setlong(rec(p, "obj-2"), sym("parameter_mapping_index"), 2);
  object_attr_setlong(rec(p, "obj-3"), sym("parameter_mapping_index"), 10);
  // Far past every real patch: not walked to.
  object_attr_setlong(rec(p, "obj-4"), sym("parameter_mapping_index"), 1000000000);
  EXPECT_EQ(banks(hubOf(p)), "0 ~: cutoff reso - - - - - -; 1 ~: - drive - - - - - -");
}

TEST_F(ParamBanks, TheDictionaryFormAndTheStateAttributeReplaceTheBanks) {
  t_object *p = fourBoxes();
  t_object *hub = hubOf(p);
  EXPECT_EQ(banks(hub), "0 ~: - - - - - - - -");
  t_dictionary *d = json(kTwoBanks);
  setState(hub, d);
  object_free(d);
  EXPECT_EQ(banks(hub), "0 lead: cutoff reso - - - - - -; 1 ~: gain - - - - - - drive");
  long n = 0;
  t_atom *a = nullptr;
  ASSERT_EQ(object_attr_getvalueof(hub, sym("parameterbanks_state"), &n, &a), KERR_NONE);
  ASSERT_EQ(n, 1);
  auto *out = static_cast<t_dictionary *>(atom_getobj(a));
  EXPECT_EQ(text(out), kTwoBanks);
  object_free(out);
  sysmem_freeptr(a);
  // Not a dictionary: nothing changes.
  t_atom bad;
  atom_setlong(&bad, 3);
  EXPECT_NE(object_attr_setvalueof(hub, sym("parameterbanks_state"), 1, &bad), KERR_NONE);
  EXPECT_EQ(param_banks_getbankcount(hub), 2);
  EXPECT_EQ(param_banks_getbankname(hub, 0), sym("lead"));
  EXPECT_EQ(param_banks_getbankname(hub, -4), sym("lead"));
  EXPECT_EQ(param_banks_getbankname(hub, 9), sym(""));
}

TEST_F(ParamBanks, ABanksHostIndexesFillTheCountAndNamesDashTheRest) {
  t_object *p = fourBoxes();
  t_object *hub = hubOf(p);
  t_dictionary *d = json(R"({"0":{"index":0,"name":"","parameters":["gain","drive","reso","cutoff","-","-","-","-"]}})");
  setState(hub, d);
  object_free(d);
  int32_t out[10];
  std::fill(std::begin(out), std::end(out), 99);
  int32_t expect[10];
  for (int i = 0; i < 10; ++i) expect[i] = -1;
  const char *names[] = {"gain", "drive", "reso", "cutoff"};
  for (int i = 0; i < 4; ++i) expect[i] = (int32_t)param_hub_get_param_index(hub, sym(names[i]));
  EXPECT_GE(expect[0], 0);
  object_method(hub, sym("getbankparameters"), (void *)0, (void *)10, out);
  EXPECT_EQ(std::vector<int32_t>(out, out + 10), std::vector<int32_t>(expect, expect + 10));
  t_atom slots[10];
  object_method(hub, sym("getbankparamnames"), (void *)0, (void *)10, slots);
  EXPECT_EQ(atomsText(10, slots), "gain drive reso cutoff - - - - - -");
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(hub, sym("getbankcount")), 1);
}

TEST_F(ParamBanks, TheSavedParametersCarryTheBanksAndLoadingGivesThemBack) {
  t_object *p = fourBoxes();
  t_dictionary *d = json(kTwoBanks);
  setState(hubOf(p), d);
  object_free(d);
  t_dictionary *saved = dictionary_new();
  object_method(hubOf(p), sym("appendtodictionary"), saved);
  t_object *params = nullptr;
  ASSERT_EQ(dictionary_getdictionary(saved, sym("parameters"), &params), 0);
  t_object *stored = nullptr;
  ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(params), sym("parameterbanks"), &stored), 0);
  EXPECT_EQ(text(reinterpret_cast<t_dictionary *>(stored)), kTwoBanks);
  std::string again = R"({"patcher":{"boxes":[)" + box("obj-1", "cutoff") + "," + box("obj-2", "reso") + "," +
                      box("obj-3", "drive") + "," + box("obj-4", "gain") + R"(],"lines":[],"parameters":)" +
                      text(reinterpret_cast<t_dictionary *>(params)) + "}}";
  object_free(saved);
  t_object *q = load(again);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(banks(hubOf(q)), "0 lead: cutoff reso - - - - - -; 1 ~: gain - - - - - - drive");
}

class ControllerBanks : public ParamBanks {
 protected:
  void SetUp() override {
    ParamBanks::SetUp();
    set_jpatchercontroller_interface(&controller_);
  }
  void TearDown() override {
    set_jpatchercontroller_interface(nullptr);
    ParamBanks::TearDown();
  }
  RecordingController controller_;
};

TEST_F(ControllerBanks, EditsBecomeUndoableStepsOfThePatchersController) {
  ASSERT_EQ(zel_target_flags_get() & ZEL_TARGET_RUNTIME, 0u);
  t_object *p = fourBoxes();
  t_object *hub = hubOf(p);
  EXPECT_EQ(banks(hub), "0 ~: - - - - - - - -");
  std::vector<t_atom> a = atoms("cutoff reso");
  EXPECT_EQ(param_banks_newbank(hub, nullptr, 2, sym("fx"), (long)a.size(), a.data()), 0);
  a = atoms("1 gain");
  EXPECT_EQ(param_banks_editbank(hub, nullptr, 0, sym("main"), (long)a.size(), a.data()), -1)
      << "an edit without a sender has no patcher to go to";
  t_object *sender = &reinterpret_cast<ParamBox *>(jbox_get_object(jpatcher_getboxfromid(p, sym("obj-1"))))->ob;
  EXPECT_EQ(param_banks_editbank(hub, sender, 0, sym("main"), (long)a.size(), a.data()), 0);
  EXPECT_EQ(param_banks_deletebank(hub, nullptr, 1), 0);
  EXPECT_EQ(param_banks_deletebank(hub, nullptr, 7), -1) << "a missing bank is no step";
  ASSERT_EQ(controller_.steps.size(), 3u);
  EXPECT_EQ(controller_.steps[0].what, "newbank");
  EXPECT_EQ(controller_.steps[1].what, "editbank");
  EXPECT_EQ(controller_.steps[2].what, "deletebank");
  for (t_object *c : controller_.controllers) EXPECT_EQ(c, jpatcher_get_controller(p));
  EXPECT_EQ(banks(hub), "0 main: - gain - - - - - -; 1 fx: cutoff reso - - - - - -");
  controller_.undo();
  EXPECT_EQ(banks(hub), "0 main: - gain - - - - - -; 1 ~: - - - - - - - -; 2 fx: cutoff reso - - - - - -");
  controller_.undo();
  controller_.undo();
  EXPECT_EQ(banks(hub), "0 ~: - - - - - - - -");
}

TEST_F(ParamBanks, WithTheKernelsOwnControllerTableAnEditDoesNothing) {
  t_object *p = fourBoxes();
  t_object *hub = hubOf(p);
  std::vector<t_atom> a = atoms("cutoff");
  EXPECT_EQ(param_banks_newbank(hub, nullptr, 1, sym("x"), (long)a.size(), a.data()), -1);
  EXPECT_EQ(banks(hub), "0 ~: - - - - - - - -");
}

}  // namespace
