// Files added to a project: duplicates, placement and copying into the
// category folders, plug-in bundles that may not be added, folder trees,
// reordering, new files from the save dialog, opening items, removing them
// and the file-usage messages a project answers.
#include <cstring>
#include <filesystem>

#include "content/projects/projects_links_internal.h"
#include "kernel/core/interface_defaults.h"
#include "tests/content/projects/project_testing.h"
#include "tests/support/log_capture.h"
#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/service_tables.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;

// The save dialog and the overwrite question, answered as a person would.
class Answers : public zel::DefaultDialogInterface, public zel::DefaultZelpatcherInterface {
 public:
  // The earlier zelpatcher interface is read before this one is installed, and the destructor
  // restores it. The dialog interface has no saved predecessor and goes back to null.
  Answers() : previous_(zel::zelpatcher_get_interface()) {
    set_dialog_interface(this);
    zelpatcher_set_interface(this);
  }
  ~Answers() {
    set_dialog_interface(nullptr);
    zelpatcher_set_interface(previous_);
  }
  // Each save dialog takes the next choice; none left: cancelled.
  struct Choice {
    std::string name;
    short path;
    t_fourcc type;
  };
  // Used up from the front, one per dialog. A test that expects the dialog twice must queue two
  // choices, or the second counts as cancelled.
  std::vector<Choice> choices;
  std::vector<std::string> offered;  // the names the dialog started with
  std::vector<short> started;        // and its folders
  std::vector<long> buttons;         // answers to the question, in turn
  std::vector<std::string> asked;
  uint32_t key = 0;

  void dialog_setkey(uint32_t k) override { key = k; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *, short) override {
    // The name and folder are noted before the answer overwrites them, so these lists hold what
    // the project proposed and not what was chosen. A cancelled dialog is noted as well.
    offered.push_back(n);
    started.push_back(*p);
    if (choices.empty()) return 1;
    Choice c = choices.front();
    choices.erase(choices.begin());
    std::strcpy(n, c.name.c_str());
    *p = c.path;
    if (t) *t = c.type;
    return 0;
  }
  long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **) override {
    // Prompt, second text and flags are joined with bars, so one string comparison covers the
    // whole question.
    asked.push_back(std::string(prompt) + "|" + deftext + "|" + std::to_string(flags));
    // With no answer queued the question returns 0, the value the tests use for a cancel.
    if (buttons.empty()) return 0;
    long b = buttons.front();
    buttons.erase(buttons.begin());
    return b;
  }

 private:
  zelpatcher_interface *previous_;
};

// Stands in for the text editor while it lives: an open request is recorded by name and reported
// as successful, and no window is needed.
class Editor : public zel::DefaultJedInterface {
 public:
  Editor() { set_jed_interface(this); }
  ~Editor() { set_jed_interface(nullptr); }
  t_zel_err jed_openfile(const char *name, short) override {
    opened.push_back(name);
    return KERR_NONE;
  }
  std::vector<std::string> opened;
};

// The first character goes into the highest byte: "JSON" gives 0x4a534f4e. Each character passes
// through unsigned char, so one above 0x7f does not spread its sign into the other bytes. The text
// must have at least four characters.
constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

// Fixture for adding files: a project Song with no items of its own, and a folder "outside" that
// is neither in the project's tree nor put on the search path by this class.
class ProjectAdding : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    dependencylist_initclass();
    // The kinds and formats registered here decide the category a file lands in: .wav goes to
    // media, .txt to data, .zelpat to patchers and .zlo to externals.
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    fileformat_add(gensym(".txt"), gensym("TEXT"), 0, gensym("Text"), gensym("textfile"));
    fileformat_add(gensym(".zlo"), gensym("iLaX"), 0, gensym("Plug-in"), gensym("object"));
    // The project file has to be on disk before newProject opens it.
    projectFile("Song", "Song", R"({"name": "Song"})");
    mkdirs("outside");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  // Splits a path in the test tree into name and folder: "outside/kick.wav" is added as kick.wav
  // from the number of outside. The result is 1 when an item was made and 0 when none was.
  long add(const std::string &rel, t_symbol *before = nullptr, ItemRecord **out = nullptr) {
    std::filesystem::path p(rel);
    // Starts as null, so a caller that asked for the record sees null if the call sets none. The
    // tests check for that before using it.
    void *item = nullptr;
    long r = project_add_file(x, p.filename().c_str(), id(p.parent_path().string()), before, &item);
    if (out) *out = static_cast<ItemRecord *>(item);
    return r;
  }
  static long category(const char *name) { return zel::projects::categoryNamed(name); }
  void *catref(const char *name) {
    // The category's number is used directly as an index into the table, so the name must be that
    // of an existing category. The cast removes const because the calls under test take a plain
    // pointer.
    return const_cast<zel::projects::Catref *>(&zel::projects::catrefs()[static_cast<size_t>(category(name))]);
  }
  static std::string boxesText() { return R"({"patcher":{"boxes":[],"lines":[]}})"; }
  bool exists(const std::string &rel) const { return std::filesystem::exists(real(rel)); }
  t_object *x = nullptr;
};

