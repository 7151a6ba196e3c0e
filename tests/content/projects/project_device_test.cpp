// Device projects: the project a device document carries in its patcher,
// the host's device classes, the device type and the development path,
// exporting a project as a device document and archiving a device.
#include <cstring>
#include <filesystem>

#include "content/packages/zelzlib.h"
#include "content/projects/projectstate_testing.h"
#include "kernel/core/interface_defaults.h"
#include "tests/content/projects/project_testing.h"
#include "tests/kernel/files/loading/devicedoc_testing.h"
#include "zel/collective.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/service_tables.h"
#include "zel/trelo.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;
namespace fs = std::filesystem;

// Builds device documents and patchers on the spot and follows them through loading, exporting and
// archiving. DeviceWiring passes the kernel's request for a device's project on to the project
// functions, so that loading a document gives its patcher a project, and DeviceDialogs answers the
// save dialog from a queue. DeviceProjects holds both and owns the patchers, and Exporting adds an
// ordinary project, "Song", to export from. Document types are four letters packed with the first
// in the top byte, so "tzdv" becomes 0x747a6476.
t_fourcc code(const char *t) {
  return (t_fourcc)(unsigned char)t[0] << 24 | (t_fourcc)(unsigned char)t[1] << 16 |
         (t_fourcc)(unsigned char)t[2] << 8 | (t_fourcc)(unsigned char)t[3];
}

// The save dialog, answered in turn; none left: cancelled.
class DeviceDialogs : public zel::DefaultDialogInterface {
 public:
  // In force from construction to destruction, so as a fixture member it covers one test and
  // cannot be called after it is gone.
  DeviceDialogs() { set_dialog_interface(this); }
  ~DeviceDialogs() { set_dialog_interface(nullptr); }
  struct Choice {
    std::string name;
    short path;
  };
  std::vector<Choice> choices;
  std::vector<std::string> offered;
  std::string prompt;
  void saveas_promptset(const char *t) override { prompt = t ? t : ""; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *, const t_fourcc *, short) override {
    // The buffer brings in the proposed name and takes out the chosen one, so the proposal has to
    // be recorded before it is overwritten.
    offered.push_back(n);
    // A result other than 0 means cancelled; a test that expects no dialog simply queues no
    // answer.
    if (choices.empty()) return 1;
    std::strcpy(n, choices.front().name.c_str());
    *p = choices.front().path;
    choices.erase(choices.begin());
    return 0;
  }
};

// The kernel asks for a device's project through its service table, as the
// application sets it.
class DeviceWiring : public zel::DefaultProjectInterface {
 public:
  DeviceWiring() { set_project_interface(this); }
  ~DeviceWiring() { set_project_interface(nullptr); }
  t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) override {
    // The leading colons are needed: without them the name would find this method, and it would
    // call itself without end.
    return ::project_newfrompatcherdictionary(patcher, d);
  }
  t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) override {
    // Global scope for the same reason as above.
    return ::project_newfromdevicepatcher(s, patcher);
  }
};

// Stand-ins of the host's device classes: only their names count.
t_class *hostClass(const char *name) {
  // A class stays registered for the whole process, so one made by an earlier test is found and
  // used again.
  t_class *c = class_findbyname(ps_nobox, gensym(name));
  if (c) return c;
  // The constructor gives null because it is not meant to run: objects are made with object_alloc,
  // which needs only the size.
  c = class_new(name, zel::asMethod(+[]() -> void * { return nullptr; }), nullptr, sizeof(t_object), nullptr, 0);
  class_register(ps_nobox, c);
  return c;
}

// The smallest patcher text the tests load: a version and no boxes.
const char kPatcherJson[] = "{\"patcher\":{\"fileversion\":1,\"boxes\":[]}}";

