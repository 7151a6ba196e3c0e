// The project file: written key by key through the kernel's JSON writer
// (compared byte for byte) and read back with the defaults of missing keys.
#include "tests/content/projects/project_testing.h"

namespace zel::test {
namespace {

using zel::projects::P;

class ProjectFile : public ProjectWorld {
 protected:
  // A project whose dates are fixed, so that its file can be compared.
  t_object *fixed(const char *name, const std::string &rel, short folder = 0) {
    // A nonzero folder goes straight to project_new() and rel is then ignored; with the default of
    // 0, newProject() makes the project from rel.
    t_object *x = folder ? made(project_new(gensym(name), folder, 0)) : newProject(name, rel);
    // A failed creation is passed on as null, so that the caller's own check reports it. The value
    // lies above 2147483647 but below 4294967295: a writer that narrowed it to a signed 32-bit
    // integer would print -494967296 and fail the comparison.
    if (x) P(x)->creationDate = P(x)->modificationDate = 3800000000ull;
    return x;
  }
};

// The text starts inside an open object and ends without its closing brace, so a test has to
// append "}\n". The last key carries no comma, which holds only while nothing is written after it.
const char *const kPlainTail = R"(	"detailsvisible" : 0,
	"tzdvtype" : 0,
	"readonly" : 0,
	"devpathtype" : 0,
	"devpath" : ".",
	"sortmode" : 0,
	"viewmode" : 0,
	"includepackages" : 0
)";

// The keys are compared first and the bytes second, so a wrong order shows up as a short list
// before the long text differs. In these tests a dictionary is not touched again once it has gone
// to written(); a test that never calls written() on it frees it with object_free().
TEST_F(ProjectFile, APlainProjectWritesEveryKeyInOrderWithAnEmptyLayout) {
  mkdirs("Song");
  t_object *x = fixed("Song", "Song");
  ASSERT_NE(x, nullptr);
  t_dictionary *d = project_serialize(x);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"name", "version", "creationdate", "modificationdate", "viewrect",
                                                "autoorganize", "hideprojectwindow", "showdependencies",
                                                "autolocalize", "contents", "layout", "searchpath",
                                                "detailsvisible", "tzdvtype", "readonly", "devpathtype", "devpath",
                                                "sortmode", "viewmode", "includepackages"}));
  // An empty dictionary is printed as a brace, a blank line and a brace, and the comma after any
  // nested dictionary stands on a line of its own. The rectangle keeps its ".0" while dates and
  // flags are printed as integers, so a changed value type breaks this text as well.
  EXPECT_EQ(written(d), std::string(R"({
	"name" : "Song",
	"version" : 1,
	"creationdate" : 3800000000,
	"modificationdate" : 3800000000,
	"viewrect" : [ 0.0, 0.0, 300.0, 500.0 ],
	"autoorganize" : 1,
	"hideprojectwindow" : 0,
	"showdependencies" : 1,
	"autolocalize" : 0,
	"contents" : 	{

	}
,
	"layout" : 	{

	}
,
	"searchpath" : 	{

	}
,
)") + kPlainTail + "}\n");
}

TEST_F(ProjectFile, AnnotationAndOpenActionsAreWrittenOnlyWhenTheyHoldText) {
  mkdirs("Song");
  t_object *x = fixed("Song", "Song");
  P(x)->browsertext = gensym("my song");
  // The field is a pointer that stays null when a project holds no open actions, as the test with
  // the held keys checks, so the text needs an allocated string.
  P(x)->openActions = new std::string("; rx go");
  t_dictionary *d = project_serialize(x);
  const std::vector<std::string> k = keys(d);
  // The twenty keys of a plain project plus the two optional ones. The check is fatal because the
  // next lines index into the list. The annotation lands at index 9, between "autolocalize" at 8
  // and "contents", and the open actions come last.
  ASSERT_EQ(k.size(), 22u);
  EXPECT_EQ(k[9], "browsertext");
  EXPECT_EQ(k.back(), "openactions_internal");
  const std::string text = written(d);
  // Both searches include the neighbouring keys, so they prove position and commas too. The second
  // one runs up to the closing brace: "includepackages", last in a plain project, must now be
  // followed by a comma.
  EXPECT_NE(text.find("\t\"autolocalize\" : 0,\n\t\"browsertext\" : \"my song\",\n\t\"contents\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("\t\"includepackages\" : 0,\n\t\"openactions_internal\" : \"; rx go\"\n}"), std::string::npos)
      << text;
}