TEST_F(ProjectAdding, TheSameFileTwiceMakesOneItem) {
  touch("outside/kick.wav", "RIFF");
  EXPECT_EQ(add("outside/kick.wav"), 1);
  EXPECT_EQ(add("outside/kick.wav"), 0);
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"kick.wav"}));
  // The method form answers 0 and -1.
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("add"), gensym("kick.wav"), (void *)(t_ptr_int)id("outside")),
            -1);
}

TEST_F(ProjectAdding, AMatchingImplicitItemBecomesExplicitAndAnUnresolvedOneIsReplaced) {
  touch("outside/kick.wav", "RIFF");
  touch("outside/snare.wav", "RIFF");
  ItemRecord *implicit = item(x, "kick.wav", "audiofile", 1, 0, id("outside"), 0);
  ASSERT_NE(implicit, nullptr);
  // The result is 0 because no new item is made: the existing record is found although the case
  // differs, is marked explicit, and keeps its own spelling.
  EXPECT_EQ(add("outside/KICK.wav"), 0);
  EXPECT_EQ(implicit->explicit_, 1);
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"kick.wav"}));

  ItemRecord *missing = item(x, "snare.wav", "audiofile");
  // Marked by hand, as if the file could not be found. Adding the real file then gives 1, and the
  // list still shows snare.wav once, so the new item took the old one's place.
  missing->unresolved = 1;
  ItemRecord *made = nullptr;
  EXPECT_EQ(add("outside/snare.wav", nullptr, &made), 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->unresolved, 0);
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"kick.wav", "snare.wav"}));
}

TEST_F(ProjectAdding, AFileOfAnOpenCollectiveIsNotAdded) {
  EXPECT_EQ(project_add_file(x, "kick.wav", 12, nullptr, nullptr), 0);
  EXPECT_TRUE(itemNames(x, category("media")).empty());
}

TEST_F(ProjectAdding, FactoryAndExcludedPlugInsAreRefused) {
  const std::string bundles = ZEL_TEST_BUNDLES;
  // A .zlo here is a folder with files inside, so it has to be copied recursively.
  std::filesystem::copy(bundles + "/zeltestprops.zlo", real("outside/zeltestprops.zlo"),
                        std::filesystem::copy_options::recursive);
  // A copy whose properties exclude it from collectives.
  std::filesystem::copy(bundles + "/zeltestprops.zlo", real("outside/zelexcluded.zlo"),
                        std::filesystem::copy_options::recursive);
  std::string plist = bytes("outside/zelexcluded.zlo/Contents/Info.plist");
  // Swaps the name of the property and leaves its value in place, which turns the copied factory
  // plug-in into an excluded one. The search text must occur in the file, since the position found
  // is used directly.
  plist.replace(plist.find("trvfactoryexternal"), std::strlen("trvfactoryexternal"), "trvexcludefromcollectives");
  touch("outside/zelexcluded.zlo/Contents/Info.plist", plist);
  std::filesystem::copy(bundles + "/zeltestext.zlo", real("outside/zeltestext.zlo"),
                        std::filesystem::copy_options::recursive);
  // Each refusal returns 0 and prints its own reason. The third plug-in goes in, which shows that
  // the suffix alone is not what gets one refused.
  EXPECT_EQ(add("outside/zeltestprops.zlo"), 0);
  EXPECT_TRUE(said("zeltestprops.zlo: cannot add TRV factory externals to projects"));
  EXPECT_EQ(add("outside/zelexcluded.zlo"), 0);
  EXPECT_TRUE(said("zelexcluded.zlo: cannot add excluded external to projects"));
  EXPECT_EQ(add("outside/zeltestext.zlo"), 1);
  EXPECT_EQ(itemNames(x, category("externals")), (std::vector<std::string>{"zeltestext.zlo"}));
}

