// Completions for search fields, all collections, the snippet search, one
// snippet's information and the object of the day, against a small file
// table behind the file database's query and real collection and snippet
// files in the test's folders.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/browser/search/search_fixture.h"
#include "tests/content/stores/stores_testing.h"
#include "zel/collection.h"
#include "zel/unibrowser_search.h"

namespace zel::test {
namespace {

// The fields stand in the order of the texts array and the column list in insert(), and the three
// have to change together. A null field is stored as NULL, which differs from an empty string.
struct CompleteRow {
  const char *filename, *path, *kind, *name, *desc, *tags, *package, *status, *refs, *meta, *aliasof;
};

// Fixture that keeps a file table in its own database and puts it behind the file database's
// query. Tests add rows with insert() or fileRow(), call a search with a fresh dictionary and read
// the result through the helpers below.
class SearchCompletion : public StoresWorld {
 protected:
  void SetUp() override {
    StoresWorld::SetUp();
    zel::stores::sqlite_initclass();
    db_init();
    collection_initclass();
    unibrowser_search_initclass();
    ASSERT_EQ(db_open(gensym("files"), nullptr, &seam().db), 0);
    // The columns from _type on are not filled by insert() and read as NULL in each row.
    run("CREATE TABLE _things (_id INTEGER PRIMARY KEY, _filename TEXT, _path TEXT, _kind TEXT, _name TEXT, "
        "_desc TEXT, _tags TEXT, _package TEXT, _status TEXT, _refs TEXT, _meta TEXT, _aliasof TEXT, "
        "_type TEXT, _typedesc TEXT, _added TEXT, _created TEXT, _modified TEXT, _icon TEXT, _filtertext TEXT)");
    // Installed last, when the table exists, so a query that comes through it finds something to
    // run on.
    zel::stores::zeldb_setqueryfortests(runOnFixture);
  }
  void TearDown() override {
    // The query is taken out before the database is closed, so no search can reach a closed
    // database.
    zel::stores::zeldb_setqueryfortests(nullptr);
    db_close(&seam().db);
    StoresWorld::TearDown();
  }

  // Runs a statement directly on the database, past the installed query. A failed assertion leaves
  // this helper but not the calling test, which goes on with the failure noted.
  static void run(const char *sql, t_atomarray *values = nullptr) {
    ASSERT_EQ(db_query_bound(seam().db, nullptr, sql, values), 0) << sql;
  }
  // Rows with the given id (0: the next one); null texts stay NULL.
  static void insert(const CompleteRow &r, long id = 0) {
    const char *texts[] = {r.filename, r.path, r.kind, r.name, r.desc, r.tags, r.package, r.status, r.refs, r.meta,
                           r.aliasof};
    // Eleven texts and then the id, in the order of the question marks.
    t_atom atoms[12];
    // A symbol atom can't stand for NULL, so a null text travels as the single character 1 and
    // NULLIF(?, char(1)) turns it back into NULL. An empty string passes unchanged. The id works
    // alike: NULLIF(?, 0) makes 0 a NULL, for which SQLite gives an INTEGER PRIMARY KEY the next
    // free number, while 11 stays 11.
    for (int k = 0; k < 11; ++k) atom_setsym(&atoms[k], gensym(texts[k] ? texts[k] : "\x01"));
    atom_setlong(&atoms[11], id);
    t_atomarray *values = atomarray_new(12, atoms);
    run("INSERT INTO _things (_filename, _path, _kind, _name, _desc, _tags, _package, _status, _refs, _meta, "
        "_aliasof, _id) VALUES (NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), "
        "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), "
        "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, 0))",
        values);
    // The array stays ours after the query. This line is reached even when the assertion in run()
    // fails, since that returns to here.
    object_free(values);
  }
  static void fileRow(const char *filename, const char *tags, const char *kind = "patcher",
                      const char *status = "") {
    std::string name = filename;
    // The name ends at the first dot: "my-abc.zelpat" gives "my-abc", but "x.abba.zelpat" gives
    // just "x", so a match on "abba" has to come from the file name. A name without a dot is kept
    // whole, because substr accepts npos as a length.
    name = name.substr(0, name.find('.'));
    insert({filename, kUser, kind, gensym(name.c_str())->s_name, "", tags, nullptr, status, nullptr, nullptr,
            nullptr});
  }

