// random: ranges, seeds, the classic shared generator, and the xoshiro256+
// functions checked against the seeding rule and step computed here.

#include <set>

#include "objects/message/random_xoshiro.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using Random = MessageTest;

// Sends n bangs to the left inlet and keeps the first atom of each message heard. The take before
// the loop drops anything heard earlier, and the one at the end leaves the probe empty, which lets
// RightInletSetsTheRange check for silence straight after a call. A message without atoms would
// throw at at(0).
std::vector<t_atom> draws(Probe &p, int n) {
  std::vector<t_atom> out;
  p.take();
  for (int i = 0; i < n; ++i) p.send(0, "bang");
  for (const Heard &h : p.heard()) out.push_back(h.atoms.at(0));
  p.take();
  return out;
}

// A wrong atom type is recorded as a failure but does not stop the loop, so the result keeps one
// entry per atom and later comparisons still line up.
std::vector<t_atom_long> longs(const std::vector<t_atom> &atoms) {
  std::vector<t_atom_long> out;
  for (const t_atom &a : atoms) {
    EXPECT_EQ(a.a_type, atomtype_long);
    out.push_back(atom_getlong(&a));
  }
  return out;
}

TEST_F(Random, IntegersLieInTheRange) {
  struct Case {
    const char *args;
    // Both limits are inclusive here, while the object's upper bound is exclusive: 5 gives 0 to 4,
    // and -5 gives -5 to -1 because the other bound is 0. No argument behaves like 0 and yields a
    // constant 0.
    t_atom_long low, high;
    size_t distinct;  // at least this many values in 500 draws
  } cases[] = {{"5", 0, 4, 5}, {"0", 0, 0, 1}, {"", 0, 0, 1}, {"-5", -5, -1, 5}, {"100 7", 0, 99, 50}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make("random", c.args);
    ASSERT_NE(x, nullptr);
    Probe p(x);
    std::set<t_atom_long> seen;
    for (t_atom_long v : longs(draws(p, 500))) {
      EXPECT_GE(v, c.low);
      EXPECT_LE(v, c.high);
      seen.insert(v);
    }
    // The count catches a generator that stays in range but gets stuck. With 500 draws a value of
    // 5 is missed with a chance of about 0.8 to the 500th, and 100 values leave about 99 seen, so
    // 50 leaves ample room for chance.
    EXPECT_GE(seen.size(), c.distinct);
  }
}

TEST_F(Random, AFloatBoundGivesFloats) {
  t_object *x = make("random", "1.0");
  Probe p(x);
  for (const t_atom &a : draws(p, 500)) {
    // Fatal, unlike the checks after it, because w_float is the right union member to read just
    // for a float atom.
    ASSERT_EQ(a.a_type, atomtype_float);
    EXPECT_GE(a.a_w.w_float, 0.0);
    EXPECT_LT(a.a_w.w_float, 1.0);
  }
  // The decimal point in the argument is enough to switch the attribute on; nothing in this test
  // sets it.
  EXPECT_EQ(object_attr_getlong(x, gensym("floatoutput")), 1);
}

TEST_F(Random, TheSameSeedGivesTheSameSequence) {
  t_object *a = make("random", "1000 42");
  t_object *b = make("random", "1000 42");
  t_object *c = make("random", "1000 43");
  // Object b draws after a has already drawn 20 times and must still match it, so outside classic
  // mode each object needs a generator state of its own.
  Probe pa(a), pb(b), pc(c);
  std::vector<t_atom_long> first = longs(draws(pa, 20));
  EXPECT_EQ(longs(draws(pb, 20)), first);
  EXPECT_NE(longs(draws(pc, 20)), first);
  EXPECT_EQ(object_attr_getlong(a, gensym("seed")), 42);
  // By now a has moved 20 draws along. Writing the value it already holds must still reset the
  // state, so a setter that skips unchanged values would break this.
  object_attr_setlong(a, gensym("seed"), 42);
  EXPECT_EQ(longs(draws(pa, 20)), first) << "seeding again restarts the sequence";
  t_object *byAttr = make("random", "1000 @seed 42");
  Probe pd(byAttr);
  EXPECT_EQ(longs(draws(pd, 20)), first) << "a seed given as a creation attribute";
}

TEST_F(Random, ASeedOfZeroIsDrawnFromTheTimer) {
  t_object *x = make("random", "10");
  // The attribute reads back the seed that was drawn, not the 0 that stands for no seed.
  EXPECT_NE(object_attr_getlong(x, gensym("seed")), 0);
}

// The bounds go in as 10 and 2 and read back as 2 and 10. The upper one stays exclusive after the
// swap, so draws run from 2 to 9.
TEST_F(Random, RangeOrdersItsBounds) {
  t_object *x = make("random", "5");
  t_atom range[2];
  atom_setlong(&range[0], 10);
  atom_setlong(&range[1], 2);
  EXPECT_EQ(object_attr_setvalueof(x, gensym("range"), 2, range), KERR_NONE);
  long count = 0;
  // A null pointer asks the getter to allocate the atoms; the caller then owns them and frees them
  // with sysmem_freeptr.
  t_atom *got = nullptr;
  object_attr_getvalueof(x, gensym("range"), &count, &got);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getlong(&got[0]), 2);
  EXPECT_EQ(atom_getlong(&got[1]), 10);
  sysmem_freeptr(got);
  Probe p(x);
  for (t_atom_long v : longs(draws(p, 200))) {
    EXPECT_GE(v, 2);
    EXPECT_LE(v, 9);
  }
}

