// The document loader over real files: patcher documents found by name in
// the search path, boxes made by class name (a plug-in class loaded on
// first use, a patcher file used as an object), loadbang order, a patcher
// that contains itself, damaged documents, text that is no patcher, and the
// messages for missing and deprecated classes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/loader_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::probeLog;
using zel::test::AppStandIn;
using zel::test::Windows;

// Stands in as the text editor for as long as the object lives, so a test declares it before the
// load it watches. Its destructor sets the interface to nullptr rather than to whatever was set
// before, so two of these should not be nested.
class JedCapture : public zel::DefaultJedInterface {
 public:
  JedCapture() { set_jed_interface(this); }
  ~JedCapture() { set_jed_interface(nullptr); }
  t_zel_err jed_openfile(const char *name, short) override {
    opened.push_back(name);
    return 0;
  }
  // Recorded under a marker that is no file name, so a test expecting {"plain.zelpat"} also fails
  // if the loader hands the editor parsed contents instead of the file on disk.
  void jed_binbuf(t_object *) override { opened.push_back("<binbuf>"); }
  std::vector<std::string> opened;
};

class Loader : public zel::test::LoaderWorld {};

// Keeps the lines of kind 1, the errors, in console order. Other kinds are dropped, such as the
// kind 3 line that names a package, so a test that cares about those reads the console lines
// itself.
std::vector<std::string> errorsOf(const std::vector<ConsoleLine> &lines) {
  std::vector<std::string> out;
  for (const ConsoleLine &l : lines)
    if (l.kind == 1) out.push_back(l.text);
  return out;
}

