// Dependency lists gathered from real patchers loaded from files in the
// search path: abstractions that share a file, subpatchers, a plug-in box,
// objects that report files, folders and packages, refreshing and building
// a collective.
#include <filesystem>
#include <map>

#include "content/projects/projects_links_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "tests/content/projects/project_testing.h"
#include "tests/support/log_capture.h"
#include "zel/collective.h"
#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/host/patcherdependencies.h"
#include "zel/packages.h"
#include "zel/projects.h"

namespace zel::test {
namespace {

namespace nb = zel::projects::links;

// "usage <word> <name> ...": reports files as it is asked. Words: "n" a
// name to locate ("addfilename"), "f" a located file ("addfile"), "b" the
// same with usage bit 2, "d" a search-path folder ("addfolder"), "k" a
// package, "x" a name without touching the search path at all. Counts the
// objects made, so a test sees how often a file holding one was loaded.
struct Usage {
  // Has to stay the first member: the object is handled through t_object pointers that are cast to
  // Usage and back.
  t_object ob;
  // Kept behind a pointer because object_alloc runs no C++ constructors. The constructor method
  // makes it with new and the free method deletes it.
  std::vector<std::pair<std::string, std::string>> *reports;
};

// A function-local count returned by reference, so the same call reads it, raises it and lets
// SetUp set it back to zero.
long &usageMade() {
  static long n = 0;
  return n;
}

// Runs whenever a list asks the object for its files and replays the word and name pairs in the
// order they were typed. Several tests depend on that order.
void usageFileusage(Usage *x, t_binbuf *list) {
  for (const auto &[word, name] : *x->reports) {
    if (word == "n") fileusage_addfilename(list, 0, name.c_str());
    if (word == "f") fileusage_addfile(list, 0, name.c_str(), 0);
    // 4 is usage bit 2. The tests read it back from the finished record as 0x40.
    if (word == "b") fileusage_addfile(list, 4, name.c_str(), 0);
    if (word == "d") {
      short folder = 0;
      // A folder that is not found in the search path is silently not reported.
      if (nameinpath(name.c_str(), &folder) == 0) fileusage_addfolder(list, folder, 0);
    }
    if (word == "k") {
      // As the package writer puts it: the package and "<package>_<part>".
      t_atom m[4];
      // Builds the message by hand: "Pkg_a" becomes "#CX addpackage Pkg Pkg_a". A name without an
      // underscore would be used whole for both parts.
      atom_setsym(m, gensym("#CX"));
      atom_setsym(m + 1, gensym("addpackage"));
      atom_setsym(m + 2, gensym(name.substr(0, name.find('_')).c_str()));
      atom_setsym(m + 3, gensym(name.c_str()));
      binbuf_insert(list, nullptr, 4, m);
    }
  }
}

t_class *usageClass() {
  // The static initializer registers the class once per process, however often SetUp calls this.
  static t_class *c = [] {
    t_class *k = class_new(
        "usage", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          // The class is looked up by name because this lambda becomes a plain function pointer
          // and so cannot capture k.
          auto *x = static_cast<Usage *>(object_alloc(class_findbyname(gensym("box"), gensym("usage"))));
          if (!x) return nullptr;
          x->reports = new std::vector<std::pair<std::string, std::string>>();
          // Arguments are read in pairs and a last word without a name is ignored. A bare "usage"
          // reports nothing but still counts as made, which is how some tests just watch for
          // loading.
          for (long i = 0; i + 1 < argc; i += 2)
            x->reports->emplace_back(atom_getsym(argv + i)->s_name, atom_getsym(argv + i + 1)->s_name);
          ++usageMade();
          return x;
        }),
        zel::asMethod(+[](Usage *x) { delete x->reports; }), sizeof(Usage), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(usageFileusage), "fileusage", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// Writes the JSON of a patcher with one box per text. The first gets id "obj-1" and varname "v1",
// the second "obj-2" and "v2", and tests fetch boxes by these varnames. Texts go in unescaped, so
// they must not hold quotes or backslashes.
std::string boxes(const std::vector<std::string> &texts) {
  std::string out = R"({"patcher":{"boxes":[)";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ",";
    out += R"({"box":{"id":"obj-)" + std::to_string(i + 1) + R"(","zelclass":"newobj","text":")" + texts[i] +
           R"(","varname":"v)" + std::to_string(i + 1) + R"("}})";
  }
  return out + R"(],"lines":[]}})";
}

