// The plug-in host driven as the audio framework drives it: creation through
// a scan or the scan cache, processing in place with the MIDI queues,
// parameters and programs, presets and state as text, channel counts and
// the play head from the owner's transport record.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jpluginwrapper_testing.h"
#include "tests/platform/pluginwrapper/pluginwrapper_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zelaudio.h"

namespace zel::test::pluginhost {
namespace {

namespace ph = zel::platform::pluginhost;

using PluginHostCreation = PluginHostTest;
using PluginHostProcessing = PluginHostTest;
using PluginHostParameters = PluginHostTest;
using PluginHostPresets = PluginHostTest;
using PluginHostChannels = PluginHostTest;
using PluginHostPlayHead = PluginHostTest;

// The preferences folder comes as a path id; it is turned into a full name and then into the
// native form, because juce::File wants an absolute native path.
juce::File settingsFile(const char *name) {
  short folder = 0;
  char text[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
  preferences_path(nullptr, 1, &folder);
  path_topathname(folder, "", text);
  path_nameconform(text, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
  return juce::File(juce::String(native)).getChildFile(name);
}

std::vector<std::string> consoleTexts(const TestConsole &c) {
  std::vector<std::string> out;
  for (const auto &l : c.lines()) out.push_back(l.text);
  return out;
}

// The channel pointers lead into this object's own vectors. A copy would still point at the
// source's samples, so blocks are passed by reference.
struct Block {
  std::vector<float> left, right;
  float *channels[2];
  explicit Block(int frames, float value = 1.0f) : left(frames, value), right(frames, value) {
    channels[0] = left.data();
    channels[1] = right.data();
  }
};

// The frame count comes from the left vector, and the plug-in writes its result back into the
// block. numChannels may be less than the two pointers present, and a null queue stands for no
// MIDI in that direction.
void perform(t_object *x, Block &b, long numChannels, t_lockfreequeue *in = nullptr, t_lockfreequeue *out = nullptr) {
  object_method(x, gensym("perform"), b.channels, arg(numChannels), arg((long)b.left.size()), in, out);
}

// The 64 matches the length of the blocks used throughout this file. useDouble is only a request:
// usingperform64 tells whether it was granted.
void prepare(t_object *x, long useDouble = 0) {
  object_method(x, gensym("prepare"), arg(48000), arg(64), arg(useDouble));
}

// Starting from a zeroed item keeps the unused field at 0, which drain reports as its fourth
// number.
ph::MidiItem item(unsigned char a, unsigned char b, unsigned char c, int offset) {
  ph::MidiItem i{};
  i.bytes[0] = a;
  i.bytes[1] = b;
  i.bytes[2] = c;
  i.offset = offset;
  return i;
}

// Empties the queue. Each row holds the three bytes, the unused field and the offset. The rows are
// sorted, so a test that compares the whole list must sort its expected rows as well.
std::vector<std::vector<int>> drain(t_lockfreequeue *q) {
  std::vector<std::vector<int>> out;
  ph::MidiItem i;
  while (lockfreequeue_pop(q, &i) == 0) out.push_back({i.bytes[0], i.bytes[1], i.bytes[2], i.unused, i.offset});
  std::sort(out.begin(), out.end());
  return out;
}

// Owns its queue and frees it at the end of the scope. It must outlive each perform call it is
// given to and must not be copied, or the queue would be freed twice.
struct Queue {
  t_lockfreequeue *q;
  explicit Queue(long capacity = 64) : q(lockfreequeue_new(capacity, 8)) {}
  ~Queue() { lockfreequeue_free(q); }
};

// ---- creation

TEST_F(PluginHostCreation, AScanOfTheBundleIsCachedAndTheFullPathFindsItWithoutScanning) {
  const juce::File cache = settingsFile("VST3_Scanned_64.xml");
  // With the cache file gone, creation has no choice but to scan. The scan counter runs on from
  // one test to the next, so only its difference from before counts.
  cache.deleteFile();
  const long before = ph::scanCount();
  t_object *x = gain();
  ASSERT_TRUE(x);
  EXPECT_EQ(ph::scanCount(), before + 1);
  ASSERT_TRUE(cache.existsAsFile());
  auto xml = juce::parseXML(cache);
  ASSERT_TRUE(xml);
  EXPECT_EQ(xml->getTagName(), "KNOWNPLUGINS");
  auto *entry = xml->getChildByName("PLUGIN");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->getStringAttribute("name"), "ZelTestGain");
  EXPECT_EQ(entry->getStringAttribute("file"), juce::String(vst3Bundle()));
  EXPECT_FALSE(cache.loadFileAsString().contains("<!DOCTYPE"));
  EXPECT_STREQ(object_attr_getsym(x, gensym("title"))->s_name, "ZelTestGain.vst3");
  release(x);

  // This time the bundle is named by its full path, with no folder id. The unchanged count shows
  // that the entry just written was used, and the title is the path exactly as given.
  t_object *again = make("VST3", "ZelTestGain.vst3", 0, vst3Bundle().c_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(ph::scanCount(), before + 1);
  EXPECT_STREQ(object_attr_getsym(again, gensym("title"))->s_name, vst3Bundle().c_str());
  char *name = nullptr;
  object_method(again, gensym("getpluginname"), &name);
  ASSERT_TRUE(name);
  EXPECT_STREQ(name, "ZelTestGain");
}

TEST_F(PluginHostCreation, AnIdPicksTheTypeOfAFileWithSeveralAndAnUnknownIdTheFirst) {
  struct Row {
    t_atom_long id;
    // Id 22 belongs to the second type. Neither 99 nor 0 matches a type, and both fall back to the
    // first in the file instead of failing.
    const char *name;
  } const rows[] = {{22, "Second"}, {99, "First"}, {0, "First"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.id);
    // Removed for each row, because a type found in the cache is made without opening the file and
    // then has no table of names and ids.
    settingsFile("ZelTest_Scanned_64.xml").deleteFile();
    t_object *x = testPlugin(r.id);
    ASSERT_TRUE(x);
    char *name = nullptr;
    object_method(x, gensym("getpluginname"), &name);
    ASSERT_TRUE(name);
    EXPECT_STREQ(name, r.name);
    // The instrument flag is the first collected type's, which is not one.
    EXPECT_EQ(object_attr_getchar(x, gensym("issynth")), 0);
    // The table maps each type's name to its id and covers the whole file, whichever type was
    // picked.
    t_hashtab *ids = nullptr;
    object_method(x, gensym("getidtab"), &ids);
    ASSERT_TRUE(ids);
    t_atom_long first = 0, second = 0;
    EXPECT_EQ(hashtab_lookuplong(ids, gensym("First"), &first), 0);
    EXPECT_EQ(hashtab_lookuplong(ids, gensym("Second"), &second), 0);
    EXPECT_EQ(first, 11);
    EXPECT_EQ(second, 22);
    release(x);
  }
}

TEST_F(PluginHostCreation, TheCacheFindsATypeByItsIdWithoutScanning) {
  settingsFile("ZelTest_Scanned_64.xml").deleteFile();
  // Each type is created once just to get it into the cache, and released at once. The scans this
  // takes are over before the counter is read.
  release(testPlugin(22));
  release(testPlugin(11));
  const long scans = ph::scanCount();
  struct Row {
    t_atom_long id;
    const char *name;
    char issynth;
  } const rows[] = {{11, "First", 0}, {22, "Second", 1}};
  for (const Row &r : rows) {
    t_object *x = testPlugin(r.id);
    ASSERT_TRUE(x);
    char *name = nullptr;
    object_method(x, gensym("getpluginname"), &name);
    EXPECT_STREQ(name, r.name);
    // From the cache: the cached type's own flag, and no names of the file.
    EXPECT_EQ(object_attr_getchar(x, gensym("issynth")), r.issynth);
    // A value that is neither null nor a real table, so the check below proves that null was
    // written.
    t_hashtab *ids = reinterpret_cast<t_hashtab *>(1);
    object_method(x, gensym("getidtab"), &ids);
    EXPECT_EQ(ids, nullptr);
    release(x);
  }
  EXPECT_EQ(ph::scanCount(), scans);
}

TEST_F(PluginHostCreation, TheFormatNameIgnoresCaseButThePresetTableDoesNot) {
  struct Row {
    const char *format;
    // The number of preset types reported. Both spellings create the plug-in, but "vst3" finds no
    // entry in the preset table, so it reports 0 and savepresetfile writes no file.
    short count;
  } const rows[] = {{"VST3", 1}, {"vst3", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.format);
    t_object *x = make(r.format, "ZelTestGain.vst3", vst3Folder());
    ASSERT_TRUE(x);
    uint32_t types[2] = {0, 0};
    t_symbol *exts[2] = {nullptr, nullptr};
    // Starting from -1 tells a reported zero apart from no answer at all.
    short count = -1;
    object_method(x, gensym("presetfiletypes"), types, exts, &count);
    EXPECT_EQ(count, r.count);
    if (r.count) {
      EXPECT_EQ(types[0], 0x56337073u);  // "V3ps"
      EXPECT_EQ(exts[0], gensym("vst3preset"));
    }
    TempFolder folder;
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname((folder.path() + "/").c_str(), &path, name), 0);
    object_method(x, gensym("savepresetfile"), (void *)"p", arg(path), arg(0));
    EXPECT_EQ(juce::File(folder.path()).getChildFile("p.vst3preset").existsAsFile(), r.count != 0);
    release(x);
  }
}

TEST_F(PluginHostCreation, FailuresPostAndMakeNothing) {
  TempFolder folder;
  // This file exists, so the search for it succeeds and the failure comes later, when no plug-in
  // is found in it. That gives another message than a missing file does.
  juce::File(folder.path()).getChildFile("notaplugin.vst3").replaceWithText("no plug-in here");
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname((folder.path() + "/").c_str(), &path, name), 0);
  struct Row {
    const char *format, *file;
    // Only the unknown format is reported in the owner's name; the other lines are posted without
    // a source.
    bool fromOwner;
    const char *line;
  } const rows[] = {
      {"vst", "ZelTestGain.vst3", true, "vst: not a valid plug-in format"},
      {"VST3", "missing.vst3", false, "missing.vst3: plugin file not found"},
      {"lv2", "missing.lv2", false, "missing.lv2: plugin file not found"},
      {"VST3", "notaplugin.vst3", false, "notaplugin.vst3: no format VST3 exists"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.line);
    // A new console for each row, so that exactly one line can be demanded of each failure.
    TestConsole console;
    EXPECT_EQ(make(r.format, r.file, path), nullptr);
    auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, r.line);
    EXPECT_EQ(lines[0].source, r.fromOwner ? owner() : nullptr);
  }
}

// ---- processing

TEST_F(PluginHostProcessing, PerformBeforePrepareTouchesNeitherBuffersNorQueues) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  Queue in, out;
  // The note must still be waiting afterwards: an unprepared wrapper leaves its input for a later
  // block and doesn't swallow it.
  auto i = item(0x90, 60, 100, 10);
  lockfreequeue_push(in.q, &i);
  Block b(64, 0.75f);
  perform(x, b, 2, in.q, out.q);
  EXPECT_TRUE(std::all_of(b.left.begin(), b.left.end(), [](float v) { return v == 0.75f; }));
  EXPECT_FALSE(lockfreequeue_isempty(in.q));
  EXPECT_TRUE(lockfreequeue_isempty(out.q));
}

