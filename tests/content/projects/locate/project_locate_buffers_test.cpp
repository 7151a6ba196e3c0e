// The project's answer to the kernel's search writes no further into the
// caller's name than the caller's buffer holds: a class name comes in a
// file-name buffer (MAX_FILENAME_CHARS), shorter than a path. Run under
// AddressSanitizer too.
#include <cstring>
#include <memory>

#include "tests/content/projects/project_testing.h"
#include "zel/locatefile.h"

namespace zel::test {
namespace {

using zel::files::fourcc;

constexpr char kGuard = 0x5a;

class ProjectLocateBuffers : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    touch("Song/patchers/main.zelpat", "{}");
    touch("Song/media/beep.txt");
    touch("sp/global.txt");
    projectFile("Song", "Song", R"({"name": "Song"})");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  t_object *x = nullptr;
};

// Each road into the project's search, with the name in a buffer of
// MAX_FILENAME_CHARS bytes: nothing past it is written, the name found comes
// back, and a miss leaves the name as it was.
TEST_F(ProjectLocateBuffers, EveryRoadWritesInsideAFileNameBuffer) {
  WiredProjects wired;
  const std::vector<t_fourcc> patchers{fourcc("JSON"), fourcc("zelb"), fourcc("TEXT")};
  enum Road { Extended, NoCollectives, Interface, Direct };
  struct Row {
    const char *what;
    Road road;
    const char *name;
    bool typed;
    short err;
    const char *found;
  } rows[] = {
      {"the kernel's search, a suffix added", Extended, "main", true, 0, "main.zelpat"},
      {"the kernel's search, a path cut to its file", Extended, "patchers/main.zelpat", false, 0, "main.zelpat"},
      {"the kernel's search, a miss", Extended, "nothing", true, 1, "nothing"},
      {"without collectives", NoCollectives, "beep.txt", false, 0, "beep.txt"},
      {"without collectives, a miss", NoCollectives, "nothing.txt", false, 1, "nothing.txt"},
      {"the interface table", Interface, "main", true, 0, "main.zelpat"},
      {"the exported call, the global path", Direct, "global.txt", false, 0, "global.txt"},
      {"the exported call, a miss", Direct, "nowhere", true, 1, "nowhere"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // A path-sized block whose tail past the file-name buffer is a guard; and
    // a block of exactly a file name's size for the sanitizer.
    std::vector<char> block(MAX_PATH_CHARS, kGuard);
    auto exact = std::make_unique<char[]>(MAX_FILENAME_CHARS);
    for (char *buffer : {block.data(), exact.get()}) {
      std::strcpy(buffer, r.name);
      short folder = 0;
      t_fourcc type = 0;
      const t_fourcc *types = r.typed ? patchers.data() : nullptr;
      const short n = r.typed ? static_cast<short>(patchers.size()) : 0;
      short err = -1;
      eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x);
      switch (r.road) {
        case Extended: err = locatefile_extended(buffer, &folder, &type, types, n); break;
        case NoCollectives:
          err = locatefile_extended_flags(buffer, &folder, &type, types, n, LOCATEFILE_NOCOLLECTIVES);
          break;
        case Interface: err = interface_project_object_locatefile(x, buffer, &folder, &type, types, n, 0); break;
        case Direct: err = project_object_locatefile(x, buffer, &folder, &type, types, n, 0); break;
      }
      eventcontext_end();
      EXPECT_EQ(err != 0, r.err != 0);
      EXPECT_STREQ(buffer, r.found);
    }
    size_t touched = 0;
    for (size_t i = MAX_FILENAME_CHARS; i < block.size(); ++i) touched += block[i] != kGuard;
    EXPECT_EQ(touched, 0u) << "bytes written past the file-name buffer";
  }
}

// The ordinary way to build a project: a box named after one of its own
// patchers makes the kernel look for a class of that name.
TEST_F(ProjectLocateBuffers, AClassNamedAfterAProjectPatcherIsLookedUpWithoutHarm) {
  WiredProjects wired;
  eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x);
  EXPECT_NE(class_load(gensym("main")), KERR_NONE) << "a patcher is no class";
  eventcontext_end();
}

}  // namespace
}  // namespace zel::test