TEST_F(ProjectAdding, AutolocalizeCopiesOutsideFilesIntoTheirCategoryFolder) {
  object_attr_setlong(x, gensym("autolocalize"), 1);
  touch("outside/kick.wav", "RIFF");
  // Inside the project's folder but not in the one for its category. That is enough for it to
  // count as local, so no copy is made in media.
  touch("Song/stuff/snare.wav", "RIFF2");
  ItemRecord *kick = nullptr, *snare = nullptr;
  EXPECT_EQ(add("outside/kick.wav", nullptr, &kick), 1);
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(bytes("Song/media/kick.wav"), "RIFF");
  // Once copied, the item is local and keeps no folder number: it stands for the project's copy
  // and not for the file in outside.
  EXPECT_EQ(kick->local, 1);
  EXPECT_EQ(kick->folder, 0);
  // Already in the project tree: nothing copied.
  EXPECT_EQ(add("Song/stuff/snare.wav", nullptr, &snare), 1);
  ASSERT_NE(snare, nullptr);
  EXPECT_FALSE(exists("Song/media/snare.wav"));
  EXPECT_EQ(snare->local, 1);
  EXPECT_EQ(snare->folder, 0);
}

TEST_F(ProjectAdding, ADifferentFileOfTheSameNameInTheCategoryFolderIsKept) {
  touch("Song/media/kick.wav", "MINE");
  touch("outside/kick.wav", "THEIRS");
  short folder = 0;
  project_copylocalfile(x, catref("media"), "kick.wav", id("outside"), &folder);
  // The folder given back is the project's own even though nothing was copied, so the caller goes
  // on with the file already there.
  EXPECT_EQ(folder, id("Song/media"));
  EXPECT_EQ(bytes("Song/media/kick.wav"), "MINE");
  EXPECT_TRUE(said("kick.wav: a different file of that name is already in the project; keeping it"));
  // A copy of a new file goes in.
  touch("outside/hat.wav", "HAT");
  project_copylocalfile(x, catref("media"), "hat.wav", id("outside"), &folder);
  EXPECT_EQ(bytes("Song/media/hat.wav"), "HAT");
}

TEST_F(ProjectAdding, WithoutAutolocalizePlacementFollowsWhereTheFileIsFound) {
  touch("sp/global.wav", "RIFF");
  touch("outside/away.wav", "RIFF");
  touch("Song/media/own.wav", "RIFF");
  // The three files were written after the project was opened, so its record of paths is rebuilt
  // before placement is judged.
  zel::projects::pathcacheRebuild(P(x));
  struct Case {
    const char *rel;
    long local;
    bool keepsFolder;
  };
  // Three placements: a file on the global search path is not local and needs no folder. One in
  // the project's tree is local and needs none either. One that neither search reaches is local
  // and keeps the number of the folder it came from.
  const Case cases[] = {{"sp/global.wav", 0, false}, {"outside/away.wav", 1, true}, {"Song/media/own.wav", 1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rel);
    ItemRecord *s = nullptr;
    ASSERT_EQ(add(c.rel, nullptr, &s), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->local, c.local);
    EXPECT_EQ(s->folder, c.keepsFolder ? id(std::filesystem::path(c.rel).parent_path().string()) : 0);
  }
  // Without autolocalize the item refers to the file where it lies, and nothing is copied.
  EXPECT_FALSE(exists("Song/media/away.wav"));
}

