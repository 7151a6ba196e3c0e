// The record's life: creation, setting states, deletion with the owner.

#include <thread>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "patcher/jpatcher_internal.h"
#include "tests/parameters/param_testing.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

// Follows one parameter record from its creation to the freeing of the record or its owner. The
// tests read fields, attributes, the object registry and the owner's store directly. Setting
// states are kept as a stack for each thread, so a test that begins a state also ends it, or later
// checks on that thread would still find it. Where a test frees a record or owner by hand, it also
// clears the fixture's matching list.
class ParamObject : public ParamTest {};

TEST_F(ParamObject, NewRecordHasItsCreationValues) {
  t_param_object *x = make();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(getAttr(x, "parameter_type"), "0");
  EXPECT_EQ(getAttr(x, "parameter_range"), "0 127");
  EXPECT_EQ(getAttr(x, "parameter_treloval"), "0");
  EXPECT_EQ(getAttr(x, "parameter_unitstyle"), "10");
  EXPECT_EQ(getAttr(x, "parameter_exponent"), "1");
  EXPECT_EQ(getAttr(x, "parameter_speedlim"), "1");
  // A new record has no place in the automation order yet. AutomationAndVisibilityQueries below
  // gives it index 0 before it expects a Float record to count as automated.
  EXPECT_EQ(x->index, -1);
  EXPECT_EQ(getAttr(x, "parameter_type_enable"), "1");
  EXPECT_EQ(getAttr(x, "parameter_invisible"), "0");
  EXPECT_EQ(x->notify_on_set, 1);
  EXPECT_EQ(x->restored, 1);
  EXPECT_EQ(x->bogus, 0);
}

TEST_F(ParamObject, StoresOwnersSchedulerRegistersAndAttachesOwner) {
  t_scheduler *sched = scheduler_new();
  Owner *o = makeOwner();
  // The scheduler must be in the owner's store before make(), because the record takes it over
  // during creation. The lookup below finds the same pointer on the record, although the test
  // stored it only on the owner.
  object_obex_storeflags(o, gensym("#S"), reinterpret_cast<t_object *>(sched), 2);
  t_param_object *x = make(&o);
  ASSERT_NE(x, nullptr);
  t_object *stored = nullptr;
  ASSERT_EQ(object_obex_lookup(x, gensym("#S"), &stored), 0);
  EXPECT_EQ(stored, reinterpret_cast<t_object *>(sched));
  t_symbol *space = nullptr, *name = nullptr;
  // Checks the registration in both directions. The registered name is not known in advance, so
  // the first lookup supplies it and the second must lead back to the same pointer.
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, x), 0);
  EXPECT_EQ(space, gensym("nobox"));
  EXPECT_EQ(object_findregistered(space, name), x);
  std::vector<std::string> heard;
  o->heard = &heard;
  // The owner hears this only if creation attached it to the record as a client, since the test
  // makes no attachment itself.
  object_notify(x, gensym("testping"), nullptr);
  EXPECT_EQ(heard, std::vector<std::string>{"testping"});
  // The vector is local to this test, so the owner must drop the pointer before the vector goes
  // away. Doing it here also keeps the freeing of the record from adding entries.
  o->heard = nullptr;
  object_free(x);
  // The record has just been freed by hand, so the fixture must not hold on to it.
  records_.clear();
  // Freeing the record left the scheduler alone (flag 2); the owner lets it go
  // before it is freed.
  hashtab_chuckkey(static_cast<t_hashtab *>(object_obex_get(o)), gensym("#S"));
  object_free(reinterpret_cast<t_object *>(sched));
}

TEST_F(ParamObject, FreeingTheRecordTakesItOutOfTheOwnersStore) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // Flag 2 stores the record without making the owner responsible for freeing it. The record's own
  // free therefore has to remove the entry, or the owner would keep a dangling pointer; the
  // non-zero lookup result shows that it is gone.
  object_obex_storeflags(o, gensym("_parameter"), &x->ob, 2);
  records_.clear();
  object_free(x);
  t_object *left = nullptr;
  EXPECT_NE(object_obex_lookup(o, gensym("_parameter"), &left), 0);
}

TEST_F(ParamObject, NullOwnerGivesNull) { EXPECT_EQ(param_object_new(nullptr), nullptr); }

// Counts the names registered in "nobox", so that a count before and after a failed creation shows
// whether a half-made record stayed registered. The array of names is handed to the caller, which
// frees it here.
long registeredCount() {
  long count = 0;
  t_symbol **names = nullptr;
  object_register_getnames(gensym("nobox"), &count, &names);
  sysmem_freeptr(names);
  return count;
}