TEST_F(PluginHostProcessing, TheGainIsAppliedInPlaceToTheCallersChannels) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  prepare(x);
  direct(x, "setparameter", 0L, 0.25);  // gain 0.5 of 0 to 2
  // Only the second block is checked, so the first may still carry the change of gain. Each pass
  // gets a new block because processing is in place and would otherwise apply the gain twice. 0.8
  // times 0.5 gives 0.4.
  for (int pass = 0; pass < 2; ++pass) {
    Block b(64, 0.8f);
    perform(x, b, 2);
    if (pass == 1) {
      EXPECT_FLOAT_EQ(b.left[0], 0.4f);
      EXPECT_FLOAT_EQ(b.right[63], 0.4f);
    }
  }
}

TEST_F(PluginHostProcessing, FewerChannelsThanThePluginsBusesAreLeftAlone) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  prepare(x);
  // At a gain of 0 a processed block would be silent, so samples that are still 0.5 prove that the
  // plug-in was not run on one channel.
  direct(x, "setparameter", 0L, 0.0);
  Block b(64, 0.5f);
  perform(x, b, 1);
  EXPECT_EQ(b.left[0], 0.5f);
}

TEST_F(PluginHostProcessing, NotesComeBackWithTheirEchoAndTheMarkerAtTheirPositions) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  prepare(x);
  Queue in, out;
  auto on = item(0x90, 60, 100, 10);
  lockfreequeue_push(in.q, &on);
  Block b(64);
  perform(x, b, 2, in.q, out.q);
  EXPECT_TRUE(lockfreequeue_isempty(in.q));
  // Three events come out for the one that went in: the note itself, its echo one key higher at
  // the same offset 10, and the marker at offset 0.
  const std::vector<std::vector<int>> expected = {{0x90, 60, 100, 0, 10}, {0x90, 61, 100, 0, 10}, {0x9F, 0, 1, 0, 0}};
  auto got = drain(out.q);
  auto want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(PluginHostProcessing, QueuedItemsReachThePluginWithTheLengthOfTheirStatus) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  Queue in, out;
  // An item always has room for three bytes, so the length has to come from the status: three for
  // 0x90 and 0xE0, two for 0xC3 and 0xD0, one for 0xF8 and 0xFC. Too many bytes would reach the
  // plug-in as a different message.
  const ph::MidiItem items[] = {item(0x90, 60, 100, 10), item(0xC3, 5, 0, 12), item(0xD0, 7, 0, 13),
                                item(0xF8, 0, 0, 20), item(0xFC, 0, 0, 21), item(0xE0, 1, 2, 30)};
  for (const auto &i : items) lockfreequeue_push(in.q, &i);
  Block b(64);
  perform(x, b, 2, in.q, out.q);
  struct Want {
    std::vector<unsigned char> bytes;
    int position;
  } const want[] = {{{0x90, 60, 100}, 10}, {{0xC3, 5}, 12}, {{0xD0, 7}, 13},
                    {{0xF8}, 20},          {{0xFC}, 21},    {{0xE0, 1, 2}, 30}};
  ASSERT_EQ(seen().midi.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(seen().midi[k].bytes, want[k].bytes) << k;
    EXPECT_EQ(seen().midi[k].position, want[k].position) << k;
  }
  // The input events the plug-in left come back, padded to three bytes.
  auto got = drain(out.q);
  ASSERT_EQ(got.size(), std::size(items));
  EXPECT_NE(std::find(got.begin(), got.end(), std::vector<int>{0xC3, 5, 0, 0, 12}), got.end());
}

