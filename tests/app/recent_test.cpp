// Recent items: the files opened and saved, most recent first, kept across
// runs in the preferences folder; choosing one opens it by its type.
#include "content/projects/projectstate_testing.h"
#include "tests/support/lessons_shown.h"
#include "app/leastforms.h"
#include "app/recent.h"
#include "content/packages/zelzlib.h"
#include "content/projects/project_internal.h"
#include "zel/host/recent.h"
#include "app/zelobj_internal.h"
#include "tests/app/zel_app_testing.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zel::test {
namespace {

// Puts the recent list back to the state of a new run before each test, since the list lives in
// the process and would otherwise carry over from the test before.
class Recent : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    m_obj_init();
    zel::recent::reset();
  }
  // Projects a test opened are closed while the loader world is still up, so the base class tears
  // down last.
  void TearDown() override {
    closeOpenProjects();
    zel::projects::resetDefaultFoldersForTests();
    LoaderWorld::TearDown();
  }
};

// The recent paths as recent_getlist answers them.
std::vector<std::string> listed(void (*get)(long *, t_atom **) = recent_getlist) {
  long count = 0;
  // Null and zero stand for a getter that hands out nothing: the loop does not run, nothing is
  // freed and the answer is an empty vector.
  t_atom *atoms = nullptr;
  get(&count, &atoms);
  std::vector<std::string> out;
  for (long i = 0; i < count; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
  // The array is the caller's to free. The names have been copied into strings by now, so the
  // result does not depend on it.
  if (atoms) sysmem_freeptr(atoms);
  return out;
}

// Turns a four-character text such as "JSON" into its type code. A text the conversion leaves
// unset gives 0.
t_fourcc typeOf(const char *s) {
  t_fourcc t = 0;
  fileformat_cstrtofiletype(s, &t);
  return t;
}

// Adds a preferences folder, so the list has somewhere to be stored, and real files to put on it.
class RecentKept : public Recent {
 protected:
  void SetUp() override {
    Recent::SetUp();
    mkdirs("home/.local/share");
    short settings = 0;
    // A failure stops the set-up here, because the folder id would still be 0 and the stored
    // file's name would be built from the wrong place.
    ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
    char folder[MAX_PATH_CHARS] = "";
    path_toabsoluteplatformpath(settings, "", folder, 0);
    file = std::string(folder) + "/recentitems.txt";
    // The files have to exist on disk: an entry whose file is gone is dropped when the stored list
    // is read.
    for (const char *name : {"a.zelpat", "b.zelpat", "c.zelpat", "p.zelproj", "l.zellesson"})
      touch(std::string("sp/") + name, "{}");
  }
  // Builds the full name through the path layer, so expected values have the same form as the
  // names the list answers.
  std::string path(const char *name) {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(id("sp"), name, text);
    return text;
  }
  std::string file;
};

// The ordinary list grows as a, then b a, then a b, then c a b: adding a file again moves it to
// the front instead of listing it twice. The project goes to a list of its own.
TEST_F(RecentKept, OpenedAndSavedFilesAreListedMostRecentFirstOnce) {
  // Asked before anything else touches the list, since one of the calls below ends this state.
  EXPECT_TRUE(recent_initializing());
  EXPECT_TRUE(listed().empty());
  recent_add("a.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("b.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("a.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("c.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("p.zelproj", id("sp"), typeOf("mPrj"), 0);
  // An empty name and a null name must add nothing to either list.
  recent_add("", id("sp"), typeOf("JSON"), 0);
  recent_add(nullptr, id("sp"), typeOf("JSON"), 0);
  EXPECT_FALSE(recent_initializing());
  EXPECT_EQ(listed(), (std::vector<std::string>{path("c.zelpat"), path("a.zelpat"), path("b.zelpat")}));
  EXPECT_EQ(listed(recent_project_getlist), (std::vector<std::string>{path("p.zelproj")}));
}

// Files n0 to n24 are added, 25 in all. The newest 20 are n24 down to n5, so n0 to n4 have fallen
// off the end.
TEST_F(RecentKept, TheListKeepsTheTwentyNewest) {
  for (int i = 0; i < 25; ++i) {
    const std::string name = "n" + std::to_string(i) + ".zelpat";
    touch("sp/" + name, "{}");
    recent_add(name.c_str(), id("sp"), typeOf("JSON"), 0);
  }
  const std::vector<std::string> got = listed();
  // Stops the test on a wrong size, as front and back may not be called on an empty vector.
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got.front(), path("n24.zelpat"));
  EXPECT_EQ(got.back(), path("n5.zelpat"));
}

TEST_F(RecentKept, TheNextRunReadsTheListBack) {
  recent_add("a.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("b.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("p.zelproj", id("sp"), typeOf("mPrj"), 0);
  // Nothing here asks for a save, so adding an entry must itself have brought the file on disk up
  // to date.
  std::ifstream in(file);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("recentfile"), std::string::npos) << written;
  // With the list in memory forgotten, what is listed below can only have come from the file.
  zel::recent::reset();  // as a new run starts
  TestConsole console;
  // Called with no callback, just to have the stored list read while the console listens. A silent
  // console means that no stored line was refused.
  recent_enumerate(nullptr, nullptr);
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(listed(), (std::vector<std::string>{path("b.zelpat"), path("a.zelpat")}));
  EXPECT_EQ(listed(recent_project_getlist), (std::vector<std::string>{path("p.zelproj")}));
}

TEST_F(RecentKept, TheStoredListKeepsItsRecentLinesOfFilesThatExist) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the list is read. The entry for the missing file disappears without a console line, and
  // the first line in the file counts as the newest.
  std::ofstream(file) << "zel recentfile JSON " << path("b.zelpat") << ";\nzel recentfile JSON "
                      << real("sp/gone.zelpat") << ";\nzel recentfile JSON " << path("a.zelpat")
                      << ";\nzel notarecentline 1;\n";
  TestConsole console;
  recent_enumerate(nullptr, nullptr);
  // The one line of another message is refused.
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("notarecentline"), std::string::npos) << lines[0].text;
  EXPECT_EQ(listed(), (std::vector<std::string>{path("b.zelpat"), path("a.zelpat")}));
}