  // File names of the records under "sqlresult". Being a set, it checks neither order nor repeats.
  static std::set<std::string> files(t_dictionary *d) {
    std::set<std::string> out;
    long n = 0;
    t_atom *records = nullptr;
    // The marker keeps a missing entry apart from an entry with no records, which gives an empty
    // set.
    if (dictionary_getatoms(d, gensym("sqlresult"), &n, &records) != KERR_NONE) return {"<none>"};
    for (long i = 0; i < n; ++i) {
      const char *name = nullptr;
      dictionary_getstring(static_cast<t_dictionary *>(atom_getobj(&records[i])), gensym("_filename"), &name);
      out.insert(name ? name : "<null>");
    }
    return out;
  }
  static std::vector<std::string> symbolsAt(t_dictionary *d, const char *key) {
    t_object *a = nullptr;
    if (dictionary_getatomarray(d, gensym(key), &a) != KERR_NONE) return {"<none>"};
    return symbols(reinterpret_cast<t_atomarray *>(a));
  }
  // The inner dictionary still belongs to d and goes when d is freed, so callers don't free it.
  // Null means there is no such entry.
  static t_dictionary *sub(t_dictionary *d, const char *key) {
    t_object *s = nullptr;
    return dictionary_getdictionary(d, gensym(key), &s) == KERR_NONE ? reinterpret_cast<t_dictionary *>(s) : nullptr;
  }
  // Takes an absolute folder to its path id and back to text, which gives the host's own spelling
  // of it. Rows that should match a real folder need this spelling in _path.
  std::string folderText(const std::string &abs) const {
    char text[MAX_PATH_CHARS] = "";
    path_topathname(id(abs), "", text);
    return text;
  }
};

TEST_F(SearchCompletion, FileNamesCompleteByBeginningWordAndContainment) {
  for (const char *f : {"abacus.zelpat", "my-abc.zelpat", "crabcake.zelpat", "grab.zelpat", "old_abyss.zelpat",
                        "x.abba.zelpat"})
    fileRow(f, "");
  // Both names begin with "ab" and must still be absent from the results below: the first because
  // it is a folder, the second because its status ties it to a project.
  fileRow("abfolder", "", "folder");
  fileRow("abother.zelpat", "", "patcher", "project:Closed");
  // Factory content stays out as in any search without "factory:true".
  insert({"abfactory.zelpat", "TRV:/packages/core", "patcher", "abfactory", "", "", "Zel", "", nullptr, nullptr,
          nullptr});
  // The longer the text, the looser the match. One letter has to begin the file name, so "a" finds
  // abacus alone. Two letters may also begin a word after a hyphen, underscore or dot, which adds
  // my-abc, old_abyss and x.abba but not grab. Three letters may stand anywhere, so "abc" finds
  // crabcake too. Case and a trailing space make no difference.
  struct Row {
    const char *text;
    std::set<std::string> files;
  } rows[] = {
      {"a", {"abacus.zelpat"}},
      {"ab", {"abacus.zelpat", "my-abc.zelpat", "old_abyss.zelpat", "x.abba.zelpat"}},
      {"AB ", {"abacus.zelpat", "my-abc.zelpat", "old_abyss.zelpat", "x.abba.zelpat"}},
      {"abc", {"my-abc.zelpat", "crabcake.zelpat"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(0, r.text, d), 0);
    EXPECT_EQ(files(d), r.files);
    object_free(d);
  }
}

TEST_F(SearchCompletion, EarlierPiecesNarrowByAndAndAPieceWithASpaceIsQuoted) {
  fileRow("drum.zelpat", "perc");
  fileRow("drone.zelpat", "pads");
  fileRow("hat.zelpat", "hard disk");
  fileRow("hatdisk.zelpat", "hard");
  // Commas split the text: the last piece is completed, the ones before it are conditions that
  // must hold as well. Both drum and drone begin with "dr", and "tag:perc" leaves drum.
  struct Row {
    const char *text;
    std::set<std::string> files;
  } rows[] = {
      {"tag:perc, dr", {"drum.zelpat"}},
      {"tag:pads,dr", {"drone.zelpat"}},
      // unquoted, "disk" would be a word of its own and find hatdisk.zelpat
      {"tag:hard disk, ha", {"hat.zelpat"}},
      {"tag:\"hard disk\", ha", {"hat.zelpat"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(0, r.text, d), 0);
    EXPECT_EQ(files(d), r.files);
    object_free(d);
  }
}

TEST_F(SearchCompletion, TagsOfferEachMatchingPieceAsItStandsOnce) {
  fileRow("drumkit.zelpat", "Drum, drone");
  fileRow("dreams.zelpat", "Drum,kick, bedroom");
  fileRow("drift.zelpat", "noise");
  t_dictionary *d = dictionary_new();
  // Mode 1 completes tags. The stored texts are split at commas and pieces are not trimmed, so "
  // drone" keeps its space. "Drum" is in two rows but offered once, and " bedroom" stays out
  // because its "dr" is inside a word.
  ASSERT_EQ(unibrowser_search_autocomplete_dosearch(1, "dr", d), 0);
  const std::vector<std::string> got = symbolsAt(d, "sqlresult");
  // A multiset, so that a tag offered twice would fail the comparison, without fixing the order.
  EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()), (std::multiset<std::string>{"Drum", " drone"}));
  object_free(d);
}

TEST_F(SearchCompletion, RefusalsLeaveTheDictionaryUntouched) {
  fileRow("abacus.zelpat", "ab");
  // Three kinds of refusal: no text at all, text of nothing but commas, which leaves no piece to
  // complete, and mode numbers outside 0 to 2.
  struct Row {
    long mode;
    const char *text;
  } rows[] = {{0, ""}, {0, nullptr}, {0, ",,,"}, {1, ","}, {2, ",,"}, {7, "ab"}, {-1, "ab"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.mode) + " " + (r.text ? r.text : "null"));
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(r.mode, r.text, d), -1);
    // No half-made entry may remain either: the dictionary has to be as empty as it was before the
    // call.
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
  }
}