// Every list made through list() is remembered and freed in TearDown, so tests must not free those
// themselves. Objects a test makes directly with dependencylist_new or dependency_new are its own
// to free.
class DependencyLists : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    usageClass();
    dependencylist_initclass();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    // Back to zero for each test, since the count outlives the fixture and the tests compare
    // absolute numbers.
    usageMade() = 0;
  }
  void TearDown() override {
    // Lists are freed before the base class takes down the world that their patchers and files
    // live in.
    for (t_object *l : lists_) object_free(l);
    lists_.clear();
    ProjectWorld::TearDown();
  }
  void patcherFile(const std::string &rel, const std::vector<std::string> &texts) { touch(rel, boxes(texts)); }
  // Splits "sp/dl/top.zelpat" into the file name and the id of "sp/dl", as primload wants them.
  // The result goes through own(), so tests do not free patchers.
  t_object *load(const std::string &rel) {
    std::filesystem::path p(rel);
    auto *x = static_cast<t_object *>(primload(p.filename().c_str(), id(p.parent_path().string())));
    return own(x);
  }
  // A null patcher is passed on as it is, because an empty list is a case under test.
  t_object *list(t_object *patcher) {
    t_object *l = dependencylist_new(patcher);
    if (l) lists_.push_back(l);
    return l;
  }
  static long size(t_object *l) { return (long)(t_ptr_int)object_method(l, gensym("getsize")); }
  static t_object *at(t_object *l, long i) {
    return static_cast<t_object *>(object_method(l, gensym("getindex"), (void *)(t_ptr_int)i));
  }
  static std::string name(t_object *d) { return object_attr_getsym(d, gensym("name"))->s_name; }
  static long flags(t_object *d) { return (long)object_attr_getlong(d, gensym("flags")); }
  // Passing a count of 0 and a null pointer makes the getter allocate the array, which is freed
  // here. With no sources the pointer stays null and the result is empty.
  static std::vector<std::string> sources(t_object *d) {
    long n = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(d, gensym("sources"), &n, &av);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i) out.push_back(atom_getsym(av + i)->s_name);
    if (av) sysmem_freeptr(av);
    return out;
  }
  static std::vector<std::string> names(t_object *l) {
    std::vector<std::string> out;
    for (long i = 0; i < size(l); ++i) out.push_back(name(at(l, i)));
    return out;
  }
  // Returns the first record of exactly this name, suffix included, or null. Tests that look for
  // duplicates use count() on names() instead.
  static t_object *named(t_object *l, const std::string &n) {
    for (long i = 0; i < size(l); ++i)
      if (name(at(l, i)) == n) return at(l, i);
    return nullptr;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static long count(const std::vector<std::string> &v, const std::string &s) {
    return static_cast<long>(std::count(v.begin(), v.end(), s));
  }

  std::vector<t_object *> lists_;
};

TEST_F(DependencyLists, AListWithoutAPatcherIsEmptyAndDoesNothing) {
  t_object *l = list(nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(size(l), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)0), 0);
  EXPECT_EQ(at(l, 0), nullptr);
  // getnamed takes a pointer to the type, so the type needs a variable to live in.
  t_fourcc json = FormatWorld::type("JSON");
  EXPECT_EQ(object_method(l, gensym("getnamed"), gensym("a"), &json, (void *)1), nullptr);
  // Static because a lambda passed as a plain function cannot capture. The assignment below is
  // needed as well, since the initializer runs just once even if the test is repeated in one
  // process.
  static long calls = 0;
  calls = 0;
  object_method(l, gensym("funall"), zel::asMethod(+[](t_object *, void *) { ++calls; }), nullptr);
  object_method(l, gensym("refresh"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(size(l), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("buildtofile")), -1);
}

