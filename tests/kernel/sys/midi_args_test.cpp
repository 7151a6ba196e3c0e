// Port arguments of MIDI objects (getmidiargs, sysmidi_parseport) against
// the loopback driver's ports, and the one-time opening of the ports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/sys/midi_testing.h"

namespace {

using zel::test::MidiWorld;

// One call of the creator: its arguments, and what the three published symbols held while it ran.
struct Call {
  t_atom_long port, first, second;
  short count, abbreviation, found;
  t_symbol *savedName;
  t_ptr_int savedAbbrev, matchport;
};
std::vector<Call> g_calls;
// What the creator returns. A test sets it to a non-null pointer to tell a result that was passed
// through from a null made by getmidiargs itself.
void *g_made = nullptr;

// The symbols have to be read here, inside the call, because they are cleared again once it
// returns. The abbreviation and matchport are plain integers kept in a pointer field, hence the
// casts.
void *creator(t_atom_long port, t_atom_long first, t_atom_long second, short count, short abbreviation, short found) {
  g_calls.push_back({port, first, second, count, abbreviation, found,
                     reinterpret_cast<t_symbol *>(gensym("##sysmidi_savedportname##")->s_thing),
                     (t_ptr_int)gensym("##sysmidi_savedportabbrev##")->s_thing,
                     (t_ptr_int)gensym("##sysmidi_matchport##")->s_thing});
  return g_made;
}

class MidiArgs : public MidiWorld {
 protected:
  void SetUp() override {
    MidiWorld::SetUp();
    // The globals outlive a fixture, so calls recorded by an earlier test must go first.
    g_calls.clear();
    g_made = nullptr;
    keys = sysmidi_nametoport(gensym("Loop 1"), 1);
    second = sysmidi_nametoport(gensym("Loop 2"), 1);
    // Abbreviations count letters from 1, so 2 is the letter b. The port is set directly, without
    // a message to the layer.
    second->abbreviation = 2;
  }
  // The vector is taken by value, so the parser gets atoms it may write to and that live until it
  // returns. The 1 asks for input ports.
  void *parse(std::vector<t_atom> args) {
    return getmidiargs(creator, 1, "notein", (long)args.size(), args.data());
  }
  t_midiportinfo *keys = nullptr;
  t_midiportinfo *second = nullptr;
};

TEST_F(MidiArgs, ALetterFindsThePortByAbbreviation) {
  parse({S("b"), L(1)});
  ASSERT_EQ(g_calls.size(), 1u);
  const Call &c = g_calls[0];
  EXPECT_EQ(c.port, second->id);
  EXPECT_EQ(c.first, 1);
  // The letter is used up as the port, so only the number after it is counted.
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.abbreviation, 2);
  EXPECT_EQ(c.found, 1);
  EXPECT_EQ(c.savedName, gensym("b"));
  EXPECT_EQ(c.savedAbbrev, 2);
  EXPECT_EQ(gensym("##sysmidi_savedportname##")->s_thing, nullptr) << "cleared after the call";
  EXPECT_EQ(gensym("##sysmidi_savedportabbrev##")->s_thing, nullptr);
}

TEST_F(MidiArgs, NumbersAloneHaveNoPort) {
  parse({L(1), L(64)});
  ASSERT_EQ(g_calls.size(), 1u);
  // With no port given the port argument is 0, and both numbers stay in their places.
  EXPECT_EQ(g_calls[0].port, 0);
  EXPECT_EQ(g_calls[0].first, 1);
  EXPECT_EQ(g_calls[0].second, 64);
  EXPECT_EQ(g_calls[0].count, 2);
  EXPECT_EQ(g_calls[0].savedName, nullptr);
}

