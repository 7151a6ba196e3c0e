/*
 * Lays out small files in the folders of a test world and checks which of them a search by name
 * picks, and which name, folder id and type it reports. Many tests go through find, which wraps
 * the two extended search calls and returns everything they wrote. Others call the older entry
 * points, alias resolving, type lists and the functions published through symbols. The search
 * switches, the event context and the installed interfaces are shared state, so the fixture's
 * TearDown, the paired eventcontext_end calls and the destructors of the test doubles have to put
 * them back.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/locatefile_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/eventcontext.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

namespace locate = zel::files::locate;

// A stand-in top-level patcher: its "toppatcher" is itself, its "vol" the
// folder of its file.
struct StandInPatcher {
  // The object header comes first, so the pointer from object_alloc and &patcher->ob are the same
  // address and either can be passed as the patcher.
  t_object ob;
  t_object *toppatcher;
  t_atom_long vol;
};

// The static local registers the class once, however many tests ask for it. The two attributes are
// tied to struct members by offset, so a test sets a plain member and the search reads it as an
// attribute.
t_class *standInClass() {
  static t_class *c = [] {
    t_class *k = class_new("jpatcher", nullptr, nullptr, sizeof(StandInPatcher), nullptr, 0, 0);
    class_addattr(k, attr_offset_new("toppatcher", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(StandInPatcher, toppatcher)));
    class_addattr(k, attr_offset_new("vol", gensym("long"), 0, nullptr, nullptr, offsetof(StandInPatcher, vol)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Locate : public zel::test::FormatWorld {
 protected:
  // "def" is the default folder without its sub-folders, while "sp" joins the search path with
  // them, so "sp/deep" can be reached. "pat" is on neither list: a hit there can come only from
  // the patcher's "vol".
  void SetUp() override {
    FormatWorld::SetUp();
    mkdirs("def");
    mkdirs("sp/deep");
    mkdirs("pat");
    path_setdefault(id("def"), 0);
    ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
  }
  // Both switches outlive the fixture object, so one left on would change the searches of the next
  // test.
  void TearDown() override {
    locate::setSlowButCompleteSearching(false);
    locate::setCollectiveExclusive(false);
    FormatWorld::TearDown();
  }

  // After a miss, name and path still tell something: they show whether the search left the
  // caller's buffer and id alone.
  struct Found {
    short result;
    std::string name;
    short path;
    t_fourcc type;
  };
  // The name goes through a writable buffer because the search replaces it with the name it found.
  // path starts at 99, an id that no test expects from a hit, so a miss that writes nothing is
  // visible: find("doc", {"JSON"}) gives back "doc" and 99. An empty types list accepts a file of
  // any type.
  Found find(const char *name, std::initializer_list<const char *> types = {}, long flags = -1) {
    std::vector<t_fourcc> t;
    for (const char *s : types) t.push_back(type(s));
    char buffer[MAX_PATH_CHARS];
    std::strcpy(buffer, name);
    short path = 99;
    t_fourcc found = 0;
    // A negative flags value picks the call that takes no flags, which behaves as flags 0 does;
    // the project test below sees that 0 arrive.
    const short r = flags < 0 ? locatefile_extended(buffer, &path, &found, t.data(), static_cast<short>(t.size()))
                              : locatefile_extended_flags(buffer, &path, &found, t.data(),
                                                          static_cast<short>(t.size()), flags);
    return {r, buffer, path, found};
  }
};

TEST_F(Locate, NameWithoutSuffixFindsTheFirstSuffixOfAWantedType) {
  touch("def/song.zelpat", "{\"patcher\":{}}");
  touch("def/song.zelhelp", "{}");
  const Found f = find("song", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.name, "song.zelpat");
  EXPECT_EQ(f.path, id("def"));
  EXPECT_EQ(typeText(f.type), "JSON");
  // ".zelhelp" belongs to the name: never added.
  touch("def/doc.zelhelp", "{}");
  const Found h = find("doc", {"JSON"});
  EXPECT_NE(h.result, 0);
  EXPECT_EQ(h.name, "doc");
  EXPECT_EQ(h.path, 99);
}

// With "JSON" wanted, "song.zelpat" already ends in a suffix of that type, so "song.zelpat.zelpat"
// is not tried for it although the file exists. Asking for the full name finds it.
TEST_F(Locate, ANameThatCarriesAWantedSuffixIsNotTriedWithMore) {
  touch("def/song.zelpat.zelpat", "{}");
  EXPECT_NE(find("song.zelpat", {"JSON"}).result, 0);
  EXPECT_EQ(find("song.zelpat.zelpat", {"JSON"}).result, 0);
}

TEST_F(Locate, WantedTypesFilterWhatIsFound) {
  touch("def/notes.txt", "words");
  EXPECT_NE(find("notes.txt", {"JSON"}).result, 0);
  const Found f = find("notes.txt", {"TEXT"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(typeText(f.type), "TEXT");
  EXPECT_EQ(find("notes.txt").result, 0);
}

// "sp" joined the search path in SetUp, before this file was written. The switch makes the search
// read the folders themselves, sub-folders included, so the same call that missed now reports
// "sp/deep".
TEST_F(Locate, TheSearchPathIsWalkedOnlyWithSlowButCompleteSearching) {
  touch("sp/deep/tune.zelpat", "{}");
  EXPECT_NE(find("tune", {"JSON"}).result, 0);  // the cache finds nothing yet
  locate::setSlowButCompleteSearching(true);
  const Found f = find("tune", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("sp/deep"));
  EXPECT_EQ(f.name, "tune.zelpat");
}

TEST_F(Locate, PatcherFolderComesBeforeTheDefaultPathAndTheSearchPath) {
  locate::setSlowButCompleteSearching(true);
  // The same name exists in all three places, so the folder id alone tells which place was
  // searched first.
  for (const char *where : {"sp/deep", "def", "pat"}) touch(std::string(where) + "/abs.zelpat", "{}");
  auto *patcher = static_cast<StandInPatcher *>(object_alloc(standInClass()));
  ASSERT_NE(patcher, nullptr);
  patcher->toppatcher = &patcher->ob;
  patcher->vol = id("pat");
  mkdirs("def/inner");
  // With sub-folders taken in, the default list holds two ids, "def" and "def/inner". The
  // comparison after the search would therefore notice a lost sub-folder as well as a changed
  // first folder.
  path_setdefault(id("def"), 1);
  const std::vector<short> before = zel::test::listIds(zel::files::g_path_pathlist_default);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(find("abs", {"JSON"}).path, id("def"));
  // This context makes the patcher the one the current event belongs to, which moves the answer
  // from "def" to "pat" with nothing else changed.
  eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, &patcher->ob);
  EXPECT_EQ(find("abs", {"JSON"}).path, id("pat"));
  // The default path, with its sub-folders, is as it was.
  EXPECT_EQ(zel::test::listIds(zel::files::g_path_pathlist_default), before);
  // Flags 8 skip the patcher's folder and the default path.
  EXPECT_EQ(find("abs", {"JSON"}, LOCATEFILE_NOPATCHERFOLDER).path, id("sp/deep"));
  // A start-up context keeps the default path.
  eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr);
  EXPECT_EQ(find("abs", {"JSON"}).path, id("def"));
  // Contexts nest, so two are ended here: the start-up one, then the one that was given the
  // patcher's address. The patcher may be freed only after that.
  eventcontext_end();
  eventcontext_end();
  object_free(patcher);
}

// The slow search is on so that "sp" is a real rival; without it, "def" could win merely because
// "sp" was not walked.
TEST_F(Locate, DefaultPathComesBeforeTheSearchPath) {
  locate::setSlowButCompleteSearching(true);
  touch("sp/x.txt");
  touch("def/x.txt");
  EXPECT_EQ(find("x.txt").path, id("def"));
}

TEST_F(Locate, AMatchThroughAnAliasReportsTheTarget) {
  touch("elsewhere/real.zelpat", "{}");
  // The suffix is matched on the alias, "song" becoming "song.zelpat", but both the name and the
  // folder handed back are those of the file it leads to.
  link(real("elsewhere/real.zelpat"), "def/song.zelpat");
  const Found f = find("song", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("elsewhere"));
  EXPECT_EQ(f.name, "real.zelpat");
}

TEST_F(Locate, NamesThatArePaths) {
  touch("def/sub/in.txt");
  touch("other/abs.txt");
  // A name starting with "./" is taken from the default folder. The result is split again: the id
  // is that of "def/sub" and the name keeps just "in.txt".
  const Found rel = find("./sub/in.txt");
  ASSERT_EQ(rel.result, 0);
  EXPECT_EQ(rel.path, id("def/sub"));
  EXPECT_EQ(rel.name, "in.txt");
  const Found abs = find((text("other") + "/abs.txt").c_str());
  ASSERT_EQ(abs.result, 0);
  EXPECT_EQ(abs.path, id("other"));
  EXPECT_EQ(abs.name, "abs.txt");
  // A folder part that does not resolve is not searched by its last name...
  touch("def/in2.txt");
  const Found miss = find("nowhere/in2.txt");
  EXPECT_NE(miss.result, 0);
  EXPECT_EQ(miss.name, "nowhere/in2.txt");
  // ...but locateanyfile looks for it.
  char found[MAX_PATH_CHARS];
  short path = 0;
  EXPECT_EQ(locateanyfile("nowhere/in2.txt", found, &path), 0);
  EXPECT_STREQ(found, "in2.txt");
  EXPECT_EQ(path, id("def"));
  // A relative name may not climb out of the default folder.
  EXPECT_NE(find("./../other/abs.txt").result, 0);
}

TEST_F(Locate, CollectiveExclusiveSearchesOnlyTheSupportList) {
  zel::test::TestConsole console;
  touch("def/only.txt");
  // From here the default folder no longer counts: only.txt is in "def" and is still missed, with
  // an error posted to the console.
  locate::setCollectiveExclusive(true);
  EXPECT_NE(find("only.txt").result, 0);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back().text, "only.txt: no such file in collective");
  EXPECT_EQ(console.lines().back().kind, postkind_error);
  touch("res/in-support.zelpat", "{}");
  // Once "res" is in the support list its files are found even in this mode, and a missing suffix
  // is added as in an ordinary search.
  ASSERT_EQ(path_build(&zel::files::g_path_pathlist_support, id("res"), 0), 0);
  const Found f = find("in-support", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("res"));
  EXPECT_EQ(f.name, "in-support.zelpat");
}

TEST_F(Locate, ByTypeList) {
  touch("def/song.zelpat", "{}");
  touch("def/Cap.ZELPAT", "{}");
  // These bytes are not text, so clip.snd can match the list "TEXT", ".snd" by its suffix only,
  // while words.snd below matches the same list by type.
  touch("def/clip.snd", "\x01\x05\x07\x09\x0b\x0d\x0f\x11\x13");
  touch("def/words.snd", "plain words");
  // The lists come from sysmem_newptrclear, so the unique_ptr needs this deleter; the default one
  // would call delete on them.
  struct Free {
    void operator()(void *p) const { sysmem_freeptr(p); }
  };
  // Builds a type list from words. An entry starting with a dot is kept as a suffix and other
  // words as types, as the expected kinds in the rows show; no words give a list with a count of
  // 0.
  const auto list = [](std::initializer_list<const char *> words) {
    auto *l = static_cast<t_filetypelist *>(sysmem_newptrclear(sizeof(t_filetypelist)));
    std::vector<t_atom> atoms(words.size());
    size_t i = 0;
    for (const char *w : words) atom_setsym(&atoms[i++], gensym(w));
    filetypelist_addtypes(l, static_cast<long>(atoms.size()), atoms.data(), 1);
    return std::unique_ptr<t_filetypelist, Free>(l);
  };
  struct Row {
    const char *name;
    std::unique_ptr<t_filetypelist, Free> list;
    const char *found;  // "" when not found
    long entrykind;
  };
  Row rows[] = {
      {"song", list({"JSON"}), "song.zelpat", FILETYPELIST_TYPE},
      {"song", list({".zelpat"}), "song.zelpat", FILETYPELIST_SUFFIX},
      {"Cap", list({".zelpat"}), "", 0},  // suffix entries compare exactly
      {"Cap", list({".ZELPAT"}), "Cap.ZELPAT", FILETYPELIST_SUFFIX},
      {"clip", list({"TEXT", ".snd"}), "clip.snd", FILETYPELIST_SUFFIX},
      {"words", list({"TEXT", ".snd"}), "words.snd", FILETYPELIST_TYPE},  // typed "TEXT" by its bytes
      {"clip.snd", list({}), "clip.snd", FILETYPELIST_TYPE},
      {"song", list({"TEXT"}), "", 0},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.name);
    char name[MAX_PATH_CHARS];
    std::strcpy(name, r.name);
    // path and entry.kind start with values no row expects, so the checks can tell a written
    // result from an untouched one.
    short path = 7;
    t_filetypelist_entry entry{};
    entry.kind = 9;
    const short result = path_locatefile_filetypelist(name, &path, &entry, r.list.get());
    // A miss here clears the caller's name and sets path to 0, unlike locatefile_extended, which
    // leaves both as they were.
    if (!r.found[0]) {
      EXPECT_EQ(result, -1);
      EXPECT_STREQ(name, "");
      EXPECT_EQ(path, 0);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_STREQ(name, r.found);
    EXPECT_EQ(path, id("def"));
    // An empty list has no entry that could have matched, so the kind is compared only for lists
    // that hold something.
    if (r.list->count) {
      EXPECT_EQ(entry.kind, r.entrykind);
    }
  }
}

TEST_F(Locate, OlderEntryPoints) {
  touch("def/text.pat", "zel v2;\n");
  // The length is given because the second byte is a zero: a plain C string would end after one
  // byte, while this file gets all 5.
  touch("def/bin.pat", std::string("\x02\0bin", 5));
  touch("def/song.zelpat", "{}");
  mkdirs("sp/folder");
  char name[MAX_PATH_CHARS] = "bin.pat";
  short path = 0, isbinary = 7;
  ASSERT_EQ(locatefile(name, &path, &isbinary), 0);
  EXPECT_EQ(isbinary, 1);
  std::strcpy(name, "text.pat");
  ASSERT_EQ(locatefile(name, &path, &isbinary), 0);
  EXPECT_EQ(isbinary, 0);
  std::strcpy(name, "song.zelpat");
  // locatefile takes the two .pat files but not one of type JSON. The failed call leaves
  // "song.zelpat" in name, which the next calls rely on.
  EXPECT_NE(locatefile(name, &path, &isbinary), 0);

  t_fourcc t = 0;
  EXPECT_EQ(locatefiletype(name, &path, type("JSON"), 0), 0);
  EXPECT_NE(locatefiletype(name, &path, type("TEXT"), 0), 0);
  EXPECT_NE(locatefiletype(name, &path, 0, type("ZeL!")), 0);  // no creators on Linux
  const t_fourcc json = type("JSON");
  EXPECT_EQ(locatefilelist(name, &path, &t, &json, 1), 0);
  std::strcpy(name, "song");
  EXPECT_NE(locatefilelist(name, &path, &t, &json, 1), 0);  // no suffixes here

  char found[MAX_PATH_CHARS];
  // locateanyfile finds folders too, and path is then the folder that contains the one found, not
  // the one found itself.
  EXPECT_EQ(locateanyfile("folder", found, &path), 0);
  EXPECT_EQ(path, id("sp"));
  EXPECT_NE(locateanyfile("absent", found, &path), 0);
}

TEST_F(Locate, SearchPathForTheCurrentEventIsEmptyWithoutProjectOrCollective) {
  // Both variables start with nonsense, so the checks prove that the call writes a 0 and a null.
  // The pointer value 1 is never followed.
  short count = 5, *ids = reinterpret_cast<short *>(1);
  EXPECT_EQ(path_getsearchpath_forcontext(&count, &ids), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);
}

// An alias to a file gives its folder and name, and an alias to a folder gives that folder and an
// empty name. The last argument decides how a package counts: with 1, "Pack.zlo" is a name inside
// "elsewhere"; with 0, it is the folder itself.
TEST_F(Locate, ResolvingAliases) {
  touch("elsewhere/real.txt");
  mkdirs("elsewhere/Pack.zlo/Contents");
  link(real("elsewhere/real.txt"), "def/l1");
  link(real("elsewhere"), "def/l2");
  link(real("elsewhere/Pack.zlo"), "def/l3");
  struct Row {
    const char *name;
    short packages;
    const char *folder, *outname;
  } rows[] = {
      {"l1", 1, "elsewhere", "real.txt"},
      {"l2", 1, "elsewhere", ""},
      {"l3", 1, "elsewhere", "Pack.zlo"},
      {"l3", 0, "elsewhere/Pack.zlo", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // The name is both input and output, so every row starts from a fresh copy.
    char name[MAX_PATH_CHARS];
    std::strcpy(name, r.name);
    short out = 0;
    ASSERT_EQ(path_resolvefile_pack(name, id("def"), &out, r.packages), 0);
    EXPECT_EQ(pathname(out), text(r.folder));
    EXPECT_STREQ(name, r.outname);
  }
  char name[MAX_PATH_CHARS] = "missing";
  short out = 0;
  EXPECT_EQ(path_resolvefile(name, id("def"), &out), -1);
}

}  // namespace

namespace {

TEST_F(Locate, PublishedEntryPointsSearch) {
  touch("def/song.zelpat", "{}");
  using Flags = short (*)(char *, short *, t_fourcc *, const t_fourcc *, short, long);
  // The symbol's s_thing holds a function's address in an object pointer. The casts give it back a
  // signature the compiler cannot check, so Flags has to match the published function exactly.
  auto *flags = reinterpret_cast<Flags>(reinterpret_cast<void *>(gensym("__locatefile_extended_flags__")->s_thing));
  ASSERT_NE(flags, nullptr);
  char name[MAX_PATH_CHARS] = "song";
  short path = 0;
  t_fourcc t = 0;
  const t_fourcc json = type("JSON");
  ASSERT_EQ(flags(name, &path, &t, &json, 1, 0), 0);
  EXPECT_STREQ(name, "song.zelpat");
  EXPECT_EQ(path, id("def"));
  using ForContext = short (*)(short *, short **);
  auto *forcontext =
      reinterpret_cast<ForContext>(reinterpret_cast<void *>(gensym("__path_getsearchpath_forcontext__")->s_thing));
  ASSERT_NE(forcontext, nullptr);
  short count = 3, *ids = nullptr;
  EXPECT_EQ(forcontext(&count, &ids), 0);
}

// ---- Absolute paths of files found by name ----

TEST_F(Locate, AbsolutePaths) {
  touch("def/song.zelpat", "{}");
  touch("other/notes.txt");
  mkdirs("sp/media");
  touch("sp/media/media", "an item named as its folder");
  // The files under "sp" were made after SetUp added it. Taking the folder off the search path and
  // adding it again lets the lookup learn of them without the slow search.
  path_removepath(id("sp"));
  ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
  // The result tells two failures apart: 1 when nothing is found, and -1 when an absolute path
  // names a file of an unwanted type.
  struct Row {
    std::string name;
    std::vector<const char *> types;
    short result;
    std::string out;
  } rows[] = {
      {"song", {"JSON"}, 0, text("def") + "/song.zelpat"},
      {"song", {"TEXT"}, 1, ""},  // nor a path text
      {"media", {}, 0, text("sp/media") + "/media"},
      {text("other") + "/notes.txt", {}, 0, text("other") + "/notes.txt"},
      {text("other") + "/notes.txt", {"JSON"}, -1, ""},
      {text("other") + "/absent.txt", {}, 1, ""},
      {"nothing", {}, 1, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<t_fourcc> types;
    for (const char *s : r.types) types.push_back(type(s));
    // out starts as a real symbol, so the null expected after a failure has to be written by the
    // call.
    t_symbol *out = gensym("x");
    EXPECT_EQ(path_absolutepath(&out, r.name.c_str(), types.data(), static_cast<short>(types.size())), r.result);
    if (r.result == 0) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(out->s_name), r.out);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  std::vector<t_fourcc> many(129, type("TEXT"));
  t_symbol *out = nullptr;
  EXPECT_NE(path_absolutepath(&out, "song", many.data(), 129), 0);
}

// ---- The application folder sent by name ----

struct Receiver {
  t_object ob;
  t_symbol *heard;
  long argc;
};

// The selector arrives as s and the arguments apart from it, so a path sent as the message itself
// is seen in heard with an argc of 0.
void *receiverAnything(Receiver *x, t_symbol *s, long argc, t_atom *) {
  x->heard = s;
  x->argc = argc;
  return nullptr;
}

TEST_F(Locate, TheApplicationFolderIsSentAsAMessage) {
  static t_class *c = [] {
    t_class *k = class_new("zeltest_apppath", nullptr, nullptr, sizeof(Receiver), nullptr, 0, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(receiverAnything)), "anything",
                    atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Receiver *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  // -1 cannot be a real argument count, so the later 0 proves that the method ran.
  x->argc = -1;
  t_symbol *name = gensym("zeltest_apppath_receiver");
  // Binding the object to the symbol makes it the receiver. The binding is cleared again before
  // object_free, or the symbol would be left pointing at freed memory.
  name->s_thing = &x->ob;
  path_sendapppath(nullptr, name);
  ASSERT_NE(x->heard, nullptr);
  EXPECT_EQ(std::string(x->heard->s_name), text("app") + "/");
  EXPECT_EQ(x->argc, 0);
  name->s_thing = nullptr;
  object_free(x);
  // A symbol bound to a published function is never sent anything.
  path_sendapppath(nullptr, gensym("##temppath##"));
  path_sendapppath(nullptr, gensym("zeltest_nobody"));
}

}  // namespace

namespace {

// An open collective (volume 10) holding "incoll.zelpat".
class Collectives : public zel::DefaultXpcollInterface {
 public:
  // The object installs itself for as long as it lives, so a test declares it as a local and the
  // interface is gone when the test ends, also after a failed ASSERT.
  Collectives() { set_xpcoll_interface(this); }
  ~Collectives() { set_xpcoll_interface(nullptr); }
  short xpcoll_filesearch(const char *name, short, short *outpath, t_fourcc *outtype, const t_fourcc *, short,
                          char *outlowpriority) override {
    ++searches;
    // The exact comparison means that "incoll" alone is not found: the search has to ask again
    // with the suffix added.
    if (std::strcmp(name, "incoll.zelpat") != 0) return -1;
    *outpath = 10;
    *outtype = 0x4a534f4e;
    *outlowpriority = 0;
    return 0;
  }
  int searches = 0;
};

// A current project whose own search finds "inproject.txt".
class Project : public zel::DefaultZelcoreInterface, public zel::DefaultProjectInterface {
 public:
  Project() : object_(static_cast<t_object *>(object_alloc(standInClass()))) {
    zelcore_set_interface(this);
    set_project_interface(this);
  }
  // Both interfaces are withdrawn before the object is freed, so event_getproject cannot be asked
  // for it afterwards.
  ~Project() {
    set_project_interface(nullptr);
    zelcore_set_interface(nullptr);
    object_free(object_);
  }
  // A kernel object that answers none of the project's messages.
  t_object *event_getproject(t_object **) override { return object_; }
  t_object *object_;
  short project_object_locatefile(t_object *, char *name, short *path, t_fourcc *, const t_fourcc *, long,
                                  long flags) override {
    // The flags are stored before the name is compared, so a miss records them too; the starting
    // value of -1 stands for not having been asked.
    lastflags = flags;
    if (std::strcmp(name, "inproject.txt") != 0) return -1;
    *path = -3;
    return 0;
  }
  long lastflags = -1;
};

TEST_F(Locate, CollectivesComeFirstUnlessSkipped) {
  Collectives colls;
  touch("def/incoll.zelpat", "{}");
  // The same name is on disk in "def", so id 10 shows that the collective won, and skipping
  // collectives brings the file in "def" forward.
  const Found f = find("incoll", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, 10);
  EXPECT_EQ(f.name, "incoll.zelpat");
  EXPECT_EQ(find("incoll", {"JSON"}, LOCATEFILE_NOCOLLECTIVES).path, id("def"));
  // Limited to collectives: the default path is not searched.
  touch("def/ondisk.txt");
  EXPECT_NE(find("ondisk.txt", {}, LOCATEFILE_COLLECTIVESONLY).result, 0);
  EXPECT_EQ(find("ondisk.txt").result, 0);
}

TEST_F(Locate, ACurrentProjectAnswersForItself) {
  Project project;
  touch("def/ondisk.txt");
  const Found p = find("inproject.txt");
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.path, -3);
  EXPECT_EQ(project.lastflags, 0);
  // The project's answer is final: the file exists in "def", yet its -1 is returned. The last
  // check expects 1 instead, the search's own value for a miss, which shows that the project was
  // passed over.
  EXPECT_EQ(find("ondisk.txt").result, -1);
  EXPECT_EQ(find("inproject.txt", {}, LOCATEFILE_NOPATCHERFOLDER).result, 0);
  EXPECT_EQ(project.lastflags, LOCATEFILE_NOPATCHERFOLDER);
  // A search limited to collectives never asks the project.
  EXPECT_EQ(find("ondisk.txt", {}, LOCATEFILE_COLLECTIVESONLY).result, 1);
}

}  // namespace

namespace {

TEST_F(Locate, NamesAreSearchedInFormC) {
  touch("def/caf\xC3\xA9.txt");
  // The file name has the accented letter as one character, the bytes C3 A9, while the request
  // spells it as "e" followed by the combining accent CC 81. The 10-byte request becomes the
  // 9-byte name on disk before the search.
  const Found f = find("cafe\xCC\x81.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.name, "caf\xC3\xA9.txt");
  EXPECT_EQ(f.path, id("def"));
}

}  // namespace
