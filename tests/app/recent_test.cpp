// Recent items: the lists stay empty whatever is opened or read, and files
// open by their type.
#include "app/leastforms.h"
#include "app/recent.h"
#include "app/zelobj_internal.h"
#include "tests/app/zel_app_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

class Recent : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    m_obj_init();
    zel::app::recent::reset();
    zel::app::leastforms::lessonsOpened().clear();
    zel::app::leastforms::projectsLoaded().clear();
  }
  void TearDown() override {
    zel::app::leastforms::lessonsOpened().clear();
    zel::app::leastforms::projectsLoaded().clear();
    LoaderWorld::TearDown();
  }
};

TEST_F(Recent, AfterOpeningAPatcherTheListsAreEmpty) {
  touch("sp/a.zelpat", R"({"patcher":{"boxes":[]}})");
  EXPECT_TRUE(recent_initializing());
  recent_openfile("a.zelpat", id("sp"), 'J' << 24 | 'S' << 16 | 'O' << 8 | 'N');
  recent_add("a.zelpat", id("sp"), 0, 0);
  recent_enumerate(nullptr, nullptr);
  EXPECT_FALSE(recent_initializing());
  long count = 5;
  t_atom *atoms = reinterpret_cast<t_atom *>(1);
  recent_getlist(&count, &atoms);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(atoms, nullptr);
  recent_project_getlist(&count, &atoms);
  EXPECT_EQ(count, 0);
}

TEST_F(Recent, SendrecentlistSendsNothing) {
  t_object *listener = newRecorder();
  gensym("recentlistener")->s_thing = listener;
  t_atom a;
  atom_setsym(&a, gensym("recentlistener"));
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentlist"), 1, &a, nullptr);
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentprojectlist"), 1, &a, nullptr);
  atom_setsym(&a, gensym("nobodyhere"));
  object_method_typed(gensym("zel")->s_thing, gensym("sendrecentlist"), 1, &a, nullptr);
  EXPECT_TRUE(heard(listener).empty());
  gensym("recentlistener")->s_thing = nullptr;
  freeobject(listener);
}

TEST_F(Recent, TheStoredListIsReadButNotKept) {
  mkdirs("home/.local/share");
  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
  char folder[MAX_PATH_CHARS] = "";
  path_toabsoluteplatformpath(settings, "", folder, 0);
  std::ofstream(std::string(folder) + "/recentitems.txt")
      << "zel recentfile JSON " << real("sp/x.zelpat") << ";\nzel recentproject mPrj /a/b.zelproj;\nzel notarecentline 1;\n";
  TestConsole console;
  recent_enumerate(nullptr, nullptr);
  // Read: the one line of another message is refused, the recent lines are taken.
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("notarecentline"), std::string::npos) << lines[0].text;
  long count = 0;
  t_atom *atoms = nullptr;
  recent_getlist(&count, &atoms);
  EXPECT_EQ(count, 0);
}

TEST_F(Recent, OpenfileByType) {
  const auto type = [](const char *s) {
    t_fourcc t = 0;
    fileformat_cstrtofiletype(s, &t);
    return t;
  };
  recent_openfile("p.zelproj", id("sp"), type("mPrj"));
  recent_openfile("z.zelzip", id("sp"), type("mZip"));
  recent_openfile("tour.zellesson", id("sp"), type("TEXT"));
  recent_openfile("l.zellesson", id("sp"), type("mLsn"));
  recent_openfile("nothing", id("sp"), 0);
  EXPECT_EQ(zel::app::leastforms::projectsLoaded(), (std::vector<std::string>{"p.zelproj", "unpack z.zelzip"}));
  EXPECT_EQ(zel::app::leastforms::lessonsOpened(), (std::vector<std::string>{"tour.zellesson", "l.zellesson"}));
}

}  // namespace
}  // namespace zel::test