TEST_F(MidiArgs, ANameAndMatchportArePublishedDuringTheCall) {
  parse({S("Loop 1"), L(5), S("@matchport"), L(1)});
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].port, keys->id);
  EXPECT_EQ(g_calls[0].found, 1);
  EXPECT_EQ(g_calls[0].first, 5);
  // Of the four atoms only the 5 counts: the name became the port, and the attribute with its
  // value is taken out.
  EXPECT_EQ(g_calls[0].count, 1);
  EXPECT_EQ(g_calls[0].matchport, 1);
  EXPECT_EQ(g_calls[0].savedAbbrev, 0) << "not a single letter";
  EXPECT_EQ(gensym("##sysmidi_matchport##")->s_thing, nullptr);
}

TEST_F(MidiArgs, AFloatIsABadArgumentAndMakesNothing) {
  t_atom f;
  atom_setfloat(&f, 1.5);
  // With a result that is not null, the null below shows that the creator's value was never used.
  // The port letter before the float does not help: the whole list is refused.
  g_made = this;
  EXPECT_EQ(parse({S("a"), f}), nullptr);
  EXPECT_TRUE(g_calls.empty());
  std::vector<zel::test::ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "notein: bad argument");
}

TEST_F(MidiArgs, NoneAllUnknownAndEmpty) {
  struct Row {
    const char *name;
    t_atom_long port;
    short found;
  } rows[] = {{"none", 0, 0}, {"all", 0, 0}, {"Elsewhere", -2, 0}, {"q", -2, 0}, {"Loop 2", -3, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Starting at 9 shows that found is written even when the answer is 0.
    short abbreviation = 9, found = 9;
    t_atom_long id = sysmidi_parseport(gensym(r.name), 1, &abbreviation, &found);
    t_atom_long expected = r.port == -2 ? keys->id : r.port == -3 ? second->id : r.port;
    EXPECT_EQ(id, expected) << "an unknown name gives the first port";
    EXPECT_EQ(found, r.found);
  }
  // Deleting the first port moves the next one to index 0, so the loop asks for index 0 until
  // nothing is left. Only outputs go, and the parse below asks for outputs too.
  for (t_midiportinfo *p = sysmidi_indextoport(0, 0); p; p = sysmidi_indextoport(0, 0)) {
    p->deleted = 1;
    sysmidi_deletemarked(0);
  }
  EXPECT_EQ(sysmidi_parseport(gensym("Elsewhere"), 0, nullptr, nullptr), -1) << "no ports at all";
}

TEST_F(MidiArgs, PlaceholdersStandForThePortOrTheFirstNumber) {
  // The number of arguments decides what the placeholder is. Before two numbers it takes the
  // port's place; before one number it is itself the first number, so 1 and 2 arrive.
  parse({S("#1"), L(2), L(3)});
  parse({S("#1"), L(2)});
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].port, 1);
  EXPECT_EQ(g_calls[0].first, 2);
  EXPECT_EQ(g_calls[0].second, 3);
  EXPECT_EQ(g_calls[1].port, 0);
  EXPECT_EQ(g_calls[1].first, 1) << "a placeholder reads as 1";
  EXPECT_EQ(g_calls[1].second, 2);
}

TEST_F(MidiArgs, NoArgumentsCallTheCreatorWithZeros) {
  g_made = this;
  EXPECT_EQ(getmidiargs(creator, 1, "notein", 0, nullptr), this);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].port, 0);
  EXPECT_EQ(g_calls[0].found, 0);
}

TEST_F(MidiArgs, OnlyADeviceRunningWithoutTheHostOpensPorts) {
  // A linklist will do here: any object without a plugcontext of 2 is taken as running in a host.
  t_object *plug = static_cast<t_object *>(object_new(gensym("nobox"), gensym("linklist")));
  sysmidi_openports(plug);  // no "plugcontext" of 2: its MIDI comes from the host
  EXPECT_EQ(count("opens"), 0);
  sysmidi_openports(nullptr);
  // The second call finds the ports open already, so the driver's count stays at 1.
  sysmidi_openports(nullptr);
  EXPECT_EQ(count("opens"), 1);
  freeobject(plug);
}

}  // namespace
