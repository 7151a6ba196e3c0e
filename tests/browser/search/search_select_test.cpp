// Searches run against the fixture file table: which files each search
// string selects, scope (factory content, documentation, project status),
// order and limit, the failures, and hostile text that must stay a value.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "browser/search/unibrowser_search_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "tests/browser/search/search_fixture.h"
#include "zel/collection.h"

namespace zel::test {
namespace {

using Files = std::multiset<std::string>;

// Every file a search without scope terms can show: no factory path, no
// documentation kind, no folder or application, no other project's status.
Files everyUserFile() {
  Files out;
  for (const ThingRow &r : thingRows()) {
    // The row's kind and path go straight into std::string, so both must be non-null in every
    // fixture row. Only filename and status may be null, and both are tested before use.
    const std::string kind = r.kind, path = r.path;
    // rfind with position 0 can only match at the start, so this is a prefix test:
    // "TRV:/packages/x" counts as factory, "home/TRV:/x" does not.
    const bool factory = path.rfind("TRV:/", 0) == 0 || path.rfind("./", 0) == 0;
    const bool status = r.status && *r.status;
    if (!r.filename || factory || status || kind == "folder" || kind == "application" || kind == "reffile" ||
        kind == "tutorial")
      continue;
    // Files is a multiset, so two rows with the same filename give two entries, and a search that
    // returned a file twice would not compare equal to one that returned it once.
    out.insert(r.filename);
  }
  return out;
}

// The set comes in by value, so the caller's copy stays whole. Erasing by key takes out each copy
// of a name at once, and a name that is not in the set is passed over.
Files minus(Files all, const Files &gone) {
  for (const std::string &g : gone) all.erase(g);
  return all;
}

// The using declaration makes search reachable from plainSelection, a free function outside the
// fixture, which calls it without an object.
class SearchSelect : public SearchWorld {
 public:
  using SearchWorld::search;
};

// The expected answer for the plain word "synth". Three of the six names (drum.zelpat, loop.wav,
// notes.txt) do not contain the word, so those files are found through their name, tags or
// description. Rows whose extra term has no effect expect this same set.
const Files kSynth = {"synth.zelpat", "bigsynthpad.zelpat", "drum.zelpat", "loop.wav", "my.synth.js", "notes.txt"};

// Some rows hold rules that are easy to miss. Two terms with the same key widen the result:
// kind:patcher kind:abstraction gives the files of both kinds. The date 2021-07-15 splits the six
// synth files three and three, while a date that cannot be read, such as "someday", drops out and
// leaves the plain synth result.
TEST_F(SearchSelect, SearchStringsSelectTheirFiles) {
  struct Row {
    const char *search;
    Files files;
  } rows[] = {
      // one letter: begins-with only
      {"s", {"synth.zelpat", "say \"hi\".txt"}},
      // two: also where a word of the name begins
      {"sy", {"synth.zelpat", "kit-sy.zelpat", "my.synth.js", "old_sy.zelpat"}},
      // five: also contained, tags and description words
      {"synth", kSynth},
      {"NOT synth", minus(everyUserFile(), kSynth)},
      {"drum perc OR clip", {"drum.zelpat", "clip.mov"}},
      {"package:NULL", [] {
         // The four removed files are the user files that have a package. relsynth.zelpat is a
         // factory file without one, and it is added because a package term also brings factory
         // files into scope.
         Files f = minus(everyUserFile(), {"drum.zelpat", "loop.wav", "clip.mov", "a' OR '1'='1"});
         f.insert("relsynth.zelpat");
         return f;
       }()},
      {"NOT package:NULL", {"drum.zelpat", "loop.wav", "clip.mov", "factsynth.zelpat", "a' OR '1'='1"}},
      {"package:Beats", {"drum.zelpat", "loop.wav"}},
      {"kind:other", {"old_sy.zelpat", "weird.xyz"}},
      {"kind:picture", {"photo.png", "logo.svg"}},
      {"kind:image", {"photo.png", "logo.svg"}},
      {"kind:patcher kind:abstraction",
       {"synth.zelpat", "bigsynthpad.zelpat", "drum.zelpat", "kit-sy.zelpat", "old_sy.zelpat"}},
      {"kind:reffile", {"synthref.xml"}},
      {"synth before:2021-07-15", {"synth.zelpat", "bigsynthpad.zelpat", "my.synth.js"}},
      {"synth after:2021/07/15", {"drum.zelpat", "loop.wav", "notes.txt"}},
      {"synth before:someday", kSynth},
      {"synth (before:x after:y)", kSynth},
      {"factory:true synth", [] {
         // factory:true adds the two factory patchers and nothing else. synthref.xml stays out, so
         // documentation kinds are still excluded under this term.
         Files f = kSynth;
         f.insert("factsynth.zelpat");
         f.insert("relsynth.zelpat");
         return f;
       }()},
      {"name:my_file", {"my_file.txt"}},
      {"tag:keys", {"synth.zelpat"}},
      {"tags:loops", {"loop.wav"}},
      {"text:filter", {"synth.zelpat"}},
      {"path:TRV:/packages", {"factsynth.zelpat"}},
      {"NOT (synth photo)", minus(everyUserFile(), {"photo.png"})},
      {"kind:audio OR kind:video", {"loop.wav", "clip.mov"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.search);
    const Found found = search(row.search);
    // ASSERT leaves the whole test when a search fails, since there is no result to compare. A
    // wrong file set only records a failure and the loop goes on to the next row.
    ASSERT_EQ(found.answer, 0) << seam().lastSelection;
    EXPECT_EQ(found.files, row.files) << seam().lastSelection;
  }
}

TEST_F(SearchSelect, ACollectionTermSelectsTheFilesOfTheUsersCollection) {
  collection_initclass();
  // The folder has to exist on disk before path_getpath below can turn "Collections" into a folder
  // id to write to.
  std::filesystem::create_directories(zel::files::platform::documentsFolder() + "/" +
                                      zel::files::path_userfoldername() + "/Collections");
  const short user = path_userzelfolder();
  short folder = 0;
  ASSERT_NE(user, 0);
  ASSERT_EQ(path_getpath(user, "Collections", &folder), 0);
  t_atom files[2];
  atom_setsym(&files[0], gensym("synth.zelpat"));
  atom_setsym(&files[1], gensym("loop.wav"));
  t_object *mine = collection_new(gensym("mine"), COLLECTION_TYPE_FILELIST, 2, files);
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(collection_write(mine, folder), 0);
  // The object is gone before the first search, so the searches below must find the collection
  // through the file that was just written.
  object_free(mine);
  for (const char *text : {"collection:mine", "collection:mine@user"}) {
    SCOPED_TRACE(text);
    const Found found = search(text);
    ASSERT_EQ(found.answer, 0);
    EXPECT_EQ(found.files, (Files{"synth.zelpat", "loop.wav"}));
  }
  EXPECT_TRUE(search("collection:mine@tarvo").files.empty()) << "not a factory collection";
}

TEST_F(SearchSelect, TheLastAddedComeNewestFirstWithFactoryContent) {
  t_dictionary *d = dictionary_new();
  // This calls the search directly because the helper's Found keeps its files in a multiset, which
  // loses the order being tested here.
  ASSERT_EQ(unibrowser_search_dosearch("lastadded:20", d), 0);
  long n = 0;
  t_atom *records = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("sqlresult"), &n, &records), 0);
  // Exactly 20 records also means the fixture must hold at least 20 rows in scope. The comparison
  // loop below indexes expected up to 19 and relies on that.
  ASSERT_EQ(n, 20);
  // Newest first, skipping what is out of scope whatever its date.
  std::vector<std::string> expected;
  const auto &rows = thingRows();
  // The index is tested and then lowered, so with 3 rows the body sees 2, 1, 0 and the unsigned
  // value is never used after it wraps. Walking backwards gives newest first only while
  // thingRows() lists its rows oldest first.
  for (size_t i = rows.size(); i-- > 0 && expected.size() < 20;) {
    const ThingRow &r = rows[i];
    const std::string kind = r.kind;
    // This scope is wider than in everyUserFile(): there is no test for factory paths or
    // documentation kinds, because lastadded lets both through.
    if (!r.filename || (r.status && *r.status) || kind == "folder" || kind == "application") continue;
    expected.push_back(r.filename);
  }
  for (long i = 0; i < n; ++i) {
    // Starting at null means a record without "_filename" is compared as an empty string and
    // fails, instead of building a std::string from a null pointer.
    const char *name = nullptr;
    dictionary_getstring(static_cast<t_dictionary *>(atom_getobj(&records[i])), gensym("_filename"), &name);
    EXPECT_EQ(std::string(name ? name : ""), expected[static_cast<size_t>(i)]) << i;
  }
  object_free(d);
  // With a word the condition joins once, and factory rows stay.
  const Found found = search("synth lastadded:100");
  ASSERT_EQ(found.answer, 0);
  EXPECT_TRUE(found.files.count("factsynth.zelpat"));
  // A documentation file appears here although factory:true alone leaves it out. The file of a
  // project that is not open stays hidden even so.
  EXPECT_TRUE(found.files.count("synthref.xml"));
  EXPECT_FALSE(found.files.count("closed.zelpat"));
}

TEST_F(SearchSelect, OpenProjectsShowTheirFilesOthersDoNot) {
  EXPECT_FALSE(search("synth").files.count("proj.zelpat"));
  t_linklist *open = linklist_new();
  struct Project {
    t_object ob;
    t_symbol *name;
  };
  t_class *c = class_new("searchtest_project", nullptr, nullptr, sizeof(Project), nullptr, 0);
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Project, name)));
  class_register(gensym("nobox"), c);
  auto *p = static_cast<Project *>(object_alloc(c));
  p->name = gensym("Open");
  linklist_append(open, p);
  gensym("##currently_open_projects##")->s_thing = reinterpret_cast<t_object *>(open);
  const Found found = search("synth");
  // The symbol outlives the test, so its pointer is cleared right after the search and before any
  // check. Otherwise a later search would follow it to a list that has been freed.
  gensym("##currently_open_projects##")->s_thing = nullptr;
  EXPECT_TRUE(found.files.count("proj.zelpat"));
  EXPECT_FALSE(found.files.count("closed.zelpat"));
  // Chucking the list leaves its items alone, so the project still has to be freed by itself
  // afterwards.
  linklist_chuck(open);
  object_free(p);
}