// Matches a substring of any line, whatever its position, so extra errors do not fail a test that
// uses it. Tests that must rule out extra lines compare the whole list or its size.
bool has(const std::vector<std::string> &lines, const std::string &text) {
  for (const std::string &l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(Loader, DocumentFoundByNameLoadsWithItsObjectsAndSubpatchersHearLoadbangFirst) {
  // Has to come before the load: the "ext" box names a class that is not registered yet, and the
  // class finder can only load it once the bundle lies in the search-path folder.
  installBundle();
  auto *patcher = static_cast<t_object *>(nameload("main", 0, nullptr, 0));
  ASSERT_NE(patcher, nullptr) << dump();
  own(patcher);
  EXPECT_EQ(object_classname(patcher), gensym("jpatcher"));
  EXPECT_EQ(object_attr_getsym(patcher, gensym("filename")), gensym("main.zelpat"));
  EXPECT_EQ(object_attr_getlong(patcher, gensym("vol")), id("sp"));

  // Each box holds the object its text names, classes loaded or not.
  EXPECT_EQ(object_classname(objectOf(patcher, "top")), gensym("probe"));
  EXPECT_EQ(object_classname(objectOf(patcher, "inner")), gensym("jpatcher"));
  t_object *abs = objectOf(patcher, "abs");
  ASSERT_NE(abs, nullptr) << "a patcher file used as an object";
  EXPECT_EQ(object_classname(abs), gensym("jpatcher"));
  EXPECT_EQ(object_attr_getsym(abs, gensym("filename")), gensym("probeabs.zelpat"));
  // The abstraction's top patcher is the document that uses it, not the abstraction itself,
  // although it came from a file of its own.
  EXPECT_EQ(object_attr_getobj(abs, gensym("toppatcher")), patcher);
  t_object *ext = objectOf(patcher, "ext");
  ASSERT_NE(ext, nullptr) << "the plug-in class, loaded through the class finder";
  EXPECT_EQ(object_classname(ext), gensym("zeltestext"));
  EXPECT_EQ(object_classname(objectOf(patcher, "lb")), gensym("loadbang"));

  // Sub-patchers and abstractions first, each once, the document last; the
  // abstraction's placeholder took its argument.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"inner loadbang", "abs 7 loadbang", "top loadbang"}));
}

TEST_F(Loader, AbstractionArgumentsAndTopLevelPlaceholders) {
  // The fixture's box text is "probe abs #1", so the first argument, 42, makes the probe's tag
  // "abs 42". The second argument has no placeholder there and must leave no trace in the log.
  t_atom args[2];
  atom_setlong(&args[0], 42);
  atom_setsym(&args[1], gensym("x"));
  auto *abs = static_cast<t_object *>(newload(gensym("probeabs"), 2, args));
  ASSERT_NE(abs, nullptr) << dump();
  own(abs);
  // The frame's "#1" is the first argument; outside any load the patcher's
  // own load is the outermost one and sends loadbang.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs 42 loadbang"}));
}

TEST_F(Loader, PatcherThatContainsItselfIsRefused) {
  char name[MAX_PATH_CHARS] = "self.zelpat";
  auto *patcher = static_cast<t_object *>(fileload(name, id("sp")));
  // No assertion is made on the outer patcher, since the test is about the refusal alone. own()
  // passes null through without recording it, so either result is cleaned up correctly.
  own(patcher);
  const std::vector<std::string> errors = errorsOf(console.take());
  EXPECT_TRUE(has(errors, "patcher attempting to load itself: self.zelpat")) << dump(errors);
  EXPECT_TRUE(has(errors, "perhaps you have mistakenly named a patcher file the same name as an object it contains. "
                          "this is not permitted."));
  // The refused inner load left the recursion list as it was: loading again
  // refuses again, rather than taking the file for new.
  auto *again = static_cast<t_object *>(fileload(name, id("sp")));
  own(again);
  EXPECT_TRUE(has(errorsOf(console.take()), "patcher attempting to load itself: self.zelpat"));
}

TEST_F(Loader, DamagedDocumentsFailWithAnErrorAndNoPatcher) {
  struct Case {
    const char *file;
    std::vector<std::string> errors;
  };
  // Each expected text is a part of one error line, in order. The damaged file gives two lines,
  // the parse error and then its position; the file without a patcher gives one.
  const Case cases[] = {
      {"damaged.zelpat", {"error parsing patcher file damaged.zelpat", "line=1"}},
      {"nopatcher.zelpat", {"patcher file nopatcher.zelpat missing patcher!"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // The log is one static list for the whole process, so it is cleared for each case; otherwise
    // an entry from one case would fail the next.
    probeLog().clear();
    EXPECT_EQ(fileload(c.file, id("sp")), nullptr);
    const std::vector<std::string> errors = errorsOf(console.take());
    // Stops the test on a mismatch because the loop below indexes c.errors by the position in
    // errors. Equal sizes also rule out any further error line.
    ASSERT_EQ(errors.size(), c.errors.size()) << dump(errors);
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    EXPECT_TRUE(probeLog().empty()) << "no object of a damaged document ran";
  }
}

TEST_F(Loader, TextWithoutThePatcherKeyOpensInTheTextEditor) {
  JedCapture jed;
  EXPECT_EQ(fileload("plain.zelpat", id("sp")), nullptr);
  EXPECT_EQ(jed.opened, (std::vector<std::string>{"plain.zelpat"}));
  // Loaded as an object, it opens nothing.
  jed.opened.clear();
  // The same file through the object-loading entry: still no patcher, but here the caller wants an
  // object, so an editor window would be a side effect nobody asked for.
  EXPECT_EQ(intload_type("plain.zelpat", id("sp"), zel::files::fourcc("TEXT"), 0, nullptr), nullptr);
  EXPECT_TRUE(jed.opened.empty());
}

// A text file that holds no messages opens in the text editor from disk,
// whole: its words too long for symbols were never cut there, so no line
// says so. A message file with such a word still warns.
TEST_F(Loader, ALongWordInATextTheEditorOpensIsNotReportedAsCut) {
  // 40000 bytes is over the 32767 named in the warning, so this word is sure to be cut when the
  // text is read into symbols.
  const std::string word(40000, 'w');
  std::ofstream(real("sp/long.txt")) << "just some text, then " << word << "\n";
  JedCapture jed;
  // Empties the console, so that the search for "were cut" below sees only what this load printed.
  console.take();
  EXPECT_EQ(fileload("long.txt", id("sp")), nullptr);
  EXPECT_EQ(jed.opened, (std::vector<std::string>{"long.txt"}));
  for (const ConsoleLine &l : console.take())
    EXPECT_EQ(l.text.find("were cut"), std::string::npos) << l.text;

  // Loaded as an object nothing opens it, so the cut is said.
  jed.opened.clear();
  EXPECT_EQ(intload_type("long.txt", id("sp"), zel::files::fourcc("TEXT"), 0, nullptr), nullptr);
  EXPECT_TRUE(jed.opened.empty());
  bool said = false;
  for (const ConsoleLine &l : console.take()) said = said || l.text == "long.txt: texts longer than 32767 bytes were cut";
  EXPECT_TRUE(said);
}

TEST_F(Loader, ReferencePageGoesToTheDocumentationBrowser) {
  JedCapture jed;
  touch("sp/thing.zelref.xml", "<zelobject name=\"thing\"/>");
  // Bound to the symbol "zel" until the end of the test, so it must exist before the load. The
  // page arrives through its "showdoc" method as a full path, not as the bare name that was
  // loaded.
  AppStandIn app;
  EXPECT_EQ(fileload_type("thing.zelref.xml", id("sp"), zel::files::fourcc("TEXT")), nullptr);
  EXPECT_EQ(app.shown, (std::vector<std::string>{pathname(id("sp"), "thing.zelref.xml")}));
  EXPECT_TRUE(jed.opened.empty());
}

TEST_F(Loader, MissingAndDeprecatedClassesAreExplained) {
  struct Case {
    const char *name;
    std::vector<std::string> errors;
  };
  // Lists are compared whole and in order. "oldthing" gets a third line naming a last version,
  // while "ancient" stops after "no longer supported"; a class with no such record gets the first
  // line only.
  const Case cases[] = {
      {"nosuchthing", {"nosuchthing: No such object"}},
      {"oldthing",
       {"oldthing: No such object", "oldthing is no longer supported", "the last version containing oldthing is 4.6"}},
      {"ancient", {"ancient: No such object", "ancient is no longer supported"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(newload(gensym(c.name), 0, nullptr), nullptr);
    EXPECT_EQ(errorsOf(console.take()), c.errors);
  }
}

TEST_F(Loader, PresetPathIsUsedOnceAndWithoutSearching) {
  // This folder is never added to the search path, so only the preset can lead to hidden.zelpat.
  // That makes the second newload, without a preset, fail.
  mkdirs("elsewhere");
  std::filesystem::copy_file(fixture("probeabs.zelpat"), real("elsewhere/hidden.zelpat"));
  loader_setpath(zel::files::fourcc("JSON"), id("elsewhere"));
  auto *made = static_cast<t_object *>(newload(gensym("hidden.zelpat"), 0, nullptr));
  ASSERT_NE(made, nullptr) << dump();
  own(made);
  EXPECT_EQ(object_attr_getlong(made, gensym("vol")), id("elsewhere"));
  console.take();
  EXPECT_EQ(newload(gensym("hidden.zelpat"), 0, nullptr), nullptr) << "the preset is cleared";
}

TEST_F(Loader, LoadingWhileSuspendedSendsNoLoadbangUntilTheLastResume) {
  // The return value is the suspension depth after the call, so two calls answer 1 and 2 and two
  // resumes are needed before the held loadbang goes out.
  EXPECT_EQ(loadbang_suspend(), 1);
  EXPECT_EQ(loadbang_suspend(), 2);
  auto *patcher = static_cast<t_object *>(fileload("probeabs.zelpat", id("sp")));
  ASSERT_NE(patcher, nullptr);
  own(patcher);
  EXPECT_TRUE(probeLog().empty());
  loadbang_resume();
  EXPECT_TRUE(probeLog().empty()) << "still suspended once";
  loadbang_resume();
  // The tag keeps the literal "#1" because fileload passes no arguments to put in its place.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs #1 loadbang"}));
}

TEST_F(Loader, JsonTextLoadsAsAnOutermostLoad) {
  const std::string text =
      R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"probe one"}},)"
      R"({"box":{"zelclass":"newobj","text":"p sub","patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"probe two"}}]}}}]}})";
  // "probe two" sits in the sub-patcher of the second box, yet it hears loadbang before "probe
  // one" of the outer document: sub-patchers go first whatever the box order.
  auto *patcher = own(lowload_jpatcher_frombuffer(text.c_str(), (long)text.size()));
  ASSERT_NE(patcher, nullptr);
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"two loadbang", "one loadbang"}));
  // Null text of length 0 is not an error here; it gives a patcher without boxes.
  auto *empty = own(lowload_jpatcher_frombuffer(nullptr, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(jpatcher_get_count(empty), 0);
}

TEST_F(Loader, UniqueLoadAnswersThePatcherAlreadyShown) {
  auto *first = own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  ASSERT_NE(first, nullptr);
  // The loader finds open patchers by iterating the window class, so listing the patcher here is
  // what makes it count as shown. The list is emptied when this goes out of scope, before TearDown
  // frees the patcher.
  Windows windows(std::vector<t_object *>{first});
  probeLog().clear();
  EXPECT_EQ(fileload_unique(pathname(id("sp"), "probeabs.zelpat").c_str(), 0, 0, 1), first);
  EXPECT_TRUE(probeLog().empty()) << "nothing was loaded";
}

TEST_F(Loader, CrosshatchFillsTheTenPlaceholders) {
  t_atom args[10];
  // Fills the array from "#0" to "#9" and returns the last symbol written. The caller must supply
  // room for ten atoms, as no size is passed.
  EXPECT_EQ(crosshatch(args), gensym("#9"));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(atom_getsym(&args[i]), gensym(("#" + std::to_string(i)).c_str()));
}

}  // namespace

