// Collections: list files and nested names, the user's collection files
// and the manager's notifications, the three sources, what a collection
// stands for, and names that would reach outside the collections folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "zel/zel.h"
#include "tests/content/stores/stores_testing.h"
#include "zel/collection.h"

namespace zel::test {
namespace {

// The t_object header comes first, so one allocation serves both as an object and as a Heard. The
// vector is borrowed from the fixture: the listener has to be detached and freed before the
// fixture's members go.
struct Heard {
  t_object ob;
  std::vector<std::string> *lines;
};

// Each notification becomes one line of message and name, such as "modified drums". The data is
// cast to a symbol without a check, so this holds only for messages that carry a symbol or null;
// null leaves the message with a trailing space.
void heardNotify(Heard *x, t_symbol *, t_symbol *msg, void *, void *data) {
  x->lines->push_back(std::string(msg->s_name) + " " + (data ? static_cast<t_symbol *>(data)->s_name : ""));
}

class Collections : public StoresWorld {
 protected:
  void SetUp() override {
    StoresWorld::SetUp();
    collection_initclass();
    manager = gensym("##collectionmanager##")->s_thing;
    ASSERT_NE(manager, nullptr);
    // The lambda runs once per process, so the class is registered once even when several tests
    // share the process. The listener itself is made anew for each test.
    static t_class *c = [] {
      t_class *k = class_new("storestest_heard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
      // The handler takes raw pointers rather than atoms, hence atomtype_cant. Its signature also
      // differs from method, so the cast goes by way of a plain function pointer type.
      class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(heardNotify)), "notify",
                      atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    listener = static_cast<Heard *>(object_alloc(c));
    // The vector is set before the listener is attached, because heardNotify writes through this
    // pointer as soon as a notification arrives.
    listener->lines = &heard;
    object_attach_byptr(listener, manager);
  }
  void TearDown() override {
    // Detached first, so the manager has no pointer to a freed listener, and before the base class
    // takes its world down.
    object_detach_byptr(listener, manager);
    object_free(listener);
    StoresWorld::TearDown();
  }
  // Builds a filelist whose entries are symbols. The caller owns the collection and frees it with
  // object_free.
  static t_object *filelist(const char *name, std::vector<const char *> files) {
    std::vector<t_atom> atoms(files.size());
    for (size_t i = 0; i < files.size(); ++i) atom_setsym(&atoms[i], gensym(files[i]));
    return collection_new(gensym(name), COLLECTION_TYPE_FILELIST, (long)atoms.size(), atoms.data());
  }
  // A null collection gives the text "<null>", so a failed lookup shows up as a readable mismatch
  // instead of a crash.
  static std::string name(t_object *c) {
    return c ? static_cast<t_symbol *>(object_method(c, gensym("getname")))->s_name : "<null>";
  }
  static std::string type(t_object *c) {
    return c ? static_cast<t_symbol *>(object_method(c, gensym("gettype")))->s_name : "<null>";
  }
  // The array that getcontents returns belongs to the caller, so its symbols are turned into
  // strings before it is freed. Unlike name() and type(), this needs a collection that is not
  // null.
  static std::vector<std::string> contents(t_object *c) {
    auto *a = static_cast<t_atomarray *>(object_method(c, gensym("getcontents")));
    std::vector<std::string> out = symbols(a);
    object_free(a);
    return out;
  }

  t_object *manager = nullptr;
  Heard *listener = nullptr;
  std::vector<std::string> heard;
};

TEST_F(Collections, AContainerWrittenToAListFileKeepsItsMembersUnderNestedNames) {
  // Two top-level entries, with a container inside a container. The entry "stray" has neither type
  // nor contents and is expected to vanish on the way through the file.
  t_dictionary *d = dictFrom(
      R"({"collections":[{"name":"outer","type":"container","contents":[
           {"name":"member","type":"filelist","contents":["a.zelpat"]},
           {"name":"inner","type":"container","contents":[{"name":"deep","type":"query","contents":["drums"]}]},
           {"name":"stray"}]},
         {"name":"flat","type":"filelist","contents":["b.wav"]}]})");
  ASSERT_NE(d, nullptr);
  t_object *list = collectionlist_fromdictionary(d);
  // The source dictionary is gone before the list is written, so the list has to stand on its own
  // from here on.
  object_free(d);
  ASSERT_NE(list, nullptr);
  mkdirs("lists");
  ASSERT_EQ(collectionlist_write(list, "mine.json", id("lists")), 0);
  object_free(list);

  t_object *back = nullptr;
  ASSERT_EQ(collectionlist_read("mine.json", id("lists"), &back), 0);
  // The size counts top-level entries, "outer" and "flat", while the names below count what can be
  // looked up. Containers add only a prefix, so two entries give three names.
  EXPECT_EQ(collectionlist_getsize(back), 2);
  t_atomarray *names = collectionlist_getnames(back);
  EXPECT_EQ(symbols(names), (std::vector<std::string>{"outer/member", "outer/inner/deep", "flat"}));
  object_free(names);
  // getnamed hands out a member that still belongs to the list. It is not freed here and must not
  // be used after the list is freed.
  t_object *member = collectionlist_getnamed(back, gensym("outer/member"));
  EXPECT_EQ(name(member), "member");
  EXPECT_EQ(contents(member), (std::vector<std::string>{"a.zelpat"}));
  EXPECT_EQ(type(collectionlist_getnamed(back, gensym("outer/inner/deep"))), "query");
  EXPECT_EQ(collectionlist_getnamed(back, gensym("member")), nullptr) << "a member is found by its nested name";
  EXPECT_EQ(collectionlist_getindex(back, 2), nullptr);
  object_free(back);

  // back still holds the pointer of the list freed above, so the null checked next proves that a
  // failed read resets it.
  EXPECT_EQ(collectionlist_read("missing.json", id("lists"), &back), -1);
  EXPECT_EQ(back, nullptr);
}