TEST_F(PluginHostProcessing, OffsetsOutsideTheBlockAreKeptWithinIt) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  Queue in;
  // A block of 64 frames has positions 0 to 63. So -5 becomes 0, 63 stays, and both 64 and 1 << 30
  // become 63. The events are moved to the nearest end, not dropped, and keep their order.
  const ph::MidiItem items[] = {item(0x90, 1, 1, -5), item(0x90, 2, 1, 63), item(0x90, 3, 1, 64),
                                item(0x90, 4, 1, 1 << 30)};
  for (const auto &i : items) lockfreequeue_push(in.q, &i);
  Block b(64);
  perform(x, b, 2, in.q, nullptr);
  std::vector<int> positions;
  for (const auto &e : seen().midi) positions.push_back(e.position);
  EXPECT_EQ(positions, (std::vector<int>{0, 63, 63, 63}));
}

TEST_F(PluginHostProcessing, EventsAFullOutputQueueDropsAreCountedAndReportedOnce) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  Queue in, out(2);
  long room = 0;
  {
    // How many items a queue made for two really takes is measured on a second queue and not
    // assumed. The expected number of drops, 4 - room, follows from it.
    Queue probe(2);
    auto i = item(0x80, 1, 1, 0);
    while (lockfreequeue_push(probe.q, &i) == 0) ++room;
  }
  setExtraEvents(3);  // with the input event, four a block
  auto on = item(0x90, 60, 100, 1);
  TestConsole console;
  lockfreequeue_push(in.q, &on);
  Block b(64);
  perform(x, b, 2, in.q, out.q);
  EXPECT_EQ((long)drain(out.q).size(), room);
  // The report doesn't have to be there when perform returns, so the message loop is run until it
  // shows up.
  ASSERT_TRUE(ui::pumpUntil([&] { return !console.lines().empty(); }, 2000));
  lockfreequeue_push(in.q, &on);
  // The output queue was emptied above, so this block overflows in the same way. The console must
  // still hold just the first line.
  perform(x, b, 2, in.q, out.q);
  ui::pump(100);
  auto lines = consoleTexts(console);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::to_string(4 - room) + " MIDI events dropped: the output queue was full");
}