namespace {

class LoaderCache : public zel::test::LoaderWorld {
 protected:
  // Replaces the abstraction's file with one whose probe says "changed".
  void rewriteAbstraction() {
    // Keeps the file's name and place and changes only the probe's text, so the log tells which
    // contents a load used: "abs ..." for the old document, "changed" for the new one.
    touch("sp/probeabs.zelpat",
          R"({ "patcher" : { "boxes" : [ { "box" : { "zelclass" : "newobj", "text" : "probe changed" } } ] } })");
  }
};

TEST_F(LoaderCache, BulkLoadReadsEachFileOnce) {
  jpatcher_bulk_load_begin();
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  rewriteAbstraction();
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  jpatcher_bulk_load_end();
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  // Inside the bulk load the second use came from the parsed document;
  // after it the file is read again.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs #1 loadbang", "abs #1 loadbang", "changed loadbang"}));
}

TEST_F(LoaderCache, WithoutABulkLoadEachTopLevelLoadReadsTheFile) {
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  rewriteAbstraction();
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs #1 loadbang", "changed loadbang"}));
}

TEST_F(LoaderCache, AFailedBinaryLoadLeavesTheLoaderReady) {
  // A binary message list that cannot be examined gives nothing...
  EXPECT_EQ(lowload_type("missing.bin", id("sp"), zel::files::fourcc("zelb"), 0, nullptr, 0), nullptr);
  // A load left marked as running would make the next one count as nested, and a nested load does
  // not send loadbang itself.
  EXPECT_FALSE(zel::files::loader::inLoad());
  // ...and the next load is an outermost one again, with its loadbang.
  own(static_cast<t_object *>(fileload("probeabs.zelpat", id("sp"))));
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs #1 loadbang"}));
}

}  // namespace