class DeviceProjects : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    zel::zlib::registerClass();
    mkdirs("F/dev");
    mkdirs("out");
  }
  void TearDown() override {
    // Frees the newest first, so a patcher goes before those made earlier.
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) object_free(*it);
    patchers_.clear();
    // Freeing may queue work, and it has to run while the base fixture's folders still exist.
    drainQueues();
    ProjectWorld::TearDown();
  }
  // The fixture keeps each patcher and frees it in TearDown, so a test must not free one itself.
  t_object *patcher() {
    auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, gensym("jpatcher"), 0, nullptr));
    if (p) patchers_.push_back(p);
    return p;
  }
  // A patcher as a device document's loader leaves it, in folder F.
  t_object *devicePatcher(const char *name = "Dev.tzdv") {
    t_object *p = patcher();
    if (!p) return nullptr;
    // The entry's presence is the mark of a device; its value is null.
    object_obex_storeflags(p, ps_hashtzdv, nullptr, ownflag_reference);
    object_obex_storeflags(p, ps_hashdevicename, reinterpret_cast<t_object *>(gensym(name)), ownflag_reference);
    // A folder number stored in place of an object pointer. The reference flag keeps the patcher
    // from freeing it as an object, which holds for the symbol above as well.
    object_obex_storeflags(p, ps_hashpluginvol, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(id("F"))), ownflag_reference);
    return p;
  }
  // Splits a path such as "out/Lead.tzdv" into the file name and the number of its folder, and
  // asks for the device type. The fixture owns what is loaded.
  t_object *loadDevice(const std::string &rel) {
    fs::path p = rel;
    auto *o = static_cast<t_object *>(lowload_type(p.filename().c_str(), id(p.parent_path().string()), code("tzdv"), 0,
                                                   nullptr, 0));
    if (o) patchers_.push_back(o);
    return o;
  }
  static t_object *projectOf(t_object *patcher) {
    // Asks whether the attribute exists before reading it, so a patcher without one gives null
    // just like one with no project.
    return static_cast<t_object *>(object_attr_get(patcher, ps_project) ? object_attr_getobj(patcher, ps_project)
                                                                         : nullptr);
  }
  std::vector<t_object *> patchers_;
  // Both are members, not locals of a test, so they still answer while TearDown frees the patchers
  // and runs the queues.
  DeviceWiring wired;
  DeviceDialogs dialogs;
};

TEST_F(DeviceProjects, WithoutADeviceNameThereIsNoProject) {
  t_object *p = patcher();
  ASSERT_NE(p, nullptr);
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(project_newfrompatcherdictionary(p, reinterpret_cast<t_object *>(d)), nullptr);
  EXPECT_TRUE(said("device project: device patcher has no name!"));
  // A refusal leaves the patcher as it was, with no half-made project attached.
  EXPECT_EQ(projectOf(p), nullptr);
  // The dictionary stays the caller's, also when the call has failed.
  object_free(d);
}

TEST_F(DeviceProjects, AFreshProjectIsNamedAfterTheDeviceAndHoldsItsPatcher) {
  t_object *p = devicePatcher();
  ASSERT_NE(p, nullptr);
  t_object *x = project_newfromdevicepatcher(gensym("Dev.tzdv"), p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(std::string(P(x)->name->s_name), "Dev.tzdv");
  EXPECT_EQ(P(x)->hideprojectwindow, 1);
  EXPECT_EQ(P(x)->ownerPatcher, p);
  EXPECT_EQ(projectOf(p), x) << "embedded";
  // The device's own patcher is itself an item of its project, found under the device's name.
  ItemRecord *own = zel::projects::findItemRecord(P(x), -1, gensym("Dev.tzdv"), false);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->folder, 0x7fff);
  EXPECT_EQ(own->local, 1);
  EXPECT_EQ(own->explicit_, 1);
  EXPECT_EQ(own->toplevel, 1);
  EXPECT_EQ(own->embeddedPatcher, p);
  // The patcher is already open when the project is made, so it counts as an open item from the
  // start.
  EXPECT_EQ(P(x)->openItems, 1);
  EXPECT_TRUE(project_is_device(x));
}

TEST_F(DeviceProjects, AStoredDictionaryIsReadBack) {
  t_object *p = devicePatcher();
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("browsertext"), gensym("warm pad"));
  // Stored as the four-letter code, read back below as the index 3.
  dictionary_appendlong(d, gensym("tzdvtype"), (t_atom_long)code("iiii"));
  t_object *x = project_newfrompatcherdictionary(p, reinterpret_cast<t_object *>(d));
  // Freed before the checks, so the project must have taken its values out and not point into the
  // dictionary.
  object_free(d);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(P(x)->browsertext, gensym("warm pad"));
  EXPECT_EQ(object_attr_getlong(x, ps_tzdvtype), 3);
}

