// Keeping a project folder in order: sorting into the category folders,
// duplicates, what is never moved, consolidating and deconsolidating,
// ".zelzip" archives and their unpacking.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "content/packages/zelzlib.h"
#include "content/projects/projectstate_testing.h"
#include "kernel/core/interface_defaults.h"
#include "tests/content/projects/project_testing.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/service_tables.h"

namespace zel::test {
namespace {

using zel::projects::ItemRecord;
using zel::projects::P;
namespace fs = std::filesystem;

// The save dialog, answered in turn; none left: cancelled.
class ArchiveDialogs : public zel::DefaultDialogInterface {
 public:
  // The object installs itself for as long as it lives and leaves no dialog interface behind, so
  // two of them must not overlap.
  ArchiveDialogs() { set_dialog_interface(this); }
  ~ArchiveDialogs() { set_dialog_interface(nullptr); }
  struct Choice {
    std::string name;
    short path;
  };
  // Used up from the front, one for each dialog.
  std::vector<Choice> choices;
  std::vector<std::string> offered;
  uint32_t key = 0;
  void dialog_setkey(uint32_t k) override { key = k; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *, const t_fourcc *, short) override {
    // The proposed name is recorded before the answer is written over it, as n carries both. This
    // also happens for a dialog that ends up cancelled.
    offered.push_back(n);
    if (choices.empty()) return 1;
    // n has to have room for the chosen name, as nothing limits the copy.
    std::strcpy(n, choices.front().name.c_str());
    *p = choices.front().path;
    choices.erase(choices.begin());
    return 0;
  }
};

// The application object as far as unpacking asks it.
struct AppStandIn {
  // Has to stay first, since the allocated t_object pointer is cast to this struct.
  t_object ob;
  char openzelzip;
};

t_class *appClass() {
  // Built on first use and kept. The constructor calls appClass() again, which is fine because it
  // runs only when an object is made, after the static has been set; calling it while the class is
  // being built would enter the initializer twice.
  static t_class *c = [] {
    t_class *k = class_new("zelorganizeapp", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<AppStandIn *>(object_alloc(appClass()));
                             x->openzelzip = 1;
                             return x;
                           }),
                           nullptr, sizeof(AppStandIn), nullptr, 0);
    // Makes the field readable by name, so the code under test can ask for "openzelzip" without
    // knowing the struct. The char field and the char type given here must agree.
    class_addattr(k, attr_offset_new("openzelzip", ps_char, 0, nullptr, nullptr, offsetof(AppStandIn, openzelzip)));
    class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

// A document that never agrees to close.
t_class *stubbornClass() {
  static t_class *c = [] {
    t_class *k = class_new("zelstubborndoc", zel::asMethod(+[]() -> void * { return object_alloc(stubbornClass()); }),
                           nullptr, sizeof(t_object), nullptr, 0);
    // Closing is a message that does nothing here, so the object is still alive after being asked
    // to go. That is how the caller can tell a refusal.
    class_addmethod(k, zel::asMethod(+[](t_object *) {}), "wclose", 0);
    class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

// Holds a project with organising on, as it is by default. Files are laid out with touch() and are
// sorted only when a pass runs, so a test can prepare any disorder first.
class Organizing : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    // These two entries decide where files go: ".zelpat" gives a patcher and so "patchers", ".wav"
    // gives an audiofile and so "media". The tests leave the kind out of item() and rely on this.
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    zel::zlib::registerClass();
    mkdirs("Song");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override {
    // The archive tests hand over the address of a member of their fixture. It is withdrawn here,
    // while the fixture still exists, so that no later archive reads it.
    zel::projects::setArchiveTimeForTests(nullptr);
    ProjectWorld::TearDown();
  }
  bool exists(const std::string &rel) const { return fs::exists(real(rel)); }
  // Sets the file's modification time (seconds since the epoch).
  void stamp(const std::string &rel, time_t when) {
    // utimensat() takes the access time first and the modification time second; both are set to
    // the same second.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, real(rel).c_str(), times, 0), 0);
  }
  std::vector<std::string> entries(const std::string &rel) const {
    std::vector<std::string> out;
    if (fs::is_directory(real(rel)))
      for (const auto &e : fs::directory_iterator(real(rel))) out.push_back(e.path().filename().string());
    // A directory is read in no particular order, so the names are sorted to make them comparable.
    // A missing folder gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
  }
  t_object *x = nullptr;
};

TEST_F(Organizing, WithForceEveryFileIsSortedWithoutForceOnlyItems) {
  touch("Song/kick.wav", "RIFF");
  touch("Song/loose.wav", "RIFF2");
  touch("Song/main.zelpat", "{}");
  item(x, "kick.wav");
  item(x, "main.zelpat");
  // Two files move and the result is 1, so it says that something was moved and is not a count.
  EXPECT_EQ(project_organize(x, 0), 1);
  EXPECT_TRUE(exists("Song/media/kick.wav"));
  EXPECT_TRUE(exists("Song/patchers/main.zelpat"));
  EXPECT_TRUE(exists("Song/loose.wav")) << "not an item: stays without force";
  EXPECT_EQ(project_organize(x, 0), 0) << "nothing left to move";
  // With force loose.wav is taken as well, though it has no item.
  EXPECT_EQ(project_organize(x, 1), 1);
  EXPECT_TRUE(exists("Song/media/loose.wav"));
  EXPECT_FALSE(exists("Song/loose.wav"));
}

TEST_F(Organizing, AnIdenticalFileIsMergedAndTheEmptiedCategoryFolderGoes) {
  touch("Song/patchers/hit.wav", "RIFF");
  touch("Song/media/hit.wav", "RIFF");
  // Both copies get the same time as well as the same bytes. Written one after the other, they
  // could differ in time and no longer count as identical.
  stamp("Song/patchers/hit.wav", 1700000000);
  stamp("Song/media/hit.wav", 1700000000);
  item(x, "hit.wav");
  EXPECT_EQ(project_organize(x, 0), 1);
  EXPECT_TRUE(said("Multiple identical files named hit.wav were found in the project folder. Merged to media."));
  EXPECT_EQ(bytes("Song/media/hit.wav"), "RIFF");
  EXPECT_FALSE(exists("Song/patchers")) << "the emptied category folder is removed";
}

TEST_F(Organizing, ADifferentRootCopyIsParkedInADatedDuplicatesFolder) {
  touch("Song/main.zelpat", "{\"a\":1}");
  touch("Song/patchers/main.zelpat", "{\"bb\":2}");
  item(x, "main.zelpat");
  EXPECT_EQ(project_organize(x, 0), 1);
  // The copy already in the category folder is the one that stays in use; the one in the root
  // gives way.
  EXPECT_EQ(bytes("Song/patchers/main.zelpat"), "{\"bb\":2}");
  EXPECT_FALSE(exists("Song/main.zelpat"));
  std::vector<std::string> dated = entries("Song/duplicates");
  ASSERT_EQ(dated.size(), 1u);
  // The folder is named after the current time, so only the prefix and the length are compared.
  // The sample supplies the length: 11 characters of prefix and 19 of date and time make 30.
  EXPECT_EQ(dated[0].size(), std::string("duplicates_2024-03-02_14-05-09").size());
  EXPECT_EQ(dated[0].rfind("duplicates_", 0), 0u);
  EXPECT_EQ(bytes("Song/duplicates/" + dated[0] + "/main.zelpat"), "{\"a\":1}");
  EXPECT_TRUE(said("Multiple files named main.zelpat were found in the project folder. The copy in the root was "
                   "disabled to " + dated[0] + "."));
}

TEST_F(Organizing, ADifferentCopyInAnotherFolderStaysWithAnInternalErrorLine) {
  touch("Song/sub/main.zelpat", "{\"a\":1}");
  touch("Song/patchers/main.zelpat", "{\"bb\":2}");
  item(x, "main.zelpat");
  project_organize(x, 0);
  // Only a copy in the root is put aside. Here both stay where they are, and the user is told to
  // sort it out.
  EXPECT_EQ(bytes("Song/sub/main.zelpat"), "{\"a\":1}");
  EXPECT_EQ(bytes("Song/patchers/main.zelpat"), "{\"bb\":2}");
  EXPECT_TRUE(said("Multiple files named main.zelpat were found in the project folder (this one in patchers). Please "
                   "remove or rename any unused copies."));
}

TEST_F(Organizing, SomeNamesAndFoldersAreNeverMoved) {
  // This one has neither name nor version and does not make the project folder a package,
  // otherwise moved.wav would stay put. The one in "pkg" has both and shields c.wav beside it.
  touch("Song/package.json", "{\"private\":true}");
  const char *kept[] = {"Song/.hidden.wav",          "Song/openactions.txt",         "Song/dev.tzdv",
                        "Song/.tzdv_devpath",        "Song/other.zelproj",           "Song/package-lock.json",
                        "Song/_ConsolidateTemp/a.wav", "Song/ignored/.zelignore",    "Song/ignored/b.wav",
                        "Song/pkg/package.json",     "Song/pkg/c.wav"};
  for (const char *k : kept) touch(k, "RIFF");
  // Written after the loop, which has just filled the same file with "RIFF".
  touch("Song/pkg/package.json", "{\"name\":\"pkg\",\"version\":\"1.0\"}");
  touch("Song/moved.wav", "RIFF");
  EXPECT_EQ(project_organize(x, 1), 1);
  for (const char *k : kept) EXPECT_TRUE(exists(k)) << k;
  EXPECT_TRUE(exists("Song/package.json"));
  // Without a file that does move, the checks on the kept ones would also pass if nothing had been
  // done at all.
  EXPECT_TRUE(exists("Song/media/moved.wav")) << "the pass did run";
}

TEST_F(Organizing, AProjectHoldingOneOfItsExtraSearchPathsIsNotOrganised) {
  touch("Song/extra/s.wav", "RIFF");
  touch("Song/loose.wav", "RIFF");
  ASSERT_GE(zel::projects::searchpathDoadd(P(x), gensym(text("Song/extra").c_str()), 0, -1, 1, 0, 0, nullptr, nullptr,
                                           false),
            0);
  // Even force does not override this, and the loose file outside the search path stays too.
  EXPECT_EQ(project_organize(x, 1), 0);
  EXPECT_TRUE(exists("Song/loose.wav"));
}

TEST_F(Organizing, NoPassWithoutForceWhileAnItemIsOpen) {
  touch("Song/kick.wav", "RIFF");
  item(x, "kick.wav");
  // The count is set by hand in place of an opened item. It holds back the unforced pass only, and
  // goes back to 0 at the end because nothing is really open.
  P(x)->openItems = 1;
  EXPECT_EQ(project_organize(x, 0), 0);
  EXPECT_TRUE(exists("Song/kick.wav"));
  EXPECT_EQ(project_organize(x, 1), 1);
  EXPECT_TRUE(exists("Song/media/kick.wav"));
  P(x)->openItems = 0;
}

TEST_F(Organizing, AFolderChangeRunsOnePassAndStartsTheWatchersAgain) {
  touch("Song/kick.wav", "RIFF");
  item(x, "kick.wav");
  // Watchers exist from the start because organising is on.
  ASSERT_NE(P(x)->folderWatchers[0], nullptr);
  // Sends the project the message of a folder change directly, so the test does not wait for the
  // file system.
  object_method(x, gensym("filechanged"), const_cast<char *>(""), (void *)0);
  EXPECT_TRUE(exists("Song/media/kick.wav"));
  for (t_object *w : P(x)->folderWatchers)
    if (w) EXPECT_EQ(object_attr_getlong(w, gensym("started")), 1);
  // The pass's own moves report nothing: a while later the folder is as
  // the pass left it.
  drainQueues();
  // The exact listing would show a second pass, a stray folder or a leftover. drainQueues() has
  // let pending work run before this.
  EXPECT_EQ(entries("Song"), (std::vector<std::string>{"Song.zelproj", "media"}));
  EXPECT_EQ(entries("Song/media"), (std::vector<std::string>{"kick.wav"}));
}

TEST_F(Organizing, AutoorganizeOffFreesTheWatchersAndOnSortsTheFolder) {
  touch("Song/kick.wav", "RIFF");
  item(x, "kick.wav");
  // Setting the attribute acts at once: 0 frees the watchers and leaves the files alone, and 1
  // sorts the folder without a call to project_organize().
  object_attr_setlong(x, gensym("autoorganize"), 0);
  for (t_object *w : P(x)->folderWatchers) EXPECT_EQ(w, nullptr);
  EXPECT_TRUE(exists("Song/kick.wav"));
  object_attr_setlong(x, gensym("autoorganize"), 1);
  EXPECT_TRUE(exists("Song/media/kick.wav"));
}

// ---- consolidating

class Consolidating : public Organizing {
 protected:
  void SetUp() override {
    Organizing::SetUp();
    // The files lie outside the project in a folder on the global search path, so items marked as
    // not local can be found there.
    mkdirs("global");
    touch("global/gkick.wav", "RIFF");
    touch("global/gmain.zelpat", "{}");
    ASSERT_EQ(path_addpath(id("global"), 0, 0), 0);
  }
};

TEST_F(Consolidating, GlobalItemsAreCopiedInAndDeconsolidatingMovesTheCopiesOut) {
  ItemRecord *kick = item(x, "gkick.wav", nullptr, 0);
  ItemRecord *main = item(x, "gmain.zelpat", nullptr, 0, 1);
  ASSERT_TRUE(kick && main);
  t_atom result;
  // Preset to a value the method does not return, so the 0 below must have been written by it.
  atom_setlong(&result, -5);
  ASSERT_EQ(object_method_typed(x, gensym("consolidate"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 0);
  EXPECT_EQ(bytes("Song/media/gkick.wav"), "RIFF");
  EXPECT_EQ(bytes("Song/patchers/gmain.zelpat"), "{}");
  EXPECT_TRUE(exists("global/gkick.wav")) << "copied, not moved";
  for (ItemRecord *s : {kick, main}) {
    EXPECT_EQ(s->local, 1) << s->name->s_name;
    // Once copied in, an item is local and holds no folder id.
    EXPECT_EQ(s->folder, 0) << s->name->s_name;
  }
  EXPECT_FALSE(exists("Song/_ConsolidateTemp"));
  // Organising is on again once consolidating is done.
  EXPECT_EQ(P(x)->autoorganize, 1);

  ASSERT_EQ(object_method_typed(x, gensym("deconsolidate"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 0);
  EXPECT_FALSE(exists("Song/media/gkick.wav"));
  EXPECT_FALSE(exists("Song/patchers/gmain.zelpat"));
  // Deconsolidating deletes nothing outright. Each copy goes to _DeletedItems under the same
  // category folder it had, and the item turns global again, its file still lying in "global".
  EXPECT_EQ(bytes("Song/_DeletedItems/media/gkick.wav"), "RIFF");
  EXPECT_EQ(bytes("Song/_DeletedItems/patchers/gmain.zelpat"), "{}");
  EXPECT_EQ(kick->local, 0);
  EXPECT_EQ(main->local, 0);
  EXPECT_FALSE(exists("Song/_ConsolidateTemp"));
}

TEST_F(Consolidating, EachItemsDependenciesAreUpdatedBeforeFilesMove) {
  touch("global/gsnare.wav", "SNARE");
  ItemRecord *main = item(x, "gmain.zelpat", nullptr, 0, 1);
  // The last argument tells explicit items from implicit ones: kick is implicit and snare
  // explicit.
  ItemRecord *kick = item(x, "gkick.wav", nullptr, 0, 0, 0, 0);
  ItemRecord *snare = item(x, "gsnare.wav", nullptr, 0, 0, 0, 1);
  ASSERT_TRUE(main && kick && snare);
  // Both are said to be used by gmain.zelpat, whose content "{}" uses neither. The update finds
  // this out and drops the links, which leaves kick with no reason to stay.
  kick->parents = {main};
  snare->parents = {main};
  EXPECT_EQ(project_consolidate(x, 1, 0), 0);
  const long media = zel::projects::categoryNamed("media");
  // kick's record is gone, so its pointer must not be used below.
  EXPECT_EQ(itemNames(x, media), (std::vector<std::string>{"gsnare.wav"}))
      << "the implicit item left without a user went";
  EXPECT_TRUE(snare->parents.empty());
  EXPECT_EQ(bytes("Song/media/gsnare.wav"), "SNARE");
  // Had the files moved before the update, a copy of gkick.wav would have been brought in for an
  // item about to vanish.
  EXPECT_FALSE(exists("Song/media/gkick.wav"));
  EXPECT_EQ(bytes("Song/patchers/gmain.zelpat"), "{}");
}

TEST_F(Consolidating, ALocalFileInTheWrongFolderEndsInItsCategoryFolder) {
  touch("Song/stuff/snare.wav", "SNARE");
  ItemRecord *snare = item(x, "snare.wav", nullptr, 1);
  // Switched off so that no pass can move the file first; the move below is the work of
  // consolidating alone.
  object_attr_setlong(x, gensym("autoorganize"), 0);
  EXPECT_EQ(project_consolidate(x, 1, 0), 0);
  EXPECT_EQ(bytes("Song/media/snare.wav"), "SNARE");
  EXPECT_FALSE(exists("Song/stuff/snare.wav"));
  EXPECT_EQ(snare->local, 1);
  EXPECT_EQ(P(x)->autoorganize, 0) << "restored as it was";
}

TEST_F(Consolidating, ADocumentThatRefusesToCloseStopsBeforeAnythingMoves) {
  touch("Song/loose.wav", "RIFF");
  ItemRecord *kick = item(x, "kick.wav", nullptr, 0);
  auto *doc = static_cast<t_object *>(object_alloc(stubbornClass()));
  ASSERT_NE(doc, nullptr);
  // The document and the count are tied to the item by hand, as opening it would do. Consolidating
  // has to close open documents first, and this one does not react.
  kick->openDocument = doc;
  P(x)->openItems = 1;
  // A refused close also gives 0, so the result alone does not tell the caller that anything was
  // consolidated.
  EXPECT_EQ(project_consolidate(x, 1, 0), 0);
  EXPECT_TRUE(exists("Song/loose.wav"));
  EXPECT_FALSE(exists("Song/media/kick.wav"));
  EXPECT_FALSE(exists("Song/_ConsolidateTemp"));
  EXPECT_EQ(kick->openDocument, doc) << "still open";
  // The item lets go of the document before it is freed, so that tearing down the project does not
  // reach a dead object.
  kick->openDocument = nullptr;
  P(x)->openItems = 0;
  object_free(doc);
}

TEST_F(Consolidating, AFailedMoveStopsReportsAndPutsTheFilesBack) {
  touch("Song/a.wav", "A");
  touch("Song/b.wav", "B");
  touch("Song/c.wav", "C");
  // A folder in the way: b.wav cannot move into the temporary folder.
  mkdirs("Song/_ConsolidateTemp/b.wav");
  item(x, "a.wav", nullptr, 1);
  // a.wav has already moved when b.wav fails, so the failure has to undo a step as well as stop.
  EXPECT_EQ(project_consolidate(x, 1, 0), -1);
  EXPECT_TRUE(said("could not move")) << dump();
  EXPECT_EQ(bytes("Song/a.wav"), "A") << "put back";
  // Asserted first, because the name also exists as a folder in the temporary one and the two must
  // not have changed places.
  ASSERT_TRUE(fs::is_regular_file(real("Song/b.wav")));
  EXPECT_EQ(bytes("Song/b.wav"), "B");
  EXPECT_EQ(bytes("Song/c.wav"), "C") << "never moved";
  EXPECT_TRUE(fs::is_directory(real("Song/_ConsolidateTemp/b.wav"))) << "what was in the way stays";
  EXPECT_FALSE(exists("Song/media/a.wav"));
  // Restored after a failure just as after a success.
  EXPECT_EQ(P(x)->autoorganize, 1);
}

TEST_F(Consolidating, ALeftOverTemporaryFolderIsReportedWhenTheProjectIsRead) {
  projectFile("Old", "Old", "{\"name\":\"Old\"}");
  touch("Old/_ConsolidateTemp/a.wav", "RIFF");
  // Loading reports the folder and does no more; nothing in it is moved back or deleted.
  t_object *old = made(project_load("Old.zelproj", id("Old")));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(said("_ConsolidateTemp was left by an unfinished consolidation"));
  EXPECT_TRUE(exists("Old/_ConsolidateTemp/a.wav")) << "left for the user";
}

// ---- archives

class Archiving : public Organizing {
 protected:
  void SetUp() override {
    Organizing::SetUp();
    // Years count from 1900 and months from 0, so these fields stand for 2 March 2024, 14:05:09,
    // and appear in names as 20240302_140509.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 2;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    // Only the address is handed over, so when has to stay alive and unchanged until
    // Organizing::TearDown() withdraws it.
    zel::projects::setArchiveTimeForTests(&when);
    mkdirs("out");
    mkdirs("home/Documents/Zel/Projects");
    zel::projects::resetDefaultFoldersForTests();
    app = static_cast<t_object *>(object_alloc(appClass()));
    reinterpret_cast<AppStandIn *>(app)->openzelzip = 1;
    // The application object is found through this symbol. Whatever was there is kept and put back
    // in TearDown().
    previousApp = ps_zel->s_thing;
    ps_zel->s_thing = app;
  }
  void TearDown() override {
    ps_zel->s_thing = previousApp;
    object_free(app);
    Organizing::TearDown();
  }
  std::string projectsFolder() {
    // Starts empty, so a failed conversion gives an empty string, which the caller checks before
    // building paths from it.
    char text[MAX_PATH_CHARS] = "";
    path_toabsoluteplatformpath(project_get_defaultpath(nullptr), "", text, 0);
    return text;
  }
  std::tm when{};
  ArchiveDialogs dialogs;
  t_object *app = nullptr, *previousApp = nullptr;
};

TEST_F(Archiving, TheProposedNameCarriesTheMomentAndNoSeparators) {
  struct Case {
    const char *project;
    const char *offered;
  };
  // The slash in "A/B" would split the file name into a folder and a name, so it turns into an
  // underscore.
  const Case cases[] = {{"Song", "Song_20240302_140509.zelzip"}, {"A/B", "A_B_20240302_140509.zelzip"}};
  for (const Case &c : cases) {
    mkdirs("named");
    t_object *p = newProject(c.project, "named");
    ASSERT_NE(p, nullptr) << c.project;
    dialogs.offered.clear();
    // No choice is queued, so the dialog answers "cancelled" and nothing is written. Cancelling is
    // not an error and gives 0.
    EXPECT_EQ(project_consolidate(p, 1, 1), 0) << "cancelled";
    ASSERT_EQ(dialogs.offered.size(), 1u);
    EXPECT_EQ(dialogs.offered[0], c.offered);
    EXPECT_EQ(dialogs.key, ('p' << 24 | 'Z' << 16 | 'I' << 8 | 'P'));
  }
}

TEST_F(Archiving, AnArchiveUnpacksIntoAFreshFolderAndLoads) {
  touch("Song/media/kick.wav", "RIFF");
  touch("global/outside.wav", "OUT");
  ASSERT_EQ(path_addpath(id("global"), 0, 0), 0);
  item(x, "kick.wav", nullptr, 1);
  item(x, "outside.wav", nullptr, 0);
  P(x)->dirty = 1;
  zel::projects::saveNow(P(x));
  // Given without an extension, to show that ".zelzip" is added to what the user types.
  dialogs.choices.push_back({"Packed", id("out")});
  t_atom result;
  ASSERT_EQ(object_method_typed(x, gensym("archive"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(atom_getlong(&result), 0) << dump();
  ASSERT_TRUE(exists("out/Packed.zelzip")) << "the extension is added";
  char temp[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(path_tempfolder(), "", temp, 0);
  EXPECT_FALSE(fs::exists(std::string(temp) + "/Packed")) << "the clone is deleted";
  EXPECT_TRUE(exists("Song/media/kick.wav")) << "the project itself is untouched";
  // The outside file is gathered into the clone and not into the project, which is why it turns up
  // after unpacking but not here.
  EXPECT_FALSE(exists("Song/media/outside.wav"));

  const std::string projects = projectsFolder();
  ASSERT_FALSE(projects.empty());
  // Takes the name "Packed" in advance, so unpacking has to pick another folder: "Packed-1" now
  // and "Packed-2" the second time.
  fs::create_directories(projects + "/Packed");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // unpacking starts.
  std::ofstream(projects + "/Packed/mine.txt") << "keep";
  t_object *loaded = made(project_unpack("Packed.zelzip", id("out")));
  ASSERT_NE(loaded, nullptr);
  // The unpacked project bears the name of the archive, not "Song", the one it was made from.
  EXPECT_EQ(std::string(P(loaded)->name->s_name), "Packed");
  std::ifstream mine(projects + "/Packed/mine.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "keep");
  EXPECT_FALSE(fs::exists(projects + "/Packed/Packed.zelproj")) << "an existing folder is not written into";
  EXPECT_TRUE(fs::exists(projects + "/Packed-1/Packed.zelproj"));
  EXPECT_TRUE(fs::exists(projects + "/Packed-1/media/kick.wav"));
  EXPECT_TRUE(fs::exists(projects + "/Packed-1/media/outside.wav")) << "the clone was consolidated";
  char where[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(P(loaded)->folder, "", where, 0);
  EXPECT_EQ(std::string(where), projects + "/Packed-1");

  reinterpret_cast<AppStandIn *>(app)->openzelzip = 0;
  // Null does not mean failure here: with the option off the archive is still unpacked and only
  // loading is left out.
  EXPECT_EQ(project_unpack("Packed.zelzip", id("out")), nullptr);
  EXPECT_TRUE(fs::exists(projects + "/Packed-2/Packed.zelproj")) << "unpacked, not loaded";
  // Looks at every entry by its prefix, so a staging folder left by either of the two runs would
  // be noticed.
  for (const auto &e : fs::directory_iterator(projects))
    EXPECT_NE(e.path().filename().string().rfind(".unpacking", 0), 0u) << "no staging folder is left";
}

TEST_F(Archiving, ADamagedArchiveGivesNothing) {
  touch("out/broken.zelzip", "not a zip");
  // Null is the whole answer for a file that cannot be read as an archive, the same value as for
  // one that was unpacked without being loaded.
  EXPECT_EQ(project_unpack("broken.zelzip", id("out")), nullptr);
}

}  // namespace
}  // namespace zel::test
