// A patcher's snapshot list: read from its document by the loader, saved
// with it and read back, and the current snapshot restored after loading.

#include <filesystem>

#include "tests/parameters/snapshot_testing.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"

namespace zel::test {
namespace {

using namespace zel::snapshots;

// Listener that is attached to a patcher and counts one kind of notice. The t_object comes first
// because the memory from object_alloc is used both as an object and as a Heard.
struct Heard {
  t_object ob;
  long restores;
};

// The function-local static runs its lambda once, at the first call, so the class is made and
// registered a single time and later calls get the same pointer.
t_class *heardClass() {
  static t_class *c = [] {
    t_class *k = class_new("snapheard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Heard *x, t_symbol *, t_symbol *msg, void *, void *) -> void * {
                      // gensym gives one symbol for each text, so comparing pointers is enough;
                      // notices with other names are ignored.
                      if (msg == gensym("aftersnapshotrestore")) ++x->restores;
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Builds one embedded snapshot as JSON, with value stored under "v". The three closing braces end
// the value dictionary, the snapshot and the entry. The name is pasted in unescaped, so it must
// hold no quote or backslash.
std::string entry(const char *name, int value) {
  return R"({"filetype":"TRVSnapshot","version":2,"minorversion":0,"name":")" + std::string(name) +
         R"(","origin":"p","type":"patcher","subtype":"Undefined","embed":1,"snapshot":{"valuedictionary":{"v":)" +
         std::to_string(value) + "}}}";
}

class SnapshotPatchers : public SnapshotTest {
 protected:
  // Clears the binding of "#P" on both sides of the load, so that neither this load nor the next
  // finds an earlier patcher there. A loaded patcher goes into patchers_; a test that frees it
  // itself must take it out again.
  t_object *load(const std::string &text) {
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    if (p) patchers_.push_back(p);
    return p;
  }
  // The method answers through a void pointer, so the number is taken out by way of the
  // pointer-sized t_ptr_int.
  static long count(t_object *p) { return (long)(t_ptr_int)object_method(p, gensym("getnumsnapshots")); }
  static long current(t_object *p) { return (long)(t_ptr_int)object_method(p, gensym("getcurrentsnapshot")); }
};

// Goes from text to patcher to dictionary to text to a second patcher, and expects the count, the
// current index and the names to come through. Indices start at 0, so "current_snapshot":1 is the
// entry "second".
TEST_F(SnapshotPatchers, TwoSnapshotsSurviveASaveAndALoad) {
  const std::string doc = R"({"patcher":{"boxes":[],"lines":[],"autosave":0,"snapshot":{"filetype":"TRVSnapshot",)"
                          R"("version":2,"minorversion":0,"name":"snapshotlist","origin":"jpatcher","type":"list",)"
                          R"("subtype":"Undefined","embed":1,"snapshotlist":{"current_snapshot":1,"entries":[)" +
                          entry("first", 1) + "," + entry("second", 2) + "]}}}}";
  t_object *p = load(doc);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(jpatcher_get_snapshotlist(p), nullptr);
  EXPECT_EQ(count(p), 2);
  EXPECT_EQ(current(p), 1);

  t_dictionary *saved = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(p, saved), KERR_NONE);
  const std::string text = dictJson(saved);
  // From here on only the text is left, so the second patcher cannot borrow anything from the
  // saved dictionary.
  object_free(saved);
  EXPECT_NE(text.find(R"("autosave" : 0)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("name" : "second")"), std::string::npos) << text;

  t_object *again = load(text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(count(again), 2);
  EXPECT_EQ(current(again), 1);
  // The index travels as a pointer-sized argument; 1 names the second entry.
  auto *name = static_cast<t_symbol *>(object_method(again, gensym("getsnapshotname"), (void *)1));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->s_name, "second");

  auto *heard = static_cast<Heard *>(object_alloc(heardClass()));
  // symbol_unique gives the patcher a name of its own in the test's namespace, so the registration
  // cannot clash with that of another test.
  object_register(gensym("snapshot_tests"), symbol_unique(), again);
  object_attach_byptr(heard, again);
  // The answer 1 and the single notice belong together: one current snapshot, restored once, heard
  // once.
  EXPECT_EQ(snapshotlist_initial_restore(jpatcher_get_snapshotlist(again)), 1);
  EXPECT_EQ(heard->restores, 1) << "the current snapshot went to the patcher";
  // The patcher outlives the listener, so the link is cut before the listener's memory goes.
  object_detach_byptr(heard, again);
  object_free(heard);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// A document that has no "snapshot" entry still yields a list, with autosave off. The second
// document sets autosave to 1 and shows that the 0 is a default, not a fixed value.
TEST_F(SnapshotPatchers, AnEditorPatchersListStartsWithoutAutosave) {
  t_object *p = load(R"({"patcher":{"boxes":[]}})");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(jpatcher_get_snapshotlist(p), nullptr);
  EXPECT_EQ(object_attr_getlong(p, gensym("autosave")), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("snapshotvalid")), 1);
  t_object *saved = load(R"({"patcher":{"boxes":[],"autosave":1}})");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(object_attr_getlong(saved, gensym("autosave")), 1) << "a document's own setting wins";
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// An untitled patcher that was never saved takes its snapshot files with it;
// a saved or named one leaves them for the document that refers to them.
TEST_F(SnapshotPatchers, FreeingAnUntitledPatcherDeletesItsSnapshotFiles) {
  struct Case {
    const char *name;
    const char *file;
    bool deletes;
  };
  // The first two cases share a name and differ in the file, so the name alone cannot decide; the
  // third has a name of its own and no file.
  for (const Case &k : {Case{"Untitled 3", "", true}, Case{"Untitled 3", "Untitled 3.zelpat", false},
                        Case{"song", "", false}}) {
    SCOPED_TRACE(std::string(k.name) + "|" + k.file);
    t_object *p = load(R"({"patcher":{"boxes":[],"snapshot":{"filetype":"TRVSnapshot","version":2,)"
                       R"("minorversion":0,"name":"snapshotlist","origin":"jpatcher","type":"list",)"
                       R"("subtype":"Undefined","embed":1,"snapshotlist":{"current_snapshot":0,"entries":[)" +
                       entry("first", 1) + "]}}}}");
    ASSERT_NE(p, nullptr);
    // The patcher is freed further down in this loop, so its pointer must not stay in patchers_.
    patchers_.pop_back();
    auto *list = reinterpret_cast<SnapshotList *>(jpatcher_get_snapshotlist(p));
    ASSERT_NE(list, nullptr);
    t_dictionary *first = snapshot_at(list, 0);
    ASSERT_NE(first, nullptr);
    snapshot_setembed(first, 1);  // out of the document, into a file of its own
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    ASSERT_EQ(snapshot_getfilenameandvol(first, name, &path), 0);
    char full[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(path, name, full), 0);
    char native[MAX_PATH_CHARS] = "";
    // std::filesystem needs the path in the platform's own style, so the full path is converted
    // before it is used.
    path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
    // The file has to be there before the patcher is freed, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(native)) << native;

    object_method(p, gensym("setname"), gensym(k.name));
    // An empty file text skips this call, which leaves the patcher without a file, as the first
    // and third cases need.
    if (*k.file) jpatcher_filename(p, k.file, path);
    object_free(p);
    EXPECT_EQ(std::filesystem::exists(native), !k.deletes) << native;
    // Clears up after the cases that keep the file. Where it is already gone, remove just returns
    // false.
    std::filesystem::remove(native);
  }
}

}  // namespace
}  // namespace zel::test