TEST_F(PluginHostProcessing, DoublePrecisionOnlyForPluginsThatHaveIt) {
  t_object *vst3 = gain();
  ASSERT_TRUE(vst3);
  EXPECT_EQ(answer(object_method(vst3, gensym("canperform64"))), 0);
  // Double precision is asked for and refused: prepare goes through, but usingperform64 stays 0.
  prepare(vst3, 1);
  EXPECT_EQ(answer(object_method(vst3, gensym("usingperform64"))), 0);
  // A gain of 0 would silence the buffer if perform64 ran. The samples stay at 0.5 through two
  // calls, so the call does nothing for a wrapper that isn't using doubles.
  direct(vst3, "setparameter", 0L, 0.0);
  std::vector<double> l(64, 0.5), r(64, 0.5);
  double *ch[2] = {l.data(), r.data()};
  object_method(vst3, gensym("perform64"), ch, arg(2), arg(64), nullptr, nullptr);
  object_method(vst3, gensym("perform64"), ch, arg(2), arg(64), nullptr, nullptr);
  EXPECT_EQ(l[0], 0.5);

  t_object *mine = testPlugin(11);
  ASSERT_TRUE(mine);
  EXPECT_EQ(answer(object_method(mine, gensym("canperform64"))), 1);
  prepare(mine, 1);
  EXPECT_EQ(answer(object_method(mine, gensym("usingperform64"))), 1);
  direct(mine, "setparameter", 0L, 0.5);
  // The buffers still hold the 0.5 that the calls above left alone. Multiplied by the parameter's
  // 0.5 this gives 0.25.
  object_method(mine, gensym("perform64"), ch, arg(2), arg(64), nullptr, nullptr);
  EXPECT_DOUBLE_EQ(l[0], 0.25);
}

// ---- parameters and programs

TEST_F(PluginHostParameters, SetparameterReachesTheOwnerWithTheSameIndexAndValue) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  // Creation may already have reported changes, and those must not count here.
  changes_.clear();
  direct(x, "setparameter", 1L, 0.5);
  ASSERT_FALSE(changes_.empty());
  EXPECT_EQ(changes_.back(), std::make_pair(1, 0.5f));
  double v = -1;
  direct(x, "getparameter", 1L, &v);
  EXPECT_DOUBLE_EQ(v, 0.5);
}

TEST_F(PluginHostParameters, NamesTextsAndLabelsAreInternedTexts) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  // The rows depend on this: "Hot" is the text of Mode at 1.0, not a fixed name.
  direct(x, "setparameter", 1L, 1.0);
  struct Row {
    const char *method;
    long index;
    const char *text;
  } const rows[] = {{"getparametername", 0, "Gain"},   {"getparametername", 1, "Mode"},
                    {"getparametertext", 1, "Hot"},    {"getparameterlabel", 0, "x"},
                    {"getparametername", 9999, ""},    {"getparametertext", -1, ""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + std::to_string(r.index));
    char *text = nullptr;
    object_method(x, gensym(r.method), arg(r.index), &text);
    ASSERT_TRUE(text);
    EXPECT_STREQ(text, r.text);
    // The same pointer and not just the same letters: the text belongs to the symbol table, so
    // callers neither free it nor lose it to a later call.
    EXPECT_EQ(text, gensym(r.text)->s_name);
  }
}