// Each allocation of the creation fails in turn: no record, nothing
// registered, and the owner still frees cleanly at the end. (The kernel's
// registries may keep a grown table, so blocks are not counted here.)
TEST_F(ParamObject, FailedAllocationGivesNullAndLeavesNothing) {
  Owner *o = makeOwner();
  // One full creation runs first, so that whatever is set up on first use already exists when
  // allocations begin to fail.
  object_free(param_object_new(&o->ob));
  // With skip 0 the first allocation fails, with skip 1 the second, and so on. The loop leaves at
  // the first creation that ends before its failure is reached; 40 is only an upper bound.
  for (int skip = 0; skip < 40; ++skip) {
    SCOPED_TRACE(skip);
    long before = registeredCount();
    zel::sysmem::failAllocationAfter(skip);
    t_param_object *x = param_object_new(&o->ob);
    // Passing -1 switches the failure off before anything else allocates. The returned value tells
    // what happened: -1 means the failure was used up during creation, anything else that it was
    // still waiting.
    bool failed = zel::sysmem::failAllocationAfter(-1) == -1;
    if (x) object_free(x);
    if (!failed) {
      EXPECT_NE(x, nullptr);
      break;
    }
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(registeredCount(), before);
  }
}

// One call of param_begin_setting_state and the code expected from it, both as its return value
// and in the event context.
struct StateCase {
  long state, notify, code;
};

TEST_F(ParamObject, SettingStateCodes) {
  t_param_object *x = make();
  // States 0 to 4 are added to 2304, so 3 gives 2307. Out of that range, -1 falls back to the code
  // of state 0 and 7 to that of state 2. A non-zero notify sets bit 28 and nothing more, so state
  // 1 with notify 5 gives 2305 + 268435456 = 268437761.
  const StateCase cases[] = {{-1, 0, 2304}, {0, 0, 2304}, {1, 0, 2305}, {2, 0, 2306}, {3, 0, 2307},
                             {4, 0, 2308}, {7, 0, 2306}, {7, 1, 2306 | (1L << 28)}, {1, 5, 2305 | (1L << 28)}};
  for (const StateCase &c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(param_begin_setting_state(x, c.state, c.notify), c.code);
    t_eventcontext *ctx = eventcontext_get();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->ec_class, 9);
    EXPECT_EQ(ctx->ec_code, c.code);
    EXPECT_EQ(param_get_notify_state(x), c.notify ? 1 : 0);
    // Closed inside the loop, so that the next case does not open its state on top of this one.
    param_end_setting_state();
  }
}

TEST_F(ParamObject, InnermostStateOfTheRecordIsFoundThroughOthers) {
  t_param_object *a = make();
  t_param_object *b = make();
  // With no state open the record notifies by default, its state pointer is null and its code is
  // 0.
  EXPECT_EQ(param_get_notify_state(a), 1);
  EXPECT_EQ(param_get_setting_state(a), nullptr);
  param_begin_setting_state(a, 1, 0);
  param_begin_setting_state(a, 3, 1);
  param_begin_setting_state(b, 0, 0);
  param_begin_setting_state(b, 2, 0);
  // The stack is now a:1, a:3, b:0, b:2. The search for a passes over both states of b and stops
  // at a:3, hence 2307 and notify 1.
  EXPECT_EQ(param_setting_state_code(a), 2307);
  EXPECT_EQ(param_get_notify_state(a), 1);
  EXPECT_EQ(param_setting_state_code(b), 2306);
  // Ending takes no record: it closes the newest state of the thread, whoever it belongs to. Three
  // calls remove b:2, b:0 and a:3, which leaves a:1 with code 2305 and notify 0.
  param_end_setting_state();
  param_end_setting_state();
  param_end_setting_state();
  EXPECT_EQ(param_setting_state_code(a), 2305);
  EXPECT_EQ(param_get_notify_state(a), 0);
  param_end_setting_state();
  EXPECT_EQ(param_setting_state_code(a), 0);
}

TEST_F(ParamObject, StatesBelongToTheirThread) {
  t_param_object *x = make();
  param_begin_setting_state(x, 1, 0);
  // Starts at -1, so that the 0 checked below can only have come from the other thread.
  long other = -1;
  std::thread([&] { other = param_setting_state_code(x); }).join();
  EXPECT_EQ(other, 0);
  param_end_setting_state();
}

TEST_F(ParamObject, OwnerFreedOutsideAPatcherIsForgotten) {
  Owner *o = nullptr;
  t_param_object *x = make(&o);
  // The owner is freed by hand on the next line, so the fixture lets go of it first. The record
  // stays with the fixture and can still be read afterwards.
  owners_.clear();
  object_free(o);
  EXPECT_EQ(x->owner, nullptr);
  EXPECT_EQ(getAttr(x, "parameter_bogus"), "0");
}

// A controller whose open transaction has a name.
struct StandinController {
  t_object ob;
  t_symbol *name;
};

