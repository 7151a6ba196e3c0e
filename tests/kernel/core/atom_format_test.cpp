/*
 * Checks the format functions that turn C arguments into atoms and atoms back into C variables,
 * and the plain array copies in both directions. Most building tests go through built, which has
 * the callee allocate the block and hands the result on as a vector; types and textOf then reduce
 * it to strings that are easy to compare. Other tests pass an array of their own, whose size goes
 * in through the count and comes back as the number of atoms made. Console and log captures cover
 * the warnings and a forced allocation failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/atom_format_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/attr_testing.h"
#include "tests/support/log_capture.h"

namespace {

using namespace zel::test;

using AtomFormat = AttrTest;

// The atoms a format builds into a block of its own.
template <typename... A>
std::vector<t_atom> built(const char *format, A... args) {
  // A count of 0 with a null pointer asks for a new block. The arguments travel on as C varargs,
  // so nothing converts them to what a letter expects: callers must pass the exact type, which is
  // why null pointers and 1 << 33 are cast in the tests.
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(atom_setformat(&n, &atoms, format, args...), KERR_NONE);
  return takeBlock(n, atoms);
}

// One letter for each atom, so that a long 1 and a float 1 can be told apart where their values
// alone would not show it.
std::string types(const std::vector<t_atom> &atoms) {
  std::string out;
  for (const t_atom &a : atoms)
    out += a.a_type == atomtype_long    ? 'l'
           : a.a_type == atomtype_float ? 'f'
           : a.a_type == atomtype_sym   ? 's'
           : a.a_type == atomtype_obj   ? 'o'
                                        : '?';
  return out;
}

TEST_F(AtomFormat, EveryBuildingLetter) {
  int dummy = 0;
  void *obj = &dummy;
  t_atom one = S("copied");
  unsigned char bytes[2] = {200, 7};
  t_atom_long longs[2] = {-1, 1LL << 40};
  float floats[2] = {0.5f, 1.5f};
  double doubles[1] = {0.25};
  t_symbol *syms[2] = {gensym("p"), gensym("q")};
  void *objs[1] = {obj};
  const char *texts[2] = {"t1", nullptr};
  t_atom many[2] = {L(8), S("nine")};

  // Small letters take one argument each. The character 'A' becomes the long 65, and 1 << 33 is
  // too big for 32 bits, so a shortened x would show. The object is left out of the text and
  // compared by pointer.
  auto v = built("clxfdszo", 'A', -5, (t_atom_long)1 << 33, 2.5, 0.125, gensym("sym"), "text", obj);
  EXPECT_EQ(types(v), "lllffsso");
  EXPECT_EQ(textOf(std::vector<t_atom>(v.begin(), v.end() - 1)), "65 -5 8589934592 2.5 0.125 sym text");
  EXPECT_EQ(v.back().a_w.w_obj, obj);

  // A null atom pointer gives the long 0, while a null text gives the symbol <NULL>.
  v = built("aaz", &one, static_cast<t_atom *>(nullptr), static_cast<const char *>(nullptr));
  EXPECT_EQ(textOf(v), "copied 0 <NULL>");
  // Capital letters take a count and then an array. The atoms land in this order: bytes 0-1, longs
  // 2-3, floats 4-5, double 6, symbols 7-8, object 9, texts 10-11, copied atoms 12-13. The first
  // nine can be compared as text, as they come before the object.
  v = built("CXFDSOZA", 2, bytes, 2, longs, 2, floats, 1, doubles, 2, syms, 1, objs, 2, texts, 2, many);
  EXPECT_EQ(types(v),
            "llllfffssoss"
            "ls");
  std::vector<t_atom> numbers(v.begin(), v.begin() + 9);
  EXPECT_EQ(textOf(numbers), "200 7 -1 1099511627776 0.5 1.5 0.25 p q");
  EXPECT_EQ(v[10].a_w.w_sym, gensym("t1"));
  EXPECT_EQ(v[11].a_w.w_sym, gensym("<NULL>"));
  EXPECT_EQ(textOf({v[12], v[13]}), "8 nine");
  v = built("Z", 2, static_cast<const char **>(nullptr));
  EXPECT_EQ(textOf(v), "<NULL> <NULL>") << "a null array of texts gives \"<NULL>\" for each";
  // The q between the two takes no argument, so 1.0 is still there for the f.
  v = built("lqf", 3, 1.0);
  EXPECT_EQ(textOf(v), "3 1.") << "unknown letters take nothing";
  v = built("CX", 0, bytes, 2, static_cast<t_atom_long *>(nullptr));
  EXPECT_TRUE(v.empty()) << "a count below 1 or a null array adds nothing";
}

TEST_F(AtomFormat, SourcesOfAtomsOfTheirOwn) {
  Tester *t = newTester();
  t->long_ = 44;
  object_addattr_parse(t, "pair", gensym("long"), 0, "6 7");
  // The p letter parses a text, @ takes an attribute's name and its object, and v takes an object
  // alone. They give three atoms, then 6 and 7 from pair, then 44 from long, so the value of v
  // starts at index 6.
  auto v = built("p@@v", "a 1 2.5", gensym("pair"), t, gensym("long"), t, t);
  ASSERT_GE(v.size(), 6u);
  EXPECT_EQ(textOf(std::vector<t_atom>(v.begin(), v.begin() + 6)), "a 1 2.5 6 7 44");
  EXPECT_EQ(v[6].a_w.w_sym, gensym("object (attrtester)")) << "the default value of an object";
  // The missing attribute's name and object are still consumed; otherwise the l would read the
  // symbol and not the 3.
  v = built("@l", gensym("nosuchattr"), t, 3);
  EXPECT_EQ(textOf(v), "3") << "a missing attribute adds nothing";
  v = built("bl", static_cast<t_binbuf *>(nullptr), 9);
  EXPECT_EQ(textOf(v), "9") << "a null message list adds nothing and consumes its argument";
  freeobject(&t->ob);
}

TEST_F(AtomFormat, AMessageListGivesItsAtomsInPlace) {
  t_binbuf *list = binbuf_new();
  t_atom two[2] = {S("freq"), F(440.5)};
  binbuf_append(list, nullptr, 2, two);
  auto v = built("lbs", 3, list, gensym("after"));
  EXPECT_EQ(types(v), "lsfs");
  EXPECT_EQ(textOf(v), "3 freq 440.5 after");

  t_binbuf *big = binbuf_new();
  // 2100 atoms are more than the 2048 that fit, so the list is cut and the 5 after it finds no
  // room.
  std::vector<t_atom> many(2100, L(1));
  binbuf_append(big, nullptr, (long)many.size(), many.data());
  v = built("bl", big, 5);
  EXPECT_EQ(v.size(), 2048u) << "a source gives at most 2048 atoms, and the room is then used up";
  // Building copies atoms out of a list and leaves the list with the caller, who frees it.
  freeobject(reinterpret_cast<t_object *>(big));
  freeobject(reinterpret_cast<t_object *>(list));
}

TEST_F(AtomFormat, TheRoomOfTheCallersArrayIsKept) {
  t_atom room[2];
  // With a pointer that is not null, n is the room going in and the number of atoms made coming
  // out, so it must be set again before each call. The third letter finds no room, and that is not
  // an error.
  long n = 2;
  t_atom *ap = room;
  EXPECT_EQ(atom_setformat(&n, &ap, "lfs", 7, 2.5, gensym("s")), KERR_NONE);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ap, room) << "no block is made";
  EXPECT_EQ(textOf({room[0], room[1]}), "7 2.5");
  t_atom_long longs[5] = {1, 2, 3, 4, 5};
  n = 2;
  // The 0 takes one of the two places, so of the five longs just the 1 is written.
  atom_setformat(&n, &ap, "lX", 0, 5, longs);
  EXPECT_EQ(textOf({room[0], room[1]}), "0 1") << "an array is cut to the room left";
  // A negative room counts as none.
  n = -3;
  EXPECT_EQ(atom_setformat(&n, &ap, "l", 1), KERR_NONE);
  EXPECT_EQ(n, 0);
  n = 0;
  t_atom *untouched = room;
  EXPECT_EQ(atom_setformat(&n, &untouched, "", 1), KERR_NONE);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(untouched, room) << "with nothing made the atoms output is left alone";
}

TEST_F(AtomFormat, ThreeLettersMakeANewBlockOfThree) {
  long n = 0;
  t_atom *ap = nullptr;
  EXPECT_EQ(atom_setformat(&n, &ap, "lfs", 7, 2.5, gensym("s")), KERR_NONE);
  ASSERT_EQ(n, 3);
  ASSERT_NE(ap, nullptr);
  // The size has to be read before takeBlock takes the block over.
  EXPECT_EQ(sysmem_ptrsize(ap), (t_ptr_size)(3 * sizeof(t_atom))) << "exactly as many as were made";
  EXPECT_EQ(types(takeBlock(n, ap)), "lfs");
}

TEST_F(AtomFormat, WithoutAFinalBlockTheResultIsOutOfMemory) {
  LogCapture log;
  long n = 0;
  t_atom *ap = nullptr;
  // One failure is armed, and it hits the block for the result: two atoms of 16 bytes make the 32
  // in the log.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(atom_setformat(&n, &ap, "ll", 1, 2), KERR_OUTOFMEM);
  // Disarms the hook, so that a failure that was not used up cannot hit a later test.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(ap, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block of size 32!"), std::string::npos);
}

TEST_F(AtomFormat, TheAmbiguousLetterWarnsEachTime) {
  TestConsole console;
  t_atom_long longs[3] = {1, 2, 3};
  auto v = built("LX", 3, longs, 3, longs);
  EXPECT_EQ(textOf(v), "1 2 3 1 2 3");
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u) << "X is silent";
  EXPECT_EQ(lines[0].text, "atom_setformat: warning! 'L' is ambiguous!");
  EXPECT_EQ(lines[0].kind, postkind_post);
  EXPECT_EQ(lines[0].source, nullptr);
  // The earlier take emptied the console, so these two lines come from the two Ls of this call:
  // one warning for each letter, not one for each call.
  built("LL", 1, longs, 1, longs);
  EXPECT_EQ(console.take().size(), 2u);
}

TEST_F(AtomFormat, ReadingThroughLetters) {
  int dummy = 0;
  // Each letter takes the next atom and converts it. -2.7 is cut towards zero to -2, and 300 keeps
  // its low byte, 300 - 256 = 44. The letter l occurs twice with the same destination, so the
  // first value, 12, is overwritten by the 3.
  t_atom atoms[10] = {S("12"), L(5), F(-2.7), L(300), S("name"), S("txt"), O(&dummy), F(1.5), L(3), F(0.1)};
  t_atom_long l = 0, x = 0;
  double d = 0;
  char c = 0;
  t_symbol *s = nullptr;
  const char *z = nullptr;
  void *o = nullptr;
  t_atom a;
  float f = 0;
  EXPECT_EQ(atom_getformat(10, atoms, "ldxcszoaxf", &l, &d, &x, &c, &s, &z, &o, &a, &l, &f), KERR_NONE);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(x, -2);
  EXPECT_EQ(c, (char)44);
  EXPECT_EQ(s, gensym("name"));
  EXPECT_STREQ(z, "txt");
  EXPECT_EQ(o, &dummy);
  EXPECT_EQ(a.a_w.w_float, 1.5);
  EXPECT_EQ(l, 3) << "the second l took the ninth atom";
  EXPECT_EQ(f, 0.1f);
  // Reads just the first two atoms, so that no second l hides what the symbol 12 gave.
  l = 0;
  atom_getformat(2, atoms, "ld", &l, &d);
  EXPECT_EQ(l, 12) << "a symbol reads as a decimal integer";
  EXPECT_EQ(d, 5.0);
}

TEST_F(AtomFormat, ANonNumberWarnsAndReadsZero) {
  TestConsole console;
  t_atom atoms[1] = {S("abc")};
  // Starts at 9 to show that the zero is written and not left over.
  t_atom_long l = 9;
  atom_getformat(1, atoms, "l", &l);
  EXPECT_EQ(l, 0);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "abc: bad number");
  EXPECT_EQ(lines[0].kind, postkind_warning);
}

TEST_F(AtomFormat, ReadingArraysConsumesWhatIsLeft) {
  t_atom atoms[5] = {L(1), L(2), L(3), F(4.5), S("five")};
  t_atom_long longs[4] = {0, 0, 0, 0};
  double doubles[2] = {0, 0};
  t_symbol *s = nullptr;
  // X takes atoms 1 and 2, D the long 3 and the float 4.5, and s the last one.
  atom_getformat(5, atoms, "XDs", 2, longs, 2, doubles, &s);
  EXPECT_EQ(longs[1], 2);
  EXPECT_EQ(doubles[0], 3.0);
  EXPECT_EQ(doubles[1], 4.5);
  EXPECT_EQ(s, gensym("five"));
  t_atom_long tail[4] = {9, 9, 9, 9};
  // The l uses up one atom, so the 10 asked for is cut to 4, just what tail holds. The last of
  // them is the symbol five, which reads as 0 over the 9.
  atom_getformat(5, atoms, "lX", nullptr, 10, tail);
  EXPECT_EQ(tail[3], 0) << "a null destination still consumes its atom; the count is cut to what is left";
  EXPECT_EQ(tail[0], 2);
  // Opened after the read above, so that the bad number in it is not counted with this warning.
  TestConsole console;
  atom_getformat(1, atoms, "L", 1, longs);
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].text, "atom_getformat: warning! 'L' is ambiguous!");
  // No atoms, or a null list, is a success and not an error.
  EXPECT_EQ(atom_getformat(0, atoms, "l", &longs[0]), KERR_NONE);
  EXPECT_EQ(atom_getformat(3, nullptr, "l", &longs[0]), KERR_NONE);
}

TEST_F(AtomFormat, FillingAtomsFromPlainArrays) {
  t_atom room[2];
  t_atom_long three[3] = {1, 2, 3};
  // The two values that fit are written even though the result is an error.
  EXPECT_EQ(atom_setlong_array(2, room, 3, three), KERR_GENERIC) << "not every value fitted";
  EXPECT_EQ(textOf({room[0], room[1]}), "1 2");
  EXPECT_EQ(atom_setlong_array(2, room, 1, three), KERR_NONE);
  // Bytes are taken as unsigned, so 255 does not turn into -1.
  unsigned char bytes[2] = {255, 0};
  atom_setchar_array(2, room, 2, bytes);
  EXPECT_EQ(textOf({room[0], room[1]}), "255 0");
  float f[2] = {0.5f, 2.f};
  atom_setfloat_array(2, room, 2, f);
  EXPECT_EQ(room[1].a_type, atomtype_float);
  t_symbol *syms[1] = {gensym("s")};
  atom_setsym_array(2, room, 1, syms);
  EXPECT_EQ(room[0].a_w.w_sym, gensym("s"));
  t_atom src[1] = {S("copy")};
  atom_setatom_array(2, room, 1, src);
  EXPECT_EQ(room[0].a_w.w_sym, gensym("copy"));
  room[0] = L(77);
  EXPECT_EQ(atom_setlong_array(2, room, 0, three), KERR_NONE);
  EXPECT_EQ(room[0].a_w.w_long, 77) << "nothing written for a count below 1";
  EXPECT_EQ(atom_setlong_array(2, nullptr, 1, three), KERR_NONE);
}

TEST_F(AtomFormat, ReadingAtomsIntoPlainArrays) {
  t_atom atoms[3] = {L(300), F(-1.5), S("7")};
  t_atom_long longs[2] = {0, 0};
  // Two places for three atoms: both are filled, and the error tells that an atom was left over.
  // -1.5 is cut towards zero to -1.
  EXPECT_EQ(atom_getlong_array(3, atoms, 2, longs), KERR_GENERIC) << "not every atom was read";
  EXPECT_EQ(longs[0], 300);
  EXPECT_EQ(longs[1], -1);
  unsigned char bytes[3];
  EXPECT_EQ(atom_getchar_array(3, atoms, 3, bytes), KERR_NONE);
  EXPECT_EQ(bytes[0], 44);
  EXPECT_EQ(bytes[2], 7);
  double d[3];
  atom_getdouble_array(3, atoms, 3, d);
  EXPECT_EQ(d[2], 7.0);
  t_symbol *s[3];
  atom_getsym_array(3, atoms, 3, s);
  EXPECT_EQ(s[2], gensym("7"));
  // Starts with a valid pointer, so the null must have been written: a number holds no object.
  void *o[1] = {&d};
  atom_getobj_array(1, atoms, 1, o);
  EXPECT_EQ(o[0], nullptr);
  t_atom copies[3];
  atom_getatom_array(3, atoms, 3, copies);
  EXPECT_EQ(copies[1].a_w.w_float, -1.5);
}

}  // namespace
