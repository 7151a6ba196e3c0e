// Saved mappings: the patcher's saved form and loading it, mapping files,
// their undoable reading, and the `mappings` box.

#include <fstream>
#include <sstream>

#include "tests/parameters/mapping/mapping_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/dictionary_access.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/path.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

// Makes a temporary folder the default path for each test, so that a bare file name sent to the
// box with "read" or "write" resolves there, while the helpers below reach the same files through
// the folder's full path.
class MappingSaved : public MappingTest {
 protected:
  void SetUp() override {
    MappingTest::SetUp();
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path_, name), 0);
    // Kept before the switch so that TearDown can put it back. That happens before folder_ is
    // destroyed with the fixture, so the default path does not go on naming a folder of a finished
    // test.
    before_ = path_getdefault();
    path_setdefault(path_, 0);
  }
  void TearDown() override {
    path_setdefault(before_, 0);
    MappingTest::TearDown();
  }
  // Returns the file's text without spaces, newlines and tabs, so expectations do not depend on
  // the writer's indentation. Blanks inside quoted strings go as well, so expected texts must hold
  // none. A file that cannot be opened reads as no text.
  std::string read(const std::string &name) {
    std::ifstream f(folder_.path() + "/" + name);
    std::stringstream s;
    s << f.rdbuf();
    std::string out;
    for (char c : s.str())
      if (c != ' ' && c != '\n' && c != '\t') out += c;
    return out;
  }
  bool exists(const std::string &name) { return std::ifstream(folder_.path() + "/" + name).good(); }
  void write(const std::string &name, const std::string &text) { std::ofstream(folder_.path() + "/" + name) << text; }
  // The patcher's mappings box with a message.
  void send(t_object *p, const char *id, const std::string &message) {
    // The first word is the message name and the rest are its arguments: "write mymaps" becomes
    // the message write with one argument. The text needs at least one word, since the first atom
    // is read unconditionally.
    std::vector<t_atom> a = atoms(message);
    t_object *o = jbox_get_object(boxOf(p, id));
    ASSERT_NE(o, nullptr);
    object_method_typed(o, atom_getsym(&a[0]), (long)a.size() - 1, a.data() + 1, nullptr);
    // Work the message puts off to the main queue is done before returning, so callers can check
    // files and mappings straight away.
    runQueue();
  }
  // Builds a patcher with one parameter box per name, numbered obj-1, obj-2 and so on in the order
  // given, and a mappings box with the id "maps". Each parameter gets the range 0 to 127.
  t_object *withBox(const std::vector<std::string> &names) {
    std::string boxes;
    for (size_t i = 0; i < names.size(); ++i) boxes += box("obj-" + std::to_string(i + 1), names[i]) + ",";
    // Each parameter box above ends with a comma. The mappings box comes last and has none, which
    // keeps the list valid JSON even without names.
    boxes += R"({"box":{"zelclass":"newobj","text":"mappings","id":"maps"}})";
    t_object *p = load(doc(boxes));
    if (!p) return nullptr;
    for (size_t i = 0; i < names.size(); ++i) setAttr(rec(p, ("obj-" + std::to_string(i + 1)).c_str()), "parameter_range", "0 127");
    gatherSwap(p);
    controller_.patcher = p;
    return p;
  }
  TempFolder folder_;
  short path_ = 0;
  short before_ = 0;
};

TEST_F(MappingSaved, APlainMidiMappingSavesOnlyWhatDiffersFromTheDefaults) {
  t_object *p = patcherWith({"cutoff", "reso"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127, "flags 2");
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(parameter_map_appendtodictionary(p, d), 0);
  // The range is written even when the other fields are left out. Flags appears because 2 was
  // asked for, while scale, steps, active, relative, trigger and pickup stay away.
  EXPECT_EQ(json(d),
            R"({"parameter_map":{"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi","min":0.0,"max":127.0,"flags":2}}}})");
  object_free(d);
  // Every field away from its default is written.
  file(p, "key", "97.char.key", "reso", 1, 2, "scale 2.0 steps 3 active 0 relative 1 trigger 2 pickup 1");
  d = dictionary_new();
  parameter_map_appendtodictionary(p, d);
  // Only a part is searched for, because the midi mapping of cutoff is still in the table and is
  // saved along with this one.
  EXPECT_NE(json(d).find(R"("reso":{"srcname":"97.char.key","min":1.0,"max":2.0,"scale":2.0,"steps":3.0,)"
                         R"("active":0,"relative":1,"trigger":2,"pickup":1})"),
            std::string::npos)
      << json(d);
  object_free(d);
}

TEST_F(MappingSaved, APatcherSavesItsMappingsAfterItsParametersAndLoadsThemAll) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(p, d), 0);
  t_object *sub = nullptr;
  // The patcher's content sits one level down, under "patcher", and the keys to compare are in
  // that inner dictionary.
  ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &sub), 0);
  auto *saved = reinterpret_cast<t_dictionary *>(sub);
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(saved, &n, &keys);
  long params = -1, maps = -1;
  for (long i = 0; i < n; ++i) {
    if (keys[i] == gensym("parameters")) params = i;
    if (keys[i] == gensym("parameter_map")) maps = i;
  }
  // The inner dictionary belongs to d, so its key list is given back while d still exists.
  dictionary_freekeys(saved, n, keys);
  object_free(d);
  // This has to come first: with no parameters saved, params would stay -1 and a mapping entry at
  // position 0 would satisfy the next line.
  ASSERT_GE(params, 0);
  EXPECT_EQ(maps, params + 1);
  // Loading files every mapping, also one whose parameter has no box.
  t_object *q = load(R"({"patcher":{"boxes":[)" + box("obj-1", "cutoff") +
                     R"(],"lines":[],"parameters":{},"parameter_map":{"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi",)"
                     R"("min":0.0,"max":1.0},"ghost":{"srcname":"8.ctrl.0.chan.midi","min":0.0,"max":1.0,"toggle":1}}}}})");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(parameter_map_mapcount_forsource(q, gensym("midi")), 2);
  t_parameter_mapinfo *ghost = mapping(q, "midi", "ghost");
  ASSERT_NE(ghost, nullptr);
  // The text above spells this field "toggle", and loading puts its value in trigger.
  EXPECT_EQ(ghost->trigger, 1u);
}