TEST_F(DeviceProjects, TheHostClassesTellWhereTheDeviceRuns) {
  hostClass("treloowner");
  hostClass("zft_device");
  t_object *owner = static_cast<t_object *>(object_alloc(hostClass("treloowner")));
  t_object *zft = static_cast<t_object *>(object_alloc(hostClass("zft_device")));
  // The first two fields set the patcher up: the host object stored in it and the device mark. The
  // others are the expected answers. An owner object alone makes a device and is returned as such;
  // a zft_device with the mark counts as in the host but gives no device object; the mark alone
  // makes a device outside the host; neither gives an ordinary project.
  struct Case {
    t_object *plug;
    bool tzdv;
    t_object *device;
    long flag;
    bool isDevice, inHost;
  };
  const Case cases[] = {
      {owner, false, owner, 0, true, true},
      {zft, true, nullptr, 1, true, true},
      {nullptr, true, nullptr, 1, true, false},
      {nullptr, false, nullptr, 0, false, false},
  };
  for (const Case &c : cases) {
    t_object *p = patcher();
    if (c.plug) object_obex_storeflags(p, ps_hashplugdevice, c.plug, ownflag_reference);
    if (c.tzdv) object_obex_storeflags(p, ps_hashtzdv, nullptr, ownflag_reference);
    t_object *x = made(project_new(gensym("D.tzdv"), 0x7fff, 1));
    ASSERT_NE(x, nullptr);
    P(x)->ownerPatcher = p;
    long flag = 0;
    EXPECT_EQ(project_get_device(x, &flag), c.device);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(project_is_device(x) != 0, c.isDevice);
    EXPECT_EQ(project_is_in_Trelo(x) != 0, c.inHost);
    EXPECT_FALSE(project_is_frozendevice(x, nullptr)) << "no collective";
    // Starts as a pointer that is not null, so the null expected in the last two cases must have
    // been written by the method.
    t_object *plug = reinterpret_cast<t_object *>(1);
    object_method(x, gensym("getplugdevice"), &plug);
    EXPECT_EQ(plug, c.plug);
    // The link was set by hand, so it is cleared by hand before the patcher is freed.
    P(x)->ownerPatcher = nullptr;
  }
  // The patchers still hold these two, but as references, so freeing them here does not free them
  // twice.
  object_free(owner);
  object_free(zft);
}

TEST_F(DeviceProjects, DeviceTypeIndexesStoreTheirCodes) {
  t_object *x = project_newfromdevicepatcher(gensym("Dev.tzdv"), devicePatcher());
  ASSERT_NE(x, nullptr);
  // Index, stored code and index read back. 6 lies past the last enum text, and since it follows
  // 5, the 0 read back shows that the old code is cleared and not kept.
  const struct {
    long index;
    const char *stored;
    long shown;
  } cases[] = {{1, "aaaa", 1}, {2, "mmmm", 2}, {3, "iiii", 3}, {4, "nagg", 4}, {5, "natt", 5}, {6, nullptr, 0},
               {0, nullptr, 0}};
  for (const auto &c : cases) {
    object_attr_setlong(x, ps_tzdvtype, c.index);
    EXPECT_EQ((t_fourcc)(t_ptr_int)object_method(x, gensym("gettzdvtype")), c.stored ? code(c.stored) : 0u) << c.index;
    EXPECT_EQ(object_attr_getlong(x, ps_tzdvtype), c.shown) << c.index;
  }
}

TEST_F(DeviceProjects, TheDevelopmentPathFollowsItsType) {
  t_object *x = project_newfromdevicepatcher(gensym("Dev.tzdv"), devicePatcher());
  ASSERT_NE(x, nullptr);
  const char was = P(x)->autoorganize;
  // Relative to the device's folder F, so it stands for F/dev. Type 2 turns the text into the
  // absolute path, and type 1 turns it back into a relative one.
  object_attr_setsym(x, ps_devpath, gensym("./dev"));
  object_attr_setlong(x, ps_devpathtype, 2);
  char full[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(id("F/dev"), "", full, 0);
  EXPECT_EQ(std::string(P(x)->devpath->s_name), std::string(full));
  // A development path in use switches the automatic organizing off; the earlier value is
  // remembered and comes back with type 0.
  EXPECT_EQ(P(x)->autoorganize, 0);
  EXPECT_EQ(project_get_devpath(x), id("F/dev"));
  EXPECT_TRUE(fs::exists(real("F/dev/.tzdv_devpath"))) << "the marker is written";
  object_attr_setlong(x, ps_devpathtype, 1);
  EXPECT_EQ(std::string(P(x)->devpath->s_name).find('/') == 0, false) << P(x)->devpath->s_name;
  EXPECT_NE(std::string(P(x)->devpath->s_name).find("dev"), std::string::npos);
  EXPECT_EQ(project_get_devpath(x), id("F/dev"));
  object_attr_setlong(x, ps_devpathtype, 0);
  EXPECT_EQ(P(x)->autoorganize, was) << "restored";
  // Type 0 gives folder 0.
  EXPECT_EQ(project_get_devpath(x), 0);

  object_attr_setlong(x, ps_devpathtype, 1);
  fs::remove(real("F/dev/.tzdv_devpath"));
  // 0 means the marker was missing and has been written. The call after it gives another value
  // because the marker is there, so that value is no failure.
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("ensuredevpath")), 0);
  EXPECT_TRUE(fs::exists(real("F/dev/.tzdv_devpath")));
  EXPECT_NE((long)(t_ptr_int)object_method(x, gensym("ensuredevpath")), 0) << "already there";
}