TEST_F(Collections, WritingAFilelistNotifiesModifiedAndAContainerWritesNothing) {
  const short folder = userCollections();
  t_object *box = collection_new(gensym("box"), COLLECTION_TYPE_CONTAINER, 0, nullptr);
  // Writing a container counts as success although it makes no file and sends no notification. The
  // return value alone does not tell whether something was stored.
  EXPECT_EQ(collection_write(box, folder), 0);
  EXPECT_FALSE(std::filesystem::exists(userFile("box.zelcoll")));
  object_free(box);
  EXPECT_TRUE(heard.empty());

  t_object *c = filelist("drums", {"kick.wav", "snare.wav"});
  EXPECT_EQ(collection_write(c, folder), 0);
  object_free(c);
  ASSERT_TRUE(std::filesystem::exists(userFile("drums.zelcoll")));
  EXPECT_EQ(heard, (std::vector<std::string>{"modified drums"}));

  // With a null file name and volume 0, the lookup finds what was just written to the user's
  // folder. The result is the caller's to free, unlike a member from collectionlist_getnamed.
  t_object *back = collection_getnamedinvol(nullptr, 0, gensym("drums"));
  EXPECT_EQ(contents(back), (std::vector<std::string>{"kick.wav", "snare.wav"}));
  object_free(back);

  EXPECT_EQ(collection_deletenamed(gensym("drums")), 0);
  EXPECT_FALSE(std::filesystem::exists(userFile("drums.zelcoll")));
  EXPECT_EQ(heard.back(), "delete drums");
  EXPECT_EQ(collection_deletenamed(gensym("drums")), -1) << "the file is gone";
  // One "modified" and one "delete": the second, failed delete adds no line.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Collections, AnUnknownTypeReadsAsZeroAndStrayDictionariesAreDropped) {
  t_dictionary *d = dictFrom(R"({"name":"odd","type":"folder","contents":["x"]})");
  // An unrecognised type does not stop the collection from being made. It only reports itself as
  // "unknown" and cannot be cloned.
  t_object *c = collection_fromdictionary(d);
  object_free(d);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(type(c), "unknown");
  EXPECT_EQ(object_clone(c), nullptr) << "only filelists and queries are copied";
  object_free(c);

  // The first nested dictionary has no name, type or contents, so one of the two entries is left.
  // The other one shows that an empty contents array is accepted.
  d = dictFrom(R"({"name":"shelf","type":"container","contents":[{"nothing":1},{"name":"ok","type":"filelist","contents":[]}]})");
  c = collection_fromdictionary(d);
  object_free(d);
  auto *a = static_cast<t_atomarray *>(object_method(c, gensym("getcontents")));
  EXPECT_EQ(atomarray_getsize(a), 1) << "the dictionary that describes no collection is dropped";
  object_free(a);
  object_free(c);

  d = dictFrom(R"({"name":"list","type":"filelist","contents":["f.wav",{"name":"ok","type":"filelist","contents":[]}]})");
  c = collection_fromdictionary(d);
  object_free(d);
  EXPECT_EQ(contents(c), (std::vector<std::string>{"f.wav"})) << "no nested collections outside a container";
  object_free(c);

  // One dictionary lacks the name, the other the contents, and either gap gives null. There is
  // then no collection to free, only the dictionary.
  for (const char *bad : {R"({"type":"filelist","contents":[]})", R"({"name":"x","type":"filelist"})"}) {
    d = dictFrom(bad);
    EXPECT_EQ(collection_fromdictionary(d), nullptr) << bad;
    object_free(d);
  }
  EXPECT_EQ(collection_new(gensym(""), COLLECTION_TYPE_FILELIST, 0, nullptr), nullptr);
  EXPECT_EQ(collection_new(nullptr, COLLECTION_TYPE_FILELIST, 0, nullptr), nullptr);
}

