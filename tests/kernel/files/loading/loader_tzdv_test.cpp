// Device documents through the document loader: the device type recorded
// in the device load context, annotations skipped, damaged and misordered
// blocks refused without over-reading, frozen devices loaded from their
// collective, the application's version check, and the device's own
// patcher told apart from its sub-patchers.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/files/collective_volume_internal.h"
#include "kernel/files/devicedoc_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/files/loading/devicedoc_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "zel/zel.h"

namespace {

using zel::test::devSeen;
using zel::test::tzdvBlock;
using zel::test::tzdvDocument;

// Builds device documents as byte strings with tzdvBlock and tzdvDocument, writes them under dev/
// and sends them through lowload_type, then checks what the load left behind. The boxes in the
// JSON are devprobe objects, and a probe's view of the load in progress is read back from
// devSeen(), a list shared across loads and tests that has to be cleared wherever a test counts
// from zero. Frozen devices take one more step: collectiveOf makes a real collective file whose
// bytes become the ptch data. Two tests go below lowload_type and call the block reader and the
// data loader directly.
const char kProbeJson[] =
    "{\"patcher\":{\"boxes\":[{\"box\":{\"zelclass\":\"newobj\",\"text\":\"devprobe top\",\"varname\":\"top\"}}]}}";

// The argument is pasted in as raw JSON, so callers pass a whole object such as {"major":9}, or {}
// for an appversion with no numbers in it.
std::string withVersion(const std::string &appversion) {
  return "{\"patcher\":{\"appversion\":" + appversion +
         ",\"boxes\":[{\"box\":{\"zelclass\":\"newobj\",\"text\":\"devprobe top\"}}]}}";
}

// Packs the first character into the top byte, the order the recorded type is compared in. The
// casts to unsigned char keep a character above 0x7f from being sign-extended over the bytes
// beside it. The text must have at least four characters.
t_fourcc code(const char *text) {
  return (t_fourcc)(unsigned char)text[0] << 24 | (t_fourcc)(unsigned char)text[1] << 16 |
         (t_fourcc)(unsigned char)text[2] << 8 | (t_fourcc)(unsigned char)text[3];
}

class DeviceDoc : public zel::test::LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    zel::test::devprobeClass();
    // The list outlives a single test, so it is emptied here as well as in TearDown; otherwise
    // indexes such as devSeen()[0] could point at an entry from an earlier load.
    devSeen().clear();
    mkdirs("dev");
  }
  void TearDown() override {
    devSeen().clear();
    // Patchers first: they let go of the collectives they keep.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
    // The pointers are dangling once the loop above has freed them, so the list is emptied before
    // the base class does its own teardown.
    owned_.clear();
    while (!zel::collective::openList().empty()) xpcoll_free(zel::collective::openList().front());
    LoaderWorld::TearDown();
  }

  // Writes the bytes as dev/<name> and loads them as a device document.
  t_object *loadBytes(const std::string &bytes, const std::string &name = "device.tzdv") {
    // Loads that keep the default name write to the same device.tzdv, so a table of rows replaces
    // the file from one row to the next. Tests that compare two documents pass separate names.
    zel::test::writeBytes(real("dev/" + name), bytes);
    // A refused load comes back through own as nullptr, which is what the refusal tests compare
    // against.
    return own(static_cast<t_object *>(lowload_type(name.c_str(), id("dev"), type("tzdv"), 0, nullptr, 0)));
  }

  // The bytes of a collective whose main patcher (flag 16) is the JSON.
  std::string collectiveOf(const std::string &json) {
    mkdirs("coll");
    zel::test::writeCollective("frozen.zlf", id("coll"), "device.zelpat", type("JSON"), json, 16);
    // The file is read back as plain bytes because a frozen device carries the collective inside
    // its ptch block, not as a file beside it.
    return zel::test::readFile(real("coll/frozen.zlf"));
  }

  static std::string fixture(const std::string &name) {
    // ZEL_TEST_FIXTURES must be set in the environment, since getenv gives null for an unset
    // variable and a std::string cannot be built from null.
    return std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/devices/" + name;
  }
};