TEST_F(DeviceProjects, ANormalProjectHasNoDevelopmentPathType) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  // Ignored for a project that is no device: the type stays 0 and the organizing stays on.
  object_attr_setlong(x, ps_devpathtype, 2);
  EXPECT_EQ(P(x)->devpathtype, 0);
  EXPECT_EQ(P(x)->autoorganize, 1);
}

class Exporting : public DeviceProjects {
 protected:
  void SetUp() override {
    DeviceProjects::SetUp();
    mkdirs("Song");
    // The files are written before the project is made, so they are in place when it first looks
    // at its folder.
    touch("Song/patchers/main.zelpat", kPatcherJson);
    touch("Song/patchers/other.zelpat", kPatcherJson);
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  t_object *x = nullptr;
};

TEST_F(Exporting, TwoTopLevelPatchersWriteNothing) {
  // The last argument makes the item a top-level one, and an export needs exactly one of those.
  item(x, "main.zelpat", nullptr, 1, 1);
  item(x, "other.zelpat", nullptr, 1, 1);
  EXPECT_EQ(object_method(x, gensym("exporttzdvenable_internal")), nullptr);
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("exporttzdv_internal")), -1);
  EXPECT_TRUE(said("Project needs to have exactly one top-level patcher."));
  // The count is checked before the dialog opens, so the user is not asked for a name in vain.
  EXPECT_TRUE(dialogs.offered.empty());
  EXPECT_TRUE(fs::is_empty(real("out")));
}

TEST_F(Exporting, AnExportedDeviceLoadsWithItsProject) {
  item(x, "main.zelpat", nullptr, 1, 1);
  item(x, "other.zelpat", nullptr, 1, 0);
  object_attr_setsym(x, gensym("browsertext"), gensym("a bright lead"));
  // Set in the record directly, without the attribute; the export must take it from there all the
  // same.
  P(x)->viewmode = 1;
  EXPECT_NE(object_method(x, gensym("exporttzdvenable_internal")), nullptr);
  // Chosen without an extension; the export adds it, giving Lead.tzdv.
  dialogs.choices.push_back({"Lead", id("out")});
  EXPECT_EQ(project_do_exporttzdv(x), 0);
  EXPECT_TRUE(said("No Zel for Trelo device type specified in the Project Inspector, exporting as Audio Effect"));
  ASSERT_EQ(dialogs.offered.size(), 1u);
  EXPECT_EQ(dialogs.offered[0], "Song.tzdv");
  EXPECT_EQ(dialogs.prompt, "Export as Zel for Trelo Device...");
  ASSERT_TRUE(fs::exists(real("out/Lead.tzdv")));
  const std::string doc = readFile(real("out/Lead.tzdv"));
  // The first block takes 12 bytes: a 4-byte tag, a 4-byte size and 4 bytes of data. The next has
  // its tag at 12, its size at 16 and its data from 20, so 24 bytes are needed for the checks
  // below.
  ASSERT_GE(doc.size(), 24u);
  EXPECT_EQ(doc.substr(0, 12), tzdvBlock("tzpf", "aaaa"));
  EXPECT_EQ(doc.substr(12, 4), "ptch");
  EXPECT_EQ(doc.substr(20, 4), "zl@c") << "the device is frozen";
  drainQueues();

  // Loading asks for the project through DeviceWiring, so this part covers the way back from the
  // document to a project.
  t_object *device = loadDevice("out/Lead.tzdv");
  ASSERT_NE(device, nullptr);
  t_object *project = projectOf(device);
  ASSERT_NE(project, nullptr) << "the loader asked for the device's project";
  t_object *coll = nullptr;
  EXPECT_TRUE(project_is_frozendevice(project, &coll));
  ASSERT_NE(coll, nullptr);
  EXPECT_NE(xpcoll_getnamedentry(reinterpret_cast<t_xpcoll *>(coll), gensym("other.zelpat")), nullptr)
      << "the item's file is frozen in";
  EXPECT_EQ(xpcoll_getnamedentry(reinterpret_cast<t_xpcoll *>(coll), gensym("main.zelpat")), nullptr)
      << "the top-level patcher is the device's own";
  // The device takes the name of the file chosen in the dialog, not that of the project it came
  // from.
  EXPECT_EQ(std::string(P(project)->name->s_name), "Lead.tzdv");
  EXPECT_EQ(P(project)->browsertext, gensym("a bright lead"));
  EXPECT_EQ(P(project)->viewmode, 1);
  EXPECT_EQ(object_attr_getlong(project, ps_tzdvtype), 1);
  EXPECT_NE(zel::projects::findItemRecord(P(project), -1, gensym("other.zelpat"), false), nullptr)
      << "the contents came along";
  EXPECT_EQ(zel::projects::findItemRecord(P(project), -1, gensym("main.zelpat"), false), nullptr)
      << "the top-level item is the device itself";
}