TEST_F(SearchCompletion, WithoutTheFileDatabaseFilesAndTagsFail) {
  zel::stores::zeldb_setqueryfortests(nullptr);
  // File names and tags both come from the file table, so neither mode can answer when its query
  // is taken away.
  for (long mode : {0L, 1L}) {
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(mode, "ab", d), -1);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
  }
}

TEST_F(SearchCompletion, CollectionNamesCompleteFromEverySource) {
  // Three sources are prepared in turn: the factory list in one JSON file, the user's own
  // collection files, and collections inside package folders. Each holds names that match "dr" and
  // names that don't.
  put("interfaces/factory_content.json",
      R"({"collections":[{"name":"Drones","type":"filelist","contents":["a.zelpat"]},
                         {"name":"starter","type":"filelist","contents":["b.zelpat"]}]})");
  useTempAsSupport();
  const short mine = userCollections();
  for (const char *name : {"Deep Drums", "drafts", "address book", "other"}) {
    std::string text = R"({"name":")" + std::string(name) + R"(","type":"filelist","contents":["x.wav"]})";
    std::ofstream(userFile(std::string(name) + ".zelcoll")) << text;
  }
  (void)mine;
  usePackages();
  put("app/Beats/collections/dr kit.zelcoll", R"({"name":"dr kit","type":"filelist","contents":["k.wav"]})");
  put("app/Beats/collections/hats.zelcoll", R"({"name":"hats","type":"filelist","contents":["h.wav"]})");
  put("app/Quiet/collections/calm.zelcoll", R"({"name":"calm","type":"filelist","contents":["c.wav"]})");
  // Comes after the package folders and their files are written, so that the list of packages is
  // built with them in place.
  packages_path_build();

  // All three texts have to give the same names. The last one shows that the piece after the comma
  // counts, that the part from "@" on is dropped, and that an earlier "tag:x" doesn't narrow
  // collections.
  for (const char *text : {"dr", "DR", "tag:x, Dr@anything"}) {
    SCOPED_TRACE(text);
    t_dictionary *d = dictionary_new();
    // In this mode success is 1, where files and tags answer 0.
    ASSERT_EQ(unibrowser_search_autocomplete_dosearch(2, text, d), 1);
    t_dictionary *result = sub(d, "sqlresult");
    ASSERT_NE(result, nullptr);
    const std::vector<std::string> user = symbolsAt(result, "collections");
    // "Deep Drums" matches by its second word. "address book" contains "dr" too, but inside a
    // word, and stays out.
    EXPECT_EQ(std::set<std::string>(user.begin(), user.end()), (std::set<std::string>{"Deep Drums", "drafts"}));
    EXPECT_EQ(symbolsAt(result, "tarvo"), (std::vector<std::string>{"Drones"}));
    t_object *packages = nullptr;
    ASSERT_EQ(dictionary_getatomarray(result, gensym("packages"), &packages), KERR_NONE);
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(packages), &n, &atoms);
    ASSERT_EQ(n, 1) << "only the package with a matching name";
    auto *one = static_cast<t_dictionary *>(atom_getobj(atoms));
    // Each package has a dictionary of its own whose key is the package's name. "hats" from the
    // same package is left out, and Quiet has no entry because nothing in it matches.
    EXPECT_EQ(symbolsAt(one, "Beats"), (std::vector<std::string>{"dr kit"}));
    object_free(d);
  }

  t_dictionary *d = dictionary_new();
  // Finding nothing is no refusal: the answer is still 1 and the result dictionary is there, just
  // without the keys of the two sources.
  ASSERT_EQ(unibrowser_search_autocomplete_dosearch(2, "zz", d), 1);
  t_dictionary *none = sub(d, "sqlresult");
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(dictionary_hasentry(none, gensym("collections")));
  EXPECT_FALSE(dictionary_hasentry(none, gensym("tarvo")));
  object_free(d);
}