TEST_F(ProjectAdding, OnlyTheFirstPatcherIsTopLevel) {
  touch("outside/one.zelpat", boxesText());
  touch("outside/two.zelpat", boxesText());
  ItemRecord *one = nullptr, *two = nullptr;
  add("outside/one.zelpat", nullptr, &one);
  add("outside/two.zelpat", nullptr, &two);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->toplevel, 1);
  EXPECT_EQ(two->toplevel, 0);
  // Writes the project file at once, so that it can be read back on the next line.
  zel::projects::saveNow(P(x));
  std::string saved = bytes("Song/Song.zelproj");
  EXPECT_NE(saved.find("\"toplevel\""), std::string::npos) << saved;
}

TEST_F(ProjectAdding, InsertedBeforeAnotherAndReordered) {
  for (const char *n : {"a.wav", "b.wav", "c.wav"}) touch(std::string("outside/") + n, "RIFF");
  add("outside/a.wav");
  add("outside/b.wav");
  // The third argument names the item to go in front of, so c.wav, added last, comes first.
  add("outside/c.wav", gensym("a.wav"));
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"c.wav", "a.wav", "b.wav"}));
  // The position counts from 0 in the current list. Position 3 is one past the end of three items
  // and means last: b, c, a becomes c, a, b. Position 9 and an unknown name both give -1.
  EXPECT_EQ(project_reorderitem(x, catref("media"), gensym("b.wav"), 0), 0);
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"b.wav", "c.wav", "a.wav"}));
  EXPECT_EQ(project_reorderitem(x, catref("media"), gensym("b.wav"), 3), 0);
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"c.wav", "a.wav", "b.wav"}));
  EXPECT_EQ(project_reorderitem(x, catref("media"), gensym("nope.wav"), 0), -1);
  EXPECT_EQ(project_reorderitem(x, catref("media"), gensym("a.wav"), 9), -1);
}

TEST_F(ProjectAdding, AFolderTreeIsAddedWhole) {
  touch("outside/kit/kick.wav", "RIFF");
  touch("outside/kit/deep/hat.wav", "RIFF");
  touch("outside/kit/notes.txt", "x");
  touch("outside/kit/.hidden.wav", "x");
  // Subfolders are followed, each file goes to the category of its kind, and the name starting
  // with a dot is left out.
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("addfolder"), (void *)(t_ptr_int)id("outside/kit")), 0);
  auto media = itemNames(x, category("media"));
  // Sorted because the order in which a folder lists its files is not fixed.
  std::sort(media.begin(), media.end());
  EXPECT_EQ(media, (std::vector<std::string>{"hat.wav", "kick.wav"}));
  EXPECT_EQ(itemNames(x, category("data")), (std::vector<std::string>{"notes.txt"}));
  EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("addfolder"), (void *)(t_ptr_int)-30000), -1);
}