TEST_F(MappingSaved, TheBoxWritesMappingFilesWithTheirExtension) {
  t_object *p = withBox({"cutoff"});
  send(p, "maps", "write mymaps");
  // Without mappings the file is still written, as a dictionary with no entries.
  EXPECT_EQ(read("mymaps.zelmap"), "{}");
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  // The given extension is replaced, not added to: the result is my.zelmap and neither my.txt nor
  // my.txt.zelmap.
  send(p, "maps", "write my.txt");
  EXPECT_FALSE(exists("my.txt"));
  EXPECT_EQ(read("my.zelmap"),
            R"({"parameter_map":{"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi","min":0.0,"max":127.0}}}})");
}

TEST_F(MappingSaved, ReadingAFileIsOneUndoableStepForBoxedParametersOnly) {
  t_object *p = withBox({"cutoff", "reso"});
  // This mapping is not in the file read below. Its disappearance shows that reading replaces the
  // patcher's mappings instead of adding to them.
  file(p, "midi", "1.ctrl.0.chan.midi", "reso", 0, 127);
  write("set.zelmap", R"({"parameter_map":{"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi","min":0.0,"max":1.0},)"
                      R"("ghost":{"srcname":"8.ctrl.0.chan.midi","min":0.0,"max":1.0}}}})");
  send(p, "maps", "read set.zelmap");
  // Removing reso and adding cutoff reach the controller as one "state" call, which is why the
  // single undo below reverses both.
  EXPECT_EQ(controller_.calls, std::vector<std::string>{"state"});
  EXPECT_NE(mapping(p, "midi", "cutoff"), nullptr);
  // No box carries this name, so reading drops the entry, whereas loading a patcher keeps such a
  // mapping.
  EXPECT_EQ(mapping(p, "midi", "ghost"), nullptr);
  EXPECT_EQ(mapping(p, "midi", "reso"), nullptr);
  controller_.undo();
  EXPECT_EQ(mapping(p, "midi", "cutoff"), nullptr);
  EXPECT_NE(mapping(p, "midi", "reso"), nullptr);
  // A file without mappings, or none at all, changes nothing.
  write("empty.zelmap", "{}");
  // Forgets the calls of the first read and its undo, so that whatever is recorded from here on
  // comes from the second file.
  controller_.calls.clear();
  send(p, "maps", "read empty.zelmap");
  EXPECT_TRUE(controller_.calls.empty());
  EXPECT_NE(mapping(p, "midi", "reso"), nullptr);
}

TEST_F(MappingSaved, TheBoxSwitchesMappingMode) {
  t_object *p = withBox({"cutoff"});
  send(p, "maps", "midi 1");
  t_symbol *type = nullptr;
  EXPECT_EQ(parameter_map_ismapping(p, &type), 1);
  EXPECT_EQ(type, gensym("midi"));
  // Sent while midi mapping is still on: the new type takes over without switching the old one off
  // first.
  send(p, "maps", "key 1");
  parameter_map_ismapping(p, &type);
  EXPECT_EQ(type, gensym("key"));
  // An argument that is not a number leaves key mapping on.
  send(p, "maps", "key foo");
  EXPECT_EQ(parameter_map_ismapping(p, &type), 1);
  send(p, "maps", "key 0");
  EXPECT_EQ(parameter_map_ismapping(p, &type), 0);
}

TEST_F(MappingSaved, RecordsReadFromDictionariesTakeDefaultsAndRefuseWhatIsMissing) {
  auto parse = [](const std::string &text) {
    t_dictionary *d = nullptr;
    // Fills a new dictionary from the text. The caller owns it and frees it with object_free.
    dictionary_deserializeblob(d = dictionary_new(), (long)text.size(), text.c_str());
    return d;
  };
  // Only srcname is given of what a record must have. Range, exponent and active come from the
  // defaults checked below, toggle lands in trigger, and steps is cut to a whole number, 4.7
  // giving 4.
  t_dictionary *d = parse(R"({"srcname":"7.ctrl.0.chan.midi","toggle":3,"steps":4.7})");
  t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(nullptr, gensym("midi"), gensym("cutoff"), d);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->min, 0);
  EXPECT_EQ(r->max, 1);
  EXPECT_EQ(r->exponent, 1);
  EXPECT_EQ(r->active, 1);
  EXPECT_EQ(r->trigger, 3u);
  EXPECT_EQ(r->steps, 4);
  // The record is the caller's and has its own free function. The dictionary it was read from is
  // freed separately.
  mapinfo_free(r);
  // The same dictionary as before, now without a source type either as argument or as key, gives
  // no record.
  EXPECT_EQ(parameter_mapinfo_fromdictionary(nullptr, nullptr, gensym("cutoff"), d), nullptr);
  object_free(d);
  // Here the type and the parameter name are in the dictionary and srcname is what it lacks.
  d = parse(R"({"srctype":"midi","dstname":"cutoff"})");
  EXPECT_EQ(parameter_mapinfo_fromdictionary(nullptr, nullptr, nullptr, d), nullptr);
  object_free(d);
}

}  // namespace