TEST_F(DependencyLists, AbstractionsSharingAFileMakeOneRecordWithBothSources) {
  // absC is reached through absA and absB, and kick.wav through top and absA, so both files are
  // found twice by different routes and must still end as one record each.
  patcherFile("sp/dl/top.zelpat", {"usage f kick.wav", "absA", "absB"});
  patcherFile("sp/dl/absA.zelpat", {"absC", "usage f kick.wav"});
  patcherFile("sp/dl/absB.zelpat", {"absC"});
  patcherFile("sp/dl/absC.zelpat", {"usage b snare.wav"});
  touch("sp/dl/kick.wav", "RIFF");
  touch("sp/dl/snare.wav", "RIFF");
  zel::files::locate::setSlowButCompleteSearching(true);
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  t_object *l = list(top);
  std::vector<std::string> all = names(l);
  for (const char *n : {"absA.zelpat", "absB.zelpat", "absC.zelpat", "kick.wav", "snare.wav"})
    EXPECT_EQ(count(all, n), 1) << n << " in " << dump(all);
  // In order of discovery: the abstraction met first comes first.
  std::vector<std::string> ab;
  // The test does not fix which abstraction is met first. It takes the order from the list and
  // then demands the same order in the sources of absC.
  for (const std::string &n : all)
    if (n == "absA.zelpat" || n == "absB.zelpat") ab.push_back(n);
  EXPECT_EQ(sources(named(l, "absC.zelpat")), ab);
  EXPECT_EQ(sources(named(l, "absA.zelpat")), (std::vector<std::string>{"top.zelpat"}));
  // Files an object reads name the object's class as their source.
  EXPECT_EQ(sources(named(l, "kick.wav")), (std::vector<std::string>{"usage"}));
  EXPECT_EQ(flags(named(l, "snare.wav")), 0x40);
  // The record holds the folder in which the file was found, not just its name.
  EXPECT_EQ((short)object_attr_getlong(named(l, "kick.wav"), gensym("path")), id("sp/dl"));
  t_ptr_uint modtime = 0, bytes = 0;
  dependency_getdatesandsize(named(l, "kick.wav"), &modtime, &bytes);
  EXPECT_NE(modtime, 0u);
  // The four bytes of "RIFF".
  EXPECT_EQ(bytes, 4u);
}

TEST_F(DependencyLists, FlagsOfEveryReportAreJoined) {
  // The first report carries no usage bits and the second carries bit 2, so the joined record
  // shows 0x40. Both come from the same class, and that source is listed once.
  patcherFile("sp/dl/top.zelpat", {"usage f kick.wav", "usage b kick.wav"});
  touch("sp/dl/kick.wav", "RIFF");
  t_object *l = list(load("sp/dl/top.zelpat"));
  ASSERT_EQ(names(l), (std::vector<std::string>{"kick.wav"}));
  EXPECT_EQ(flags(at(l, 0)), 0x40);
  EXPECT_EQ(sources(at(l, 0)), (std::vector<std::string>{"usage"}));
}

TEST_F(DependencyLists, AbstractionsThatLoadEachOtherEndWithOneRecordEach) {
  // ping and pong report each other. Gathering ends because a file that already has a record is
  // not loaded a second time.
  patcherFile("sp/dl/top.zelpat", {"usage n ping.zelpat"});
  patcherFile("sp/dl/ping.zelpat", {"usage n pong.zelpat"});
  patcherFile("sp/dl/pong.zelpat", {"usage n ping.zelpat"});
  t_object *l = list(load("sp/dl/top.zelpat"));
  EXPECT_EQ(names(l), (std::vector<std::string>{"ping.zelpat", "pong.zelpat"}));
  // top, ping and pong once each.
  EXPECT_EQ(usageMade(), 3);
  object_method(l, gensym("refresh"));
  EXPECT_EQ(names(l), (std::vector<std::string>{"ping.zelpat", "pong.zelpat"}));
  // The refresh goes round the same loop and must neither load again nor add records.
  EXPECT_EQ(usageMade(), 3);
}