TEST_F(ProjectAdding, ClientsHearTheAddedFileAndItsFolder) {
  struct Client {
    t_object ob;
  };
  // Static because the notify handler is a plain function and cannot capture a local. It is
  // cleared first in case the test runs more than once in a process.
  static std::vector<std::string> heard;
  heard.clear();
  static t_class *c = [] {
    t_class *k = class_new("projadd_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Client *, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      t_symbol *name = nullptr;
                      t_atom_long path = 0;
                      // A notification may come without data. It is then recorded with "?" and 0,
                      // so it cannot be mistaken for a file.
                      if (data) {
                        dictionary_getsym(static_cast<t_dictionary *>(data), gensym("filename"), &name);
                        dictionary_getlong(static_cast<t_dictionary *>(data), gensym("path"), &path);
                      }
                      heard.push_back(std::string(msg->s_name) + " " + (name ? name->s_name : "?") + " " +
                                      std::to_string((long long)path));
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  touch("outside/kick.wav", "RIFF");
  auto *client = static_cast<t_object *>(object_alloc(c));
  object_attach_byptr_register(client, x, gensym("nobox"));
  add("outside/kick.wav");
  // Detached before it is freed, so the project is not left notifying an object that no longer
  // exists.
  object_detach_byptr(client, x);
  object_free(client);
  ASSERT_FALSE(heard.empty());
  // Checks the first message alone, so later notifications about the same change do not matter.
  EXPECT_EQ(heard.front(), "add kick.wav " + std::to_string(id("outside")));
}

TEST_F(ProjectAdding, CategoryFoldersAreMadeOnFirstUse) {
  EXPECT_FALSE(exists("Song/code"));
  // Asking for the path is what creates the folder. The message below gets to a category folder
  // from a file kind, here audiofile to media.
  short code = project_getpathforcategory(x, catref("code"));
  EXPECT_TRUE(exists("Song/code"));
  EXPECT_EQ(code, id("Song/code"));
  short media = (short)(t_ptr_int)object_method(x, gensym("getpathforfilekind"), gensym("audiofile"));
  EXPECT_EQ(media, id("Song/media"));
}

// ---- new files

class NewFiles : public ProjectAdding {
 protected:
  // A member of the fixture, so it is installed before SetUp runs and removed after TearDown.
  // Every dialog in these tests reaches it.
  Answers answers;
};

TEST_F(NewFiles, TheProjectFolderItselfSavesIntoPatchersFromAnEmptyPatcher) {
  // The person picks the project's top folder and not a category folder. The file is still made in
  // patchers, the category of its type.
  answers.choices.push_back({"New File.zelpat", id("Song"), fourcc("JSON")});
  project_do_add_newfile(x, nullptr, nullptr);
  EXPECT_EQ(answers.offered, (std::vector<std::string>{"New File.zelpat"}));
  EXPECT_EQ(answers.started, (std::vector<short>{id("Song")}));
  EXPECT_EQ(answers.key, fourcc("pspj"));
  ASSERT_TRUE(exists("Song/patchers/New File.zelpat"));
  EXPECT_NE(bytes("Song/patchers/New File.zelpat").find("\"patcher\""), std::string::npos);
  EXPECT_EQ(itemNames(x, category("patchers")), (std::vector<std::string>{"New File.zelpat"}));
}

TEST_F(NewFiles, AnExistingNameAsksAndNoShowsTheDialogAgain) {
  // Kept where it was made, to see the folder the dialog gave.
  object_attr_setlong(x, gensym("autoorganize"), 0);
  touch("Song/media/take.txt", "KEEP");
  answers.choices.push_back({"take.txt", id("Song/media"), fourcc("TEXT")});
  answers.choices.push_back({"other.txt", id("Song/media"), fourcc("TEXT")});
  // Answer 2 is "no": the file stays as it is and the dialog comes up again, which then takes the
  // second choice, other.txt.
  answers.buttons = {2};
  project_do_add_newfile(x, catref("media"), nullptr);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0], "File exists for category 'media'.|Would you like to overwrite?|20");
  EXPECT_EQ(answers.offered.size(), 2u);
  EXPECT_EQ(bytes("Song/media/take.txt"), "KEEP");
  EXPECT_TRUE(exists("Song/media/other.txt"));
  // The item is listed under data, the category of its type, although the file lies in media and
  // the media category was passed in.
  EXPECT_EQ(itemNames(x, category("data")), (std::vector<std::string>{"other.txt"}));
}

TEST_F(NewFiles, ANewFileInAnotherCategorysFolderIsSortedWhileOrganising) {
  for (long organise : {1L, 0L}) {
    SCOPED_TRACE(organise);
    mkdirs("Song/media");  // a pass that empties it removes it
    // Each pass uses its own name, so the second cannot meet the first one's file and bring up the
    // overwrite question.
    const std::string name = "notes" + std::to_string(organise) + ".txt";
    object_attr_setlong(x, gensym("autoorganize"), organise);
    answers.choices.push_back({name, id("Song/media"), fourcc("TEXT")});
    project_do_add_newfile(x, nullptr, nullptr);
    EXPECT_EQ(exists("Song/data/" + name), organise == 1);
    EXPECT_EQ(exists("Song/media/" + name), organise == 0);
    char found[MAX_PATH_CHARS];
    // The search writes the name it finds into this buffer, so it is given a writable copy and not
    // the string itself.
    std::strcpy(found, name.c_str());
    short folder = 0;
    ASSERT_EQ(project_object_locatefile(x, found, &folder, nullptr, nullptr, 0, 0), 0) << "the project still finds it";
    EXPECT_EQ(folder, id(organise ? "Song/data" : "Song/media"));
  }
}