namespace {

// A global because the box's creation function is a lambda turned into a plain function pointer,
// which cannot capture the path. It must be set before the load that makes the box.
std::string g_rewriteTo;

TEST_F(LoaderCache, AnAbstractionUsedTwiceInOneLoadIsParsedOnce) {
  // A box whose creation rewrites the abstraction's file between its uses.
  static t_class *rewriter = [] {
    t_class *k = class_new("loadertest_rewriter", zel::asMethod(+[]() -> void * {
                             // The stream is a temporary, closed at the end of this statement, so
                             // the new contents are on disk before the next box is made.
                             std::ofstream(g_rewriteTo)
                                 << R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"probe changed"}}]}})";
                             // The class is looked up by name because a lambda without captures
                             // cannot reach k.
                             return object_alloc(class_findbyname(gensym("box"), gensym("loadertest_rewriter")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)rewriter;
  g_rewriteTo = real("sp/probeabs.zelpat");
  touch("sp/twice.zelpat", R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"probeabs 1"}},)"
                           R"({"box":{"zelclass":"newobj","text":"loadertest_rewriter"}},)"
                           R"({"box":{"zelclass":"newobj","text":"probeabs 2"}}]}})");
  own(static_cast<t_object *>(fileload("twice.zelpat", id("sp"))));
  // Boxes are made in document order, so the file has already changed when "probeabs 2" is made. A
  // second read would log "changed loadbang"; "abs 2" shows that the parsed document was used
  // again with new arguments.
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"abs 1 loadbang", "abs 2 loadbang"}));
}

}  // namespace

namespace {

// The package server's list: one package "goodies" providing "oldthing".
class ServerPackages : public zel::DefaultZelpatcherInterface {
 public:
  ServerPackages() {
    package_ = dictionary_new();
    dictionary_appendsym(package_, gensym("name"), gensym("goodies"));
    t_dictionary *files = dictionary_new();
    t_atom names[2];
    atom_setsym(&names[0], gensym("other.thing.zlo"));
    // Second in the list on purpose of the check: the search has to go past an entry that does not
    // match, and match the class name without its ".zlo" ending.
    atom_setsym(&names[1], gensym("oldthing.zlo"));
    dictionary_appendatoms(files, gensym("externals"), 2, names);
    dictionary_appenddictionary(package_, gensym("filelist"), reinterpret_cast<t_object *>(files));
    list_ = linklist_new();
    // The list only refers to the package, so freeing the list leaves package_ alone and the
    // destructor can free each once.
    linklist_flags(list_, ownflag_reference);
    linklist_append(list_, package_);
    zelpatcher_set_interface(this);
  }
  ~ServerPackages() {
    // The interface is taken away first, so nothing can ask for the list once it is freed.
    zelpatcher_set_interface(nullptr);
    freeobject(reinterpret_cast<t_object *>(list_));
    freeobject(reinterpret_cast<t_object *>(package_));
  }
  void *packages_getserverpackages() override { return list_; }