TEST_F(ProjectFile, ADeviceProjectLeavesItsNameOut) {
  t_object *x = made(project_new(gensym("dev"), zel::projects::kNoFolder, 0));
  ASSERT_NE(x, nullptr);
  t_dictionary *d = project_serialize(x);
  // With the name left out, the second key of a plain project moves to the front.
  EXPECT_EQ(keys(d).front(), "version");
  object_free(d);
}

// Five items go in and three come out. The audio file is added first but written second, because
// the order of the categories counts and not the order of adding. Flags that are 0 are left out:
// "b.wav" shows neither "local" nor "toplevel", "g.txt" only "toplevel". The item added as not
// explicit and the one without a folder must both be missing from the text.
TEST_F(ProjectFile, ContentsHoldWrittenItemsByCategoryInTableOrder) {
  mkdirs("Song/media");
  mkdirs("elsewhere");
  t_object *x = fixed("Song", "Song");
  item(x, "b.wav", "audiofile", 0, 0, id("Song/media"));
  item(x, "a.zelpat", "patcher", 1, 1);
  item(x, "dep.zelpat", "patcher", 0, 0, 0, /*explicit*/ 0);
  item(x, "g.txt", "textfile", 0, 1, id("elsewhere"));
  auto *embedded = item(x, "device", "patcher");
  // The folder is replaced after the item was added, so that the item counts as having no file of
  // its own on disk; nothing named "device" may appear below.
  embedded->folder = zel::projects::kNoFolder;
  const std::string text = written(project_serialize_contents(x, 0));
  // The absolute path depends on where the test world lives, so the expected text is cut open to
  // insert it. The relative paths start from the project's folder: Song/media becomes "./media",
  // and the sibling folder becomes "../elsewhere".
  const std::string song = real("Song");
  EXPECT_EQ(text, R"({
	"patchers" : 	{
		"a.zelpat" : 		{
			"kind" : "patcher",
			"local" : 1,
			"toplevel" : 1
		}

	}
,
	"media" : 	{
		"b.wav" : 		{
			"kind" : "audiofile",
			"singleton" : 			{
				"bootpath" : ")" + song + R"(/media",
				"projectrelativepath" : "./media"
			}

		}

	}
,
	"data" : 	{
		"g.txt" : 		{
			"kind" : "textfile",
			"toplevel" : 1,
			"singleton" : 			{
				"bootpath" : ")" + real("elsewhere") + R"(",
				"projectrelativepath" : "../elsewhere"
			}

		}

	}

}
)");
}

TEST_F(ProjectFile, AFolderOfTheApplicationHasNoRelativePath) {
  short support = path_getsupportpath();
  if (!support) GTEST_SKIP() << "no support folder in this world";
  mkdirs("Song");
  t_object *x = fixed("Song", "Song");
  item(x, "a.txt", "textfile", 0, 0, support);
  t_dictionary *contents = project_serialize_contents(x, 0);
  // A text file is filed under "data", so the way down is category, item name, "singleton". The
  // result is a part of contents, so its keys have to be read before contents is freed.
  t_dictionary *single = sub(sub(sub(contents, "data"), "a.txt"), "singleton");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(keys(single), std::vector<std::string>{"bootpath"});
  object_free(contents);
}