TEST_F(NewFiles, ACancelledQuestionTruncatesNothingAndYesDoes) {
  touch("Song/media/take.txt", "KEEP");
  // The order matters: the cancel pass has to leave "KEEP" in the file, and the second pass then
  // empties it.
  for (long button : {0L, 1L}) {
    SCOPED_TRACE(button);
    answers.choices.push_back({"take.txt", id("Song/media"), fourcc("TEXT")});
    answers.buttons = {button};
    project_do_add_newfile(x, nullptr, nullptr);
    // No category was passed in, so the question calls it 'unknown' where the earlier test saw
    // 'media'.
    EXPECT_EQ(answers.asked.back(), "File exists for category 'unknown'.|Would you like to overwrite?|20");
    EXPECT_EQ(bytes("Song/media/take.txt"), button == 1 ? "" : "KEEP");
  }
}

TEST_F(NewFiles, AFileThatCannotBeMadeIsReported) {
  // The folder number belongs to no folder of this test, so creating the file fails. The failure
  // is printed and no item is added.
  answers.choices.push_back({"take.txt", 30000, fourcc("TEXT")});
  project_do_add_newfile(x, nullptr, nullptr);
  EXPECT_TRUE(said("could not create file take.txt"));
  EXPECT_TRUE(itemNames(x, category("data")).empty());
}

TEST_F(NewFiles, ACancelledDialogMakesNothing) {
  project_do_add_newfile(x, nullptr, nullptr);
  // One entry means that the dialog appeared once and was not repeated after the cancel. The
  // patchers folder is not made in advance either.
  EXPECT_EQ(answers.offered.size(), 1u);
  EXPECT_FALSE(exists("Song/patchers"));
}

// ---- opening and removing

class Opening : public ProjectAdding {
 protected:
  Editor editor;
};

TEST_F(Opening, ATextFileOpensInTheEditorAndADocumentOnceWithItsProject) {
  touch("Song/media/notes.txt", "hello");
  touch("Song/patchers/main.zelpat", boxesText());
  zel::projects::pathcacheRebuild(P(x));
  ItemRecord *notes = nullptr, *main = nullptr;
  ASSERT_EQ(add("Song/media/notes.txt", nullptr, &notes), 1);
  ASSERT_EQ(add("Song/patchers/main.zelpat", nullptr, &main), 1);
  EXPECT_EQ(project_open_dataspec_vis(x, notes, 0), 1);
  EXPECT_EQ(editor.opened, (std::vector<std::string>{"notes.txt"}));
  // A text file is handed to the editor, so the item holds no document and the project's count of
  // open items stays at 0.
  EXPECT_EQ(notes->openDocument, nullptr);
  EXPECT_EQ(P(x)->openItems, 0);

  EXPECT_EQ(project_open_dataspec_vis(x, main, 0), 1);
  t_object *doc = main->openDocument;
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(object_attr_getobj(doc, gensym("project")), x);
  EXPECT_EQ(P(x)->openItems, 1);
  EXPECT_EQ(project_open_dataspec_vis(x, main, 0), 1);
  // A second open also returns 1 but gives back the same document, and the count stays at 1. The
  // name lookup on the next line ignores case.
  EXPECT_EQ(main->openDocument, doc) << "loaded once";
  EXPECT_EQ(project_open_patcher(x, gensym("MAIN.zelpat"), 0), doc);
  EXPECT_EQ(P(x)->openItems, 1);
  // Freeing the document closes the item.
  object_free(doc);
  EXPECT_EQ(main->openDocument, nullptr);
  EXPECT_EQ(P(x)->openItems, 0);
}

