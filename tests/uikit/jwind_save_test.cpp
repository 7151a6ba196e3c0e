// Saving through the owner: "rawsave", "saveto" to the known file, the
// examples folder, and the save-as dialog's proposal, key and result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kernel/files/path_internal.h"
#include "tests/support/test_console.h"
#include "tests/uikit/jwind_testing.h"
#include "uikit/uikit_links_shell_internal.h"
#include "uikit/fileutils_internal.h"

namespace zel::test::jw {
namespace {

constexpr t_fourcc kJson = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
constexpr t_fourcc kDevice = ('t' << 24) | ('z' << 16) | ('d' << 8) | 'v';
constexpr t_fourcc kSaveKey = ('z' << 24) | ('s' << 16) | ('a' << 8) | 'v';

std::string folderText(short id) {
  char text[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(id, "", text, 0);
  std::string s = text;
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// A folder's text as the file system reads it: the texts start with the
// boot volume's name ("Root:"), which is "/" there.
std::string native(const std::string &text) {
  const std::string volume = "Root:";
  return text.rfind(volume, 0) == 0 ? text.substr(volume.size()) : text;
}

// A file on disk in a folder, its full path as the folder names it.
std::string touch(const std::string &folder, const std::string &name) {
  std::filesystem::create_directories(native(folder));
  std::ofstream(native(folder) + "/" + name) << "{}";
  return folder + "/" + name;
}

class Save : public Windows {
 protected:
  std::string home() { return std::getenv("HOME"); }
};

TEST_F(Save, AHandlingRawSaveIsTheWholeSave) {
  TestOwner *o = make();
  o->filepath = gensym(touch(home() + "/songs", "a.zelpat").c_str());
  o->state->rawsaveHandles = true;
  o->state->rawsaveResult = 0;
  EXPECT_EQ(jwind_save(wind(o)), 0);
  EXPECT_TRUE(heard(o, "rawsave"));
  for (const std::string &m : o->state->heard) EXPECT_NE(m.rfind("saveto", 0), 0u) << m;
}

TEST_F(Save, AKnownFileIsSavedWhereItIs) {
  TestOwner *o = make();
  const std::string file = touch(home() + "/songs", "b.zelpat");
  o->filepath = gensym(file.c_str());
  short vol = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.c_str(), &vol, name), 0);
  EXPECT_EQ(jwind_save(wind(o)), 0);
  EXPECT_TRUE(heard(o, "saveto:b.zelpat:" + std::to_string(vol) + ":0"));
  EXPECT_EQ(dialog().shown, 0);

  TestOwner *p = make();
  p->savefilepath = gensym(file.c_str());
  EXPECT_EQ(jwind_save(wind(p)), 0);
  EXPECT_TRUE(heard(p, "saveto:b.zelpat:" + std::to_string(vol) + ":1")) << "from savefilepath";
}

TEST_F(Save, AFailedSaveToFallsBackToSaveAs) {
  TestOwner *o = make();
  o->filepath = gensym(touch(home() + "/songs", "c.zelpat").c_str());
  o->state->savetoResult = 5;
  EXPECT_EQ(jwind_save(wind(o)), -1) << "and save-as was cancelled";
  EXPECT_EQ(dialog().shown, 1);
  EXPECT_EQ(dialog().proposed, "c.zelpat");
}

TEST_F(Save, WithoutAFileSaveAsProposesAName) {
  struct Row {
    const char *filename, *name, *proposed;
  } rows[] = {{"song", nullptr, "song.zelpat"},
              {"song.zelpat", nullptr, "song.zelpat"},
              {nullptr, "beat", "beat.zelpat"},
              {nullptr, nullptr, "Untitled.zelpat"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.proposed);
    TestOwner *o = make();
    o->filename = r.filename ? gensym(r.filename) : nullptr;
    o->name = r.name ? gensym(r.name) : nullptr;
    o->state->deftype = kJson;
    o->state->typeArray = {kJson};
    o->state->defext = ".zelpat";
    dialog().shown = 0;
    EXPECT_EQ(jwind_save(wind(o)), -1);
    EXPECT_EQ(dialog().shown, 1);
    EXPECT_EQ(dialog().proposed, r.proposed);
    EXPECT_EQ(dialog().key, kSaveKey);
    EXPECT_EQ(o->state->heard.end(),
              std::find_if(o->state->heard.begin(), o->state->heard.end(),
                           [](const std::string &m) { return m.rfind("saveto", 0) == 0; }))
        << "a cancelled save-as changes nothing";
  }
}

TEST_F(Save, AChosenFileIsSavedThere) {
  TestOwner *o = make();
  const short folder = path_userdocfolder();
  dialog().cancel = false;
  dialog().name = "new song.zelpat";
  dialog().path = folder;
  o->state->savetoResult = 0;
  EXPECT_EQ(jwind_saveas(wind(o)), 0);
  EXPECT_TRUE(heard(o, "saveto:new song.zelpat:" + std::to_string(folder) + ":0"));
}

TEST_F(Save, DeviceDocumentsUseTheirOwnDialogKey) {
  struct Row {
    char kind;
    const char *suffix;
    t_fourcc type;
    t_fourcc key;
  } rows[] = {{FILETYPELIST_TYPE, nullptr, kDevice, kDevice},
              {FILETYPELIST_SUFFIX, ".tzdv", 0, kDevice},
              {FILETYPELIST_TYPE, nullptr, kJson, kSaveKey}};
  for (const Row &r : rows) {
    TestOwner *o = make();
    o->filename = gensym("device");
    o->state->types.count = 1;
    o->state->types.entries[0].kind = r.kind;
    if (r.suffix)
      o->state->types.entries[0].value.suffix = gensym(r.suffix);
    else
      o->state->types.entries[0].value.type = r.type;
    EXPECT_EQ(jwind_saveas(wind(o)), -1);
    EXPECT_EQ(dialog().key, r.key);
    EXPECT_TRUE(dialog().withList);
    EXPECT_EQ(dialog().proposed, "device") << "a list has no default extension";
  }
}

TEST_F(Save, ExamplesAreSavedElsewhere) {
  const std::string examples = folderText(path_appsupport_zelfolder()) + "/Examples";
  const std::string file = touch(examples + "/intro", "tour.zelpat");
  path_userzelfolder();  // makes Documents, never the user folder
  ASSERT_NE(path_userdocfolder(), 0);
  const std::string userFolder = folderText(path_userdocfolder()) + "/" + zel::files::path_userfoldername();
  std::filesystem::create_directories(native(userFolder));
  ASSERT_NE(path_examplesfolder(), 0);
  ASSERT_NE(path_userzelfolder(), 0);

  TestConsole console;
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  EXPECT_EQ(jwind_save(wind(o)), -1);
  bool warned = false;
  for (const ConsoleLine &line : console.lines())
    if (line.text.find("Please save Examples to a new location") != std::string::npos) warned = true;
  EXPECT_TRUE(warned);
  EXPECT_EQ(dialog().shown, 1);
  EXPECT_EQ(dialog().proposed, "tour.zelpat");
  // The shell's next save dialog starts in the user's folder.
  EXPECT_EQ(zel::uikit::filedialogs::next().savePath, path_userzelfolder());
}

}  // namespace
}  // namespace zel::test::jw