TEST_F(RecentKept, SendrecentlistSendsEachPathInOrder) {
  recent_add("a.zelpat", id("sp"), typeOf("JSON"), 0);
  recent_add("b.zelpat", id("sp"), typeOf("JSON"), 0);
  t_object *listener = newRecorder();
  // The list is sent to a name, and the receiver is whatever object is bound to that symbol.
  gensym("recentlistener")->s_thing = listener;
  t_atom a;
  atom_setsym(&a, gensym("recentlistener"));
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentlist"), 1, &a, nullptr);
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentprojectlist"), 1, &a, nullptr);
  // A name with no object bound to it must be harmless and reach nobody.
  atom_setsym(&a, gensym("nobodyhere"));
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentlist"), 1, &a, nullptr);
  // Each path arrives as the selector of a message of its own. The project list is empty, so its
  // send adds nothing to the two paths.
  std::vector<std::string> selectors;
  for (const Heard &h : heard(listener)) selectors.push_back(h.selector);
  EXPECT_EQ(selectors, (std::vector<std::string>{path("b.zelpat"), path("a.zelpat")}));
  // The symbol outlives the listener and would keep pointing at freed memory.
  gensym("recentlistener")->s_thing = nullptr;
  freeobject(listener);
}

// Choosing an entry opens its file by its type and makes it the newest.
TEST_F(RecentKept, ChoosingAnEntryOpensItsFile) {
  // The lesson is added first so that it stands second. Only then does choosing it visibly move it
  // to the front.
  recent_add("l.zellesson", id("sp"), typeOf("mLsn"), 0);
  recent_add("a.zelpat", id("sp"), typeOf("JSON"), 0);
  LessonsShown lessons;
  recent_fromname(gensym(path("l.zellesson").c_str()));
  EXPECT_EQ(lessons.names(), (std::vector<std::string>{"l.zellesson"}));
  EXPECT_EQ(listed().front(), path("l.zellesson"));
  // A name that matches no existing file opens nothing, so the count of lessons stays at 1.
  recent_fromname(gensym("/no/such/entry.zelpat"));
  EXPECT_EQ(lessons.names().size(), 1u);
}

TEST_F(Recent, OpenfileByType) {
  const auto type = [](const char *s) {
    t_fourcc t = 0;
    fileformat_cstrtofiletype(s, &t);
    return t;
  };
  touch("p/p.zelproj", "{}");
  // A project archive as the archiving writes it, unpacked into the
  // default projects folder of the user folder (looked up, never made).
  mkdirs("home/Documents/Zel");
  // The projects folder was made only just now, so any default folder looked up earlier has to be
  // forgotten first.
  zel::projects::resetDefaultFoldersForTests();
  zel::zlib::registerClass();
  touch("src/z/z.zelproj", "{}");
  auto *zip = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zelzlib")));
  ASSERT_NE(zip, nullptr);
  // A null result is the success answer of the archiving call.
  EXPECT_EQ(object_method(zip, gensym("zelzip"), const_cast<char *>(real("src/z").c_str()),
                          const_cast<char *>(real("sp/z.zelzip").c_str())),
            nullptr);
  object_free(zip);
  touch("sp/tour.zellesson", "{}");
  touch("sp/l.zellesson", "{}");
  LessonsShown lessons;
  // The five calls cover a project, an archive, a lesson given as plain text, a lesson with its
  // own type, and a missing file with type 0. The plain-text one still opens as a lesson, so its
  // file name decides there; the last one opens nothing.
  recent_openfile("p.zelproj", id("p"), type("mPrj"));
  recent_openfile("z.zelzip", id("sp"), type("mZip"));
  recent_openfile("tour.zellesson", id("sp"), type("TEXT"));
  recent_openfile("l.zellesson", id("sp"), type("mLsn"));
  recent_openfile("nothing", id("sp"), 0);
  EXPECT_EQ(openProjectNames(), (std::vector<std::string>{"p", "z"})) << "the archive's project is loaded";
  char unpacked[MAX_PATH_CHARS] = "";
  // Checks that the archive was really unpacked on disk, in a folder named after it, and not just
  // loaded.
  path_toabsoluteplatformpath(project_get_defaultpath(nullptr), "z/z.zelproj", unpacked, 0);
  EXPECT_TRUE(std::ifstream(unpacked).good()) << unpacked;
  EXPECT_EQ(lessons.names(), (std::vector<std::string>{"tour.zellesson", "l.zellesson"}));
}

}  // namespace
}  // namespace zel::test