TEST_F(Opening, TheTopLevelPatcherOpensWhenTheProjectLoads) {
  for (long flags : {0L, (long)PROJECT_FLAG_NOOPENONLOAD}) {
    SCOPED_TRACE(flags);
    // The flag value becomes part of the folder name, so the two passes load separate projects and
    // not one already open.
    std::string folder = "Live" + std::to_string(flags);
    touch(folder + "/patchers/first.zelpat", boxesText());
    touch(folder + "/patchers/second.zelpat", boxesText());
    projectFile(folder, "Live", R"({"name": "Live", "contents": {"patchers": {
      "first.zelpat": {"kind": "patcher", "local": 1, "toplevel": 1},
      "second.zelpat": {"kind": "patcher", "local": 1}}}})");
    t_object *live = newProject("Live", folder, flags);
    ASSERT_NE(live, nullptr);
    // Opening happens through the queues after loading, so they have to run before the items are
    // checked.
    drainQueues();
    ASSERT_EQ(itemNames(live, 0), (std::vector<std::string>{"first.zelpat", "second.zelpat"}));
    const auto &items = (*P(live)->items)[0].items;
    // With no flags the item marked toplevel opens and the other does not. With the no-open flag
    // neither does.
    EXPECT_EQ(items[0]->openDocument != nullptr, flags == 0);
    EXPECT_EQ(items[1]->openDocument, nullptr);
    EXPECT_EQ(P(live)->openItems, flags == 0 ? 1 : 0);
  }
}

TEST_F(Opening, AnUnresolvedItemDoesNotOpen) {
  ItemRecord *s = item(x, "gone.zelpat", "patcher");
  s->unresolved = 1;
  EXPECT_EQ(project_open_dataspec_vis(x, s, 0), 0);
  EXPECT_EQ(s->openDocument, nullptr);
  EXPECT_EQ(P(x)->openItems, 0);
}

TEST_F(Opening, DeletingAnItemOthersUseLeavesItImplicit) {
  ItemRecord *user = item(x, "main.zelpat", "patcher");
  ItemRecord *used = item(x, "kick.wav", "audiofile");
  ItemRecord *alone = item(x, "hat.wav", "audiofile");
  // Makes main.zelpat a user of kick.wav. Deleting kick.wav then takes away its explicit mark and
  // leaves the item listed, while hat.wav, which has no parent, disappears.
  used->parents.push_back(user);
  object_method(x, gensym("deleteitem"), catref("media"), gensym("kick.wav"));
  object_method(x, gensym("deleteitem"), catref("media"), gensym("hat.wav"));
  (void)alone;
  EXPECT_EQ(itemNames(x, category("media")), (std::vector<std::string>{"kick.wav"}));
  EXPECT_EQ(used->explicit_, 0);
}

// ---- file usage

TEST_F(ProjectAdding, FileUsageCopiesFilesIntoTheirCategoryFolders) {
  touch("outside/kick.wav", "RIFF");
  touch("outside/hat.wav", "RIFF");
  touch("outside/tom.wav", "TOM");
  touch("Song/media/tom.wav", "MINE");
  touch("sp/found.wav", "FOUND");
  // One list holds each kind of file-usage entry, and the checks below tell them apart by what
  // ends up in the project's folders.
  t_binbuf *list = binbuf_new();
  fileusage_addfile(list, 0, "kick.wav", id("outside"));
  fileusage_addfile(list, 1, "hat.wav", id("outside"));  // bit 0: not copied
  fileusage_addfile(list, 0, "tom.wav", id("outside"));  // one is there
  // Given by name alone, so it has to be found by searching; the copy in media shows that it was
  // found in sp.
  fileusage_addfilename(list, 0, "found.wav");
  // Names the same hat.wav as the entry with bit 0 set. Neither entry puts a copy in media.
  fileusage_addpathname(list, 0, real("outside/hat.wav").c_str());
  fileusage_copyfolder(list, "outside", 0);
  fileusage_makefolder(list, "made");
  zel::projects::links::evalFileUsage(list, x);
  object_free(list);
  EXPECT_EQ(bytes("Song/media/kick.wav"), "RIFF");
  EXPECT_FALSE(exists("Song/media/hat.wav"));
  EXPECT_EQ(bytes("Song/media/tom.wav"), "MINE");
  EXPECT_EQ(bytes("Song/media/found.wav"), "FOUND");
  EXPECT_FALSE(exists("Song/made"));
  // The symbol's binding, which is global state, must be empty again after the evaluation, so that
  // nothing sent to it later reaches an old object.
  EXPECT_EQ(gensym("#CX")->s_thing, nullptr);
}

}  // namespace
}  // namespace zel::test