TEST_F(SearchSelect, ASuccessfulSearchAppendsItsThreeKeys) {
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(unibrowser_search_dosearch("synth kind:patcher kind:abstraction", d), 0);
  t_symbol *optimized = nullptr;
  ASSERT_EQ(dictionary_getsym(d, gensym("optimized"), &optimized), 0);
  // The two kind terms were typed patcher first, yet they merge into one group with the later
  // value in front. The elements checked below follow the same order.
  EXPECT_STREQ(optimized->s_name, "synth kind:(abstraction OR patcher)");
  t_object *elements = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("elements"), &elements), 0);
  long n = 0;
  t_atom *kinds = nullptr;
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(elements), gensym("kind"), &n, &kinds), 0);
  ASSERT_EQ(n, 2);
  // gensym returns the same symbol for the same text, so comparing pointers is enough.
  EXPECT_EQ(atom_getsym(&kinds[0]), gensym("abstraction"));
  EXPECT_EQ(atom_getsym(&kinds[1]), gensym("patcher"));
  t_symbol **keys = nullptr;
  long count = 0;
  dictionary_getkeys_ordered(d, &count, &keys);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(keys[0], gensym("sqlresult"));
  EXPECT_EQ(keys[1], gensym("optimized"));
  EXPECT_EQ(keys[2], gensym("elements"));
  // The key array is a separate allocation and is handed back through the dictionary it came from,
  // so this has to run before d is freed.
  dictionary_freekeys(d, count, keys);
  object_free(d);
}