TEST_F(ProjectFile, StoredSearchPathEntriesComeBackUnchangedAndTheOwnFolderIsNeverWritten) {
  mkdirs("Song");
  mkdirs("lib");
  projectFile("Song", "Song", R"({"name": "Song", "searchpath": {
    "0": {"bootpath": "Root:)" + real("lib") + R"(", "projectrelativepath": "../lib", "label": "lib", "recursive": 1, "enabled": 1, "includeincollective": 0},
    "7": {"bootpath": "Root:/gone/away", "label": "old", "recursive": 0, "enabled": 0, "includeincollective": 1},
    "8": {"bootpath": "<none>"}}})");
  t_object *x = newProject("Song", "Song");
  ASSERT_NE(x, nullptr);
  // Fatal, since the next two lines read the first slot. That slot is the project's own folder,
  // which the file does not mention, so the numbers in the written text are not indexes into
  // slots.
  ASSERT_GE(P(x)->slots->size(), 1u);
  EXPECT_TRUE((*P(x)->slots)[0].own);
  EXPECT_EQ((*P(x)->slots)[0].folder, id("Song"));
  const std::string text = written(project_serialize_searchpath(x));
  EXPECT_EQ(text, R"({
	"0" : 	{
		"bootpath" : "Root:)" + real("lib") + R"(",
		"projectrelativepath" : "../lib",
		"label" : "lib",
		"recursive" : 1,
		"enabled" : 1,
		"includeincollective" : 0
	}
,
	"1" : 	{
		"bootpath" : "Root:/gone/away",
		"label" : "old",
		"recursive" : 0,
		"enabled" : 0,
		"includeincollective" : 1
	}

}
)");
}

// ---- reading

struct ReadCase {
  const char *name;
  const char *json;  // the keys after "name"
  // The attribute to ask for afterwards. It need not occur in json: the two rows with an empty
  // json check the default of a missing key.
  const char *attr;
  long expected;
};

// A missing "readonly" reads as 1, although a project made without a file writes 0, so the default
// on reading differs from the initial value. Any nonzero flag is stored as 1, as the row with 5
// shows, while "sortmode" keeps its number. A development path type of 2 falls back to 0 here
// because these projects have a folder.
TEST_F(ProjectFile, FlagsAndDevelopmentPathReadAsSpecified) {
  const ReadCase cases[] = {
      {"missing readonly", "", "readonly", 1},
      {"readonly 0", R"(, "readonly": 0)", "readonly", 0},
      {"readonly 5", R"(, "readonly": 5)", "readonly", 1},
      {"devpathtype 2 outside a device", R"(, "devpathtype": 2)", "devpathtype", 0},
      {"devpathtype 3", R"(, "devpathtype": 3)", "devpathtype", 0},
      {"missing autolocalize keeps 0", "", "autolocalize", 0},
      {"showdependencies 0", R"(, "showdependencies": 0)", "showdependencies", 0},
      {"autoorganize 0", R"(, "autoorganize": 0)", "autoorganize", 0},
      {"sortmode 2", R"(, "sortmode": 2)", "sortmode", 2},
  };
  int n = 0;
  for (const ReadCase &c : cases) {
    // Each row gets a folder and a project file of its own, P0 to P8, so no row reads what an
    // earlier one left behind.
    const std::string folder = "P" + std::to_string(n++);
    // Each nonempty json begins with a comma, to follow the name: the second row yields {"name":
    // "P1", "readonly": 0}. The stored name equals the project's name, which avoids the message
    // about a renamed project.
    projectFile(folder, folder, R"({"name": ")" + folder + "\"" + c.json + "}");
    t_object *x = newProject(folder.c_str(), folder);
    ASSERT_NE(x, nullptr) << c.name;
    EXPECT_EQ(object_attr_getlong(x, gensym(c.attr)), c.expected) << c.name;
  }
}

// The same project is read twice. Type 2 is accepted and turns organising off; type 3 is out of
// range, becomes 0 and turns it on again. The second read must therefore replace the state of the
// first one, not just leave it when a value is refused.
TEST_F(ProjectFile, DevelopmentPathTypesOfADeviceProjectBelowThreeAreKept) {
  t_object *x = made(project_new(gensym("dev"), zel::projects::kNoFolder, 0));
  t_dictionary *d = dictionary_sprintf("@devpathtype 2 @devpath /dev/here");
  project_deserialize(x, d);
  EXPECT_EQ(P(x)->devpathtype, 2);
  EXPECT_EQ(P(x)->autoorganize, 0) << "a development path switches organising off";
  // Clearing removes the path along with the type, so the second read sees nothing but the value
  // 3.
  dictionary_clear(d);
  dictionary_appendlong(d, gensym("devpathtype"), 3);
  project_deserialize(x, d);
  EXPECT_EQ(P(x)->devpathtype, 0);
  EXPECT_EQ(P(x)->autoorganize, 1);
  object_free(d);
}