TEST_F(DependencyLists, ADeclaredNameWithoutSuffixMatchesThePatcherRecord) {
  patcherFile("sp/dl/top.zelpat", {"absA", "absB"});
  patcherFile("sp/dl/absA.zelpat", {"usage"});
  patcherFile("sp/dl/absB.zelpat", {"usage"});
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  // "v2" is the second box, absB, so the declaration is made inside that abstraction and not in
  // the top patcher.
  t_object *absB = jbox_get_object(jpatcher_getnamedbox(top, gensym("v2")));
  ASSERT_EQ(jpatcher_adddependency(absB, gensym("absA"), FormatWorld::type("JSON")), 0);
  t_object *l = list(top);
  EXPECT_EQ(count(names(l), "absA.zelpat"), 1);
  // The declared "absA" has no record of its own: it was matched to "absA.zelpat", which leaves
  // just the two abstractions.
  EXPECT_EQ(size(l), 2);
  std::vector<std::string> s = sources(named(l, "absA.zelpat"));
  // One source comes from the box in the top patcher, the other from the declaration inside absB.
  EXPECT_EQ(count(s, "top.zelpat"), 1);
  EXPECT_EQ(count(s, "absB.zelpat"), 1);
  t_fourcc json = FormatWorld::type("JSON");
  // With a type and a last argument of 1 the bare name finds the record. Without them, as in the
  // next check, it finds nothing.
  EXPECT_EQ(object_method(l, gensym("getnamed"), gensym("absA"), &json, (void *)1), named(l, "absA.zelpat"));
  EXPECT_EQ(object_method(l, gensym("getnamed"), gensym("absA"), nullptr, (void *)0), nullptr);
}

TEST_F(DependencyLists, RootDeclarationsAreExplicitAndFolderFilesLoseTheFolderOnlyFlagWhenReported) {
  patcherFile("sp/dl/top.zelpat", {"usage"});
  mkdirs("lib/sounds/deeper");
  touch("lib/sounds/a.wav", "RIFF");
  touch("lib/sounds/b.wav", "RIFF");
  touch("lib/sounds/.hidden", "x");
  touch("lib/sounds/deeper/c.wav", "RIFF");
  // "sounds" is declared by name alone, so its parent has to be in the search path for the folder
  // to be found.
  ASSERT_EQ(path_addpath(id("lib"), 1, 0), 0);
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  jpatcher_adddependency(top, gensym("sounds"), FormatWorld::type("fold"));
  t_object *l = list(top);
  // A folder's files are listed one level deep and without dot files: neither ".hidden" nor
  // "deeper/c.wav" appears.
  EXPECT_EQ(names(l), (std::vector<std::string>{"sounds", "a.wav", "b.wav"}));
  EXPECT_EQ(flags(named(l, "sounds")), DEPENDENCY_FLAG_EXPLICIT);
  EXPECT_EQ(flags(named(l, "a.wav")), DEPENDENCY_FLAG_FROMONLYFOLDER);
  EXPECT_EQ(sources(named(l, "a.wav")), (std::vector<std::string>{"sounds"}));

  // The same file reported directly by an object after the folder.
  patcherFile("sp/dl/top2.zelpat", {"usage f a.wav"});
  t_object *top2 = load("sp/dl/top2.zelpat");
  jpatcher_adddependency(top2, gensym("sounds"), FormatWorld::type("fold"));
  t_object *l2 = list(top2);
  // Once an object reports a.wav itself, the file is no longer there only through the folder and
  // the flag goes. b.wav, which nothing else reports, keeps it.
  EXPECT_EQ(flags(named(l2, "a.wav")), 0);
  EXPECT_EQ(sources(named(l2, "a.wav")), (std::vector<std::string>{"sounds", "usage"}));
  EXPECT_EQ(flags(named(l2, "b.wav")), DEPENDENCY_FLAG_FROMONLYFOLDER);
}

TEST_F(DependencyLists, ConsolidationDropsUsageBitTwoFilesInsideAReportedFolder) {
  mkdirs("lib/kit/sub");
  touch("lib/kit/sub/hat.wav", "RIFF");
  touch("lib/kit/sub/tom.wav", "RIFF");
  ASSERT_EQ(path_addpath(id("lib"), 1, 0), 0);
  // Both sounds lie in "kit/sub", below the reported folder. hat.wav comes with usage bit 2 and is
  // dropped as covered by the folder, while tom.wav comes without it and stays.
  patcherFile("sp/dl/top.zelpat", {"usage d kit b hat.wav f tom.wav"});
  t_object *l = list(load("sp/dl/top.zelpat"));
  EXPECT_EQ(names(l), (std::vector<std::string>{"kit", "tom.wav"}));
  EXPECT_EQ(flags(named(l, "kit")), 0x20);
  // Folder records with a path are left out of the filtered count.
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)0), 1);
}

