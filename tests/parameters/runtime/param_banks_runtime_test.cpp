// Parameter banks in the runtime edition (target flags 6), where edits
// apply directly: gaps, insertion and deletion, the edit forms, slot
// checks, the index limit and the announcements to the host device.

#include <gtest/gtest.h>

#include "tests/parameters/param_api_testing.h"
#include "zel/zel_core.h"

namespace zel::test {
// Checks that bank edits in the runtime edition take effect at once, by comparing the bank list,
// return codes and console texts after each call. The flags returned here choose that edition, and
// the fixture asserts them before it loads three parameters and plugs a counting device into their
// hub. Tests change banks through make and edit, or call the bank functions directly, then read
// the list as text, where a star marks a placeholder bank and a dash an empty slot. Announcements
// to the device wait in a queue, so the counter moves only after runQueue.
uint32_t paramTestTargetFlags() { return ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME; }
}  // namespace zel::test

using namespace zel::test;
using namespace zel::parameters;

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// A host device reduced to a counter: each "bankschanged" message adds one, so three separate
// announcements can be told from a merged one.
struct BankDevice {
  t_object ob;
  long announced;
};

t_class *bankDeviceClass() {
  // The static initialiser registers the class on the first call; later calls return the same
  // pointer.
  static t_class *c = [] {
    t_class *k = class_new("paramtestbankdevice", nullptr, nullptr, sizeof(BankDevice), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](BankDevice *d) { ++d->announced; }), "bankschanged", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class RuntimeBanks : public ParamByName {
 protected:
  void SetUp() override {
    ParamByName::SetUp();
    ASSERT_EQ(zel_target_flags_get(), (uint32_t)(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME));
    p_ = load(doc(box("obj-1", "cutoff") + "," + box("obj-2", "reso") + "," + box("obj-3", "sample")));
    ASSERT_NE(p_, nullptr);
    // This type makes "sample" the parameter that a bank refuses as not automatable, which the
    // slot checks rely on.
    setAttr(rec(p_, "obj-3"), "parameter_type", "3");
    gatherSwap(p_);
    hub_ = hubOf(p_);
    device_ = static_cast<BankDevice *>(object_alloc(bankDeviceClass()));
    made_.push_back(&device_->ob);
    param_hub_cast(hub_)->plugdevice = &device_->ob;
    param_banks_getbanks(hub_);
    runQueue();
    // The queue is run before the counter is zeroed; in the other order, an announcement left from
    // the setup would count towards the test.
    device_->announced = 0;
    console_.take();
  }
  void TearDown() override {
    // hub_ is still null if SetUp stopped at an early assertion. Otherwise the device is unplugged
    // first, so the hub does not point at it during the base teardown.
    if (hub_) param_hub_cast(hub_)->plugdevice = nullptr;
    ParamByName::TearDown();
  }
  // slots is a text of atoms, such as "sample missing cutoff"; without it the new bank has eight
  // dashes. The result is 0 for success and -1 for a refusal.
  long make(t_atom_long index, const char *name, const std::string &slots = "") {
    std::vector<t_atom> a = atoms(slots);
    return param_banks_newbank(hub_, nullptr, index, sym(name), (long)a.size(), a.data());
  }
  long edit(t_atom_long index, const char *name, const std::string &slots) {
    std::vector<t_atom> a = atoms(slots);
    return param_banks_editbank(hub_, nullptr, index, sym(name), (long)a.size(), a.data());
  }
  // Taking the lines empties the console, so a call returns just the texts since the previous one.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
    return out;
  }
  t_object *p_ = nullptr;
  t_object *hub_ = nullptr;
  BankDevice *device_ = nullptr;
};