TEST_F(PluginHostParameters, IndexOfAnExactNameElseMinusOne) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  struct Row {
    const char *name;
    // The whole name must match, including its case; a prefix or an empty name finds nothing.
    t_atom_long index;
  } const rows[] = {{"Gain", 0}, {"Mode", 1}, {"gain", -1}, {"Gai", -1}, {"", -1}};
  for (const Row &r : rows)
    EXPECT_EQ(answer(object_method(x, gensym("getparameterindex"), gensym(r.name))), r.index) << r.name;
}

TEST_F(PluginHostParameters, ValueFromTextAndTheNegativeIndex) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  double v = -5;
  EXPECT_EQ(answer(object_method(x, gensym("getparametervalue_fromtext"), arg(1), (void *)"Hot", &v)), 0);
  EXPECT_DOUBLE_EQ(v, 1.0);
  EXPECT_EQ(answer(object_method(x, gensym("getparametervalue_fromtext"), arg(1), (void *)"Warm", &v)), 0);
  EXPECT_DOUBLE_EQ(v, 0.5);
  // Reset so that the failing call can be seen to leave the caller's value alone. It answers -1,
  // where the calls above answer 0.
  v = -5;
  EXPECT_EQ(answer(object_method(x, gensym("getparametervalue_fromtext"), arg(-1), (void *)"Hot", &v)), -1);
  EXPECT_EQ(v, -5);
}

TEST_F(PluginHostParameters, ProgramsAreNamedAndSet) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  // At least two programs are needed, because the rest of the test uses index 1.
  EXPECT_GE(object_attr_getlong(x, gensym("programcount")), 2);
  char *name = nullptr;
  object_method(x, gensym("getprogramname"), arg(1), &name);
  ASSERT_TRUE(name);
  EXPECT_STREQ(name, "Loud");
  prepare(x);
  object_method(x, gensym("setprogram"), arg(1));
  Block b(64, 0.5f);
  perform(x, b, 2);
  perform(x, b, 2);
  EXPECT_FLOAT_EQ(b.left[0], 2.0f);  // 0.5, doubled twice by the loud program's gain of 2
}

TEST_F(PluginHostParameters, RefreshparametersUpdatesTheCount) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  EXPECT_EQ(object_attr_getlong(x, gensym("parametercount")), 1);
  // The attribute goes on answering 1 until this call, so a count read earlier must be read again
  // after a refresh.
  object_method(x, gensym("refreshparameters"));
  EXPECT_EQ(object_attr_getlong(x, gensym("parametercount")), 2);
}

TEST_F(PluginHostParameters, ALongNameIsCutBeforeACharacterThatWouldNotFit) {
  t_object *x = testPlugin(22);
  ASSERT_TRUE(x);
  char *name = nullptr;
  object_method(x, gensym("getparametername"), arg(1), &name);
  ASSERT_TRUE(name);
  // The limit counts bytes and not characters, which is why the result is also checked to be valid
  // UTF-8.
  EXPECT_EQ(std::strlen(name), 1023u);
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(name, 2000));
  // The shortened name still finds its parameter, so a name handed out by getparametername can be
  // passed back as it is.
  EXPECT_EQ(answer(object_method(x, gensym("getparameterindex"), gensym(name))), 1);
}

TEST_F(PluginHostParameters, LongTextsAreCutBeforeACharacterThatWouldNotFit) {
  // The accented letter takes two bytes and would end at 1025, so the cut falls before it, at
  // 1023. The "b" behind it is lost too, although one byte was still free.
  const juce::String a = juce::String::repeatedString("a", 1023) + juce::String::fromUTF8("\xC3\xA9") + "b";
  EXPECT_EQ(std::strlen(ph::cutUtf8(a, 1024).toRawUTF8()), 1023u);
  // Here the same letter ends exactly at 1024 and stays; only the "b" goes.
  const juce::String b = juce::String::repeatedString("a", 1022) + juce::String::fromUTF8("\xC3\xA9") + "b";
  EXPECT_EQ(std::strlen(ph::cutUtf8(b, 1024).toRawUTF8()), 1024u);
  // The euro sign takes three bytes: 1022 and 3 make 1025, so all of it is left out and 1022 bytes
  // remain.
  const juce::String c = juce::String::repeatedString("a", 1022) + juce::String::fromUTF8("\xE2\x82\xAC");
  EXPECT_EQ(std::strlen(ph::cutUtf8(c, 1024).toRawUTF8()), 1022u);
  EXPECT_EQ(ph::cutUtf8("short", 1024), "short");
}

// ---- presets and state