TEST_F(DeviceDoc, DeviceTypeIsRecordedFirstByteMostSignificantOnlyForTheFiveTypes) {
  // Five rows expect a recorded type and three do not. The last three still expect a patcher, so
  // an unrecorded type is not a reason to refuse the document.
  struct Row {
    const char *bytes;
    bool recorded;
  } rows[] = {{"iiii", true}, {"aaaa", true}, {"mmmm", true}, {"nagg", true},
              {"natt", true}, {"gagn", false}, {"wxyz", false}, {"\0\0\0\0", false}};
  for (const Row &row : rows) {
    // The length of 4 is given outright because the row of NUL bytes would otherwise become an
    // empty string; the document built below needs it for the same reason.
    SCOPED_TRACE(std::string(row.bytes, 4));
    devSeen().clear();
    t_object *patcher = loadBytes(tzdvDocument(std::string(row.bytes, 4), kProbeJson));
    ASSERT_NE(patcher, nullptr) << "a device type outside the five still loads";
    ASSERT_EQ(devSeen().size(), 1u);
    const zel::test::DevSeen &seen = devSeen()[0];
    EXPECT_TRUE(seen.hasInfo);
    EXPECT_EQ(seen.hasType, row.recorded);
    // With hasType false there is no recorded type to compare, so the value is looked at only in
    // the rows that expect one.
    if (row.recorded) {
      EXPECT_EQ((t_fourcc)seen.type, code(row.bytes));
    }
    EXPECT_EQ(seen.name, gensym("device.tzdv"));
    EXPECT_EQ(seen.frozen, 0);
  }
  // Pins the byte order with a number: 'i' is 0x69, so four of them give 0x69696969 whichever end
  // comes first, while "nagg" and "natt" in the rows above do depend on the order.
  EXPECT_EQ(code("iiii"), 0x69696969u);
}

TEST_F(DeviceDoc, FixtureWithAnnotationLoadsItsPatcherAndTellsTheDevicePatcherFromItsSubpatchers) {
  std::filesystem::copy_file(fixture("instrument.tzdv"), real("dev/instrument.tzdv"));
  auto *patcher = own(static_cast<t_object *>(lowload_type("instrument.tzdv", id("dev"), type("tzdv"), 0, nullptr, 0)));
  ASSERT_NE(patcher, nullptr) << dump();
  EXPECT_EQ(object_classname(patcher), gensym("jpatcher"));
  // Two probes answer in load order, the one in the device's own patcher first and the one in the
  // sub-patcher second, so the indexes below tell them apart.
  ASSERT_EQ(devSeen().size(), 2u);
  EXPECT_EQ(devSeen()[0].tag, "top");
  EXPECT_EQ(devSeen()[0].isDevicePatcher, 1) << "the first patcher asked about is the device's";
  EXPECT_EQ(devSeen()[1].tag, "sub");
  EXPECT_EQ(devSeen()[1].isDevicePatcher, 0) << "a sub-patcher is not";
  EXPECT_EQ((t_fourcc)devSeen()[1].type, code("iiii"));

  // The patcher's extension store got the document's entries.
  void *value = nullptr;
  ASSERT_EQ(object_obex_lookup(patcher, gensym("###pluginvol###"), reinterpret_cast<t_object **>(&value)), 0);
  // The entry is a volume number stored in a pointer-sized slot, not an object, so it is cast back
  // to an integer and must not be dereferenced or freed.
  EXPECT_EQ((short)(t_ptr_int)value, id("dev"));
  ASSERT_EQ(object_obex_lookup(patcher, gensym("###pluginfilename###"), reinterpret_cast<t_object **>(&value)), 0);
  // The file name is stored as a symbol, and equal names share one symbol, so comparing the
  // pointers is enough.
  EXPECT_EQ(value, gensym("instrument.tzdv"));

  // Once the load is over there is no device load to belong to.
  EXPECT_EQ(fileutils_is_lowload_tzdv(patcher), 0);
  // The context that the probes saw during the load must be gone by now; a leftover one would make
  // later, ordinary patchers look like part of this device.
  EXPECT_EQ(fileutils_get_tzdv_info(), nullptr);
}