TEST_F(DependencyLists, ASecondPackageReportKeepsTheFirstParts) {
  // Two parts of one package, reported by one object, make a single record "Pkg".
  patcherFile("sp/dl/top.zelpat", {"usage k Pkg_a k Pkg_b"});
  t_object *top = load("sp/dl/top.zelpat");
  t_object *l = list(top);
  ASSERT_EQ(names(l), (std::vector<std::string>{"Pkg"}));
  EXPECT_EQ(flags(at(l, 0)), 0x10);
  EXPECT_EQ((t_fourcc)object_attr_getlong(at(l, 0), gensym("type")), FormatWorld::type("pkg@"));
  t_binbuf *more = binbuf_new();
  // Fed straight into the finished list: "Pkg" is known already, so Pkg_other must not join its
  // sources, while "Two" is new and gets a record with its part.
  char text[] = "#CX addpackage Pkg Pkg_other; #CX addpackage Two Two_a;";
  char *t = text;
  binbuf_text(more, &t, -1);
  nb::evalFileUsage(more, l);
  object_free(more);
  EXPECT_EQ(sources(at(l, 0)), (std::vector<std::string>{"Pkg_a"}));
  EXPECT_EQ(sources(named(l, "Two")), (std::vector<std::string>{"Two_a"}));
  // The list holds two package records by now. A filter of 8 leaves both out and a filter of 0
  // counts both.
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)8), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)0), 2);
}

TEST_F(DependencyLists, RefreshLoadsNoUnchangedPatcherFileAndKeepsItsRecords) {
  patcherFile("sp/dl/top.zelpat", {"usage n sub.zelpat"});
  patcherFile("sp/dl/sub.zelpat", {"usage", "absC"});
  patcherFile("sp/dl/absC.zelpat", {"usage n inner.wav"});
  touch("sp/dl/inner.wav", "RIFF");
  t_object *l = list(load("sp/dl/top.zelpat"));
  EXPECT_EQ(names(l), (std::vector<std::string>{"sub.zelpat", "absC.zelpat", "inner.wav"}));
  // Kept as the base for the counts below: a usage object is made each time a file holding one is
  // loaded, so an unchanged number means nothing was opened.
  long made = usageMade();
  EXPECT_EQ(made, 3);  // top, sub and the abstraction inside it
  object_method(l, gensym("refresh"));
  EXPECT_EQ(usageMade(), made) << "nothing was loaded again";
  // The file an object inside it reads stays too.
  EXPECT_EQ(names(l), (std::vector<std::string>{"sub.zelpat", "absC.zelpat", "inner.wav"}));
  EXPECT_EQ(sources(named(l, "absC.zelpat")), (std::vector<std::string>{"sub.zelpat"}));
  EXPECT_EQ(sources(named(l, "inner.wav")), (std::vector<std::string>{"usage"}));
  object_method(l, gensym("refresh"));
  EXPECT_EQ(usageMade(), made);
  EXPECT_EQ(names(l), (std::vector<std::string>{"sub.zelpat", "absC.zelpat", "inner.wav"}));

  // A changed file is loaded again.
  t_ptr_uint when = 0;
  path_getfilemoddate("sub.zelpat", id("sp/dl"), &when);
  // Moving the date on is enough to make the file count as changed. Its contents stay the same, so
  // the records must come out the same too.
  path_setfilemoddate("sub.zelpat", id("sp/dl"), when + 10);
  object_method(l, gensym("refresh"));
  // Two more: the object in sub.zelpat and the one in absC, which is loaded along with it. The top
  // patcher is already open and is not made again.
  EXPECT_EQ(usageMade(), made + 2);
  EXPECT_EQ(names(l), (std::vector<std::string>{"sub.zelpat", "absC.zelpat", "inner.wav"}));
}

