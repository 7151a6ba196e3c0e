// Key commands defined by messages to "zel": the record "lookupcommand"
// answers, the insert-object table, instructions and whether a command may
// run in a patcher of a class name space. The tables live for the process,
// so each test defines in a context of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/app/zel_app_testing.h"
#include "zel/interface_keycommand.h"

namespace {

using zel::test::ZelApp;

// The tests send definitions to the app object as text and read them back through typed method
// calls on the same object. A definition goes into a record found by context and key, and an
// insertobj definition also feeds a table from class name to key. The fixture turns an answer into
// a record and the record into strings, so a test compares whole records as text. Later tests ask
// whether a record may run in a name space, which depends on where its class is registered.
struct Plain {
  t_object ob;
};
t_class *g_plainClass = nullptr;
void *plainNew() { return object_alloc(g_plainClass); }

// A class registered in one name space only.
void registerIn(const char *space, const char *name) {
  // A class that is already there is left alone, so repeating the test in one process does not
  // register it twice.
  if (class_findbyname(gensym(space), gensym(name))) return;
  t_class *c = class_new(name, zel::asMethod(plainNew), nullptr, sizeof(Plain), nullptr, 0);
  class_register(gensym(space), c);
  // Only the first class made is kept, and plainNew allocates from that one whichever name was
  // registered.
  if (!g_plainClass) g_plainClass = c;
}

class KeyCommands : public ZelApp {
 protected:
  // The atom "lookupcommand" answers.
  t_atom lookup(std::vector<const char *> args, const char *selector = "lookupcommand") {
    std::vector<t_atom> atoms(args.size());
    // Arguments go out as symbols even when they look like numbers, so a key "1" is looked up by
    // its text.
    for (size_t i = 0; i < args.size(); ++i) atom_setsym(&atoms[i], gensym(args[i]));
    t_atom rv;
    // A long is neither a record nor the empty symbol, so a method that leaves the answer
    // unwritten fails the checks instead of passing as "not found".
    atom_setlong(&rv, 99);
    object_method_typed(appObject(), gensym(selector), (long)atoms.size(), atoms.data(), &rv);
    return rv;
  }
  t_object *record(const char *context, const char *key) {
    t_atom rv = lookup({context, key});
    // An undefined command answers a symbol, which becomes null here.
    return atom_gettype(&rv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
  }
  std::vector<std::string> atomsOf(t_object *r) {
    std::vector<std::string> out;
    long count = 0;
    t_atom *atoms = nullptr;
    // A null or unreadable record gives an empty list, so the comparison fails without a crash.
    if (!r || atomarray_getatoms(reinterpret_cast<t_atomarray *>(r), &count, &atoms) != KERR_NONE) return out;
    for (long i = 0; i < count; ++i) {
      char *text = nullptr;
      long size = 0;
      // Converting one atom at a time keeps the boundaries between them. The null pointer and zero
      // size ask for a new buffer, which is freed in the same round.
      atom_gettext(1, atoms + i, &size, &text, 0);
      out.push_back(text ? text : "");
      sysmem_freeptr(text);
    }
    return out;
  }
  // A context no earlier run of the test defined in.
  static std::string fresh(const char *base) {
    // The counter is shared by all callers, so a repeated run gets a new suffix and finds no
    // definition left from the run before.
    static long run = 0;
    return std::string(base) + "_" + std::to_string(++run);
  }
  bool isEmptySymbol(const t_atom &a) { return atom_gettype(&a) == atomtype_sym && atom_getsym(&a) == gensym(""); }
};

TEST_F(KeyCommands, RecordIsAnAtomArrayOfCountReservedKindAndArguments) {
  send("definecommand n kc_layout insertobj newobj @fontsize 12");
  t_object *r = record("kc_layout", "n");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(object_classname(r), gensym("atomarray"));
  // The leading 3 counts only newobj, @fontsize and 12; the reserved 0 and the kind insertobj are
  // not included.
  EXPECT_EQ(atomsOf(r), (std::vector<std::string>{"3", "0", "insertobj", "newobj", "@fontsize", "12"}));
}

TEST_F(KeyCommands, TooFewAtomsDefineNothingAndLookupsAnswerTheEmptySymbol) {
  const std::string context = fresh("kc_short");
  // Key and context without a kind are one atom short. The next definition adds zoomkey and is
  // enough, even with no arguments.
  send("definecommand q " + context);
  EXPECT_TRUE(isEmptySymbol(lookup({context.c_str(), "q"})));
  send("definecommand q " + context + " zoomkey");
  EXPECT_NE(record(context.c_str(), "q"), nullptr);
  // In turn: no key, no atoms at all, an undefined key in a known context, and a defined key in an
  // unknown context.
  struct Case {
    std::vector<const char *> args;
  } cases[] = {{{context.c_str()}}, {{}}, {{context.c_str(), "w"}}, {{"kc_unknown", "q"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.size());
    EXPECT_TRUE(isEmptySymbol(lookup(c.args)));
    EXPECT_TRUE(isEmptySymbol(lookup(c.args, "lookupcommandinstructions")));
  }
}

TEST_F(KeyCommands, InsertObjectKeyStaysWhenTheKeyIsRedefinedWithAnotherKind) {
  EXPECT_EQ(interface_lookupinsertobj(gensym("kc_nosuchclass")), nullptr);
  send("definecommand n kc_insert insertobj kc_newobj");
  EXPECT_EQ(interface_lookupinsertobj(gensym("kc_newobj")), gensym("n"));
  // The record is replaced, but the class entry still answers n, so the two tables are not kept in
  // step.
  send("definecommand n kc_insert zoomkey 1");
  EXPECT_EQ(interface_lookupinsertobj(gensym("kc_newobj")), gensym("n"));
  EXPECT_EQ(atomsOf(record("kc_insert", "n")), (std::vector<std::string>{"1", "0", "zoomkey", "1"}));
  // A later key for the same class replaces the entry.
  send("definecommand m kc_insert insertobj kc_newobj");
  EXPECT_EQ(interface_lookupinsertobj(gensym("kc_newobj")), gensym("m"));
}

TEST_F(KeyCommands, InstructionsAnswerTheStoredTextAndLeaveWithARedefinedRecord) {
  const std::string context = fresh("kc_text");
  const char *kc_text = context.c_str();
  // Instructions need an existing record to attach to, so sending them before the definition
  // leaves nothing to look up.
  send("definecommandinstructions " + context + " t \"too early\"");
  EXPECT_TRUE(isEmptySymbol(lookup({kc_text, "t"}, "lookupcommandinstructions")));
  send("definecommand t " + context + " insertobj toggle");
  send("definecommandinstructions " + context + " t \"Places a toggle\"");
  t_atom rv = lookup({kc_text, "t"}, "lookupcommandinstructions");
  ASSERT_EQ(atom_gettype(&rv), atomtype_sym);
  EXPECT_EQ(atom_getsym(&rv), gensym("Places a toggle"));
  // Only two atoms attach nothing.
  send("definecommandinstructions " + context + " t");
  // The assignment inside the call gives the returned atom an address to pass to atom_getsym.
  EXPECT_EQ(atom_getsym(&(rv = lookup({kc_text, "t"}, "lookupcommandinstructions"))), gensym("Places a toggle"));
  send("definecommand t " + context + " insertobj button");
  EXPECT_TRUE(isEmptySymbol(lookup({kc_text, "t"}, "lookupcommandinstructions")));
}

TEST_F(KeyCommands, NumberKeysAreStoredUnderTheirText) {
  send("definecommand 1 kc_digits zoomkey 1");
  EXPECT_NE(record("kc_digits", "1"), nullptr);
}

TEST_F(KeyCommands, WhetherACommandMayRunInAClassNameSpace) {
  // Each class is in one name space only, so commands a and b differ just in where their class can
  // be found.
  registerIn("box", "kc_boxonly");
  registerIn("dsp.kel", "kc_dspclass");
  send("definecommand a kc_ns insertobj kc_boxonly");
  send("definecommand b kc_ns insertobj kc_dspclass");
  send("definecommand c kc_ns zoomkey 1");
  send("definecommand d kc_ns keycommandmenu");
  send("definecommand e kc_ns presentation");
  struct Case {
    const char *key, *space;
    long enabled;
  } cases[] = {
      {"a", "dsp.kel", 0}, {"b", "dsp.kel", 1}, {"c", "dsp.kel", 1}, {"d", "dsp.kel", 1}, {"e", "dsp.kel", 0},
      {"a", "box", 1},     {"b", "box", 1},     {"e", "box", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + c.space);
    t_object *r = record("kc_ns", c.key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(interface_keycommand_enabled(r, gensym(c.space)), c.enabled);
  }
  // Anything that is not a record never runs.
  EXPECT_EQ(interface_keycommand_enabled(nullptr, gensym("box")), 0);
  // The app object is a valid object but no record, so a null check alone would not be enough.
  EXPECT_EQ(interface_keycommand_enabled(appObject(), gensym("box")), 0);
}

}  // namespace