TEST_F(Exporting, ADeviceWithoutAStoredProjectGetsAFreshOne) {
  // The document carries a type and a patcher but no project, so the loader has to ask for a new
  // one, named after the file.
  writeBytes(real("F/Plain.tzdv"), tzdvDocument("mmmm", kPatcherJson));
  t_object *device = loadDevice("F/Plain.tzdv");
  ASSERT_NE(device, nullptr);
  t_object *project = projectOf(device);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(std::string(P(project)->name->s_name), "Plain.tzdv");
  EXPECT_TRUE(project_is_device(project));
}

TEST_F(Exporting, ArchivingADeviceZipsItsFrozenDocument) {
  writeBytes(real("F/Plain.tzdv"), tzdvDocument("mmmm", kPatcherJson, "notes"));
  t_object *device = loadDevice("F/Plain.tzdv");
  ASSERT_NE(device, nullptr);
  t_object *project = projectOf(device);
  ASSERT_NE(project, nullptr);
  // Tells the patcher its file name and folder.
  object_method(device, gensym("filename"), gensym("Plain.tzdv"), (void *)(t_ptr_int)id("F"), (void *)0);
  std::tm when{};
  // Years count from 1900 and months from 0, so 124 and 2 mean March 2024, which appears as
  // 20240302 in the offered name.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 2;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_sec = 9;
  // Fixes the time so that the name can be foretold. The pointer is to a local, so it has to be
  // reset before the test ends; the check between is an EXPECT, which goes on after a failure and
  // lets the reset run.
  zel::projects::setArchiveTimeForTests(&when);
  dialogs.choices.push_back({"Backup", id("out")});
  EXPECT_EQ(project_consolidate(project, 1, 1), 0) << dump();
  zel::projects::setArchiveTimeForTests(nullptr);
  ASSERT_EQ(dialogs.offered.size(), 1u);
  EXPECT_EQ(dialogs.offered[0], "Plain_20240302_140509.tzdv.zip");
  ASSERT_TRUE(fs::exists(real("out/Backup.zip")));
  auto *zip = static_cast<t_object *>(object_new(ps_nobox, gensym("zelzlib")));
  ASSERT_NE(zip, nullptr);
  mkdirs("unzipped");
  EXPECT_EQ(object_method(zip, gensym("unzip"), const_cast<char *>(real("out/Backup.zip").c_str()),
                          const_cast<char *>(real("unzipped").c_str())),
            nullptr);
  object_free(zip);
  // The entry in the archive keeps the name with the time in it, though the archive itself was
  // saved as Backup.zip.
  const std::string frozen = readFile(real("unzipped/Plain_20240302_140509.tzdv"));
  // The blocks before the patcher come through unchanged: 12 bytes for the type and 14 for the
  // note, which is 8 of tag and size, 5 letters and a closing zero. So the patcher's block starts
  // at 26 and its data at 34.
  const std::string header = tzdvBlock("tzpf", "mmmm") + tzdvBlock("anno", std::string("notes") + '\0');
  ASSERT_GT(frozen.size(), header.size() + 8);
  EXPECT_EQ(frozen.substr(0, header.size()), header);
  EXPECT_EQ(frozen.substr(header.size(), 4), "ptch");
  uint32_t length = 0;
  // The size is stored lowest byte first, so 2c 01 00 00 would be 300. The cast to unsigned char
  // keeps bytes of 0x80 and up from being extended with their sign.
  for (int i = 0; i < 4; ++i) length |= (uint32_t)(unsigned char)frozen[header.size() + 4 + i] << (8 * i);
  EXPECT_EQ(length, frozen.size() - header.size() - 8) << "the block's size is its data's";
  EXPECT_EQ(frozen.substr(header.size() + 8, 4), "zl@c") << "the patcher is frozen, not its text";

  t_object *thawed = loadDevice("unzipped/Plain_20240302_140509.tzdv");
  ASSERT_NE(thawed, nullptr) << "the frozen device loads";
  EXPECT_NE(jpatcher_get_collective(thawed), nullptr);
}