TEST_F(SearchCompletion, AllCollectionsAtOnce) {
  put("interfaces/factory_content.json",
      R"({"collections":[{"name":"starter","type":"filelist","contents":["b.zelpat"]}]})");
  useTempAsSupport();
  userCollections();
  std::ofstream(userFile("mine.zelcoll")) << R"({"name":"mine","type":"filelist","contents":["x.wav"]})";
  usePackages();
  put("app/Beats/collections/kit.zelcoll", R"({"name":"kit","type":"filelist","contents":["k.wav"]})");
  // Exists with a collections folder but no file in it, to show that such a package is skipped.
  mkdirs("app/Empty/collections");
  packages_path_build();

  t_dictionary *d = dictionary_new();
  EXPECT_EQ(unibrowser_search_collection_getall(d), -1);
  for (const char *key : {"factory", "collections"}) {
    t_object *a = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym(key), &a), KERR_NONE) << key;
    EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(a)), 1) << key;
  }
  t_object *packages = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("packages"), &packages), KERR_NONE);
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(packages), &n, &atoms);
  ASSERT_EQ(n, 1) << "a package folder without collections gives no container";
  // A package's collections arrive wrapped: a dictionary with the package's name, the type
  // "container" and the collections themselves under "contents".
  auto *container = static_cast<t_dictionary *>(atom_getobj(atoms));
  t_symbol *s = nullptr;
  dictionary_getsym(container, gensym("name"), &s);
  EXPECT_STREQ(s ? s->s_name : "", "Beats");
  dictionary_getsym(container, gensym("type"), &s);
  EXPECT_STREQ(s ? s->s_name : "", "container");
  t_object *contents = nullptr;
  ASSERT_EQ(dictionary_getatomarray(container, gensym("contents"), &contents), KERR_NONE);
  EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(contents)), 1);
  object_free(d);
}

// Adds snippet files in two folders, the user's own and a shared one. A find needs both sides, a
// row in the table and a file on disk, and which folder the file is in decides its read-only mark.
class SnippetSearch : public SearchCompletion {
 protected:
  void SetUp() override {
    SearchCompletion::SetUp();
    std::filesystem::create_directories(user_ + "/snippets");
    mkdirs("shared");
    // Kept as text because these go into the _path column. The folders are made first, since the
    // conversion goes through a path id.
    userSnippets = folderText(user_ + "/snippets");
    shared = folderText(tmp.file("shared"));
  }
  // Writes the least a snippet needs: a patcher with a title in its snippetinfo and no boxes. The
  // title goes into the JSON unescaped, so it must not contain quotes or backslashes.
  void snippet(const std::string &folderAbs, const char *file, const char *title) {
    std::ofstream(folderAbs + "/" + file)
        << R"({"patcher":{"snippetinfo":{"title":")" << title << R"("},"boxes":[]}})";
  }
  // Reorders the arguments so that tests can leave out the id. With id 0 the text decides.
  static long found(const char *text, t_dictionary *d, bool exact, t_atom_ulong id = 0) {
    return unibrowser_search_snippets_dosearch(id, text, d, exact ? 1 : 0);
  }
  // The result is keyed by file name, so the keys are the files found. The key array belongs to
  // the caller and is given back once the names are copied.
  static std::set<std::string> keys(t_dictionary *d) {
    std::set<std::string> out;
    long n = 0;
    t_symbol **k = nullptr;
    dictionary_getkeys(d, &n, &k);
    for (long i = 0; i < n; ++i) out.insert(k[i]->s_name);
    if (k) dictionary_freekeys(d, n, k);
    return out;
  }
  std::string userSnippets, shared;
};