TEST_F(ProjectFile, ANewerVersionIsSaidAndStillLoads) {
  projectFile("Song", "Song", R"({"name": "Song", "version": 2, "browsertext": "kept"})");
  t_object *x = newProject("Song", "Song");
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(said("project Song created with a newer version of Zel"));
  // Symbols are unique for each text, so comparing the pointers compares the texts. The kept
  // annotation proves that reading went on after the message.
  EXPECT_EQ(P(x)->browsertext, gensym("kept"));
}

TEST_F(ProjectFile, VersionOneReadsSilently) {
  projectFile("Song", "Song", R"({"name": "Song", "version": 1})");
  ASSERT_NE(newProject("Song", "Song"), nullptr);
  // The whole console has to be empty, so any other message while loading fails this test too, not
  // only one about the version.
  EXPECT_TRUE(console.lines().empty()) << dump();
}

TEST_F(ProjectFile, ARenamedProjectIsSaidAndKeepsItsCurrentName) {
  projectFile("Song", "Song", R"({"name": "Old"})");
  t_object *x = newProject("Song", "Song");
  EXPECT_TRUE(said("project 'Old' has been renamed to 'Song'"));
  EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Song"));
}

// "Patchers" finds its category despite the capital letter and must cause no message. "stuff"
// matches none, which is reported, yet its item is not lost: it turns up in category 3.
TEST_F(ProjectFile, CategoriesAreMatchedIgnoringCaseAndUnknownOnesStillReadTheirItems) {
  projectFile("Song", "Song", R"({"name": "Song", "contents": {
    "Patchers": {"a.zelpat": {"kind": "patcher"}},
    "stuff": {"b.txt": {"kind": "textfile"}}}})");
  t_object *x = newProject("Song", "Song");
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(said("invalid category Patchers"));
  EXPECT_TRUE(said("invalid category stuff in project Song"));
  EXPECT_EQ(itemNames(x, 0), std::vector<std::string>{"a.zelpat"});
  EXPECT_EQ(itemNames(x, 3), std::vector<std::string>{"b.txt"});
}

// The two entries are merged into one item. The spelling and the folder come from the first,
// "local" and "toplevel" from the second. The file exists on disk, so the merged item also has to
// count as resolved.
TEST_F(ProjectFile, TwoItemKeysDifferingInCaseAreOneItem) {
  touch("Song/patchers/A.zelpat", "{}");
  projectFile("Song", "Song", R"({"name": "Song", "contents": {"patchers": {
    "A.zelpat": {"kind": "patcher", "singleton": {"bootpath": "Root:)" + real("Song/patchers") + R"("}},
    "a.zelpat": {"kind": "patcher", "local": 1, "toplevel": 1}}}})");
  t_object *x = newProject("Song", "Song");
  ASSERT_EQ(itemNames(x, 0), std::vector<std::string>{"A.zelpat"});
  const auto *s = (*P(x)->items)[0].items[0];
  EXPECT_EQ(s->local, 1);
  EXPECT_EQ(s->toplevel, 1);
  EXPECT_EQ(s->unresolved, 0);
}

TEST_F(ProjectFile, AMissingAbsoluteFolderResolvesThroughTheRelativePath) {
  touch("Song/media/b.wav", "x");
  // Organising is off: this world has no kind for ".wav", so a read
  // project file would sort it into "other".
  projectFile("Song", "Song", R"({"name": "Song", "autoorganize": 0, "contents": {"media": {
    "b.wav": {"kind": "audiofile", "singleton": {"bootpath": "Root:/moved/away/media", "projectrelativepath": "./media"}}}}})");
  t_object *x = newProject("Song", "Song");
  ASSERT_EQ(itemNames(x, 1), std::vector<std::string>{"b.wav"});
  // "/moved/away/media" does not exist, so "./media" is followed from the project's folder and
  // gives Song/media.
  EXPECT_EQ((*P(x)->items)[1].items[0]->folder, id("Song/media"));
}

