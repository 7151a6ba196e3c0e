// The mapping table: records filed twice, controls and types that go with
// their last mapping, the source registry and its colours.

#include "tests/parameters/mapping/mapping_testing.h"
#include "zel/parameter.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingTable : public MappingTest {};

// A provider with the two required methods, for registering other sources.
t_class *providerClass() {
  // A static initialised by a lambda, so the class is made and registered once however many tests
  // ask for it.
  static t_class *c = [] {
    t_class *k = class_new("mappingtestprovider", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Both methods hand back the name they get, so for these sources the readable and the internal
    // names are the same.
    class_addmethod(k, zel::asMethod(+[](t_object *, t_symbol *s) { return s; }), "getreadablename", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_symbol *s) { return s; }), "setreadablename", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(MappingTable, AParameterHasOneMappingPerSourceType) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  file(p, "key", "97.char.key", "cutoff", 0, 127);
  file(p, "midi", "7.ctrl.0.chan.midi", "reso", 0, 127);
  // Mappings are counted, not controls: cutoff and reso share controller 7 and still count as two.
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 2);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("key")), 1);
  EXPECT_TRUE(parameter_map_ismapped(p, gensym("key"), gensym("cutoff")));
  EXPECT_FALSE(parameter_map_ismapped(p, gensym("key"), gensym("reso")));
  // Filing again for the same type replaces.
  file(p, "midi", "8.ctrl.0.chan.midi", "cutoff", 0, 127);
  // Cutoff moves from controller 7 to 8 and reso stays on 7, so the count is unchanged. A third
  // record would mean that the old one was left behind.
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 2);
  EXPECT_EQ(std::string(mapping(p, "midi", "cutoff")->srcname->s_name), "8.ctrl.0.chan.midi");
}

TEST_F(MappingTable, TheLastMappingTakesItsControlAndTypeWithIt) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  file(p, "midi", "7.ctrl.0.chan.midi", "reso", 0, 127);
  file(p, "key", "97.char.key", "cutoff", 0, 127);
  t_parameter_map *x = table(p);
  auto del = [&](const char *type, const char *name) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym(type));
    // No control has this name, and the deletions below succeed all the same: the record is found
    // by source type and parameter name.
    dictionary_appendsym(d, gensym("srcname"), gensym("any"));
    dictionary_appendsym(d, gensym("dstname"), gensym(name));
    t_zel_err e = parameter_map_dodelete_direct(p, d);
    object_free(d);
    return e;
  };
  EXPECT_EQ(del("midi", "cutoff"), 0);
  ASSERT_NE(parameter_map_type(x, gensym("midi"), false), nullptr);
  // Reso still uses controller 7, so the control outlives the deletion of cutoff's mapping.
  // Deleting reso's mapping then removes the last user, and the whole midi type goes too.
  EXPECT_NE(parameter_map_type(x, gensym("midi"), false)->control(gensym("7.ctrl.0.chan.midi")), nullptr);
  EXPECT_EQ(del("midi", "reso"), 0);
  // The false argument asks for a lookup without creating the type. With true, the question itself
  // could bring it back and hide a type that had been removed.
  EXPECT_EQ(parameter_map_type(x, gensym("midi"), false), nullptr);
  EXPECT_EQ(parameter_map_mapcount_forsource(p, gensym("midi")), 0);
  // The same deletion a second time finds no record and reports -1.
  EXPECT_EQ(del("midi", "reso"), -1);
  t_dictionary *saved = dictionary_new();
  parameter_map_appendtodictionary(p, saved);
  // No "midi" entry may be left behind, not even one without mappings.
  EXPECT_EQ(json(saved), R"({"parameter_map":{"key":{"cutoff":{"srcname":"97.char.key","min":0.0,"max":127.0}}}})");
  object_free(saved);
  // Events of the deleted control find nothing (the cache went with it).
  setValue(p, "cutoff", 5);
  // Controller 7 with value 100. If it still found cutoff, the value would move away from 5.
  midi(3, 7, 100);
  EXPECT_EQ(valueOf(p, "cutoff"), 5);
}