TEST_F(Collections, TheUsersCollectionWinsAndFlagsSelectTheSources) {
  const short folder = userCollections();
  t_object *mine = filelist("shared", {"mine.wav"});
  collection_write(mine, folder);
  object_free(mine);
  usePackages();
  put("app/Pack/collections/shared.zelcoll", R"({"name":"shared","type":"filelist","contents":["theirs.wav"]})");
  put("app/Pack/collections/only.zelcoll", R"({"name":"only","type":"filelist","contents":["pack.wav"]})");
  // Both package files are in place before the package paths are built, and the lookups below
  // count on them being found.
  packages_path_build();

  // Bit 1 selects the user's folder, 2 the factory list and 4 the packages, so 7 asks all three.
  // "shared" with 7 gives the user's entry, and only 4 alone reaches the package's copy. An empty
  // expected list stands for a collection that is not found.
  struct Row {
    const char *name;
    long flags;
    std::vector<std::string> expected;
  } rows[] = {
      {"shared", 7, {"mine.wav"}},
      {"shared", 1, {"mine.wav"}},
      {"shared", 4, {"theirs.wav"}},
      {"only", 7, {"pack.wav"}},
      {"only", 1, {}},
      {"only", 2, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.name) + " flags " + std::to_string(r.flags));
    t_object *c = collection_findnamed(gensym(r.name), r.flags);
    EXPECT_EQ(c ? contents(c) : std::vector<std::string>{}, r.expected);
    if (c) object_free(c);
  }
  t_atomarray *all = nullptr;
  // 5 is 1 + 4, user and packages. "shared" exists in both and is listed twice: names are gathered
  // source by source and not merged, though a lookup by name returns just one.
  EXPECT_EQ(collection_getallnames(&all, 5), 0);
  EXPECT_EQ(symbols(all), (std::vector<std::string>{"shared", "only", "shared"})) << "user first, then packages";
  object_free(all);
  EXPECT_EQ(collection_getall(&all, 4), 0);
  EXPECT_EQ(atomarray_getsize(all), 2);
  object_free(all);
}