TEST_F(ProjectFile, CtrlShiftKeepsTheStoredOpenActionsOut) {
  // Reports both keys as held for as long as an object of it lives: the constructor installs it as
  // the input state and the destructor takes it out again. CmdKeyDown() answers for the Ctrl key
  // of the test's name.
  class KeysHeld : public zel::DefaultInputStateInterface {
   public:
    KeysHeld() { set_input_state_interface(this); }
    ~KeysHeld() { set_input_state_interface(nullptr); }
    bool ShiftKeyDown() override { return true; }
    bool CmdKeyDown() override { return true; }
  };
  t_object *rx = probe("rx");
  // Binding the probe to the symbol lets a text such as "; projtest_rx hello" reach it by name;
  // what arrives is recorded in the probe log.
  gensym("projtest_rx")->s_thing = rx;
  projectFile("Song", "Song", R"({"name": "Song", "openactions_internal": "; projtest_rx hello"})");
  touch("Song/openactions.txt", "; projtest_rx file;");
  {
    // The keys have to be down before the project is made, since open actions run during its
    // creation. The block ends their effect before the log is checked. An empty log shows that
    // neither the stored text nor openactions.txt was run.
    KeysHeld keys;
    t_object *x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(P(x)->openActions, nullptr);
  }
  EXPECT_TRUE(probeLog().empty()) << dump(probeLog());
  // The symbol outlives the test, so the binding is removed before a later test could send to this
  // probe.
  gensym("projtest_rx")->s_thing = nullptr;
}

TEST_F(ProjectFile, OpenActionsRunTheStoredTextAndThenTheFile) {
  t_object *rx = probe("rx");
  gensym("projtest_rx")->s_thing = rx;
  projectFile("Song", "Song", R"({"name": "Song", "openactions_internal": "; projtest_rx hello 1"})");
  touch("Song/openactions.txt", "; projtest_rx file 2;");
  ASSERT_NE(newProject("Song", "Song"), nullptr);
  // The log gives the order as well as the content: stored text first, file second. The stored
  // text needs no closing semicolon to run.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"rx hello 1", "rx file 2"}));
  gensym("projtest_rx")->s_thing = nullptr;
}

TEST_F(ProjectFile, AFileThatCannotBeReadLeavesAnEmptyProject) {
  projectFile("Song", "Song", "{ not json");
  t_object *x = newProject("Song", "Song");
  ASSERT_NE(x, nullptr);
  // A file that was read but lacks "readonly" gives 1. Here nothing could be read, so the defaults
  // for missing keys are not applied and the project stays writable.
  EXPECT_EQ(P(x)->readonly, 0);
  EXPECT_TRUE(itemNames(x, 0).empty());
}

// A project file that is not a JSON object: one error naming it, an empty
// project, and the file kept; the first save sets it aside, never over it.
TEST_F(ProjectFile, AFileThatIsNotAJsonObjectIsSaidAndKept) {
  // The first and last rows are not JSON at all; the three between are valid JSON with something
  // other than an object at the top.
  const char *rows[] = {"{ not json", "[1, 2, 3]", "42", "\"a text\"", ""};
  int n = 0;
  for (const char *content : rows) {
    SCOPED_TRACE(content);
    const std::string name = "P" + std::to_string(n++);
    projectFile(name, name, content);
    // Empties the console, so that the count below covers this row's load alone.
    console.take();
    t_object *x = newProject(name.c_str(), name);
    ASSERT_NE(x, nullptr);
    long errors = 0;
    // A line adds 1 only if it is an error, names the full path of this project file and carries
    // the expected words. The sum must be exactly 1, so a repeated message fails as well as a
    // missing one.
    for (const ConsoleLine &l : console.take())
      errors += l.kind == postkind_error && l.text.find(real(name + "/" + name + ".zelproj")) != std::string::npos &&
                l.text.find("cannot be read as a JSON object") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // Queued work runs before the bytes are compared, so a deferred write over the unread file
    // would be noticed.
    drainQueues();
    EXPECT_EQ(bytes(name + "/" + name + ".zelproj"), content);
    // Marks the project as changed for the save that follows. After it the old content must stand
    // under ".unread", and the project file must hold a newly written object with a name.
    P(x)->dirty = 1;
    zel::projects::saveNow(P(x));
    EXPECT_EQ(bytes(name + "/" + name + ".zelproj.unread"), content);
    EXPECT_NE(bytes(name + "/" + name + ".zelproj").find("\"name\""), std::string::npos);
  }
}

}  // namespace
}  // namespace zel::test