TEST_F(MappingTable, RegisteringASourceTwiceKeepsTheFirst) {
  t_parameter_map_source *before = parameter_map_global_source(gensym("midi"));
  t_object *other = static_cast<t_object *>(object_alloc(providerClass()));
  // Collects console lines from here on, so the messages of the two refused registrations can be
  // compared word for word.
  TestConsole console;
  EXPECT_EQ(parameter_map_global_register_source(other, gensym("midi"), 1), -1);
  EXPECT_EQ(parameter_map_global_source(gensym("midi")), before);
  // The refused call passed 1 as its flags, so a 2 here shows that the first registration was not
  // partly overwritten.
  EXPECT_EQ(before->flags, 2);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().text, "parameter mapping source midi already registered");
  EXPECT_EQ(parameter_map_global_register_source(nullptr, gensym("x"), 1), -1);
  EXPECT_EQ(console.lines().back().text, "could not register parameter mapping source x: invalid arguments");
  // A refused provider was not taken over by the registry and is still the test's to free. The
  // accepted ones in the next test are not freed there.
  object_free(other);
}

TEST_F(MappingTable, OtherSourcesCycleThroughNineColours) {
  t_parameter_map_source *midi = parameter_map_global_source(gensym("midi"));
  t_parameter_map_source *key = parameter_map_global_source(gensym("key"));
  t_jrgba c15 = trelo_default_color_rgba(15), c14 = trelo_default_color_rgba(14);
  EXPECT_EQ(midi->color[0], c15.red);
  EXPECT_EQ(midi->color[1], c15.green);
  EXPECT_EQ(midi->color[2], c15.blue);
  EXPECT_EQ(key->color[0], c14.red);
  EXPECT_EQ(key->color[2], c14.blue);
  std::vector<t_parameter_map_source *> made;
  // Ten sources for nine colours: the tenth, index 9, must come out as red again, like index 0.
  // The expected values hold only if no earlier source has taken a colour from the cycle, since
  // that would shift them all.
  for (int i = 0; i < 10; ++i) {
    std::string name = "othersource" + std::to_string(i);
    t_object *provider = static_cast<t_object *>(object_alloc(providerClass()));
    ASSERT_EQ(parameter_map_global_register_source(provider, gensym(name.c_str()), 4), 0);
    made.push_back(parameter_map_global_source(gensym(name.c_str())));
  }
  auto rgb = [](t_parameter_map_source *s) {
    // std::to_string prints six decimals, hence "0.500000" in the expected texts for a half.
    return std::to_string(s->color[0]) + " " + std::to_string(s->color[1]) + " " + std::to_string(s->color[2]);
  };
  EXPECT_EQ(rgb(made[0]), "1.000000 0.000000 0.000000");
  EXPECT_EQ(rgb(made[1]), "0.000000 1.000000 0.000000");
  EXPECT_EQ(rgb(made[6]), "1.000000 0.500000 0.500000");
  EXPECT_EQ(rgb(made[9]), "1.000000 0.000000 0.000000");
  EXPECT_TRUE(parameter_map_global_verify_srctype(gensym("othersource3")));
}

TEST_F(MappingTable, QueriesWithoutATableAnswerNone) {
  // This patcher is loaded without filing a mapping, so the questions below meet either no patcher
  // or a patcher with nothing mapped.
  t_object *p = load(doc(box("obj-1", "cutoff")));
  EXPECT_EQ(parameter_map_mapcount_forsource(nullptr, gensym("midi")), 0);
  EXPECT_FALSE(parameter_map_ismapped(nullptr, gensym("midi"), gensym("cutoff")));
  t_symbol *type = nullptr;
  EXPECT_EQ(parameter_map_ismapping(p, &type), 0);
  // The type is written even when no mapping mode is on; the caller's null does not stay in it.
  EXPECT_EQ(type, gensym(""));
  EXPECT_EQ(parameter_map_deletemap_forsource(nullptr, gensym("midi"), gensym("cutoff")), -1);
}

}  // namespace
