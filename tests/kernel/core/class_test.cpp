/*
 * Exercises the class records of the kernel: building them, adding methods, registering them in a
 * name space, looking them up, copying and freeing them. A test usually makes a class with
 * newClass, adds answerOne or answerTwo under a selector, and then checks which function, record
 * or error code comes back. Name spaces are shared state, so a class that was registered is left
 * in its space, while one that stayed out or was refused is still owned by the test and freed by
 * it. Further tests cover failing allocations, racing registrations and readers that run while a
 * class grows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class Class : public KernelTest {};

// The t_object header has to stay the first member, because the tests treat the block from
// object_alloc as a t_object.
struct Thing {
  t_object ob;
  t_atom_long n;
};

void *thingNew() { return object_alloc(class_findbyname(gensym("nobox"), gensym("classtest_thing"))); }
// The two answers return different values, 1 and 2, so a test can tell which function a selector
// leads to, either by comparing the address or by calling it and checking the result.
void *answerOne(Thing *) { return (void *)1; }
void *answerTwo(Thing *) { return (void *)2; }

// A fresh unregistered class with a name unique to the test.
t_class *newClass(const std::string &name, long size = sizeof(Thing)) {
  // The type list is just the closing 0, so the constructor declares no arguments. The caller owns
  // the result and must pass it to class_free unless a registration takes it into a name space.
  return class_new(name.c_str(), fn(thingNew), nullptr, size, nullptr, 0);
}

// The type codes end at the first zero byte, but a full array may have none, so the scan is capped
// at 8 bytes. Without the cap it could run on into the next member of the record.
std::string types(const t_messlist *m) { return std::string(m->argtypes, strnlen(m->argtypes, 8)); }

TEST_F(Class, ConstructorTypesKeepAtMostSixAndEndAfterGimme) {
  // Eight types go in and six stay: long, float, sym, long, long, long become the bytes 1 2 3 1 1
  // 1, and the trailing sym and float are dropped.
  t_class *c = class_new("classtest_types", nullptr, nullptr, sizeof(Thing), nullptr, atomtype_long,
                         atomtype_float, atomtype_sym, atomtype_long, atomtype_long, atomtype_long,
                         atomtype_sym, atomtype_float, 0);
  EXPECT_EQ(types(c->constructor), std::string("\1\2\3\1\1\1", 6));
  EXPECT_EQ(c->constructor->selector, gensym("classtest_types"));
  t_class *g = class_new("classtest_gimme", nullptr, nullptr, sizeof(Thing), nullptr, atomtype_gimme,
                         atomtype_long, 0);
  // The escape is octal, so this is the single byte 8, the code of atomtype_gimme. The long that
  // follows it in the call is not stored, since gimme closes the list.
  EXPECT_EQ(types(g->constructor), std::string("\10"));
  // A new class already counts three records, and the last one is the terminator with a null
  // selector. Other tests build on this number: 40 added methods give 43.
  EXPECT_EQ(c->method_count, 3);
  EXPECT_EQ(c->methods[1].selector, gensym("classname"));
  EXPECT_EQ(c->methods[2].selector, nullptr);
  class_free(c);
  class_free(g);
}

TEST_F(Class, MethodTypesAndTheSeventhTypeWarning) {
  t_class *c = newClass("classtest_methodtypes");
  ConsoleCapture console;
  // Eight types are passed and a method keeps seven, one more than a constructor does. The final 2
  // is cut off and the console warning reports it, yet the method is still added with the first
  // seven.
  class_addmethod(c, fn(answerOne), "many", 1, 2, 3, 1, 2, 3, 1, 2, 0);
  EXPECT_TRUE(console.contains("class_addmethod: too many args!"));
  t_messlist *m = class_mess(c, gensym("many"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(types(m), std::string("\1\2\3\1\2\3\1", 7));
  EXPECT_EQ(class_addmethod(nullptr, fn(answerOne), "x", 0), KERR_BADPTR);
  class_free(c);
}

TEST_F(Class, AnInstanceLeadsToItsClassAfterTheRecordsGrow) {
  t_class *c = newClass("classtest_grow");
  // This instance is made before the 40 additions and the other one after them. Growing may move
  // the block of records, so the early object checks that an instance made against the old block
  // still finds its class and the newest method, m39.
  auto *early = static_cast<t_object *>(object_alloc(c));
  for (int i = 0; i < 40; ++i) class_addmethod(c, fn(answerOne), ("m" + std::to_string(i)).c_str(), atomtype_cant, 0);
  auto *late = static_cast<t_object *>(object_alloc(c));
  EXPECT_EQ(object_class(early), c) << "the record before the method pointer names the class";
  EXPECT_EQ(object_class(late), c);
  EXPECT_EQ(c->method_count, 43);
  EXPECT_EQ((t_atom_long)object_method(early, gensym("m39")), 1);
  freeobject(early);
  freeobject(late);
  class_free(c);
}

TEST_F(Class, AddingAKnownSelectorReplacesItsFunction) {
  t_class *c = newClass("classtest_replace");
  class_addmethod(c, fn(answerOne), "answer", atomtype_cant, 0);
  // The count is read after the first addition, so the second one has to leave it as it is. The
  // selector then leads to answerTwo through the same record.
  t_atom_long count = c->method_count;
  class_addmethod(c, fn(answerTwo), "answer", atomtype_cant, 0);
  EXPECT_EQ(c->method_count, count) << "no record is added";
  EXPECT_EQ(class_method(c, gensym("answer")), fn(answerTwo));
  EXPECT_EQ(method_object_getmethod(class_getmethod_object(c, gensym("answer"))), nullptr)
      << "method objects are published by registration";
  // Registration takes the class over, which is why this test does not free it. The method object
  // it publishes carries answerTwo, the function in force at that moment, and not the replaced
  // answerOne.
  EXPECT_EQ(class_register(gensym("nobox"), c), KERR_NONE);
  EXPECT_EQ(method_object_getmethod(class_getmethod_object(c, gensym("answer"))), fn(answerTwo));
}

// Each allocation of adding a method fails in turn: whatever fails, freeing
// the class gives back every block the class took.
TEST_F(Class, AMethodThatCannotBeAddedLeavesNothingBehind) {
  bool failed = false, added = false;
  // Round n lets n allocations through and makes the next one fail, so the failure moves one step
  // further each time. The loop ends at the first round in which the method is added; if 32 rounds
  // are not enough, added stays false and the test fails.
  for (int n = 0; n < 32 && !added; ++n) {
    gensym("classtest_unaddable");  // interned before the count
    const long long before = zel::sysmem::liveAllocations();
    t_class *c = newClass("classtest_unaddable");
    ASSERT_NE(c, nullptr);
    // The failure is armed only after newClass has succeeded and is switched off with -1 right
    // after the call under test, so neither building the class nor the checks and class_free run
    // into it.
    zel::sysmem::failAllocationAfter(n);
    const t_zel_err err = class_addmethod(c, fn(answerOne), "classtest_answer", atomtype_cant, 0);
    zel::sysmem::failAllocationAfter(-1);
    if (err == KERR_NONE) {
      EXPECT_EQ(class_method(c, gensym("classtest_answer")), fn(answerOne));
      added = true;
    } else {
      failed = true;
    }
    class_free(c);
    EXPECT_EQ(zel::sysmem::liveAllocations(), before) << "allocation " << n << " failed";
  }
  // At least one round has to fail; otherwise the injected failure never reached class_addmethod
  // and the balanced counts would prove nothing.
  EXPECT_TRUE(failed);
  EXPECT_TRUE(added);
}

TEST_F(Class, DuplicateNamesInNoboxAreRefused) {
  t_class *first = newClass("classtest_dup");
  t_class *second = newClass("classtest_dup");
  EXPECT_EQ(class_register(gensym("nobox"), first), KERR_NONE);
  // In nobox the second class gets an error and the first keeps the name. The refused class still
  // belongs to the caller, hence the class_free at the end.
  EXPECT_EQ(class_register(gensym("nobox"), second), KERR_DUPLICATE);
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("classtest_dup")), first);
  EXPECT_EQ(class_register(nullptr, nullptr), KERR_BADPTR);
  class_free(second);
}

TEST_F(Class, DuplicateNamesInBoxAreQuietlyKeptOut) {
  t_class *first = newClass("classtest_boxdup");
  t_class *second = newClass("classtest_boxdup");
  EXPECT_EQ(class_register(gensym("box"), first), KERR_NONE);
  // Unlike nobox, box reports KERR_NONE for the duplicate, so the return value does not tell a
  // caller whether its class went in. Only a look-up by name shows that the first one is still
  // there.
  EXPECT_EQ(class_register(gensym("box"), second), KERR_NONE);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("classtest_boxdup")), first);
  EXPECT_TRUE(class_is_box(first));
  // The test never added sendbox; registering in box gives the class that method.
  EXPECT_NE(class_mess(first, gensym("sendbox")), nullptr);
  class_free(second);  // kept out of the space, so still the caller's
}

TEST_F(Class, LookupIsPerNameSpace) {
  t_class *c = newClass("classtest_space");
  EXPECT_EQ(class_namespace(c), gensym("")) << "not registered yet";
  class_register(gensym("nobox"), c);
  EXPECT_EQ(class_namespace(c), gensym("nobox"));
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("classtest_space")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("classtest_space")), nullptr);
  EXPECT_EQ(class_getifloaded(nullptr, gensym("classtest_space")), c) << "no space means nobox";
  // A file ending is ignored in the look-up, so classtest_space.zlo finds classtest_space. Case
  // still counts here, and only the casefree variant accepts a different spelling.
  EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("classtest_space.zlo")), c);
  EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("CLASSTEST_SPACE")), nullptr);
  EXPECT_EQ(class_getifloaded_casefree(gensym("nobox"), gensym("CLASSTEST_Space")), c);
  EXPECT_EQ(class_findbyname(gensym("nobox"), nullptr), nullptr);

  long n = 0;
  t_symbol **names = nullptr;
  class_namespace_getclassnames(gensym("nobox"), &n, &names);
  bool listed = false;
  // Symbols are interned, so comparing pointers is enough to compare names.
  for (long i = 0; i < n; ++i) listed = listed || names[i] == gensym("classtest_space");
  EXPECT_TRUE(listed);
  // The array of names belongs to the caller and is released here; the symbols in it are not
  // freed.
  sysmem_freeptr(names);
}

TEST_F(Class, CaseFreeLookupPrefersAnExactMatch) {
  // Two names that differ only in case can both be registered. Each exact spelling must then find
  // its own class, so the caseless look-up may not simply return the first name that matches.
  t_class *lower = newClass("classtest_case");
  t_class *upper = newClass("ClassTest_Case");
  class_register(gensym("nobox"), lower);
  class_register(gensym("nobox"), upper);
  EXPECT_EQ(class_getifloaded_casefree(gensym("nobox"), gensym("ClassTest_Case")), upper);
  EXPECT_EQ(class_getifloaded_casefree(gensym("nobox"), gensym("classtest_case")), lower);
}

TEST_F(Class, PatcherNamesAreNeverLoaded) {
  for (const char *name : {"patcher", "p"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym(name)), nullptr);
  }
  EXPECT_EQ(class_load(gensym("classtest_nowhere")), KERR_GENERIC);
}

TEST_F(Class, AliasOfABoxClassAnswersToBothNames) {
  t_class *c = newClass("classtest_original");
  class_addmethod(c, fn(answerOne), "answer", atomtype_cant, 0);
  class_register(gensym("box"), c);
  EXPECT_EQ(class_alias(c, gensym("classtest_alias")), KERR_NONE);
  t_class *alias = class_findbyname(gensym("box"), gensym("classtest_alias"));
  ASSERT_NE(alias, nullptr);
  // An alias is a record of its own, marked with CLASS_FLAG_ALIAS, that answers with the same
  // methods. The original stays registered under its first name.
  EXPECT_NE(alias, c);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("classtest_original")), c);
  EXPECT_EQ(class_method(alias, gensym("answer")), class_method(c, gensym("answer")));
  EXPECT_TRUE(alias->flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(class_alias(c, gensym("classtest_alias")), KERR_DUPLICATE);
}

TEST_F(Class, CopyRegistersUnderANewName) {
  t_class *c = newClass("classtest_copysource");
  class_addmethod(c, fn(answerTwo), "answer", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  // The null third argument is the target space, and the copy then turns up in nobox.
  EXPECT_EQ(class_copy(gensym("nobox"), gensym("classtest_copysource"), nullptr, gensym("classtest_copy")),
            KERR_NONE);
  t_class *copy = class_findbyname(gensym("nobox"), gensym("classtest_copy"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(class_method(copy, gensym("answer")), fn(answerTwo));
  EXPECT_EQ(class_copy(gensym("nobox"), gensym("classtest_absent"), nullptr, gensym("x")), KERR_GENERIC);
}

TEST_F(Class, FreeingACopyLeavesTheSharedTables) {
  t_class *c = newClass("classtest_sharesource");
  class_addmethod(c, fn(answerOne), "answer", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  ASSERT_EQ(class_copy(gensym("nobox"), gensym("classtest_sharesource"), gensym("classtest_scratch"),
                       gensym("classtest_sharecopy")),
            KERR_NONE);
  t_symbol *space = gensym("classtest_scratch");
  t_class *copy = class_findbyname(space, gensym("classtest_sharecopy"));
  ASSERT_NE(copy, nullptr);
  // The name is taken out of the scratch space before the copy is freed, so the space does not
  // keep a pointer to a freed class. Removing the key leaves the class itself alive for
  // class_free.
  hashtab_chuckkey(class_namespace_fromsym(space), gensym("classtest_sharecopy"));
  EXPECT_EQ(class_free(copy), KERR_NONE);
  EXPECT_EQ(class_method(c, gensym("answer")), fn(answerOne)) << "the source keeps its tables";
  EXPECT_NE(class_getmethod_object(c, gensym("answer")), nullptr);
}

TEST_F(Class, OneNameIsTakenOnceUnderConcurrentRegistration) {
  constexpr int kThreads = 8;
  std::vector<t_class *> classes;
  for (int i = 0; i < kThreads; ++i) classes.push_back(newClass("classtest_race"));
  std::atomic<int> won{0}, refused{0};
  std::vector<std::thread> threads;
  for (t_class *c : classes) {
    // The class pointer is captured by value because the loop variable changes with each round,
    // while the two counters are captured by reference and have to be atomic. With 8 threads
    // exactly 1 registration wins and 7 are refused.
    threads.emplace_back([c, &won, &refused] {
      t_zel_err err = class_register(gensym("classtest_racespace"), c);
      (err == KERR_NONE ? won : refused).fetch_add(1);
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(won.load(), 1);
  EXPECT_EQ(refused.load(), kThreads - 1);
  t_class *winner = class_findbyname(gensym("classtest_racespace"), gensym("classtest_race"));
  // The losers never entered the space, so they are freed here; the winner stays registered. The
  // threads were joined earlier, so none still uses these pointers.
  for (t_class *c : classes)
    if (c != winner) class_free(c);
}

// These two are never called in this test. Registration looks at whether the methods exist and
// which functions they are, so empty bodies will do.
void *getvalueof(Thing *, long *, t_atom **) { return nullptr; }
void *setvalueof(Thing *, long, t_atom *) { return nullptr; }

TEST_F(Class, BoxClassesWithValueMethodsBecomeParameterClasses) {
  t_class *param = newClass("classtest_param");
  class_addmethod(param, fn(getvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(param, fn(setvalueof), "setvalueof", atomtype_cant, 0);
  t_class *halfway = newClass("classtest_halfparam");
  class_addmethod(halfway, fn(getvalueof), "getvalueof", atomtype_cant, 0);
  t_class *stub = newClass("classtest_stubparam");
  class_addmethod(stub, fn(getvalueof), "getvalueof", atomtype_cant, 0);
  // The selector is present but leads to method_false, which counts as having no setvalueof.
  // Having both names is therefore not enough to become a parameter class.
  class_addmethod(stub, fn(method_false), "setvalueof", atomtype_cant, 0);
  for (t_class *c : {param, halfway, stub}) class_register(gensym("box"), c);
  EXPECT_TRUE(param->flags & CLASS_FLAG_PARAMETER);
  EXPECT_FALSE(halfway->flags & CLASS_FLAG_PARAMETER);
  EXPECT_FALSE(stub->flags & CLASS_FLAG_PARAMETER);

  t_class *nobox = newClass("classtest_noboxparam");
  class_addmethod(nobox, fn(getvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(nobox, fn(setvalueof), "setvalueof", atomtype_cant, 0);
  class_register(gensym("nobox"), nobox);
  // The same pair of methods as param, but registered in nobox: the flag depends on the space as
  // well.
  EXPECT_FALSE(nobox->flags & CLASS_FLAG_PARAMETER);
}

TEST_F(Class, RegistrationFreezesTheTables) {
  t_class *c = newClass("classtest_frozen");
  class_addmethod(c, fn(answerOne), "answer", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  ASSERT_NE(c->method_objects, nullptr);
  EXPECT_EQ(c->method_objects, class_extra_lookup(c, gensym("methods")));
  EXPECT_NE(class_getmethod_object(c, gensym("answer")), nullptr);
  // A method added after registration gets a method object too, so the published table keeps up
  // with the records.
  class_addmethod(c, fn(answerTwo), "later", atomtype_cant, 0);
  EXPECT_EQ(class_method(c, gensym("later")), fn(answerTwo)) << "methods can still be added";
  EXPECT_NE(class_getmethod_object(c, gensym("later")), nullptr);
}

TEST_F(Class, RegisteringOneRecordInTwoSpacesWarnsAndMoves) {
  t_class *c = newClass("classtest_twospaces");
  class_register(gensym("nobox"), c);
  ConsoleCapture console;
  // The second registration succeeds and only warns. Afterwards the class names the later space as
  // its own.
  EXPECT_EQ(class_register(gensym("classtest_space2"), c), KERR_NONE);
  EXPECT_TRUE(console.contains("warning duplicate class registration for classtest_twospaces (was nobox, registering classtest_space2)"));
  EXPECT_EQ(class_namespace(c), gensym("classtest_space2"));
}

TEST_F(Class, ExtraValuesStickyTablesAndPaths) {
  t_class *c = newClass("classtest_extra");
  Probe *value = newProbe("extra");
  EXPECT_EQ(class_extra_store(nullptr, gensym("k"), ob(value)), KERR_BADPTR);
  EXPECT_EQ(class_extra_store(c, gensym("k"), ob(value)), KERR_NONE);
  EXPECT_EQ(class_extra_lookup(c, gensym("k")), ob(value));

  Probe *sticky = newProbe("sticky");
  EXPECT_EQ(class_sticky(c, gensym("sticky_attr"), gensym("category"), ob(sticky)), KERR_NONE);
  EXPECT_NE(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
  // The category all clears the whole entry, so the later look-up finds nothing and the stored
  // probe has been freed once.
  EXPECT_EQ(class_sticky_clear(c, gensym("sticky_attr"), gensym("all")), KERR_NONE);
  EXPECT_EQ(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
  EXPECT_EQ(count(events(), "free sticky"), 1) << "clearing frees the sticky table with its values";
  EXPECT_EQ(class_sticky_clear(nullptr, gensym("sticky_attr"), nullptr), KERR_GENERIC);

  // Zero is refused as a path, while a negative number such as -3 is accepted and read back
  // unchanged.
  EXPECT_EQ(class_setpath(c, 0), KERR_BADPTR);
  EXPECT_EQ(class_setpath(c, -3), KERR_NONE);
  EXPECT_EQ(class_getpath(c), -3);

  Probe *adornment = newProbe("adornment");
  EXPECT_EQ(class_addadornment(c, ob(adornment)), KERR_NONE);
  // No key was given when adding the adornment; it is found under probe.
  EXPECT_EQ(class_adornment_get(c, gensym("probe")), ob(adornment));
  // The class owns its extra values and adornments, so they must be freed exactly once, and the
  // probes record that. The test may not touch value or adornment after this.
  class_free(c);
  EXPECT_EQ(count(events(), "free extra"), 1);
  EXPECT_EQ(count(events(), "free adornment"), 1);
}

TEST_F(Class, TypeListsByKind) {
  t_fourcc list[16];
  short n = 0;
  // The number of codes is both returned and written to n. The array holds 16, enough for the 15
  // that the widest mask used here yields.
  EXPECT_EQ(typelist_make(list, 0x2 | 0x1, &n), 9);
  EXPECT_EQ(n, 9);
  // A code packs four characters with the first in the highest byte: 0x69 0x4c 0x61 0x58 reads
  // iLaX.
  EXPECT_EQ(list[0], (t_fourcc)0x694c6158) << "iLaX first";
  EXPECT_EQ(list[1], (t_fourcc)0x4a534f4e) << "then JSON";
  EXPECT_EQ(typelist_make(list, 0x7f, &n), 15);
}

TEST_F(Class, FlagPredicates) {
  t_class *c = newClass("classtest_flags");
  EXPECT_EQ(class_is_ui(c), 0);
  class_set_ui(c);
  class_set_multitouch(c);
  EXPECT_EQ(class_is_ui(c), 1);
  EXPECT_EQ(class_is_multitouch(c), 1);
  EXPECT_EQ(class_is_box(nullptr), 0);
  class_obexoffset_set(c, 24);
  EXPECT_EQ(class_obexoffset_get(c), 24);
  // Both outputs start with junk, a count of 5 and a non-null pointer, so the 0 checked below can
  // only have been written by the call.
  long n = 5;
  t_symbol **names = reinterpret_cast<t_symbol **>(&n);
  EXPECT_EQ(class_attr_getnames(c, &n, &names), KERR_NONE);
  EXPECT_EQ(n, 0);
  class_free(c);
}

// Look-ups remember where a selector sits; what they remember must follow
// records added later, blocks that grow and selectors that share a place.
TEST_F(Class, LookUpsFollowAddedRecordsAndGrownBlocks) {
  t_class *c = newClass("classtest_lookups");
  t_symbol *late = gensym("classtest_late");
  EXPECT_EQ(class_mess(c, late), nullptr);
  // Asking twice matters: the first miss may be remembered, and the second answer may come from
  // that memory. The end of the test adds this selector and expects the remembered miss to be
  // gone.
  EXPECT_EQ(class_mess(c, late), nullptr) << "a remembered miss";
  std::vector<t_symbol *> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back(gensym(("classtest_lk" + std::to_string(i)).c_str()));
    // Odd and even names get different functions, so a look-up that lands on a neighbouring record
    // shows up as a wrong function as well as a wrong selector.
    class_addmethod(c, i % 2 ? fn(answerTwo) : fn(answerOne), names.back()->s_name, atomtype_cant, 0);
    // Each earlier name is asked again after every addition (and so after
    // every growth of the block).
    for (int j = 0; j <= i; ++j) {
      t_messlist *m = class_mess(c, names[(size_t)j]);
      ASSERT_NE(m, nullptr) << j << " after " << i;
      EXPECT_EQ(m->selector, names[(size_t)j]);
      EXPECT_EQ(m->function, j % 2 ? fn(answerTwo) : fn(answerOne));
    }
  }
  EXPECT_EQ(class_mess(c, late), nullptr);
  class_addmethod(c, fn(answerTwo), "classtest_late", atomtype_cant, 0);
  ASSERT_NE(class_mess(c, late), nullptr) << "a miss is forgotten once the class gains the selector";
  EXPECT_EQ(class_mess(c, late)->function, fn(answerTwo));
  class_free(c);
}

// Readers take no lock: while one thread adds records, every record another
// thread finds is complete and carries the selector it asked for.
TEST_F(Class, ReadersSeeWholeRecordsWhileTheClassGrows) {
  t_class *c = newClass("classtest_growing");
  constexpr int kNames = 60;
  std::vector<t_symbol *> names;
  for (int i = 0; i < kNames; ++i) names.push_back(gensym(("classtest_gr" + std::to_string(i)).c_str()));
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0}, found{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      for (;;) {
        // The flag is read before the pass, not after it. A reader that sees true therefore still
        // makes one full pass over the finished class; reading it afterwards could end on a pass
        // that overlapped the last additions.
        bool last = done.load();
        for (t_symbol *s : names) {
          t_messlist *m = class_fastmess(c, s);
          // Not found is a valid answer while the writer is still adding, so it is skipped. Only a
          // record that is found but does not match counts as wrong.
          if (!m) continue;
          found.fetch_add(1);
          if (m->selector != s || m->function != fn(answerOne)) wrong.fetch_add(1);
        }
        if (last) break;
      }
    });
  for (t_symbol *s : names) class_addmethod(c, fn(answerOne), s->s_name, atomtype_cant, 0);
  done.store(true);
  for (std::thread &r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
  // Three readers with 60 names each give at least 180 finds from the last passes alone; earlier
  // passes can only add to that.
  EXPECT_GE(found.load(), 3 * kNames) << "each reader's last pass finds every record";
  for (t_symbol *s : names) EXPECT_NE(class_fastmess(c, s), nullptr);
  class_free(c);
}

}  // namespace
