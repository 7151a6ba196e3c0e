// What the path system asks of objects: the current project and the remote
// path sync object; and the UTF-16 forms of path texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "zel/zel.h"

namespace {

using zel::files::g_path_pathlist_search;

// The t_object header comes first, so a pointer to the struct also serves as an object pointer.
// ids is a plain pointer because object_alloc runs no C++ constructor; the vector belongs to the
// test and must outlive the object.
struct Project {
  t_object ob;
  short folder;
  std::vector<short> *ids;
};

// Methods return a pointer-sized value, so the folder id travels inside the pointer itself and is
// not an address.
void *projectPath(Project *x) { return reinterpret_cast<void *>(static_cast<intptr_t>(x->folder)); }

// Builds a new list on each call, with the ids stored as pointer-sized values in the order of the
// vector.
void *projectPathList(Project *x) {
  t_linklist *list = linklist_new();
  for (short id : *x->ids) linklist_append(list, reinterpret_cast<void *>(static_cast<intptr_t>(id)));
  return list;
}

// heard points to a vector owned by the test, so the recorded messages remain readable however the
// object ends.
struct Sync {
  t_object ob;
  std::vector<std::string> *heard;
};

// Both arguments arrive as integers packed into pointers. Writing them out as text lets the test
// compare the whole conversation, including its order, in one step.
void *syncAdded(Sync *x, void *path, void *subfolders) {
  x->heard->push_back("added " + std::to_string(reinterpret_cast<intptr_t>(path)) + " " +
                      std::to_string(reinterpret_cast<intptr_t>(subfolders)));
  return nullptr;
}

void *syncRemoved(Sync *x, void *path) {
  x->heard->push_back("removed " + std::to_string(reinterpret_cast<intptr_t>(path)));
  return nullptr;
}

t_class *classOnce(const char *name, std::initializer_list<std::pair<method, const char *>> methods,
                   long size) {
  // A class stays registered after the test that made it, so a second test needing the same name
  // gets the existing class instead of registering a duplicate.
  if (t_class *c = class_findbyname(gensym("nobox"), gensym(name))) return c;
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  for (const auto &[m, selector] : methods) class_addmethod(c, m, selector, atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// The application's current project.
class CurrentProject : public zel::DefaultZelcoreInterface {
 public:
  explicit CurrentProject(t_object *project) : project_(project) { zelcore_set_interface(this); }
  ~CurrentProject() { zelcore_set_interface(nullptr); }
  t_object *event_getproject(t_object **toppatcher) override {
    // The caller may pass null when it does not want the patcher, so the out value is written only
    // when there is somewhere to put it.
    if (toppatcher) *toppatcher = nullptr;
    return project_;
  }

 private:
  t_object *project_;
};

class PathObjects : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    // The object system comes up first, because these tests create classes and objects that the
    // path code then sends messages to.
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
  }

  Project *newProject(short folder, std::vector<short> *ids) {
    t_class *c = classOnce("pathtest_project",
                           {{zel::asMethod(projectPath), "getprojectpath"},
                            {zel::asMethod(projectPathList), "getpathlist"}},
                           sizeof(Project));
    auto *p = static_cast<Project *>(object_alloc(c));
    // No constructor was given to the class, so the fields must be filled in here before any
    // message reaches the object.
    p->folder = folder;
    p->ids = ids;
    return p;
  }
};

TEST_F(PathObjects, TheProjectVolumeIsTheProjectsFolder) {
  mkdirs("proj/media");
  std::vector<short> ids;
  Project *project = newProject(id("proj"), &ids);
  {
    // The block limits how long the project is current. After it closes, the same text that
    // resolved inside must fail.
    CurrentProject current(&project->ob);
    char out[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform("Project:/media/a.wav", out, 0, 1), 0);
    EXPECT_EQ(std::string(out), text("proj/media/a.wav"));
    // Type 13 gives back the project form, completing the type 1 conversion above, and climbing
    // out with "../" is refused as for the other named volumes.
    ASSERT_EQ(path_nameconform("Project:/media/a.wav", out, 0, 13), 0);
    EXPECT_STREQ(out, "Project:/media/a.wav");
    EXPECT_EQ(path_nameconform("Project:/../x", out, 0, 1), -1);
    // No default path may be set while a project is current.
    path_setdefault(id("proj"), 0);
    EXPECT_EQ(path_getdefault(), 0);
  }
  char out[MAX_PATH_CHARS];
  EXPECT_EQ(path_nameconform("Project:/media/a.wav", out, 0, 1), -1);
  freeobject(&project->ob);
}

TEST_F(PathObjects, FolderNamesAreLookedUpInTheProjectAfterTheSearchPath) {
  mkdirs("proj/code");
  mkdirs("search/code");
  std::vector<short> ids = {id("proj"), id("proj/code")};
  Project *project = newProject(id("proj"), &ids);
  CurrentProject current(&project->ob);
  short found = 0;
  // The search list does not hold a code folder yet, so the name is found through the project's
  // own list of ids.
  ASSERT_EQ(path_nameinpath("code", 0, &found), 0);
  EXPECT_EQ(found, id("proj/code"));
  // Adding search with its subfolders brings in a second folder called code. The answer now
  // changes to that one, although the project still has its own.
  ASSERT_EQ(path_addpath(id("search"), 1, 0), 0);
  ASSERT_EQ(path_nameinpath("code", 0, &found), 0);
  EXPECT_EQ(found, id("search/code"));  // the search path comes first
  EXPECT_EQ(path_nameinpath("nothing", 0, &found), -1);
  freeobject(&project->ob);
}

TEST_F(PathObjects, TheRemoteSyncObjectHearsOfTopFolders) {
  mkdirs("top/sub");
  std::vector<std::string> heard;
  t_class *c = classOnce("pathtest_sync",
                         {{zel::asMethod(syncAdded), "notifypathadded"},
                          {zel::asMethod(syncRemoved), "notifypathwillberemoved"}},
                         sizeof(Sync));
  auto *sync = static_cast<Sync *>(object_alloc(c));
  sync->heard = &heard;
  // The path system finds the sync object through this symbol, so the binding has to be in place
  // before the folder is added.
  gensym("##remotezelpathsync_instance##")->s_thing = &sync->ob;
  const short top = id("top");
  ASSERT_EQ(path_addpath(top, 1, 0), 0);
  t_pathlink *other = nullptr;
  ASSERT_EQ(path_build(&other, top, 1), 0);  // another list: nothing to tell
  // Adding top also brings in top/sub, yet a single "added" message with subfolders 1 is expected,
  // and a single "removed" one: the object hears about the top folder, not each entry.
  path_removepath(top);
  // The binding is cleared before the object is freed, so the symbol never points at released
  // memory.
  gensym("##remotezelpathsync_instance##")->s_thing = nullptr;
  EXPECT_EQ(heard, (std::vector<std::string>{"added " + std::to_string(top) + " 1",
                                             "removed " + std::to_string(top)}));
  zel::files::pathlink_freelist(&other);
  freeobject(&sync->ob);
}

TEST_F(PathObjects, Utf16TextsOfPaths) {
  mkdirs("u/Caf\xc3\xa9");
  const short folder = id("u/Caf\xc3\xa9");
  uint16_t *units = nullptr;
  t_ptr_size length = 0;
  // The file need not exist: the folder's native path is joined with the name and returned as a
  // new buffer, which the caller frees with sysmem_freeptr.
  ASSERT_EQ(path_topotentialunicodename(folder, "new.txt", &units, &length), 0);
  const std::string expected = real("u/Caf\xc3\xa9") + "/new.txt";
  ASSERT_NE(units, nullptr);
  // The accented letter takes two bytes in UTF-8 but one UTF-16 unit, so the length is one less
  // than the byte count. It leaves out the closing zero, which the next check finds at
  // units[length].
  EXPECT_EQ(static_cast<size_t>(length), expected.size() - 1);  // "é" is one unit
  EXPECT_EQ(units[length], 0);
  short path = 0;
  char name[MAX_PATH_CHARS];
  // The last argument demands an existing file. With 0, only the folder has to be there, and the
  // name is split off for the caller.
  EXPECT_EQ(path_fromunicodepathname(units, &path, name, 1), -1);  // does not exist yet
  ASSERT_EQ(path_fromunicodepathname(units, &path, name, 0), 0);
  EXPECT_EQ(path, folder);
  EXPECT_STREQ(name, "new.txt");
  sysmem_freeptr(units);
  // An id that names no folder fails and also resets the pointer to null, so the caller is not
  // left holding the buffer freed just above.
  EXPECT_EQ(path_topotentialunicodename(-444, "x", &units, &length), -1);
  EXPECT_EQ(units, nullptr);
}

}  // namespace