struct PresetFolder {
  TempFolder folder;
  short path = 0;
  // Turns the temporary folder into the path id that the preset methods take. file() reaches the
  // same folder through JUCE, so results are checked without the wrapper's help.
  PresetFolder() {
    char name[MAX_FILENAME_CHARS];
    path_frompathname((folder.path() + "/").c_str(), &path, name);
  }
  juce::File file(const juce::String &name) const { return juce::File(folder.path()).getChildFile(name); }
};

// Reads the state through the wrapper's text form and decodes it. The text is the caller's to free
// with sysmem_freeptr. No text gives an empty block.
juce::MemoryBlock stateOf(t_object *x) {
  unsigned long size = 0;
  char *text = nullptr;
  object_method(x, gensym("getpresetblobbase64"), arg(0), &size, &text);
  juce::MemoryBlock m;
  if (text) {
    m.fromBase64Encoding(text);
    sysmem_freeptr(text);
  }
  return m;
}

TEST_F(PluginHostPresets, APresetFileHoldsTheWholeStateAndLoadingRestoresIt) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  PresetFolder f;
  direct(x, "setparameter", 0L, 0.75);
  const juce::MemoryBlock saved = stateOf(x);
  ASSERT_GT(saved.getSize(), 0u);
  // A longer file of the same name is cut to the state.
  f.file("mine.vst3preset").replaceWithText(juce::String::repeatedString("x", 5000));
  // Saving adds the extension to the bare name, while loading below is given the complete file
  // name.
  object_method(x, gensym("savepresetfile"), (void *)"mine", arg(f.path), arg(0));
  juce::MemoryBlock onDisk;
  ASSERT_TRUE(f.file("mine.vst3preset").loadFileAsData(onDisk));
  EXPECT_EQ(onDisk, saved);
  // Moved away from the saved value, so that finding 0.75 again can only come from the file.
  direct(x, "setparameter", 0L, 0.1);
  object_method(x, gensym("loadpresetfile"), (void *)"mine.vst3preset", arg(f.path), arg(0));
  double v = 0;
  direct(x, "getparameter", 0L, &v);
  EXPECT_NEAR(v, 0.75, 1e-6);
}

TEST_F(PluginHostPresets, FileNamesKeepTheExtensionAndLoseTrailingDots) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  struct Row {
    std::string given;
    const char *file;  // null: nothing saved
    size_t lines;
  } const rows[] = {
      {"a.vst3preset", "a.vst3preset", 0},
      {"b.", "b.vst3preset", 0},
      {"c..", "c.vst3preset", 0},
      {"d.vst3preset.x", "d.vst3preset.x.vst3preset", 0},
      {"", nullptr, 0},
      {std::string(300, 'n'), nullptr, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.given.substr(0, 20));
    // A new folder for each row, so that the single file found must be the one just saved.
    PresetFolder f;
    TestConsole console;
    object_method(x, gensym("savepresetfile"), (void *)r.given.c_str(), arg(f.path), arg(0));
    auto files = juce::File(f.folder.path()).findChildFiles(juce::File::findFiles, false);
    if (r.file) {
      ASSERT_EQ(files.size(), 1);
      EXPECT_EQ(files[0].getFileName(), r.file);
    } else {
      EXPECT_EQ(files.size(), 0);
    }
    EXPECT_EQ(console.lines().size(), r.lines);
  }
}

TEST_F(PluginHostPresets, ABankOfAFormatWithoutBanksIsSavedAsAPresetFile) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  PresetFolder f;
  // The last argument asks for a bank. The result has the name and the content of an ordinary
  // preset, and the request doesn't fail.
  object_method(x, gensym("savepresetfile"), (void *)"all", arg(f.path), arg(1));
  auto files = juce::File(f.folder.path()).findChildFiles(juce::File::findFiles, false);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].getFileName(), "all.vst3preset");
  juce::MemoryBlock onDisk;
  ASSERT_TRUE(files[0].loadFileAsData(onDisk));
  EXPECT_EQ(onDisk, stateOf(x));
}

TEST_F(PluginHostPresets, TheStateAsTextIsJucesFormAndRestores) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  direct(x, "setparameter", 0L, 0.3);
  unsigned long size = 0;
  char *text = nullptr;
  object_method(x, gensym("getpresetblobbase64"), arg(0), &size, &text);
  ASSERT_TRUE(text);
  // The reported size includes the terminating zero.
  EXPECT_EQ(size, std::strlen(text) + 1);
  const juce::MemoryBlock state = stateOf(x);
  // The text starts with the number of decoded bytes and a dot; the encoded characters follow.
  EXPECT_TRUE(juce::String(text).startsWith(juce::String((int)state.getSize()) + "."));
  direct(x, "setparameter", 0L, 0.9);
  object_method(x, gensym("setpresetblobbase64"), arg(0), text);
  // Freed before the value is read back: the state has to be taken over during the call and may
  // not depend on the caller's text later.
  sysmem_freeptr(text);
  double v = 0;
  direct(x, "getparameter", 0L, &v);
  EXPECT_NEAR(v, 0.3, 1e-6);
}