TEST_F(SnippetSearch, FindsByNameWordsAndReferences) {
  snippet(user_ + "/snippets", "bass.zelsnip", "Bass");
  snippet(tmp.file("shared"), "lead.zelsnip", "Lead");
  snippet(tmp.file("shared"), "pad_soft.zelsnip", "Pad");
  insert({"bass.zelsnip", userSnippets.c_str(), "snippetfile", "bass line", "", "", nullptr, "", ":cycle~:line~:",
          R"({"type" : "keldsp"})", nullptr},
         11);
  insert({"lead.zelsnip", shared.c_str(), "snippetfile", "lead-synth", "", "", nullptr, "", ":saw~:", "{}", nullptr},
         12);
  insert({"pad_soft.zelsnip", shared.c_str(), "snippetfile", "soft.pad", "", "", nullptr, "", ":rev.big:", nullptr,
          nullptr},
         13);
  // No file is written for this row, so neither "bass" nor its own id 14 may bring it up, although
  // the name begins with "bass".
  insert({"gone.zelsnip", shared.c_str(), "snippetfile", "bassy gone", "", "", nullptr, "", "", nullptr, nullptr}, 14);
  insert({"other.zelsnip", shared.c_str(), "snippetfile", "bass other", "", "", nullptr, "project:x", "", nullptr,
          nullptr},
         15);
  // Exact search wants the whole name or one whole reference: "bass line" and "line~" are found,
  // "bass" and "line" are not. Otherwise the beginning of a word is enough, in names as in
  // references: "syn" finds lead-synth after its hyphen, "big" finds rev.big after its dot, and
  // "ine" finds nothing because it starts inside a word. Several words are alternatives, so "zzz
  // saw" finds lead through "saw".
  struct Row {
    t_atom_ulong id;
    const char *text;
    bool exact;
    long answer;
    std::set<std::string> files;
  } rows[] = {
      {0, "bass line", true, 0, {"bass.zelsnip"}},
      {0, "bass", true, -1, {}},
      {0, "line~", true, 0, {"bass.zelsnip"}},
      {0, "line", true, -1, {}},
      {0, "li", false, 0, {"bass.zelsnip"}},
      {0, "cy", false, 0, {"bass.zelsnip"}},
      {0, "syn", false, 0, {"lead.zelsnip"}},
      {0, "pad", false, 0, {"pad_soft.zelsnip"}},
      {0, "big", false, 0, {"pad_soft.zelsnip"}},
      {0, "ine", false, -1, {}},
      {0, "zzz saw", false, 0, {"lead.zelsnip"}},
      {0, "bass", false, 0, {"bass.zelsnip"}},
      {12, "bass", false, 0, {"lead.zelsnip"}},
      {12, nullptr, true, 0, {"lead.zelsnip"}},
      {14, nullptr, false, -1, {}},
      {0, "", false, -1, {}},
      {0, nullptr, false, -1, {}},
  };
  // A nonzero id takes over from the text: id 12 gives the lead snippet even with "bass" as the
  // text, or with none. Without id and text there is nothing to look for, which answers -1 and
  // leaves no key.
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.id) + " " + (r.text ? r.text : "null") + (r.exact ? " exact" : ""));
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(found(r.text, d, r.exact, r.id), r.answer);
    EXPECT_EQ(keys(d), r.files);
    object_free(d);
  }
}