TEST_F(SearchSelect, SearchesWithoutAConditionFailAndLeaveTheDictionaryAlone) {
  // Each string leaves no condition for a different reason: factory:true only widens the scope,
  // "AND OR" is operators alone, colour is not a known key, "never" is no date and "()" is an
  // empty group. Next to a word like synth a dropped term does no harm, but here nothing is left
  // to search for.
  for (const char *text : {"factory:true", "", "AND OR", "   ", "colour:red", "before:never", "()"}) {
    SCOPED_TRACE(text);
    t_dictionary *d = dictionary_new();
    // The seam keeps the text of the last query, so it is emptied first. Without this, the check
    // below would see what an earlier search had left.
    seam().lastSelection.clear();
    EXPECT_EQ(unibrowser_search_dosearch(text, d), -1);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    EXPECT_TRUE(seam().lastSelection.empty()) << "nothing runs";
    object_free(d);
  }
  EXPECT_EQ(unibrowser_search_dosearch(nullptr, nullptr), -1);
}

TEST_F(SearchSelect, TheProgramsOwnFileDatabaseFailsEverySearch) {
  // The words "synth" and "lastadded:20" succeed in the tests above, where the fixture's query is
  // in place. With null set they must answer -1 and leave the dictionary without a key.
  zel::stores::zeldb_setqueryfortests(nullptr);
  for (const char *text : {"synth", "kind:patcher", "lastadded:20"}) {
    SCOPED_TRACE(text);
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_dosearch(text, d), -1);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
  }
}