TEST_F(DependencyLists, APatcherOfAnotherNameSpaceGivesNothing) {
  // "p inner" is a subpatcher kept inside the same file, fetched below as "v2". It declares
  // other.wav, so each file depends on a different patcher.
  patcherFile("sp/dl/top.zelpat", {"usage f kick.wav", "p inner"});
  touch("sp/dl/kick.wav", "RIFF");
  touch("sp/dl/other.wav", "RIFF");
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  t_object *inner = jbox_get_object(jpatcher_getnamedbox(top, gensym("v2")));
  ASSERT_NE(inner, nullptr);
  jpatcher_adddependency(inner, gensym("other.wav"), 0);
  t_object *l = list(top);
  EXPECT_EQ(sorted(names(l)), (std::vector<std::string>{"kick.wav", "other.wav"}));
  object_attr_setsym(inner, gensym("classnamespace"), gensym("dsp.gen"));
  // Changing the inner patcher's name space hides just its own declaration. A new list is gathered
  // each time, so nothing comes from the earlier one.
  t_object *l2 = list(top);
  EXPECT_EQ(names(l2), (std::vector<std::string>{"kick.wav"}));
  // With the top patcher itself in the other name space, even its own boxes give nothing.
  object_attr_setsym(top, gensym("classnamespace"), gensym("dsp.gen"));
  EXPECT_EQ(names(list(top)), std::vector<std::string>{});
}

TEST_F(DependencyLists, PlugInClassesAreReportedUnderTheirFileName) {
  // Comes before the load, so that the box finds its class when the patcher is opened.
  installBundle();
  patcherFile("sp/dl/top.zelpat", {"zeltestext 1 2"});
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  t_object *l = list(top);
  ASSERT_EQ(size(l), 1) << dump(names(l));
  t_object *d = at(l, 0);
  EXPECT_EQ(name(d), "zeltestext.zlo");
  EXPECT_EQ((t_fourcc)object_attr_getlong(d, gensym("type")), FormatWorld::type("iLaX"));
  // The source is the patcher file holding the box, unlike files that an object reports, which
  // name the object's class.
  EXPECT_EQ(sources(d), (std::vector<std::string>{"top.zelpat"}));
  // The file is named like the class.
  EXPECT_EQ(dependency_getclassname(d), nullptr);
}

TEST_F(DependencyLists, TheSourcesGetterFillsABufferRefusesASmallOneOrAllocates) {
  // A record outside any list and without sources, used at the end for the empty case and freed by
  // this test.
  t_object *d = dependency_new(gensym("x.wav"), 0);
  ASSERT_NE(d, nullptr);
  // Two sources through the list; the record is read through its getter.
  patcherFile("sp/dl/top.zelpat", {"absA2", "absB2"});
  patcherFile("sp/dl/absA2.zelpat", {"absX"});
  patcherFile("sp/dl/absB2.zelpat", {"absX"});
  patcherFile("sp/dl/absX.zelpat", {"usage"});
  t_object *l = list(load("sp/dl/top.zelpat"));
  t_object *rec = named(l, "absX.zelpat");
  ASSERT_NE(rec, nullptr);
  t_atom buffer[4];
  t_atom *av = buffer;
  long n = 4;
  EXPECT_EQ(object_attr_getvalueof(rec, gensym("sources"), &n, &av), KERR_NONE);
  EXPECT_EQ(n, 2);
  // The caller's array was filled in place and no other was allocated, so there is nothing to free
  // in this case.
  EXPECT_EQ(av, buffer);
  std::vector<std::string> order = sources(rec);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(atom_getsym(buffer + 1), gensym(order[1].c_str()));
  n = 1;
  av = buffer;
  // Room for one atom when two are needed: the call fails, but n tells how many are required, so a
  // caller can try again with enough space.
  EXPECT_EQ(object_attr_getvalueof(rec, gensym("sources"), &n, &av), -1);
  EXPECT_EQ(n, 2);
  n = 0;
  av = nullptr;
  // A null pointer asks the getter to allocate, and the array is then the caller's to free.
  EXPECT_EQ(object_attr_getvalueof(rec, gensym("sources"), &n, &av), KERR_NONE);
  ASSERT_EQ(n, 2);
  ASSERT_NE(av, nullptr);
  EXPECT_EQ(atom_getsym(av), gensym(order[0].c_str()));
  sysmem_freeptr(av);
  // No sources: no array.
  n = 0;
  av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(d, gensym("sources"), &n, &av), KERR_NONE);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);
  // Nobody sets them.
  t_atom a;
  atom_setsym(&a, gensym("me"));
  // The sources must come out unchanged, in the same order, after this attempt to set them.
  object_attr_setvalueof(rec, gensym("sources"), 1, &a);
  EXPECT_EQ(sources(rec), order);
  object_free(d);
}