TEST_F(SnippetSearch, EachCopyCarriesItsIdReadOnlyAndGeneratedMarks) {
  snippet(user_ + "/snippets", "bass.zelsnip", "Bass");
  snippet(tmp.file("shared"), "lead.zelsnip", "Lead");
  insert({"bass.zelsnip", userSnippets.c_str(), "snippetfile", "bass", "", "", nullptr, "", "", R"({"type" : "kelrvx"})",
          nullptr},
         21);
  insert({"lead.zelsnip", shared.c_str(), "snippetfile", "bassline", "", "", nullptr, "", "", R"({"type" : "patcher"})",
          nullptr},
         22);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(found("bass", d, false), 0);
  // The marks come from different places. The read-only mark is 0 for the file in the user's
  // snippets folder and 1 for the one in the shared folder. The gensnippet mark follows the type
  // in _meta: "kelrvx" gives 1, "patcher" gives 0.
  struct Row {
    const char *file, *title;
    t_atom_long id, readonly, gensnippet;
  } rows[] = {{"bass.zelsnip", "Bass", 21, 0, 1}, {"lead.zelsnip", "Lead", 22, 1, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.file);
    t_dictionary *info = sub(d, r.file);
    ASSERT_NE(info, nullptr);
    t_symbol *title = nullptr;
    dictionary_getsym(info, gensym("title"), &title);
    EXPECT_STREQ(title ? title->s_name : "", r.title);
    // Starts at -1, so a missing id can't pass for a real one. The two marks start at 0 instead,
    // which lets a missing key count as not set.
    t_atom_long v = -1;
    dictionary_getlong(info, gensym("id"), &v);
    EXPECT_EQ(v, r.id);
    v = 0;
    dictionary_getlong(info, gensym("readonly"), &v);
    EXPECT_EQ(v, r.readonly);
    v = 0;
    dictionary_getlong(info, gensym("gensnippet"), &v);
    EXPECT_EQ(v, r.gensnippet);
  }
  object_free(d);
}

TEST_F(SnippetSearch, InformationOfOneFileNeedsItsDatabaseRow) {
  snippet(tmp.file("shared"), "lead.zelsnip", "Lead");
  snippet(tmp.file("shared"), "norow.zelsnip", "No row");
  // A valid patcher with a row of its own but no snippetinfo, so there is nothing to return for
  // it.
  std::ofstream(tmp.file("shared/plain.zelsnip")) << R"({"patcher":{"boxes":[]}})";
  // The default folder is shared by the whole process, so the old one is kept and put back at the
  // end.
  const short before = path_getdefault();
  // The function is given a bare file name, so the folder has to be one in which that name can be
  // found.
  path_setdefault(id(tmp.file("shared")), 0);
  char conformed[MAX_PATH_CHARS] = "";
  // These rows carry the conformed spelling of the folder, unlike the rows of the other snippet
  // tests, which store the text from folderText unchanged.
  ASSERT_EQ(path_nameconform(shared.c_str(), conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE), 0);
  insert({"lead.zelsnip", conformed, "snippetfile", "lead", "", "", nullptr, "", "", R"({"type" : "kelexpr"})",
          nullptr},
         31);
  insert({"plain.zelsnip", conformed, "snippetfile", "plain", "", "", nullptr, "", "", nullptr, nullptr}, 32);

  t_dictionary *info = unibrowser_search_getsnippetdictionary("lead.zelsnip");
  ASSERT_NE(info, nullptr);
  t_atom_long v = 0;
  dictionary_getlong(info, gensym("id"), &v);
  EXPECT_EQ(v, 31);
  v = 0;
  dictionary_getlong(info, gensym("readonly"), &v);
  EXPECT_EQ(v, 1);
  v = 0;
  dictionary_getlong(info, gensym("gensnippet"), &v);
  EXPECT_EQ(v, 1);
  t_symbol *title = nullptr;
  dictionary_getsym(info, gensym("title"), &title);
  EXPECT_STREQ(title ? title->s_name : "", "Lead");
  // The dictionary returned here belongs to the caller, unlike those taken out with sub().
  object_free(info);

  // One name for each way to fail: a file without a row, a row whose file has no snippet
  // information, no file at all, and an empty name. Each has to give null.
  for (const char *name : {"norow.zelsnip", "plain.zelsnip", "missing.zelsnip", ""})
    EXPECT_EQ(unibrowser_search_getsnippetdictionary(name), nullptr) << name;
  zel::stores::zeldb_setqueryfortests(nullptr);
  EXPECT_EQ(unibrowser_search_getsnippetdictionary("lead.zelsnip"), nullptr) << "without the file database";
  path_setdefault(before, 0);
}