TEST_F(PluginHostPresets, TextThatDoesNotDecodeLeavesTheStateAsItWas) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  const juce::MemoryBlock before = stateOf(x);
  // No dot, a count without its characters, characters outside the
  // alphabet, too few and too many characters for the count.
  for (const char *bad : {"abc", "12.", "5.!!!!!!", "3.AAA", "3.AAAAA", "x3.AAAA"}) {
    SCOPED_TRACE(bad);
    TestConsole console;
    object_method(x, gensym("setpresetblobbase64"), arg(0), (void *)bad);
    EXPECT_EQ(stateOf(x), before);
    EXPECT_EQ(console.lines().size(), 1u);
  }
}

TEST_F(PluginHostPresets, NoUserPresetsOnThisSystem) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  EXPECT_EQ(object_attr_getchar(x, gensym("savesuserpresets")), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("presetcount")), 0);
  // Set to something other than null, so the check shows that getpresetname clears it when there
  // is no such preset.
  char *name = (char *)"unset";
  object_method(x, gensym("getpresetname"), arg(0), &name);
  EXPECT_EQ(name, nullptr);
}

// ---- channels

TEST_F(PluginHostChannels, OneInputSetsTheMonoLayout) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  EXPECT_EQ(object_attr_getlong(x, gensym("numinputs")), 2);
  // Only the input side changes: the total and the main bus both drop to 1, while the outputs stay
  // at 2.
  EXPECT_EQ(object_attr_setlong(x, gensym("numinputs"), 1), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("numinputs")), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("nummaininputs")), 1);
  EXPECT_EQ(object_attr_getlong(x, gensym("numoutputs")), 2);
  EXPECT_EQ(object_attr_getlong(x, gensym("nummainoutputs")), 2);
}

TEST_F(PluginHostChannels, ACountThePluginRefusesIsLogged) {
  t_object *x = gain();
  ASSERT_TRUE(x);
  struct Row {
    const char *attr;
    t_atom_long n;
    const char *line;
  } const rows[] = {{"numinputs", 0, "could not set 0 inputs\n"}, {"numoutputs", -3, "could not set -3 outputs\n"}};
  for (const Row &r : rows) {
    // The scratch kernel silences the log; this test reads it.
    const std::string was = std::getenv("ZEL_LOGGING") ? std::getenv("ZEL_LOGGING") : "";
    // An unset variable and an empty one are both remembered as an empty text, and both end up
    // unset after the row.
    unsetenv("ZEL_LOGGING");
    std::string logged;
    {
      LogCapture log;
      // A refused count answers -1, and the number appears in the log just as it was given, even
      // when negative.
      EXPECT_EQ(object_attr_setlong(x, gensym(r.attr), r.n), -1);
      logged = log.take();
    }
    if (!was.empty()) setenv("ZEL_LOGGING", was.c_str(), 1);
    EXPECT_NE(logged.find(r.line), std::string::npos) << r.line;
  }
  EXPECT_EQ(object_attr_getlong(x, gensym("numinputs")), 2);
}

TEST_F(PluginHostChannels, APluginWithoutInputBusesAnswersZeroAndKeepsItsLayout) {
  t_object *x = testPlugin(22);
  ASSERT_TRUE(x);
  // This answers 0 although nothing changes: having no input bus to set counts as success, unlike
  // a count that the plug-in refuses.
  EXPECT_EQ(object_attr_setlong(x, gensym("numinputs"), 1), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("numinputs")), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("nummaininputs")), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("numoutputs")), 2);
}

// ---- the play head

TEST_F(PluginHostPlayHead, TheRecordsOffsetsAreTheFrameworksStruct) {
  // These constants describe the layout of the transport record on the wrapper's side. If a field
  // of the struct moves without them, values would be read from the wrong place, and this test is
  // what notices.
  EXPECT_EQ(sizeof(t_zelaudio_transport), ph::transport::kSize);
  EXPECT_EQ(offsetof(t_zelaudio_transport, position), ph::transport::kPosition);
  EXPECT_EQ(offsetof(t_zelaudio_transport, numerator), ph::transport::kNumerator);
  EXPECT_EQ(offsetof(t_zelaudio_transport, denominator), ph::transport::kDenominator);
  EXPECT_EQ(offsetof(t_zelaudio_transport, beat), ph::transport::kBeat);
  EXPECT_EQ(offsetof(t_zelaudio_transport, beatposition), ph::transport::kBeatOffset);
  EXPECT_EQ(offsetof(t_zelaudio_transport, playing), ph::transport::kPlaying);
  EXPECT_EQ(offsetof(t_zelaudio_transport, flags), ph::transport::kFlags);
  EXPECT_EQ(offsetof(t_zelaudio_transport, tempo), ph::transport::kTempo);
}