TEST_F(RuntimeBanks, GapsGetPlaceholdersThatANewBankReplaces) {
  EXPECT_EQ(make(1, "b"), 0);
  // Only banks 0 and 1 exist, so asking for 5 fills 2, 3 and 4 with placeholders.
  EXPECT_EQ(make(5, "f", "cutoff"), 0);
  EXPECT_EQ(banks(hub_),
            "0 ~: - - - - - - - -; 1 b: - - - - - - - -; *2 ~: - - - - - - - -; *3 ~: - - - - - - - -; "
            "*4 ~: - - - - - - - -; 5 f: cutoff - - - - - - -");
  // Index 3 holds a placeholder, so "d" takes its place and "f" stays at 5 instead of moving up.
  EXPECT_EQ(make(3, "d", "reso"), 0);
  EXPECT_EQ(banks(hub_),
            "0 ~: - - - - - - - -; 1 b: - - - - - - - -; *2 ~: - - - - - - - -; 3 d: reso - - - - - - -; "
            "*4 ~: - - - - - - - -; 5 f: cutoff - - - - - - -");
  EXPECT_EQ(make(-1, "end"), 0);
  EXPECT_EQ(param_banks_getbankcount(hub_), 7);
  EXPECT_EQ(param_banks_getbankname(hub_, 6), sym("end"));
}

TEST_F(RuntimeBanks, ANewBankAtARealBanksIndexMovesTheFollowingUpAndDeletingMovesThemDown) {
  ASSERT_EQ(edit(0, "a", "cutoff"), 0);
  make(1, "b");
  make(2, "c");
  // Index 1 holds the real bank "b", so "x" pushes "b" to 2 and "c" to 3.
  EXPECT_EQ(make(1, "x", "reso"), 0);
  EXPECT_EQ(banks(hub_),
            "0 a: cutoff - - - - - - -; 1 x: reso - - - - - - -; 2 b: - - - - - - - -; 3 c: - - - - - - - -");
  EXPECT_EQ(param_banks_deletebank(hub_, nullptr, 1), 0);
  // The first deletion moved "b" down to 1, so the same index now removes "b" and leaves "c"
  // there.
  EXPECT_EQ(param_banks_deletebank(hub_, nullptr, 1), 0);
  EXPECT_EQ(banks(hub_), "0 a: cutoff - - - - - - -; 1 c: - - - - - - - -");
}

TEST_F(RuntimeBanks, DeletingWhatIsNotThereSaysSoAndIsNoSuccess) {
  t_object *empty = makePatcher();
  t_object *bare = parameter_get_hub_for_patcher(empty, 1);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(param_banks_deletebank(bare, nullptr, 0), -1);
  EXPECT_EQ(param_banks_deletebank(hub_, nullptr, 7), -1);
  // A negative index fails silently: three refused deletions leave two texts.
  EXPECT_EQ(param_banks_deletebank(hub_, nullptr, -1), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"cannot delete Best of Bank", "cannot delete missing bank 7"}));
  EXPECT_EQ(edit(4, "-", "cutoff"), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"cannot edit missing bank 4"}));
  runQueue();
  EXPECT_EQ(device_->announced, 0);
}