TEST_F(Exporting, OnlyADeviceProjectBuildsAFrozenDevice) {
  // Points to itself so as not to be null: the refused call has to clear it, not just leave it
  // alone.
  t_handle h = reinterpret_cast<t_handle>(&h);
  EXPECT_NE((t_zel_err)(t_ptr_int)object_method(x, ps_buildtohandle, &h, (void *)1, (void *)0), KERR_NONE);
  EXPECT_EQ(h, nullptr);

  t_object *p = devicePatcher("Dev.tzdv");
  t_object *dev = project_newfromdevicepatcher(gensym("Dev.tzdv"), p);
  ASSERT_NE(dev, nullptr);
  touch("F/dev/kick.wav", "RIFF");
  // Puts the folder on the search path, so that the item's file can be found by its name.
  ASSERT_EQ(path_addpath(id("F/dev"), 0, 0), 0);
  item(dev, "kick.wav", nullptr, 0);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(dev, ps_buildtohandle, &h, (void *)1, (void *)0), KERR_NONE);
  ASSERT_NE(h, nullptr);
  // Read back as the loader would.
  t_filehandle f = nullptr;
  // With this flag, closing the file disposes of the handle, so the test does not free h.
  ASSERT_EQ(sysfile_openhandle(h, SYSFILE_DISPOSEHANDLE, &f), 0);
  t_xpcoll *coll = xpcoll_opensysfile("Dev.tzdv", code("zl@c"), f, 0, 0, nullptr);
  ASSERT_NE(coll, nullptr);
  // Held as a loaded patcher holds it: closing its last file would free it.
  xpcoll_reference(coll);
  EXPECT_NE(xpcoll_getnamedentry(coll, gensym("kick.wav")), nullptr);
  t_filehandle main = nullptr;
  // A null name asks for the main patcher.
  ASSERT_EQ(xpcoll_openfile(nullptr, xpcoll_getvol(coll), &main, READ_PERM), 0) << "it has a main patcher";
  uint64_t size = 0;
  char *text = nullptr;
  ASSERT_EQ(sysfile_geteof_64(main, &size), 0);
  ASSERT_EQ(sysfile_readtoptr(main, &text), 0);
  sysfile_close(main);
  // The size goes along with the pointer, so the text need not end in a zero.
  EXPECT_NE(std::string(text, size).find("\"patcher\""), std::string::npos);
  sysmem_freeptr(text);
  // Gives back the reference taken above; the collective must not be used after it.
  xpcoll_dereference(coll);
}

// The note holds one byte but claims 0xfffffff8. Adding the 8 bytes of tag and size gives
// 0x100000000, which is 0 in 32 bits, so a sum of that width would look as if the block ended
// where it began.
TEST_F(Exporting, ADeviceHeaderWithAHugeLengthIsRefused) {
  // A length that wraps round in 32 bits must not pass for a short block.
  writeBytes(real("F/Huge.tzdv"), tzdvBlock("tzpf", "aaaa") + tzdvBlock("anno", "x", 0xfffffff8) +
                                      tzdvBlock("ptch", kPatcherJson));
  t_object *p = devicePatcher("Huge.tzdv");
  t_object *x = project_newfromdevicepatcher(gensym("Huge.tzdv"), p);
  ASSERT_NE(x, nullptr);
  object_method(p, gensym("filename"), gensym("Huge.tzdv"), (void *)(t_ptr_int)id("F"), (void *)0);
  EXPECT_EQ(project_freezedevice_and_ziptofile(x, "Huge_frozen.tzdv", id("out"), "Huge.zip"), -1);
  // A failed freeze must not leave an archive behind, not even an empty one.
  EXPECT_FALSE(fs::exists(real("out/Huge.zip")));
}

}  // namespace
}  // namespace zel::test