TEST_F(PluginHostPlayHead, ThePluginSeesTheOwnersTransport) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  t_zelaudio_transport t{};
  t.flags = ZELAUDIO_TRANSPORT_POSITION | ZELAUDIO_TRANSPORT_TEMPO;
  // Beat 3 with 0.5 beyond it is 2.5 beats into the bar, so the bar began at 6.5 - 2.5 = 4.0. At
  // 120 beats a minute 6.5 beats last 3.25 seconds, which is 156000 samples at 48000.
  t.position = 6.5;
  t.beat = 3;
  t.beatposition = 0.5;
  t.tempo = 120;
  t.numerator = 3;
  t.denominator = 8;
  owner_->sr = 48000;
  owner_->record = &t;
  Block b(64);
  perform(x, b, 2);
  // Filled in by the test plug-in during perform. It has to be checked before it is read through,
  // since it is empty when the wrapper supplied no position.
  ASSERT_TRUE(seen().position);
  const auto &p = *seen().position;
  EXPECT_DOUBLE_EQ(*p.getPpqPosition(), 6.5);
  EXPECT_DOUBLE_EQ(*p.getPpqPositionOfLastBarStart(), 4.0);
  EXPECT_DOUBLE_EQ(*p.getTimeInSeconds(), 3.25);
  EXPECT_EQ(*p.getTimeInSamples(), 156000);
  EXPECT_DOUBLE_EQ(*p.getBpm(), 120.0);
  // Without flag 4 the signature is 4/4.
  EXPECT_EQ(p.getTimeSignature()->numerator, 4);
  EXPECT_EQ(p.getTimeSignature()->denominator, 4);
  EXPECT_DOUBLE_EQ(*p.getEditOriginTime(), 0.0);
  EXPECT_FALSE(p.getLoopPoints());
  EXPECT_FALSE(p.getIsPlaying());
}

TEST_F(PluginHostPlayHead, FlagsChooseWhatThePluginSees) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  struct Row {
    int64_t flags;
    int64_t playing;
    t_atom_long legacy;
    int numerator, denominator;
    double bpm;
    bool position, isPlaying;
  } const rows[] = {
      {0, 1, 1, 4, 4, 120, false, false},
      {ZELAUDIO_TRANSPORT_TIMESIG, 0, 0, 7, 8, 120, false, false},
      {ZELAUDIO_TRANSPORT_TEMPO, 0, 0, 4, 4, 90, false, false},
      {ZELAUDIO_TRANSPORT_PLAYING, 1, 0, 4, 4, 120, false, true},
      {ZELAUDIO_TRANSPORT_PLAYING, 0, 1, 4, 4, 120, false, true},
      {ZELAUDIO_TRANSPORT_PLAYING, 0, 0, 4, 4, 120, false, false},
      {ZELAUDIO_TRANSPORT_POSITION, 0, 0, 4, 4, 120, true, false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.flags);
    t_zelaudio_transport t{};
    t.flags = r.flags;
    t.playing = r.playing;
    t.numerator = 7;
    // Its upper 32 bits hold 5 and its lower ones 8; reading all 64 would give a huge denominator.
    t.denominator = (int64_t)0x500000008;  // the low half counts
    t.tempo = 90;
    t.position = 2;
    t.beat = 1;
    owner_->legacytransport = r.legacy;
    owner_->record = &t;
    // Cleared so that a position left by the row before can't pass for this one's.
    seen().position.reset();
    Block b(64);
    perform(x, b, 2);
    ASSERT_TRUE(seen().position);
    const auto &p = *seen().position;
    EXPECT_EQ(p.getTimeSignature()->numerator, r.numerator);
    EXPECT_EQ(p.getTimeSignature()->denominator, r.denominator);
    EXPECT_DOUBLE_EQ(*p.getBpm(), r.bpm);
    // The musical position and the time in samples come and go together with the position flag.
    EXPECT_EQ(p.getPpqPosition().hasValue(), r.position);
    EXPECT_EQ(p.getTimeInSamples().hasValue(), r.position);
    EXPECT_EQ(p.getIsPlaying(), r.isPlaying);
  }
}

TEST_F(PluginHostPlayHead, WithoutARecordThePluginSeesNoPosition) {
  t_object *x = testPlugin();
  ASSERT_TRUE(x);
  prepare(x);
  owner_->record = nullptr;
  Block b(64);
  perform(x, b, 2);
  // The plug-in did ask and got nothing, which differs from never having asked.
  EXPECT_TRUE(seen().askedPosition);
  EXPECT_FALSE(seen().position);
}

// ---- freeing

TEST_F(PluginHostCreation, FreeingReleasesAPreparedInstance) {
  struct Row {
    bool prepared;
    // The number of times the plug-in was told to release its resources: once after prepare, and
    // not at all if it was never prepared. It is deleted once in both cases.
    int released;
  } const rows[] = {{true, 1}, {false, 0}};
  for (const Row &r : rows) {
    // The counters are shared by all test plug-ins, so each row starts them afresh.
    seen() = Seen();
    t_object *x = testPlugin();
    ASSERT_TRUE(x);
    if (r.prepared) prepare(x);
    release(x);
    EXPECT_EQ(seen().released, r.released);
    EXPECT_EQ(seen().deleted, 1);
  }
}

}  // namespace
}  // namespace zel::test::pluginhost