// Adds the rows that make an object a candidate: its reference file, its description and, if
// wanted, an example snippet with a real file behind it.
class ObjectOfTheDay : public SearchCompletion {
 protected:
  // The object of the day through its published binding.
  static std::pair<long, std::string> today() {
    // The symbol's s_thing holds a function's address here, not an object, so it has to be cast
    // back and called and must not be sent messages. An unbound symbol gives -99, which the tests
    // expect nowhere.
    t_object *bound = gensym("##unibrowser_search_ootd##")->s_thing;
    if (!bound) return {-99, ""};
    auto ootd = reinterpret_cast<long (*)(t_dictionary *)>(reinterpret_cast<void *>(bound));
    t_dictionary *d = dictionary_new();
    const long answer = ootd(d);
    t_symbol *name = nullptr, *desc = nullptr;
    dictionary_getsym(d, gensym("name"), &name);
    dictionary_getsym(d, gensym("description"), &desc);
    // Name and description are joined with a bar, as in "metro|about metro". Without a description
    // the bar is missing too, and an empty dictionary gives an empty text. The text is a copy, so
    // it outlives the dictionary.
    std::string out = name ? name->s_name : "";
    if (desc) out += std::string("|") + desc->s_name;
    object_free(d);
    return {answer, out};
  }
  void object(const char *name, bool example, const char *package = "Zel", const char *refpath = "TRV:/docs/refpages") {
    // The temporary strings live until the end of the statement, and insert() has turned them into
    // symbols by then. This row carries the package and the path, the two things tests vary to
    // rule an object out.
    insert({(std::string(name) + ".zelref.xml").c_str(), refpath, "reffile", name, "", "", package, "", "", nullptr,
            nullptr});
    // The description comes from this second row, of kind "object", which has no file name.
    insert({nullptr, refpath, "object", name, (std::string("about ") + name).c_str(), "", nullptr, "", "", nullptr,
            nullptr});
    // For "metro" this makes the file metro_example.zelsnip and a row with the name "metro
    // Example". Without it the object is documented but has no example.
    if (example) {
      mkdirs("examples");
      const std::string file = std::string(name) + "_example.zelsnip";
      std::ofstream(tmp.file("examples/" + file)) << "{}";
      insert({file.c_str(), folderText(tmp.file("examples")).c_str(), "snippetfile",
              (std::string(name) + " Example").c_str(), "", "", nullptr, "", "", nullptr, nullptr});
    }
  }
};

TEST_F(ObjectOfTheDay, OnlyObjectsWithAnExampleAndTheSameAllDay) {
  object("metro", true);
  object("counter", true);
  object("gate", true);
  // This object and the next two each miss one condition: plain has no example, foreign is in
  // another package, and elsewhere has its reference outside the refpages folder.
  object("plain", false);
  object("foreign", true, "Other");
  object("elsewhere", true, "Zel", "TRV:/misc");
  const auto first = today();
  EXPECT_EQ(first.first, 0);
  // Which of the three is drawn isn't fixed, so any of them passes. The loop below then requires
  // further calls to repeat both the answer and the text.
  const std::set<std::string> allowed = {"metro|about metro", "counter|about counter", "gate|about gate"};
  EXPECT_TRUE(allowed.count(first.second)) << first.second;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(today(), first);
}

TEST_F(ObjectOfTheDay, WithoutAnyExampleTheDrawEndsAndAppendsNothing) {
  for (const char *name : {"a", "b", "c", "d"}) object(name, false);
  // No candidate can succeed here, so the draw has to give up by itself. That still answers 0,
  // with an empty dictionary.
  EXPECT_EQ(today(), (std::pair<long, std::string>{0, ""}));
  zel::stores::zeldb_setqueryfortests(nullptr);
  EXPECT_EQ(today().second, "");
  // Losing the file query is told apart from an unlucky draw by an answer other than 0.
  EXPECT_NE(today().first, 0);
}

}  // namespace
}  // namespace zel::test