TEST_F(DeviceDoc, AnnotationChangesNothing) {
  t_object *plain = loadBytes(tzdvDocument("aaaa", kProbeJson), "plain.tzdv");
  t_object *annotated = loadBytes(tzdvDocument("aaaa", kProbeJson, "some words"), "annotated.tzdv");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(annotated, nullptr);
  EXPECT_EQ(jpatcher_get_count(annotated), jpatcher_get_count(plain));
  // The list is not cleared between the two loads, so entry 0 comes from the plain document and
  // entry 1 from the annotated one.
  ASSERT_EQ(devSeen().size(), 2u);
  EXPECT_EQ(devSeen()[1].type, devSeen()[0].type);
}

TEST_F(DeviceDoc, MisorderedOrMissingBlocksDoNotLoad) {
  // The rows break the block order, leave a block out, give tzpf fewer than its 4 bytes, or claim
  // lengths past the end. The huge lengths also catch arithmetic that wraps: 0xffffffff plus 1 is
  // 0 in 32 bits, so a check that adds to the length before comparing could take it for a small
  // block. The row cut inside a length has 4 tag bytes and only 2 of the length's bytes.
  struct Row {
    const char *why;
    std::string bytes;
  } rows[] = {
      {"ptch before tzpf", tzdvBlock("ptch", kProbeJson) + tzdvBlock("tzpf", "aaaa")},
      {"no tzpf", tzdvBlock("anno", "x") + tzdvBlock("ptch", kProbeJson)},
      {"no ptch", tzdvBlock("tzpf", "aaaa") + tzdvBlock("anno", "x")},
      {"tzpf shorter than 4 bytes", tzdvBlock("tzpf", "aa") + tzdvBlock("ptch", kProbeJson)},
      {"empty file", ""},
      {"cut inside a length", std::string("tzpf\x04\x00", 6)},
      {"ptch longer than the file", tzdvBlock("tzpf", "aaaa") + tzdvBlock("ptch", kProbeJson, 0xfffffff0)},
      {"skipped block longer than the file", tzdvBlock("tzpf", "aaaa") + tzdvBlock("anno", "x", 0x7fffffff) +
                                                 tzdvBlock("ptch", kProbeJson)},
      {"tzpf longer than the file", tzdvBlock("tzpf", "aaaa", 0xffffffff)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(loadBytes(row.bytes), nullptr);
    // No probe was made, so the refusal came before any box of the patcher existed, even in rows
    // whose ptch block is itself well formed.
    EXPECT_TRUE(devSeen().empty());
  }
  // These refusals are silent: the caller learns of them from the null result alone.
  EXPECT_TRUE(console.lines().empty()) << dump();

  // The fixture with its blocks the wrong way round.
  std::filesystem::copy_file(fixture("reversed.tzdv"), real("dev/reversed.tzdv"));
  EXPECT_EQ(lowload_type("reversed.tzdv", id("dev"), type("tzdv"), 0, nullptr, 0), nullptr);
}

TEST_F(DeviceDoc, NextBlockSkipsOtherTagsOrTakesAnyAndRefusesLengthsPastTheEnd) {
  // The last block holds one byte but claims 1000, so a reader that trusted the length would run
  // far past the end of the string.
  std::string bytes = tzdvBlock("anno", "abc") + tzdvBlock("ptch", "hello") + tzdvBlock("tzpf", "x", 1000);
  t_filehandle f = nullptr;
  // The file handle reads straight from the string's memory, so bytes has to stay alive and
  // unchanged until sysfile_close.
  ASSERT_EQ(sysfile_openptrsize(&bytes[0], bytes.size(), 0, &f), 0);
  // The tag goes both ways: it names the wanted block going in and holds the tag that was found
  // coming out.
  t_fourcc tag = code("ptch");
  uint32_t length = 0;
  t_handle h = nullptr;
  ASSERT_EQ(loader_loadtzdv_nextblock_oftype(f, &tag, &length, &h), 0);
  EXPECT_EQ(tag, code("ptch"));
  EXPECT_EQ(length, 5u);
  ASSERT_NE(h, nullptr);
  // The string is built from the handle's size, not up to a terminator, so this also proves that
  // the handle holds exactly the 5 bytes of data.
  EXPECT_EQ(std::string(*h, sysmem_handlesize(h)), "hello");
  // The caller owns the handle it was given. Setting h to null afterwards makes the later null
  // check meaningful.
  sysmem_freehandle(h);
  h = nullptr;

  // Tag 0 takes the next block; its length reaches past the end, and no
  // block is asked for: the one allocation primed to fail is still there.
  tag = 0;
  // A marker value that no block here has as its length, so an untouched 7 shows that the failed
  // call wrote nothing.
  length = 7;
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(loader_loadtzdv_nextblock_oftype(f, &tag, &length, &h), -1);
  void *probe = sysmem_newptr(8);
  // Disarms the failure whether or not the probe used it up, so that it cannot hit the calls
  // further down.
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(probe, nullptr) << "the refused length allocated nothing";
  sysmem_freeptr(probe);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(tag, 0u) << "nothing is handed back on failure";
  EXPECT_EQ(length, 7u);

  // From the start again, tag 0 gives the first block.
  sysfile_setpos(f, SYSFILE_FROMSTART, 0);
  ASSERT_EQ(loader_loadtzdv_nextblock_oftype(f, &tag, &length, &h), 0);
  EXPECT_EQ(tag, code("anno"));
  EXPECT_EQ(std::string(*h, sysmem_handlesize(h)), "abc");
  sysmem_freehandle(h);
  sysfile_close(f);
}

TEST_F(DeviceDoc, FrozenDeviceLoadsFromTheCollectivesMainPatcherWhichThePatcherKeeps) {
  const std::string coll = collectiveOf(kProbeJson);
  // Checks the fixture first: without this signature the bytes would not stand for a frozen device
  // and the rest would prove nothing.
  ASSERT_EQ(coll.substr(0, 4), "zl@c");
  t_object *patcher = loadBytes(tzdvDocument("mmmm", coll), "frozen.tzdv");
  ASSERT_NE(patcher, nullptr) << dump();
  ASSERT_EQ(devSeen().size(), 1u);
  const zel::test::DevSeen &seen = devSeen()[0];
  EXPECT_EQ(seen.frozen, 1);
  ASSERT_NE(seen.collective, nullptr);
  EXPECT_EQ(seen.name, gensym("frozen.tzdv"));

  t_object *vol = nullptr, *collective = nullptr;
  ASSERT_EQ(object_obex_lookup(patcher, gensym("vol"), &vol), 0);
  ASSERT_EQ(object_obex_lookup(patcher, gensym("collective"), &collective), 0);
  EXPECT_EQ(collective, seen.collective);
  const short volume = (short)(t_ptr_int)vol;
  EXPECT_GT(volume, 0);
  // Still open: the patcher holds it; it closes with the patcher.
  EXPECT_EQ(reinterpret_cast<t_object *>(xpcoll_fromvolid(volume)), collective);
  EXPECT_EQ(xpcoll_getvol(reinterpret_cast<t_xpcoll *>(collective)), volume);
  freeobject(patcher);
  // The patcher was freed by hand to watch its collective close, so it must leave the owned list
  // or TearDown would free it a second time.
  owned_.clear();
  EXPECT_EQ(xpcoll_fromvolid(volume), nullptr);
}

TEST_F(DeviceDoc, FrozenDeviceWithoutMainPatcherOrBrokenCollectiveGivesNone) {
  mkdirs("coll");
  // Flag 0 in place of 16 leaves the collective valid but without a main patcher.
  zel::test::writeCollective("nomain.zlf", id("coll"), "notes.txt", type("TEXT"), "text", 0);
  const std::string nomain = zel::test::readFile(real("coll/nomain.zlf"));
  EXPECT_EQ(loadBytes(tzdvDocument("aaaa", nomain), "nomain.tzdv"), nullptr);
  // Only the collective's signature, then garbage.
  EXPECT_EQ(loadBytes(tzdvDocument("aaaa", nomain.substr(0, 12)), "cut.tzdv"), nullptr);
  EXPECT_TRUE(zel::collective::openList().empty()) << "nothing stays open";
}

TEST_F(DeviceDoc, VersionCheckRunsOnlyWithAppversionAndARefusalGivesNone) {
  // Stands in for the application: it lists the version numbers it was asked about, and refuses
  // them once refuseVersions is set.
  zel::test::AppStandIn app;
  ASSERT_NE(loadBytes(tzdvDocument("aaaa", kProbeJson), "none.tzdv"), nullptr);
  EXPECT_TRUE(app.versions.empty()) << "no appversion, no check";

  ASSERT_NE(loadBytes(tzdvDocument("aaaa", withVersion("{\"major\":8,\"minor\":6,\"revision\":2}")), "v.tzdv"),
            nullptr);
  ASSERT_EQ(app.versions.size(), 1u);
  EXPECT_EQ(app.versions[0], (std::vector<t_atom_long>{8, 6, 2}));

  // An empty appversion still counts as present, so the check runs, with 5, 1 and 8 in place of
  // the three numbers.
  ASSERT_NE(loadBytes(tzdvDocument("aaaa", withVersion("{}")), "empty.tzdv"), nullptr);
  ASSERT_EQ(app.versions.size(), 2u);
  EXPECT_EQ(app.versions[1], (std::vector<t_atom_long>{5, 1, 8})) << "missing numbers";

  app.refuseVersions = true;
  // The earlier loads in this test left their probes in the list, which must be empty for the last
  // check to mean anything.
  devSeen().clear();
  EXPECT_EQ(loadBytes(tzdvDocument("aaaa", withVersion("{\"major\":9}")), "refused.tzdv"), nullptr);
  // The count rises from 2 to 3, so the null result came with the application having been asked.
  EXPECT_EQ(app.versions.size(), 3u);
  EXPECT_TRUE(devSeen().empty()) << "no patcher was made";

  // A refused frozen device closes its collective.
  EXPECT_EQ(loadBytes(tzdvDocument("aaaa", collectiveOf(withVersion("{\"major\":9}"))), "rf.tzdv"), nullptr);
  EXPECT_TRUE(zel::collective::openList().empty());
}

TEST_F(DeviceDoc, DataWithoutTableStillGetsTheCollectiveEntries) {
  const std::string coll = collectiveOf(kProbeJson);
  // Called directly, without lowload_type around it and with no table to fill, so no device load
  // is in progress while the probe is made.
  auto *patcher = own(lowload_jpatcher_fromtzdv_data(gensym("x.tzdv"), coll.data(), (long)coll.size(), nullptr));
  ASSERT_NE(patcher, nullptr);
  t_object *vol = nullptr;
  EXPECT_EQ(object_obex_lookup(patcher, gensym("vol"), &vol), 0);
  EXPECT_GT((t_ptr_int)vol, 0);
  ASSERT_EQ(devSeen().size(), 1u);
  EXPECT_FALSE(devSeen()[0].hasInfo) << "outside a device load";
  EXPECT_EQ(devSeen()[0].isDevicePatcher, 0);

  // No data: an empty patcher.
  auto *empty = own(lowload_jpatcher_fromtzdv_data(gensym("x.tzdv"), nullptr, 0, nullptr));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(jpatcher_get_count(empty), 0);
}

TEST_F(DeviceDoc, LoadKeepsAnOuterBulkCache) {
  // Opens a bulk load around the device load, as a caller loading many files would. Only the
  // matching end may free the cache, which the checks before and after that call tell apart.
  jpatcher_bulk_load_begin();
  ASSERT_NE(loadBytes(tzdvDocument("aaaa", kProbeJson)), nullptr);
  EXPECT_TRUE(zel::files::loader::jsonCacheExists()) << "the device load made no cache of its own to free";
  jpatcher_bulk_load_end();
  EXPECT_FALSE(zel::files::loader::jsonCacheExists());
}

}  // namespace