TEST_F(DependencyLists, ANestedGatheringLeavesTheOuterOneBound) {
  // Investigating sub.zelpat evaluates the reports of the box inside it
  // while the reports of the outer box are still being evaluated.
  for (const char *f : {"inside.wav", "after.wav"}) touch(std::string("sp/dl/") + f, "RIFF");
  // after.wav is reported after the nested file on purpose: had the inner gathering cleared the
  // binding on its way out, this report would have no list to go to.
  patcherFile("sp/dl/top.zelpat", {"usage n sub.zelpat n after.wav"});
  patcherFile("sp/dl/sub.zelpat", {"usage n inside.wav"});
  t_object *top = load("sp/dl/top.zelpat");
  t_object *outer = dependencylist_new(nullptr);
  // Binds a list by hand, as if a gathering were already under way. It has no patcher and must be
  // bound again once the one below is done.
  gensym("#CX")->s_thing = outer;
  t_object *l = list(top);
  EXPECT_EQ(sorted(names(l)), (std::vector<std::string>{"after.wav", "inside.wav", "sub.zelpat"}));
  EXPECT_EQ(gensym("#CX")->s_thing, outer);
  // The symbol outlives the test, so it is cleared before the list is freed and never points at a
  // freed object.
  gensym("#CX")->s_thing = nullptr;
  object_free(outer);
}

TEST_F(DependencyLists, TheDefaultPathComesBackAfterGathering) {
  patcherFile("sp/dl/top.zelpat", {"usage n sub.zelpat"});
  patcherFile("sp/dl/sub.zelpat", {"usage"});
  mkdirs("lib");
  t_object *top = load("sp/dl/top.zelpat");
  // Set after loading, so that the value compared is the one in force just before the gathering,
  // which has to open sub.zelpat in another folder.
  path_setdefault(id("lib"), 0);
  short before = path_getdefault();
  list(top);
  EXPECT_EQ(path_getdefault(), before);
}

TEST_F(DependencyLists, AFileThatFailsToLoadOrAMissingFolderAddOnlyTheirOwnRecord) {
  // JSON that breaks off in the middle, so the file is found but cannot be loaded as a patcher.
  touch("sp/dl/broken.zelpat", "{ \"patcher\" : { \"boxes\" : [ ");
  patcherFile("sp/dl/top.zelpat", {"usage n broken.zelpat n absent.wav"});
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  jpatcher_adddependency(top, gensym("nowhere"), FormatWorld::type("fold"));
  t_object *l = list(top);
  EXPECT_EQ(sorted(names(l)), (std::vector<std::string>{"absent.wav", "broken.zelpat", "nowhere"}));
  t_object *absent = named(l, "absent.wav");
  ASSERT_NE(absent, nullptr);
  // A name that cannot be located still gets a record, with type 0 and folder 0.
  EXPECT_EQ(object_attr_getlong(absent, gensym("type")), 0);
  EXPECT_EQ(object_attr_getlong(absent, gensym("path")), 0);
}

TEST_F(DependencyLists, FactoryPlugInsAreLeftOutOfTheFilteredCountWithFlagOne) {
  std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zeltestprops.zlo", real("sp/zeltestprops.zlo"),
                        std::filesystem::copy_options::recursive);
  installBundle();
  patcherFile("sp/dl/top.zelpat", {"usage f zeltestprops.zlo f zeltestext.zlo"});
  t_object *l = list(load("sp/dl/top.zelpat"));
  ASSERT_EQ(sorted(names(l)), (std::vector<std::string>{"zeltestext.zlo", "zeltestprops.zlo"}));
  EXPECT_EQ((t_fourcc)object_attr_getlong(named(l, "zeltestprops.zlo"), gensym("type")), FormatWorld::type("iLaX"));
  // Both plug-ins count without a filter. With flag 1 one of the two is left out.
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)0), 2);
  EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("getfilteredsize"), (void *)1), 1);
}