// ---- hostile text

std::string lower(std::string s) {
  // tolower is undefined for negative values, and a plain char above 127 may be negative, hence
  // the cast to unsigned char first.
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
// A null column matches nothing, as NULL does in a LIKE comparison. Case is ignored on both sides.
bool begins(const char *column, const std::string &v) { return column && lower(column).rfind(lower(v), 0) == 0; }
bool has(const char *column, const std::string &v) {
  return column && lower(column).find(lower(v)) != std::string::npos;
}
// A word starts at the beginning of the column or after a space, dot, hyphen or underscore. So
// "sy" finds kit-sy.zelpat and my.synth.js but not bigsynthpad.zelpat.
bool wordBegins(const char *column, const std::string &v) {
  return begins(column, v) || has(column, " " + v) || has(column, "." + v) || has(column, "-" + v) ||
         has(column, "_" + v);
}
// This is the length in bytes after escaping, not the length typed: "'" counts 1, but "%" becomes
// "\%" and counts 2. The number decides which matching rule a word without a key gets.
size_t characters(const std::string &v) { return zel::search::escape_forlike(v.c_str()).size(); }

// The rows that literally match, by plain text comparison.
bool literallyMatches(const ThingRow &r, const std::string &key, const std::string &v) {
  if (key.empty()) {
    if (begins(r.filename, v) || begins(r.name, v)) return true;
    // One unit matches at the beginning only, two also at the start of a word, three or more
    // anywhere in the name as well as in tags and description. A typed "%" counts 2 and so falls
    // under the second rule.
    const size_t n = characters(v);
    if (n == 2) return wordBegins(r.filename, v) || wordBegins(r.name, v);
    return n >= 3 && (has(r.filename, v) || has(r.name, v) || begins(r.tags, v) || has(r.tags, " " + v) ||
                      wordBegins(r.desc, v));
  }
  if (key == "name") return wordBegins(r.filename, v) || wordBegins(r.name, v);
  if (key == "tag") return begins(r.tags, v) || has(r.tags, " " + v) || has(r.tags, "," + v);
  if (key == "path") return has(r.path, v);
  // The package is compared whole and with its case, unlike the other columns, which go through
  // lower(). A row without a package never matches.
  return r.package && v == r.package;
}

Files literalRows(const std::string &key, const std::string &v) {
  // Terms for a path or a package also show factory rows. Documentation kinds, folders and
  // applications stay out whatever the key.
  const bool factoryToo = key == "path" || key == "package";
  Files out;
  for (const ThingRow &r : thingRows()) {
    const std::string kind = r.kind, path = r.path;
    const bool factory = path.rfind("TRV:/", 0) == 0 || path.rfind("./", 0) == 0;
    if (!r.filename || (r.status && *r.status) || kind == "folder" || kind == "application" || kind == "reffile" ||
        kind == "tutorial" || (factory && !factoryToo))
      continue;
    if (literallyMatches(r, key, v)) out.insert(r.filename);
  }
  return out;
}

// The selection of a value of the same length made of plain letters.
std::string plainSelection(SearchSelect &, const std::string &form, size_t length) {
  // This runs a real search and so overwrites seam().lastSelection. A caller that still needs the
  // previous text must copy it first.
  SearchSelect::search(form + "\"" + std::string(length, 'q') + "\"");
  return seam().lastSelection;
}

TEST_F(SearchSelect, TypedValuesNeverBecomeSql) {
  // The values cover the SQL quote, the LIKE wildcards and the escape character, alone and inside
  // words. The last is just over 2000 characters long and must still be accepted, while 2048 is
  // refused further down.
  const std::string hostile[] = {"'", "\\", "%", "_", "'; DROP TABLE _things; --", "a' OR '1'='1", "my_file",
                                 "100%", "back\\slash", "say\"hi", std::string(2000, 'x') + "'; DROP TABLE _things"};
  const long rowsBefore = thingCount();
  for (const std::string key : {"", "name", "tag", "path", "package"}) {
    for (const std::string &v : hostile) {
      const std::string form = key.empty() ? "" : key + ":";
      SCOPED_TRACE(form + v.substr(0, 40));
      const bool quotable = v.find('"') == std::string::npos;
      // A value that holds a double quote cannot be wrapped in double quotes, so it is sent bare.
      // The one such value has no space and therefore stays a single term.
      const Found found = search(form + (quotable ? "\"" + v + "\"" : v));
      ASSERT_EQ(found.answer, 0) << seam().lastSelection;
      const std::string selection = seam().lastSelection;
      EXPECT_EQ(found.files, literalRows(key, v)) << selection;
      // For a word without a key the conditions depend on the escaped length, so the plain value
      // must have the same one: "%" is compared with "qq". With a key the length makes no
      // difference, and 3 serves for every value.
      const size_t length = key.empty() ? characters(v) : 3;
      EXPECT_EQ(selection, plainSelection(*this, form, length)) << "the text does not depend on the value";
      // Shorter values such as "'" or "%" can appear in the fixed SQL text itself, so looking for
      // them would prove nothing.
      if (v.size() >= 3) EXPECT_EQ(selection.find(v), std::string::npos);
      EXPECT_EQ(thingCount(), rowsBefore);
    }
  }
}

TEST_F(SearchSelect, TooLongTermsAreRefusedRatherThanCut) {
  // All three go past a limit: an unquoted value, a quoted value and a key. The tokenizer tests
  // pin down the exact edges with kMaxKey and kMaxValue.
  EXPECT_EQ(search(std::string(3000, 'a') + "'; DROP TABLE _things; --").answer, -1);
  EXPECT_EQ(search("name:\"" + std::string(2048, 'm') + "\"").answer, -1);
  EXPECT_EQ(search(std::string(256, 'k') + ":v").answer, -1);
  EXPECT_EQ(thingCount(), static_cast<long>(thingRows().size()));
}

TEST_F(SearchSelect, OnlyPlacesAndFixedTextReachTheSelection) {
  ASSERT_EQ(search("synth kind:patcher").answer, 0);
  const std::string s = seam().lastSelection;
  EXPECT_EQ(s.find("synth"), std::string::npos);
  EXPECT_EQ(s.find("patcher"), std::string::npos);
  EXPECT_EQ(s.find("TRV"), std::string::npos);
  // Each question mark needs one bound value. A mismatch would mean that a condition has lost its
  // value or that a value has no place to go.
  EXPECT_EQ(static_cast<long>(std::count(s.begin(), s.end(), '?')), seam().lastValues);
  // escape_forlike puts a backslash before % and _, and LIKE reads that backslash as an escape
  // because this clause says so.
  EXPECT_NE(s.find("ESCAPE '\\'"), std::string::npos);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// The examples folder, once it exists, counts as factory content.
TEST_F(SearchSelect, TheExamplesFolderIsFactoryContent) {
  short examples = 0;
  ASSERT_EQ(path_createfolder(path_appsupport_zelfolder(), "Examples", &examples), 0);
  ASSERT_EQ(path_examplesfolder(), examples);
  char name[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_topathname(examples, "", name), 0);
  // The folder id is turned into a path and then into the portable form, so that the inserted row
  // names the folder in the style in which the table keeps its paths.
  ASSERT_EQ(path_nameconform(name, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE), 0);
  t_atom atoms[2];
  atom_setsym(&atoms[0], gensym("examplesynth.zelpat"));
  // The row lies in a subfolder of Examples, so the match has to cover everything below the folder
  // and not just the folder itself.
  atom_setsym(&atoms[1], gensym((std::string(conformed) + "/synths").c_str()));
  t_atomarray *values = atomarray_new(2, atoms);
  exec("INSERT INTO _things (_filename, _path, _kind, _name, _status) VALUES (?, ?, 'patcher', 'examplesynth', '')",
       values);
  object_free(values);
  // The same row is searched twice. It is hidden without factory:true and shown with it, which
  // rules out that it is missing for some other reason.
  EXPECT_FALSE(search("examplesynth").files.count("examplesynth.zelpat"));
  EXPECT_TRUE(search("factory:true examplesynth").files.count("examplesynth.zelpat"));
}

}  // namespace
}  // namespace zel::test