 private:
  t_dictionary *package_;
  t_linklist *list_;
};

TEST_F(Loader, MissingClassThatAPackageProvidesNamesThePackageInstead) {
  ServerPackages packages;
  EXPECT_EQ(newload(gensym("oldthing"), 0, nullptr), nullptr);
  std::vector<std::pair<long, std::string>> lines;
  for (const ConsoleLine &l : console.take()) lines.push_back({l.kind, l.text});
  // Without a package, "oldthing" is explained as no longer supported. With one, those lines are
  // replaced by a single line of kind 3, which errorsOf would drop, so kinds are compared too.
  EXPECT_EQ(lines, (std::vector<std::pair<long, std::string>>{
                       {1, "oldthing: No such object"}, {3, "oldthing: object is available in the goodies package"}}));
}

t_object *g_commentReceiver = nullptr;
t_object *g_builtIn = nullptr;

TEST_F(Loader, StartupFileSeesTheApplicationAsCommentReceiver) {
  // A box that notes what "//" is bound to while it is made.
  static t_class *noter = [] {
    t_class *k = class_new("loadertest_noter", zel::asMethod(+[]() -> void * {
                             g_commentReceiver = gensym("//")->s_thing;
                             // startupfile answers only 1 or 0, so the patcher it makes is picked
                             // up here from the "#P" binding, and the test can free it through
                             // own().
                             g_builtIn = gensym("#P")->s_thing;
                             return object_alloc(class_findbyname(gensym("box"), gensym("loadertest_noter")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)noter;
  touch("sp/start.zelpat", R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"loadertest_noter"}}]}})");
  AppStandIn app;
  t_object *was = gensym("//")->s_thing;
  EXPECT_EQ(startupfile("start.zelpat", id("sp"), zel::files::fourcc("JSON")), 1);
  own(g_builtIn);
  EXPECT_EQ(g_commentReceiver, gensym("zel")->s_thing);
  // Needed beside the comparison above, which would also hold if both bindings were null.
  EXPECT_NE(g_commentReceiver, nullptr);
  EXPECT_EQ(gensym("//")->s_thing, was) << "the binding is put back";
  EXPECT_EQ(startupfile("nonesuch.zelpat", id("sp"), zel::files::fourcc("JSON")), 0);
}

TEST_F(Loader, VisibleNameLoadOfAHelpFileMarksIt) {
  // A copy of the same fixture under the help extension, so the contents cannot explain why one
  // patcher is marked and the other is not.
  std::filesystem::copy_file(fixture("probeabs.zelpat"), real("sp/thing.zelhelp"));
  auto *help = own(static_cast<t_object *>(nameload("thing.zelhelp", 0, nullptr, 1)));
  ASSERT_NE(help, nullptr) << dump();
  EXPECT_EQ(object_attr_getlong(help, gensym("ishelpfile")), 1);
  auto *plain = own(static_cast<t_object *>(nameload("probeabs", 0, nullptr, 1)));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(object_attr_getlong(plain, gensym("ishelpfile")), 0);
  EXPECT_EQ(nameload("nonesuch", 0, nullptr, 1), nullptr);
}

TEST_F(Loader, StringLoadFindsPatchersOnlyAndAnswersAShownOneUnchanged) {
  auto *made = own(static_cast<t_object *>(stringload("probeabs")));
  ASSERT_NE(made, nullptr);
  touch("sp/notes.txt", "hello");
  EXPECT_EQ(stringload("notes.txt"), nullptr) << "plain text is no patcher";
  console.take();
  Windows windows(std::vector<t_object *>{made});
  probeLog().clear();
  // The full path names the file exactly, and the same patcher comes back with no loadbang logged,
  // so it was neither loaded again nor replaced.
  EXPECT_EQ(stringload_unique(pathname(id("sp"), "probeabs.zelpat").c_str(), 1), made);
  EXPECT_TRUE(probeLog().empty());
}

}  // namespace
