/*
 * Checks single atoms and blocks of atoms: setting and converting values, reading arguments by
 * index, comparing, testing the class of objects, copying and allocating. Larger sets of inputs
 * sit in tables, where a trace names the row that failed. Fake objects supply the classes,
 * ConsoleLines collects the warnings about unreadable numbers, and armed allocation failures lead
 * into the out-of-memory paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kernel/core/atom_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "tests/kernel/core/atom_testing.h"
#include "zel/atom.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::test;

// The texts of the console lines posted while it lives; each must be a warning.
class ConsoleLines {
 public:
  // Checks the kind of each line here and returns only the texts, so tests can compare plain
  // strings.
  std::vector<std::string> take() {
    std::vector<std::string> texts;
    for (const zel::test::ConsoleLine &line : console_.take()) {
      EXPECT_EQ(line.kind, postkind_warning) << line.text;
      texts.push_back(line.text);
    }
    return texts;
  }

 private:
  // Lines are captured from construction on, so a ConsoleLines must be declared before the calls
  // that may warn.
  zel::test::TestConsole console_;
};

TEST(Atom, SettersTagAndRefuseNull) {
  t_atom a;
  int dummy;
  EXPECT_EQ(atom_setlong(&a, -5), KERR_NONE);
  EXPECT_EQ(atom_gettype(&a), atomtype_long);
  EXPECT_EQ(a.a_w.w_long, -5);
  EXPECT_EQ(atom_setfloat(&a, 2.5), KERR_NONE);
  EXPECT_EQ(atom_gettype(&a), atomtype_float);
  EXPECT_EQ(atom_setsym(&a, gensym("x")), KERR_NONE);
  EXPECT_EQ(atom_gettype(&a), atomtype_sym);
  // Setting an object only stores the pointer, so the address of an int will do here.
  EXPECT_EQ(atom_setobj(&a, &dummy), KERR_NONE);
  EXPECT_EQ(atom_gettype(&a), atomtype_obj);
  EXPECT_EQ(atom_getobj(&a), &dummy);

  EXPECT_EQ(atom_setlong(nullptr, 1), KERR_BADPTR);
  EXPECT_EQ(atom_setfloat(nullptr, 1), KERR_BADPTR);
  EXPECT_EQ(atom_setsym(nullptr, gensym("x")), KERR_BADPTR);
  EXPECT_EQ(atom_setobj(nullptr, &dummy), KERR_BADPTR);
  // The type of a null atom is 0, whereas the setters report a null atom as KERR_BADPTR.
  EXPECT_EQ(atom_gettype(nullptr), 0);
}

TEST(Atom, GetTypeSignExtendsTheTag) {
  // A negative tag must come back as the same negative number, not as a large positive one.
  t_atom a = T(-3);
  EXPECT_EQ(atom_gettype(&a), -3);
}

// One atom and what each getter should make of it; charfix is the result of atom_getcharfix.
struct Conversion {
  const char *name;
  t_atom in;
  t_atom_long asLong;
  double asFloat;
  const char *asSym;
  long charfix;
};

TEST(Atom, ConversionsBetweenKinds) {
  const double big = 1e300;
  // In the last column integers are clamped to 0..255, while floats are scaled from 0..1: 0.5 *
  // 255 = 127.5 gives 127, and 2.7 gives 255. Symbols give 0 there. Floats too large for 64 bits
  // stop at the integer limits. The text 0.1 is read with 32-bit precision, so it equals 0.1f and
  // not the double 0.1.
  const std::vector<Conversion> rows = {
      {"long", L(42), 42, 42.0, "", 42},
      {"negative long", L(-4), -4, -4.0, "", 0},
      {"long above 255", L(300), 300, 300.0, "", 255},
      {"float truncates toward zero", F(-2.7), -2, -2.7, "", 0},
      {"float 2.7", F(2.7), 2, 2.7, "", 255},
      {"float 0.5", F(0.5), 0, 0.5, "", 127},
      {"huge float saturates", F(big), INT64_MAX, big, "", 255},
      {"huge negative float saturates", F(-big), INT64_MIN, -big, "", 0},
      {"NaN gives 0", F(std::nan("")), 0, std::nan(""), "", 0},
      {"symbol with leading number", S("12abc"), 12, 12.0, "12abc", 0},
      {"symbol float text", S("1.5"), 1, 1.5, "1.5", 0},
      {"symbol 0.1 reads as a 32-bit float", S("0.1"), 0, (double)0.1f, "0.1", 0},
      {"symbol with spaces before", S("  -7"), -7, -7.0, "  -7", 0},
      {"separator", T(atomtype_semi), 0, 0, "", 0},
      {"nothing", T(atomtype_nothing), 0, 0, "", 0},
      {"dollar", T(atomtype_dollar), 0, 0, "", 0},
  };
  for (const Conversion &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(atom_getlong(&row.in), row.asLong);
    double f = atom_getfloat(&row.in);
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(row.asFloat))
      EXPECT_TRUE(std::isnan(f));
    else
      EXPECT_EQ(f, row.asFloat);
    EXPECT_STREQ(atom_getsym(&row.in)->s_name, row.asSym);
    EXPECT_EQ(atom_getcharfix(&row.in), row.charfix);
  }
}

TEST(Atom, NullAtomGettersGiveNothing) {
  EXPECT_EQ(atom_getlong(nullptr), 0);
  EXPECT_EQ(atom_getfloat(nullptr), 0.0);
  // A null atom gives the empty symbol and not a null pointer, so its name can be read at once.
  EXPECT_EQ(atom_getsym(nullptr), gensym(""));
  EXPECT_EQ(atom_getobj(nullptr), nullptr);
  EXPECT_EQ(atom_getcharfix(nullptr), 0);
  t_atom l = L(3);
  // An atom of another kind has no object, so the getter gives null and does not reinterpret the
  // 3.
  EXPECT_EQ(atom_getobj(&l), nullptr);
}

TEST(Atom, ToIntAndToFloatIgnoreSymbols) {
  ConsoleLines console;
  t_atom s = S("12"), l = L(7), f = F(-1.9);
  // No text is parsed here: the symbol 12 gives 0, where atom_getlong reads a leading number. It
  // also posts no warning.
  EXPECT_EQ(atom_toint(&s), 0);
  EXPECT_EQ(atom_tofloat(&s), 0.0);
  EXPECT_EQ(atom_toint(&f), -1);
  EXPECT_EQ(atom_tofloat(&l), 7.0);
  EXPECT_TRUE(console.take().empty());
}

TEST(Atom, UnreadableSymbolWarnsOncePerConversion) {
  struct Row {
    const char *text;
    bool warns;
  };
  // A number at the start of the text is enough, so 12abc reads as 12. An empty text, a lone minus
  // or a letter in front leaves nothing to read.
  const Row rows[] = {{"abc", true}, {"", true}, {"-", true}, {"12abc", false}, {"x12", true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    t_atom a = S(row.text);
    // A new capture for each row keeps the warnings of one row out of the next.
    ConsoleLines console;
    EXPECT_EQ(atom_getlong(&a), row.warns ? 0 : 12);
    auto lines = console.take();
    if (row.warns)
      EXPECT_EQ(lines, std::vector<std::string>{std::string(row.text) + ": bad number"});
    else
      EXPECT_TRUE(lines.empty());
  }
}

TEST(Atom, FloatOfUnreadableSymbolWarns) {
  t_atom a = S("abc");
  ConsoleLines console;
  EXPECT_EQ(atom_getfloat(&a), 0.0);
  double d = 1;
  // An unreadable symbol is not an error for the caller: the call succeeds and stores 0 over the
  // 1.
  EXPECT_EQ(atom_arg_getdouble(&d, 0, 1, &a), KERR_NONE);
  EXPECT_EQ(d, 0.0);
  // One line from atom_getfloat and one from atom_arg_getdouble.
  EXPECT_EQ(console.take(), (std::vector<std::string>{"abc: bad number", "abc: bad number"}));
}

TEST(Atom, OptionalArgumentsStoreOnlyWithinRange) {
  t_atom args[] = {L(3), F(2.5), S("x"), S("0.1"), T(atomtype_semi)};
  // The start values differ from the expected results, so a missing store shows up.
  t_atom_long l = -1;
  float f = -1;
  double d = -1;
  t_symbol *s = nullptr;

  EXPECT_EQ(atom_arg_getlong(&l, 1, 5, args), KERR_NONE);
  // The float 2.5 is truncated to 2.
  EXPECT_EQ(l, 2);
  EXPECT_EQ(atom_arg_getfloat(&f, 0, 5, args), KERR_NONE);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(atom_arg_getdouble(&d, 3, 5, args), KERR_NONE);
  EXPECT_EQ(d, (double)0.1f);  // the 32-bit reading of a symbol
  EXPECT_EQ(atom_arg_getsym(&s, 2, 5, args), KERR_NONE);
  EXPECT_EQ(s, gensym("x"));

  // Separators store 0 and still succeed.
  EXPECT_EQ(atom_arg_getlong(&l, 4, 5, args), KERR_NONE);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(atom_arg_getsym(&s, 4, 5, args), KERR_NONE);
  EXPECT_EQ(s, gensym(""));

  // A marker: an index of 5 with 5 arguments, an index of -1, a count of 0 and a null array must
  // all fail and leave it at 99.
  l = 99;
  EXPECT_EQ(atom_arg_getlong(&l, 5, 5, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getlong(&l, -1, 5, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getlong(&l, 0, 0, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getlong(&l, 0, 5, nullptr), KERR_GENERIC);
  EXPECT_EQ(l, 99);
  EXPECT_EQ(atom_arg_getlong(nullptr, 0, 5, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getfloat(nullptr, 0, 5, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getdouble(nullptr, 0, 5, args), KERR_GENERIC);
  EXPECT_EQ(atom_arg_getsym(nullptr, 0, 5, args), KERR_GENERIC);
}

TEST(Atom, Equality) {
  FakeObjects objects;
  zel::test::FakeObject *o = objects.make("thing");
  struct Row {
    const char *name;
    t_atom a, b;
    bool equal;
  };
  // An integer equals a float slightly above it: 3.0005 is 0.0005 away and matches, 3.002 does
  // not. On the other side 2.9999 is no match, though it is closer. For negative numbers -3.0005
  // matches -3. Two atoms with the same object or two semicolons are not equal.
  const Row rows[] = {
      {"same integers", L(3), L(3), true},
      {"different integers", L(3), L(4), false},
      {"integer and close float", L(3), F(3.0005), true},
      {"close float and integer", F(3.0005), L(3), true},
      {"integer and float 3.002", L(3), F(3.002), false},
      {"integer and float below", L(3), F(2.9999), false},
      {"negative integer and float", L(-3), F(-3.0005), true},
      {"same floats", F(1.5), F(1.5), true},
      {"NaN floats", F(std::nan("")), F(std::nan("")), false},
      {"integer and NaN", L(0), F(std::nan("")), false},
      {"integer and huge float", L(INT64_MAX), F(1e300), false},
      {"same symbol", S("a"), S("a"), true},
      {"different symbols", S("a"), S("b"), false},
      {"symbol and integer", S("3"), L(3), false},
      {"same object", objects.atom(o), objects.atom(o), false},
      {"semicolons", T(atomtype_semi), T(atomtype_semi), false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(atom_equal(&row.a, &row.b) != 0, row.equal);
  }
  t_atom l = L(1);
  EXPECT_FALSE(atom_equal(&l, nullptr));
}

TEST(Atom, KindTestsReadTheClassName) {
  FakeObjects objects;
  t_atom str = objects.atom(objects.make("string", "hello"));
  t_atom dict = objects.atom(objects.make("dictionary"));
  t_atom array = objects.atom(objects.make("atomarray"));
  zel::test::FakeObject *dead = objects.make("string");
  // Clearing the magic number makes the object count as freed, so the tests must answer no
  // although its class name is still string.
  dead->ob.o_magic = 0;
  t_atom freed = objects.atom(dead);
  t_atom nullObject;
  atom_setobj(&nullObject, nullptr);
  // A symbol whose text is string must not pass for a string object.
  t_atom sym = S("string");

  EXPECT_TRUE(atomisstring(&str));
  EXPECT_FALSE(atomisstring(&dict));
  EXPECT_FALSE(atomisstring(&freed));
  EXPECT_FALSE(atomisstring(&nullObject));
  EXPECT_FALSE(atomisstring(&sym));
  EXPECT_TRUE(atomisdictionary(&dict));
  EXPECT_FALSE(atomisdictionary(&array));
  EXPECT_TRUE(atomisatomarray(&array));
  EXPECT_FALSE(atomisatomarray(&nullObject));

  // Returns the object itself when the class name matches, and null for another class or a freed
  // object.
  EXPECT_EQ(atom_getobjclass(&dict, gensym("dictionary")), &FakeObjects::asFake(dict.a_w.w_obj)->ob);
  EXPECT_EQ(atom_getobjclass(&dict, gensym("string")), nullptr);
  EXPECT_EQ(atom_getobjclass(&freed, gensym("string")), nullptr);
}

TEST(Atom, KindTestsWithoutObjectModelAnswerFalse) {
  t_object ob{};
  // The magic number is valid but no FakeObjects is alive, so there is no class name to ask for.
  ob.o_magic = OBJECT_MAGIC;
  t_atom a;
  atom_setobj(&a, &ob);
  EXPECT_FALSE(atomisstring(&a));
  EXPECT_FALSE(atomisdictionary(&a));
  EXPECT_EQ(atom_getsym(&a), gensym(""));
}

TEST(Atom, SymbolOfStringObjectIsItsTextReadUnderItsLock) {
  FakeObjects objects;
  zel::test::FakeObject *o = objects.make("string", "some text");
  t_atom a = objects.atom(o);
  EXPECT_EQ(atom_getsym(&a), gensym("some text"));
  // One conversion reads the text once.
  EXPECT_EQ(o->reads, 1);
  t_symbol *s = nullptr;
  EXPECT_EQ(atom_arg_getsym(&s, 0, 1, &a), KERR_NONE);
  EXPECT_EQ(s, gensym("some text"));
  t_atom other = objects.atom(objects.make("dictionary", "not read"));
  // The text of a dictionary is not used; the result is the empty symbol.
  EXPECT_EQ(atom_getsym(&other), gensym(""));
}

TEST(Atom, CopyMovesOverlappingRanges) {
  t_atom atoms[4] = {L(1), L(2), L(3), L(4)};
  // The order is count, source, destination. Moving up by one place turns 1 2 3 4 into 1 1 2 3; a
  // plain copy from the front would spread the 1 over the whole array.
  atom_copy(3, atoms, atoms + 1);
  EXPECT_EQ(atoms[0].a_w.w_long, 1);
  EXPECT_EQ(atoms[1].a_w.w_long, 1);
  EXPECT_EQ(atoms[3].a_w.w_long, 3);
  // A count of 0 copies nothing, so the first atom keeps its 1.
  atom_copy(0, atoms + 2, atoms);
  EXPECT_EQ(atoms[0].a_w.w_long, 1);
}

// ---- Atom blocks

TEST(AtomBlocks, AllocKeepsCallersBlock) {
  t_atom mine[2];
  long count = 2;
  t_atom *atoms = mine;
  // Starts at 7 to show that the flag is written even when nothing is allocated; 0 then tells the
  // caller not to free the block.
  char allocated = 7;
  EXPECT_EQ(atom_alloc(&count, &atoms, &allocated), KERR_NONE);
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(atoms, mine);
}

TEST(AtomBlocks, AllocMakesOneAtom) {
  long count = 0;
  t_atom *atoms = nullptr;
  char allocated = 0;
  // With no block given, one atom is allocated; the flag becomes 1 and the caller has to free the
  // block.
  EXPECT_EQ(atom_alloc(&count, &atoms, &allocated), KERR_NONE);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(allocated, 1);
  ASSERT_NE(atoms, nullptr);
  EXPECT_EQ(sysmem_ptrsize(atoms), (t_ptr_size)sizeof(t_atom));
  sysmem_freeptr(atoms);

  // A count with no block, and no flag pointer, still makes one.
  count = 3;
  atoms = nullptr;
  EXPECT_EQ(atom_alloc(&count, &atoms, nullptr), KERR_NONE);
  EXPECT_EQ(count, 1);
  sysmem_freeptr(atoms);
  // The count pointer is required, unlike the flag pointer.
  EXPECT_EQ(atom_alloc(nullptr, &atoms, nullptr), KERR_BADPTR);
}

TEST(AtomBlocks, AllocOutOfMemory) {
  long count = 0;
  t_atom *atoms = nullptr;
  // Must exist before the failing call to catch its message.
  zel::test::LogCapture log;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(atom_alloc(&count, &atoms, nullptr), KERR_OUTOFMEM);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, nullptr);
  // The size is that of one atom, 16 bytes.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 16!\n");
}

TEST(AtomBlocks, AllocArrayWithCallersBlock) {
  t_atom mine[2];
  long count = 2;
  t_atom *atoms = mine;
  char allocated = 7;
  // The caller's block of 2 cannot hold 4 atoms and is not replaced by a larger one, so the call
  // fails and leaves the count alone.
  EXPECT_EQ(atom_alloc_array(4, &count, &atoms, &allocated), KERR_GENERIC);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(allocated, 0);
  EXPECT_EQ(atoms, mine);
  EXPECT_EQ(atom_alloc_array(1, &count, &atoms, &allocated), KERR_NONE);
  // On success the count becomes the number asked for, not the capacity of the block.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(atoms, mine);
}

TEST(AtomBlocks, AllocArrayMakesBlock) {
  long count = 0;
  t_atom *atoms = nullptr;
  char allocated = 0;
  EXPECT_EQ(atom_alloc_array(5, &count, &atoms, &allocated), KERR_NONE);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(allocated, 1);
  EXPECT_EQ(sysmem_ptrsize(atoms), (t_ptr_size)(5 * sizeof(t_atom)));
  sysmem_freeptr(atoms);

  zel::test::LogCapture log;
  count = 0;
  atoms = nullptr;
  EXPECT_EQ(atom_alloc_array(0, &count, &atoms, &allocated), KERR_OUTOFMEM);
  EXPECT_EQ(atoms, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.take(), "");  // a need of 0 is no allocation failure

  // Where long has 64 bits, this many atoms of 16 bytes do not fit in a 64-bit size. The call must
  // refuse and not wrap round to a small block.
  EXPECT_EQ(atom_alloc_array(std::numeric_limits<long>::max(), &count, &atoms, nullptr), KERR_OUTOFMEM);
  EXPECT_EQ(atoms, nullptr);

  count = 9;  // a count without a block is not the caller's block
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(atom_alloc_array(3, &count, &atoms, nullptr), KERR_OUTOFMEM);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, nullptr);
  // Three atoms of 16 bytes. This is the only message since the last take(), so the huge request
  // before it logged nothing.
  EXPECT_EQ(log.take(), "sysmem_newptr: unable to allocate block of size 48!\n");
}

TEST(AtomBlocks, DynamicStartUsesFixedAtomsWhenTheyHold) {
  t_atom fixed[4];
  // A need equal to the fixed size still fits, and so does a need of 0 or below; only the fifth
  // atom leads to an allocated block.
  EXPECT_EQ(atom_dynamic_start(fixed, 4, 4), fixed);
  EXPECT_EQ(atom_dynamic_start(fixed, 4, 0), fixed);
  EXPECT_EQ(atom_dynamic_start(fixed, 4, -2), fixed);
  t_atom *more = atom_dynamic_start(fixed, 4, 5);
  ASSERT_NE(more, fixed);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(sysmem_ptrsize(more), (t_ptr_size)(5 * sizeof(t_atom)));
  // Takes both pointers to see whether the block was allocated: it is freed only if it differs
  // from the fixed array, and null is accepted.
  atom_dynamic_end(fixed, more);
  atom_dynamic_end(fixed, fixed);  // nothing to free
  atom_dynamic_end(fixed, nullptr);

  zel::sysmem::failNextAllocations(1);
  // On failure the result is null and not the fixed array, which would be too small for 6 atoms,
  // so callers must check it.
  EXPECT_EQ(atom_dynamic_start(fixed, 4, 6), nullptr);
}

}  // namespace