TEST_F(DependencyLists, ASubpatcherFileIsNamedByItsPathOrRefusedWhenTooLong) {
  patcherFile("sp/dl/absA.zelpat", {"usage"});
  char name[MAX_PATH_CHARS];
  short folder = 0;
  const std::string dir = "Root:" + real("sp/dl");
  // With an empty filename the last part of the pathname is the name. Otherwise the pathname is
  // the folder. A file that does not exist still succeeds and keeps its name, with folder 0. A
  // pathname with 2100 characters in one part, or a filename of over 600, is refused.
  struct Case {
    std::string pathname, filename;
    bool ok;
    std::string name;
    short folder;
  };
  const Case cases[] = {
      {dir + "/absA.zelpat", "", true, "absA.zelpat", id("sp/dl")},
      {dir, "absA.zelpat", true, "absA.zelpat", id("sp/dl")},
      {dir, "missing.zelpat", true, "missing.zelpat", 0},
      {dir + "/" + std::string(2100, 'd'), "absA.zelpat", false, "", 0},
      {dir, std::string(600, 'f') + ".zelpat", false, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pathname.substr(0, 60) + " " + c.filename.substr(0, 20));
    bool ok = zel::projects::subpatcherFile(gensym(c.pathname.c_str()), gensym(c.filename.c_str()), &folder, name);
    EXPECT_EQ(ok, c.ok);
    // After a refusal the name and folder are not looked at, since they may still hold what the
    // case before left there.
    if (!c.ok) continue;
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(folder, c.folder);
  }
}

TEST_F(DependencyLists, BuildingACollectiveWritesThePatcherAloneOrWithTheMarker) {
  patcherFile("sp/dl/top.zelpat", {"usage f kick.wav"});
  touch("sp/dl/kick.wav", "RIFF");
  mkdirs("out");
  t_object *top = load("sp/dl/top.zelpat");
  ASSERT_NE(top, nullptr);
  t_object *l = list(top);
  // One list builds both collectives, so the first build must leave it fit for the second. The
  // flags go into the file name to keep the two outputs apart.
  for (long flags : {0L, 2L}) {
    SCOPED_TRACE(flags);
    std::string file = "c" + std::to_string(flags) + ".zlc";
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(file.c_str(), id("out"), &w), 0);
    LogCapture log;
    EXPECT_EQ((long)(t_ptr_int)object_method(l, gensym("buildcollective"), w, (void *)(t_ptr_int)flags), 0);
    // The writing has to be ended before the file is opened again for reading below.
    xpcoll_endwrite(w);
    xpcoll_free(w);
    std::string logged = log.take();
    t_xpcoll *r = xpcoll_open(file.c_str(), id("out"), FormatWorld::type("zl@c"), 0, 0, nullptr);
    ASSERT_NE(r, nullptr);
    std::map<std::string, std::pair<std::string, uint32_t>> entries;
    // Maps each entry name to its type as text and its size, so the checks do not depend on the
    // order in the file.
    for (t_xpcentry *e : r->c.entries) entries[e->e.name->s_name] = {FormatWorld::typeText(e->e.type), e->e.size};
    ASSERT_EQ(entries.count("top.zelpat"), 1u);
    EXPECT_EQ(entries["top.zelpat"].first, "JSON");
    // 17 is 16 + 1, and both bits must be set. Masking lets other flags be present.
    EXPECT_EQ(xpcoll_getentryflags(r, gensym("top.zelpat")) & 17, 17);
    if (flags == 0) {
      // kick.wav is in the list but not in the collective: the top patcher is written alone.
      EXPECT_EQ(entries.size(), 1u);
      EXPECT_EQ(logged.find("adding the fake data thingie"), std::string::npos);
    } else {
      // Flag 2 adds one marker entry of 16 bytes and a line in the log. Without the flag neither
      // appears.
      EXPECT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries["fff888aaakkkeee"], std::make_pair(std::string("bJAM"), 16u));
      EXPECT_NE(logged.find("adding the fake data thingie"), std::string::npos);
    }
    xpcoll_free(r);
  }
}

}  // namespace
}  // namespace zel::test