// The class is built and registered on the first call only; later calls return the same pointer,
// so the name is registered once for the whole run.
t_class *controllerClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramtestcontroller", nullptr, nullptr, sizeof(StandinController), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](StandinController *x) -> void * { return x->name; }),
                    "gettransactionname", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class ParamDeletion : public ParamTest {
 protected:
  // Frees an owner in a patcher whose controller has the open transaction.
  int32_t bogusAfterFreeing(const char *transaction) {
    t_object *p = makePatcher();
    auto *patcher = reinterpret_cast<zel::patcher::Patcher *>(p);
    auto *standin = static_cast<StandinController *>(object_alloc(controllerClass()));
    standin->name = transaction ? gensym(transaction) : nullptr;
    t_object *real = patcher->controller;
    patcher->controller = &standin->ob;
    Owner *o = makeOwner();
    // This entry places the owner in the patcher, which is how the deletion can reach the
    // controller and ask for its transaction. Flag 2 leaves the patcher's lifetime alone.
    object_obex_storeflags(o, gensym("#P"), p, 2);
    t_param_object *x = make(&o);
    owners_.clear();
    object_free(o);
    patcher->controller = real;
    object_free(standin);
    return x->bogus;
  }
};

// "Encapsulate" and "replace box" mark the record with 3. Another name gives 2, and so does a null
// name, meaning no open transaction. An owner outside a patcher leaves the mark at 0, as
// OwnerFreedOutsideAPatcherIsForgotten shows.
TEST_F(ParamDeletion, TransactionDecidesTheDeletedState) {
  EXPECT_EQ(bogusAfterFreeing("Encapsulate"), 3);
  EXPECT_EQ(bogusAfterFreeing("replace box"), 3);
  EXPECT_EQ(bogusAfterFreeing("Move"), 2);
  EXPECT_EQ(bogusAfterFreeing(nullptr), 2);
}

TEST_F(ParamDeletion, LastValueKeepsCopiesThatOutliveTheOwner) {
  t_object *p = makePatcher();
  Owner *o = makeOwner(referenceOwnerClass());
  object_obex_storeflags(o, gensym("#P"), p, 2);
  t_string *s = string_new("hello");
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("k"), 7);
  o->listcount = 3;
  atom_setobj(&o->list[0], s);
  atom_setobj(&o->list[1], d);
  atom_setlong(&o->list[2], 5);
  t_param_object *x = make(&o);
  owners_.clear();
  object_free(o);
  // The originals are freed after the owner, so the reads below work only if the record made its
  // own copies while the owner was being deleted.
  object_free(s);
  object_free(d);
  ASSERT_EQ(x->last_count, 3);
  ASSERT_EQ(x->last_value[0].a_type, atomtype_obj);
  // Only addresses are compared here. The copy was made while the original still existed, so the
  // two cannot share an address.
  ASSERT_NE(x->last_value[0].a_w.w_obj, (t_object *)s);
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(x->last_value[0].a_w.w_obj)), "hello");
  t_atom_long k = 0;
  dictionary_getlong(reinterpret_cast<t_dictionary *>(x->last_value[1].a_w.w_obj), gensym("k"), &k);
  EXPECT_EQ(k, 7);
  EXPECT_EQ(atom_getlong(&x->last_value[2]), 5);
  EXPECT_EQ(x->bogus, 2);
}

TEST_F(ParamObject, AutomationAndVisibilityQueries) {
  t_param_object *x = make();
  x->type = kEnum;
  EXPECT_FALSE(param_object_is_automated(x));
  x->type = kFloat;
  x->index = 0;
  EXPECT_TRUE(param_object_is_automated(x));
  // The two settings differ in reach: kStoredOnly ends automation but leaves the record visible,
  // while kHidden also takes away visibility.
  x->invisible = kStoredOnly;
  EXPECT_FALSE(param_object_is_automated(x));
  EXPECT_TRUE(param_object_is_visible(x));
  x->invisible = kHidden;
  EXPECT_FALSE(param_object_is_visible(x));
}

TEST_F(ParamObject, OutsideAPatcherThereIsNoHubOrDevice) {
  t_param_object *x = make();
  EXPECT_EQ(param_object_get_hub(x), nullptr);
  EXPECT_EQ(param_object_get_plugdevice(x), nullptr);
  EXPECT_EQ(object_parameter_is_in_Trelo(x->owner), 0);
  EXPECT_EQ(object_parameter_is_in_Trelo(nullptr), 0);
}

TEST_F(ParamObject, CachesArePublishedToOtherThreads) {
  t_param_object *x = make();
  t_object *expected = object_attr_get(x->owner, gensym("valueof"));
  ASSERT_NE(expected, nullptr);
  t_object *seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own array element and the main thread reads them after the joins, so
  // the array needs no lock. Every thread must get the attribute object that the main thread
  // looked up on the owner.
  for (auto &s : seen) threads.emplace_back([&x, &s] { s = param_object_get_valueof(x); });
  for (auto &t : threads) t.join();
  for (t_object *s : seen) EXPECT_EQ(s, expected);
}

TEST_F(ParamObject, AutomationNotificationsNeedClients) {
  t_param_object *x = make();
  // With autoclients at 0 the message returns null. The add and remove messages move that counter
  // up and down by one.
  EXPECT_EQ(object_method(x, gensym("param_automate"), nullptr), nullptr);
  object_method(x, gensym("parameter_autoclient_add"));
  EXPECT_EQ(x->autoclients, 1);
  object_method(x, gensym("parameter_autoclient_remove"));
  EXPECT_EQ(x->autoclients, 0);
}

}  // namespace
}  // namespace zel::test