TEST_F(Collections, TheFactoryListIsTheSecondSource) {
  put("interfaces/factory_content.json",
      R"({"collections":[{"name":"starter","type":"filelist","contents":["intro.zelpat"]}]})");
  useTempAsSupport();
  const short folder = userCollections();
  t_object *mine = filelist("starter", {"mine.zelpat"});
  collection_write(mine, folder);
  object_free(mine);
  // 2 alone passes over the user's file of the same name, while 3 (1 + 2) lets the user's file
  // win. A lookup with the flag of one source is how a hidden copy can still be reached.
  t_object *c = collection_findnamed(gensym("starter"), 2);
  EXPECT_EQ(c ? contents(c) : std::vector<std::string>{}, (std::vector<std::string>{"intro.zelpat"}));
  if (c) object_free(c);
  c = collection_findnamed(gensym("starter"), 3);
  EXPECT_EQ(c ? contents(c) : std::vector<std::string>{}, (std::vector<std::string>{"mine.zelpat"}));
  if (c) object_free(c);
  t_atomarray *names = nullptr;
  EXPECT_EQ(collection_getallnames(&names, 3), 0);
  EXPECT_EQ(symbols(names), (std::vector<std::string>{"starter", "starter"}));
  object_free(names);
}

TEST_F(Collections, AListFileGivesItsNamesAndCopiesOfItsFilelists) {
  put("interfaces/list.json", R"({"collections":[{"name":"kit","type":"container","contents":[
        {"name":"loops","type":"filelist","contents":["l.wav"]}]}]})");
  const short folder = id("interfaces");
  long n = 0;
  t_symbol **names = nullptr;
  // The caller gets an allocated array of symbols and its count. Only the array is released, with
  // sysmem_freeptr; the symbols are not freed.
  ASSERT_EQ(collection_getnamesinvol("list.json", folder, &n, &names), 0);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(names[0]->s_name, "kit/loops");
  sysmem_freeptr(names);
  t_object *loops = collection_getnamedinvol("list.json", folder, gensym("kit/loops"));
  EXPECT_EQ(contents(loops), (std::vector<std::string>{"l.wav"}));
  object_free(loops);
  // "kit" is only a prefix in the list of names, so asking for it gives null even though the file
  // has an entry called that.
  EXPECT_EQ(collection_getnamedinvol("list.json", folder, gensym("kit")), nullptr) << "a container gives no copy";
  EXPECT_EQ(collection_getnamesinvol("none.json", folder, &n, &names), -1);
}

