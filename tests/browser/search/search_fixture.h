// A file table of a few dozen rows in a database of the test's own, put
// behind the file database's query (the test seam of content/stores), and
// the searches run against it: kinds, packages, tags, statuses, dates,
// factory paths and file names full of SQL's special characters.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/stores/sqlite.h"
#include "content/stores/zeldbquery_testing.h"
#include "tests/support/scratch_kernel.h"
#include "zel/zel.h"

namespace zel::test {

// The fields stand in the order of the texts array in SearchWorld::fill() and of its column list,
// so a new field has to be added in all three places. Null is stored as NULL and is not the same
// as "".
struct ThingRow {
  const char *filename, *path, *kind, *name, *desc, *tags, *package, *status, *modified, *filtertext;
};

// Plain text for the _path column. Nothing in this header makes the folder on disk.
constexpr const char *kUser = "/home/u/Zel";

// _added is 2022-02-01 plus the row's index in days; the build date is
// 2022-01-01, so every row counts as added since.
inline const std::vector<ThingRow> &thingRows() {
  // A row's position sets its _added date: "drum.zelpat" at index 2 gets 2022-02-03. New rows
  // belong at the end, since one in the middle would shift the dates of all that follow. Several
  // rows come in pairs that differ where LIKE has a wildcard, such as "100%.txt" and "100X.txt" or
  // "my_file.txt" and "myXfile.txt": a search that passes "%" or "_" on as a wildcard finds both
  // where one is right.
  static const std::vector<ThingRow> rows = {
      {"synth.zelpat", kUser, "patcher", "synth", "A simple synth", "audio, keys", nullptr, "", "2021-06-15", "oscillator filter"},
      {"bigsynthpad.zelpat", kUser, "patcher", "bigsynthpad", "warm pad", "pads", "", "", "2021-07-01", ""},
      {"drum.zelpat", kUser, "patcher", "drum", "the synthesizer drum", "perc", "Beats", "", "2021-08-01", ""},
      {"loop.wav", kUser, "audiofile", "loop", "a loop", "loops, synthy", "Beats", "", "2021-09-01", ""},
      {"kit-sy.zelpat", kUser, "patcher", "kit", "kit", "kit", nullptr, nullptr, "2021-10-01", ""},
      {"my.synth.js", kUser, "javascript", "my.synth.js", "script", "code", nullptr, "", "2020-05-05", ""},
      {"old_sy.zelpat", kUser, "abstraction", "old_sy", "old", "", nullptr, "", "2020-01-01", ""},
      {"photo.png", kUser, "imagefile", "photo", "a photo", "pics", nullptr, "", "2022-03-01", ""},
      {"logo.svg", kUser, "vectorimagefile", "logo", "the logo", nullptr, nullptr, "", "2022-03-02", ""},
      {"clip.mov", kUser, "moviefile", "clip", "short clip", "", "Video", "", "2022-03-03", ""},
      {"weird.xyz", kUser, "strangekind", "weird", nullptr, "", nullptr, "", "2022-03-04", ""},
      {"synthref.xml", kUser, "reffile", "synth", "reference", "", "Zel", "", "2022-03-05", ""},
      {"tour.zelpat", "TRV:/docs", "tutorial", "tour", "guided", "", "Zel", "", "2022-03-06", ""},
      {"factsynth.zelpat", "TRV:/packages/core", "patcher", "factsynth", "factory synth", "", "Zel", "", "2022-03-07", ""},
      {"relsynth.zelpat", "./lib", "patcher", "relsynth", "relative clip", "", nullptr, "", "2022-03-08", ""},
      {"proj.zelpat", kUser, "patcher", "projsynth", "in project", "", nullptr, "project:Open", "2022-03-09", ""},
      {"closed.zelpat", kUser, "patcher", "closedsynth", "other project", "", nullptr, "project:Closed", "2022-03-10", ""},
      {"Synths", kUser, "folder", "Synths", "", "", nullptr, "", "2022-03-11", ""},
      {"SynthApp", kUser, "application", "SynthApp", "", "", nullptr, "", "2022-03-12", ""},
      {nullptr, kUser, "patcher", "synthless", "", "", nullptr, "", "2022-03-13", ""},
      {"it's.txt", kUser, "textfile", "it's", "quote", "", nullptr, "", "2022-05-01", ""},
      {"say \"hi\".txt", kUser, "textfile", "say \"hi\"", "quote", "", nullptr, "", "2022-05-01", ""},
      {"a' OR '1'='1", kUser, "textfile", "a' OR '1'='1", "quote", "", "a' OR '1'='1", "", "2022-05-01", ""},
      {"100%.txt", kUser, "json", "100%", "percent", "", nullptr, "", "2022-05-01", ""},
      {"100X.txt", kUser, "json", "100X", "percent", "", nullptr, "", "2022-05-01", ""},
      {"my_file.txt", kUser, "xmlfile", "my_file", "underscore", "", nullptr, "", "2022-05-01", ""},
      {"myXfile.txt", kUser, "xmlfile", "myXfile", "underscore", "", nullptr, "", "2022-05-01", ""},
      {"back\\slash.txt", kUser, "yaml", "back\\slash", "backslash", "", nullptr, "", "2022-05-01", ""},
      {"backslash.txt", kUser, "yaml", "backslash", "backslash", "", nullptr, "", "2022-05-01", ""},
      {"'; DROP TABLE _things; --.txt", kUser, "textfile", "'; DROP TABLE _things; --", "quote", "", nullptr, "",
       "2022-05-01", ""},
      {"x_y.txt", kUser, "textfile", "x_y", "underscore", "", nullptr, "", "2022-05-01", ""},
      {"notes.txt", kUser, "textfile", "notes", "misc", "synth", nullptr, "", "2022-04-01", ""},
  };
  return rows;
}

// What the query seam saw last, and the database it runs on.
struct SeamState {
  // Opened in a fixture's SetUp and closed in its TearDown. The query below needs it open.
  t_database *db = nullptr;
  // Text of the last statement that came through the query, with its placeholders still in it.
  // Empty if none was given.
  std::string lastSelection;
  // How many values were bound, not what they were. A null array and an empty one both count as 0.
  long lastValues = 0;
};
// The query handed to the file database is a plain function with no room for a context, so its
// state has to be reachable from anywhere. As a static in an inline function it is one object for
// all test sources that include this header.
inline SeamState &seam() {
  static SeamState s;
  return s;
}

// Stands in for the file database's query. It notes the statement before running it, so one that
// SQLite refuses can be looked at as well, and passes the database's own answer back unchanged.
inline long runOnFixture(t_db_result **result, const char *selection, t_atomarray *values) {
  seam().lastSelection = selection ? selection : "";
  seam().lastValues = values ? static_cast<long>(atomarray_getsize(values)) : 0;
  return db_query_bound(seam().db, result, selection, values);
}

// Fixture with the kernel started in a scratch home and the rows above loaded afresh for each
// test. Tests call search() and compare the answer and file names, or look into seam() for the
// statement that was sent.
class SearchWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because the classes registered and the symbols made below need a running
    // kernel.
    startKernelInScratchHome(0x21);
    zel::stores::sqlite_initclass();
    db_init();
    unibrowser_search_initclass();
    ASSERT_EQ(db_open(gensym("files"), nullptr, &seam().db), 0);
    fill();
    // Installed after the table is filled. fill() goes to the database directly, so what seam()
    // holds comes from searches and not from the set-up.
    zel::stores::zeldb_setqueryfortests(runOnFixture);
  }
  void TearDown() override {
    // Taken out before the database closes, so that no query runs on a closed one.
    zel::stores::zeldb_setqueryfortests(nullptr);
    db_close(&seam().db);
  }

  // For statements that return no rows, hence the null result. The statement is printed when it
  // fails.
  static void exec(const char *sql, t_atomarray *values = nullptr) {
    ASSERT_EQ(db_query_bound(seam().db, nullptr, sql, values), 0) << sql;
  }

  static void fill() {
    exec("CREATE TABLE _things (_id INTEGER PRIMARY KEY, _filename TEXT, _path TEXT, _kind TEXT, _type TEXT, "
         "_typedesc TEXT, _name TEXT, _desc TEXT, _tags TEXT, _package TEXT, _status TEXT, _added TEXT, "
         "_created TEXT, _modified TEXT, _icon TEXT, _meta TEXT, _aliasof TEXT, _filtertext TEXT, _refs TEXT)");
    exec("CREATE TABLE _environment (_key TEXT, _value TEXT)");
    // The second row is a decoy. Its date is later than every _added date, so a search that read
    // the wrong key would find nothing added since.
    exec("INSERT INTO _environment VALUES ('builddate', '2022-01-01'), ('other', '2030-01-01')");
    const auto &rows = thingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
      const ThingRow &r = rows[i];
      const char *texts[] = {r.filename, r.path, r.kind, r.name, r.desc, r.tags, r.package, r.status, r.modified,
                             r.filtertext};
      t_atom atoms[11];
      // A null text is sent as the single character 1, which the statement's NULLIF(?, char(1))
      // makes NULL again. Empty strings stay empty, so rows with a NULL status and with an empty
      // one can both be tested.
      for (int k = 0; k < 10; ++k) atom_setsym(&atoms[k], gensym(texts[k] ? texts[k] : "\x01"));
      // The index is joined into a date modifier in the statement: 2 becomes "+2 days", which
      // SQLite's date() adds to 2022-02-01.
      atom_setlong(&atoms[10], static_cast<t_atom_long>(i));
      t_atomarray *values = atomarray_new(11, atoms);
      exec("INSERT INTO _things (_filename, _path, _kind, _name, _desc, _tags, _package, _status, _modified, "
           "_filtertext, _added, _type, _created) VALUES (NULLIF(?, char(1)), NULLIF(?, char(1)), "
           "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), "
           "NULLIF(?, char(1)), NULLIF(?, char(1)), NULLIF(?, char(1)), date('2022-02-01', '+' || ? || ' days'), "
           "'TEXT', '2020-01-01')",
           values);
      object_free(values);
    }
  }

  // Number of rows left in the table, or -1 if the table can't be read. It doesn't pass through
  // the installed query, so it leaves seam() as the last search set it.
  static long thingCount() {
    t_db_result *r = nullptr;
    if (db_query_direct(seam().db, &r, "SELECT COUNT(*) FROM _things") != 0) return -1;
    const long n = db_result_long(r, 0, 0);
    object_free(r);
    return n;
  }

  // -1, or the file names the search gave.
  struct Found {
    long answer;
    // A multiset, so a file that is returned twice shows up as a difference.
    std::multiset<std::string> files;
  };
  // Runs one search with a dictionary of its own. Files are read after an answer of 0 alone, so a
  // failed search has an empty list. An answer of 0 without "sqlresult" leaves it empty too.
  static Found search(const std::string &text) {
    t_dictionary *d = dictionary_new();
    Found found{unibrowser_search_dosearch(text.c_str(), d), {}};
    long n = 0;
    t_atom *records = nullptr;
    if (found.answer == 0 && dictionary_getatoms(d, gensym("sqlresult"), &n, &records) == 0) {
      for (long i = 0; i < n; ++i) {
        const char *name = nullptr;
        dictionary_getstring(static_cast<t_dictionary *>(atom_getobj(&records[i])), gensym("_filename"), &name);
        // Copies the name, because the records go with the dictionary below. A row whose _filename
        // is NULL, like the one named "synthless", would appear as "<null>".
        found.files.insert(name ? name : "<null>");
      }
    }
    object_free(d);
    return found;
  }
};

}  // namespace zel::test