TEST_F(Random, RightInletSetsTheRange) {
  t_object *x = make("random", "50");
  Probe p(x);
  // A single number n sets the range from 0 up to but not including n, so 1 leaves 0 as the sole
  // result. Two numbers set both bounds: 3 5 gives 3 or 4.
  p.send(1, "1");
  for (t_atom_long v : longs(draws(p, 50))) EXPECT_EQ(v, 0);
  p.send(1, "3 5");
  for (t_atom_long v : longs(draws(p, 100))) {
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 4);
  }
  p.send(0, "7");
  p.send(0, "1.5");
  p.send(0, "20 30");
  EXPECT_TRUE(p.heard().empty()) << "numbers in the left inlet do nothing";
  for (t_atom_long v : longs(draws(p, 100))) EXPECT_LE(v, 4) << "and change no range";
  // A negative float here reads back as the range 0 to 1, unlike the creation argument -5, which
  // keeps its negative range. The float also leaves the output type alone, whereas a float
  // creation argument switches it.
  p.send(1, "-2.");
  std::vector<t_atom> f = draws(p, 50);
  for (const t_atom &a : f) EXPECT_EQ(a.a_type, atomtype_long) << "floatoutput is not changed";
  long count = 0;
  t_atom *got = nullptr;
  object_attr_getvalueof(x, gensym("range"), &count, &got);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getlong(&got[0]), 0);
  EXPECT_EQ(atom_getlong(&got[1]), 1);
  sysmem_freeptr(got);
}

TEST_F(Random, ClassicModeSharesTheKernelGenerator) {
  t_object *a = make("random", "2147483647 @classic 1");
  t_object *b = make("random", "2147483647 @classic 1");
  Probe pa(a), pb(b);
  // Seeding comes after both objects and probes exist, so nothing they do while being made can use
  // up numbers of the shared stream. The same seed is set again before the draws to replay the
  // four expected values.
  rand_setseed(-7);
  std::vector<t_atom_long> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(rerand());
  rand_setseed(-7);
  std::vector<t_atom_long> got;
  // The draws alternate a, b, a, b and must give the four numbers in order, which works if both
  // objects take from one stream. Private generators would each start their own sequence.
  for (int i = 0; i < 2; ++i) {
    got.push_back(longs(draws(pa, 1)).at(0));
    got.push_back(longs(draws(pb, 1)).at(0));
  }
  EXPECT_EQ(got, expected);
}

// The seeding rule and the xoshiro256 step, written out here once more.
uint64_t mix(uint64_t z) {
  // The multiplications are meant to wrap modulo 2^64, so the type has to stay unsigned.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

TEST_F(Random, XoshiroFollowsTheSeedingRuleAndTheStep) {
  const uint64_t gamma = 0x9E3779B97F4A7C15ull;
  uint64_t s[4];
  // Each word is mixed from the previous mixed word plus gamma. The usual splitmix64 counter,
  // which adds gamma to an unmixed state, would give other values from s[1] on.
  s[0] = mix(1 + gamma);
  s[1] = mix(s[0] + gamma);
  s[2] = mix(s[1] + gamma);
  s[3] = mix(s[2] + gamma);
  // The first output comes from the seeded state before it is stepped. Shifting by 11 keeps 53
  // bits, which a double holds exactly, and dividing by 2^53 maps them into 0 to just under 1, so
  // comparing with EXPECT_EQ is exact.
  double first = (double)((s[0] + s[3]) >> 11) / 9007199254740992.0;
  // The shifted s[1] is saved first because the lines below overwrite s[1]. Each xor uses words
  // already changed above it, so their order is part of the algorithm; the last line rotates left
  // by 45, as 45 + 19 = 64.
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = (s[3] << 45) | (s[3] >> 19);
  // Dropping four bits leaves a 60-bit value, which is the bound checked at the end.
  uint64_t second = (s[0] + s[3]) >> 4;

  uint64_t state[4];
  EXPECT_EQ(zel::message::random_xoshiro256_seed(1, state), 1u);
  EXPECT_EQ(zel::message::random_xoshiro256_nextdouble_unipolar(state), first);
  EXPECT_EQ(zel::message::random_xoshiro256_nextint(state), second);
  EXPECT_LT(second, 1ull << 60);
}

TEST_F(Random, Help) {
  t_object *x = make("random");
  char text[500] = "";
  // The first number picks inlets (1) or outlets (2), the second is the index counted from 0.
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)1, text);
  EXPECT_STREQ(text, " Set the Random Number Range");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, " Random Number Output");
}

}  // namespace
}  // namespace zel::test