TEST_F(Collections, AFilelistStandsForItsEntriesAndAQueryForNothingWithoutTheDatabase) {
  t_object *c = filelist("f", {"a.wav", "b.wav"});
  t_dictionary *d = nullptr;
  // The dictionary maps each entry to 1, so membership can be tested by key: two files give two
  // keys. The caller frees it.
  collection_maketestdictionary(c, &d);
  long one = 0;
  EXPECT_EQ(dictionary_getentrycount(d), 2);
  EXPECT_EQ(dictionary_getlong(d, gensym("a.wav"), (t_atom_long *)&one), KERR_NONE);
  EXPECT_EQ(one, 1);
  object_free(d);
  t_object *copy = object_clone(c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(contents(copy), (std::vector<std::string>{"a.wav", "b.wav"}));
  object_free(copy);
  object_free(c);

  t_atom words[2];
  atom_setsym(words, gensym("kind:audio"));
  atom_setsym(words + 1, gensym("drums"));
  t_object *q = collection_new(gensym("q"), COLLECTION_TYPE_QUERY, 2, words);
  // A query's atoms are search words, not files, so they do not turn into keys. The call still
  // hands back a dictionary, an empty one, which has to be freed like the other.
  collection_maketestdictionary(q, &d);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  object_free(d);
  copy = object_clone(q);
  EXPECT_EQ(type(copy), "query");
  object_free(copy);
  object_free(q);
}

TEST_F(Collections, NamesThatReachOutsideTheFolderAreRefused) {
  const short folder = userCollections();
  mkdirs("outside");
  // A parent path, a subfolder, a leading dot, the parent folder itself and a backslash: each
  // would make the file name something other than a plain file in the folder.
  for (const char *bad : {"../escape", "a/b", ".hidden", "..", "x\\y"}) {
    SCOPED_TRACE(bad);
    // The count runs on over the whole loop, so each pass measures from its own start. Write,
    // delete and rename are refused once each, hence 3 more.
    const long warnings = saidCount("cannot name a file");
    t_object *c = filelist(bad, {"f.wav"});
    EXPECT_EQ(collection_write(c, folder), -1);
    object_free(c);
    // No file of this name exists, nor one for "fine" below, so -1 would come back in any case.
    // The warning count is what shows that the name itself was refused.
    EXPECT_EQ(collection_deletenamed(gensym(bad)), -1);
    EXPECT_EQ(collection_renamenamed(gensym("fine"), gensym(bad)), -1);
    EXPECT_EQ(saidCount("cannot name a file"), warnings + 3) << "one warning each";
  }
  // "../escape" taken from the Collections folder would land directly in user_, so that is where a
  // leaked file would appear.
  EXPECT_FALSE(std::filesystem::exists(user_ + "/escape.zelcoll"));
  EXPECT_TRUE(heard.empty());
  // A package or list file may carry such a name; updating refuses it too.
  t_dictionary *d = dictFrom(R"({"collections":[{"name":"../up","type":"filelist","contents":[]}]})");
  EXPECT_EQ(collection_updatefromdictionary(d), -1);
  object_free(d);
  EXPECT_FALSE(std::filesystem::exists(user_ + "/up.zelcoll"));
}

TEST_F(Collections, RenamingKeepsTheOldFileWhenTheNewOneCannotBeWritten) {
  const short folder = userCollections();
  t_object *c = filelist("old", {"o.wav"});
  collection_write(c, folder);
  object_free(c);
  // Renaming also changes the name stored in the collection, not just the file name, as reading it
  // back shows.
  EXPECT_EQ(collection_renamenamed(gensym("old"), gensym("new")), 0);
  EXPECT_FALSE(std::filesystem::exists(userFile("old.zelcoll")));
  t_object *back = collection_getnamedinvol(nullptr, 0, gensym("new"));
  EXPECT_EQ(name(back), "new");
  EXPECT_EQ(contents(back), (std::vector<std::string>{"o.wav"}));
  object_free(back);

  // A folder in the way of the new file makes the write fail.
  std::filesystem::create_directories(userFile("blocked.zelcoll"));
  // The old file may be removed only after the new one is written. With the order reversed, this
  // failure would leave neither file.
  EXPECT_EQ(collection_renamenamed(gensym("new"), gensym("blocked")), -1);
  EXPECT_TRUE(std::filesystem::exists(userFile("new.zelcoll"))) << "the collection is not lost";
  EXPECT_EQ(collection_renamenamed(gensym("absent"), gensym("other")), -1);
}

TEST_F(Collections, UpdatingMakesTheFolderAndWritesFilelistsAndQueriesOnly) {
  t_dictionary *d = dictFrom(R"({"collections":[{"name":"c","type":"container","contents":[]},
        {"name":"f","type":"filelist","contents":["x"]},{"name":"q","type":"query","contents":["y"]}]})");
  // The folder is not prepared by the test here; the update has to create it. The container is
  // passed over and the other two are written, which is enough for 0.
  EXPECT_EQ(collection_updatefromdictionary(d), 0);
  object_free(d);
  EXPECT_TRUE(std::filesystem::exists(user_ + "/Collections/f.zelcoll"));
  EXPECT_TRUE(std::filesystem::exists(user_ + "/Collections/q.zelcoll"));
  EXPECT_FALSE(std::filesystem::exists(user_ + "/Collections/c.zelcoll"));
  d = dictFrom(R"({"collections":[{"name":"c","type":"container","contents":[]}]})");
  // A container alone leaves nothing to write, and that is reported as -1, whereas
  // collection_write returns 0 for a container.
  EXPECT_EQ(collection_updatefromdictionary(d), -1);
  object_free(d);
}

}  // namespace
}  // namespace zel::test