TEST_F(RuntimeBanks, PairEditsSetSlotsKeepTheNameAndStopAtTheFirstBadPair) {
  ASSERT_EQ(edit(0, "lead", "cutoff"), 0);
  EXPECT_EQ(edit(0, "-", "2 cutoff 5 reso"), 0);
  EXPECT_EQ(banks(hub_), "0 lead: cutoff - cutoff - - reso - -");
  EXPECT_TRUE(texts().empty());
  struct Case {
    const char *atoms;
    const char *message;
    const char *after;
  };
  const Case cases[] = {
      {"3 reso 9 cutoff", "edit bank: bad argument, index must be between 0 and 7", "0 lead: - - - reso - - - -"},
      {"1 reso 4", "edit bank: incorrect number of arguments, expected a multiple of 2 (index/name pairs)",
       "0 lead: - reso - - - - - -"},
      {"1 cutoff 2.5 reso", "edit bank: bad argument, expected int, got float", "0 lead: - cutoff - - - - - -"},
      {"6 reso 2 3", "edit bank: bad argument, expected symbol, got int", "0 lead: - - - - - - reso -"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(edit(0, "-", "0 - 1 - 2 - 3 - 4 - 5 - 6 - 7 -"), 0);
    // A bad pair still returns 0, because the pairs before it have been applied: "3 reso 9 cutoff"
    // sets slot 3 and then stops at 9.
    EXPECT_EQ(edit(0, "-", c.atoms), 0) << c.atoms;
    EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.atoms;
    EXPECT_EQ(banks(hub_), c.after) << c.atoms;
  }
  // Symbols replace the slots from the first; the others stay.
  EXPECT_EQ(edit(0, "solo", "reso cutoff"), 0);
  // The "reso" in slot 6 is left over from the last case above.
  EXPECT_EQ(banks(hub_), "0 solo: reso cutoff - - - - reso -");
}

TEST_F(RuntimeBanks, SlotsThatNameNoAutomatableParameterBecomeDashes) {
  EXPECT_EQ(make(1, "b", "sample missing cutoff"), 0);
  EXPECT_EQ(banks(hub_), "0 ~: - - - - - - - -; 1 b: - - cutoff - - - - -");
  EXPECT_EQ(texts(), (std::vector<std::string>{"parameter 'sample' cannot be automated (nor in a bank)",
                                               "parameter 'missing' not found"}));
  t_param_bank direct{};
  direct.index = 1;
  direct.name = sym("w");
  // The struct starts zeroed, so its slots are null until they are set to the dash that stands for
  // empty.
  for (t_symbol *&s : direct.slots) s = sym("-");
  direct.slots[7] = sym("reso");
  direct.slots[6] = sym("sample");
  EXPECT_EQ(param_banks_editbank_direct(hub_, nullptr, &direct), 0);
  EXPECT_EQ(banks(hub_), "0 ~: - - - - - - - -; 1 w: - - - - - - - reso");
  EXPECT_EQ(texts(), (std::vector<std::string>{"parameter 'sample' cannot be automated (nor in a bank)"}));
}

TEST_F(RuntimeBanks, IndexesPastTheLimitAreRefusedWithoutAllocating) {
  EXPECT_EQ(make(1000000000, "far"), -1);
  // The limit is a count, so the highest valid index is one below it.
  EXPECT_EQ(make(kMaxParameterBanks, "far"), -1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"bad index for parameter bank", "bad index for parameter bank"}));
  EXPECT_EQ(param_banks_getbankcount(hub_), 1);
  t_dictionary *d = dictionary_new();
  dictionary_deserializeblob(d, 0, "");
  const std::string text = R"({"0":{"index":0,"name":"a","parameters":["-","-","-","-","-","-","-","-"]},)"
                           R"("1":{"index":1000000000,"name":"b","parameters":["-","-","-","-","-","-","-","-"]},)"
                           R"("2":{"index":-3,"name":"c","parameters":["-","-","-","-","-","-","-","-"]}})";
  dictionary_deserializeblob(d, (long)text.size(), text.c_str());
  param_banks_fromdictionary(hub_, d);
  object_free(d);
  // Entries with an index out of range are dropped while the valid one is kept.
  EXPECT_EQ(banks(hub_), "0 a: - - - - - - - -");
  EXPECT_EQ(make(kMaxParameterBanks - 1, "last"), 0);
  EXPECT_EQ(param_banks_getbankcount(hub_), kMaxParameterBanks);
  EXPECT_EQ(make(-1, "more"), -1) << "the list is full";
}

TEST_F(RuntimeBanks, ChangesReachTheHostDeviceLaterFromTheLowPriorityQueue) {
  EXPECT_EQ(make(1, "b"), 0);
  EXPECT_EQ(edit(1, "-", "reso"), 0);
  EXPECT_EQ(param_banks_deletebank(hub_, nullptr, 1), 0);
  // All three edits have already changed the list by now; only the news of them is still waiting.
  EXPECT_EQ(device_->announced, 0) << "never inside the edit";
  runQueue();
  EXPECT_EQ(device_->announced, 3);
  EXPECT_EQ(make(-5000, "b"), 0) << "a negative index is the end";
  EXPECT_EQ(param_banks_getbankcount(hub_), 2);
}

}  // namespace
