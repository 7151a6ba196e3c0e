// The db_ API over the "sqlite" classes: opening, queries and their
// results, transactions, views, formatted and quiet queries, tables, value
// conversions and dates; and what every call gives while the classes are
// absent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "content/stores/sqlite.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {
namespace {

void startKernel() { startKernelInScratchHome(0x21); }

// Runs before any test registers the classes (each test is its own process
// under ctest).
TEST(DbAbsent, EveryCallGivesZeroOrNullWithoutTheClasses) {
  startKernel();
  // A fixture test that ran earlier in the same process would have registered "sqlite". The calls
  // below would then reach real classes, so the test steps aside instead of failing.
  if (class_findbyname(gensym("nobox"), gensym("sqlite"))) GTEST_SKIP() << "classes registered by an earlier test";
  db_init();
  t_database *db = nullptr;
  EXPECT_EQ(db_open(gensym("x"), nullptr, &db), -1);
  EXPECT_EQ(db, nullptr);
  // Without a database the two calls differ: the direct query reports -1, the formatted one 0. A 0
  // from db_query therefore does not prove that a statement ran.
  EXPECT_EQ(db_query_direct(nullptr, nullptr, "SELECT 1"), -1);
  EXPECT_EQ(db_query(nullptr, nullptr, "SELECT 1"), 0);
  // Any object stands for a database or result: the bound methods do nothing.
  t_dictionary *stand = dictionary_new();
  t_object *ob = reinterpret_cast<t_object *>(stand);
  t_db_result *result = nullptr;
  // With an object that has no such method, the call returns 0 and leaves the result null. Callers
  // that need rows have to check the result as well as the return value.
  EXPECT_EQ(db_query_direct(ob, &result, "SELECT 1"), 0);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(db_transaction_start(ob), 0);
  EXPECT_EQ(db_result_numrecords(ob), 0);
  EXPECT_EQ(db_result_numfields(ob), 0);
  EXPECT_EQ(db_result_nextrecord(ob), nullptr);
  EXPECT_EQ(db_result_string(ob, 0, 0), nullptr);
  EXPECT_EQ(db_result_fieldname(ob, 0), nullptr);
  t_db_view *view = nullptr;
  // View creation is the exception among these calls on the dictionary: it fails with -1 instead
  // of passing quietly.
  EXPECT_EQ(db_view_create(ob, "SELECT 1", &view), -1);
  // Starting from 99 shows that the 0 is written by the call and is not just what the variable
  // held before.
  long id = 99;
  EXPECT_EQ(db_query_getlastinsertid(ob, &id), 0);
  EXPECT_EQ(id, 0);
  object_free(stand);
}

class Db : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kernel has to run before a class can be registered, and the classes are there before
    // db_init and db_open, the opposite of the state DbAbsent checks.
    startKernel();
    zel::stores::sqlite_initclass();
    db_init();
    ASSERT_EQ(db_open(gensym("test"), nullptr, &db_), 0);
    ASSERT_NE(db_, nullptr);
    // An INTEGER PRIMARY KEY is filled in by SQLite when an insert leaves it out, counting from 1
    // in an empty table. Tests rely on this when they order by id.
    run("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, v TEXT)");
  }
  void TearDown() override { db_close(&db_); }
  // ASSERT_EQ leaves only this helper when the statement fails; the calling test goes on.
  void run(const char *sql) { ASSERT_EQ(db_query_direct(db_, nullptr, sql), 0) << sql; }
  // The fixture keeps each result and frees it in its destructor, so tests must not free what they
  // get from here. Results fetched with db_query_direct into a test's own variable are freed by
  // that test, except those of a view.
  t_db_result *select(const char *sql) {
    t_db_result *r = nullptr;
    EXPECT_EQ(db_query_direct(db_, &r, sql), 0) << sql;
    results_.push_back(r);
    return r;
  }
  // The table name is pasted into the SQL, so pass only plain names. The temporary string lives
  // until the whole expression is done, which covers the query.
  long count(const char *table = "t") {
    return db_result_long(select((std::string("SELECT COUNT(*) FROM ") + table).c_str()), 0, 0);
  }
  // Runs after TearDown has closed the database, so a result has to remain valid, and be freeable,
  // without it.
  ~Db() override {
    for (t_db_result *r : results_)
      if (r) object_free(r);
  }
  t_database *db_ = nullptr;
  std::vector<t_db_result *> results_;
};

TEST_F(Db, RowsWalkAsTextWithNullForSqlNull) {
  run("INSERT INTO t (name, v) VALUES ('a', '1'), ('b', NULL)");
  t_db_result *r = select("SELECT name, v FROM t ORDER BY id");
  ASSERT_EQ(db_result_numrecords(r), 2);
  ASSERT_EQ(db_result_numfields(r), 2);
  EXPECT_STREQ(db_result_fieldname(r, 0), "name");
  EXPECT_STREQ(db_result_fieldname(r, 1), "v");
  // A record is an array of text pointers, one per column. A NULL in the table is a null pointer
  // here, so check it before reading it as a string.
  char **row = db_result_nextrecord(r);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "a");
  EXPECT_STREQ(row[1], "1");
  row = db_result_nextrecord(r);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "b");
  EXPECT_EQ(row[1], nullptr);
  EXPECT_EQ(db_result_nextrecord(r), nullptr);
  db_result_reset(r);
  row = db_result_nextrecord(r);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "a");
  // Access by row and column does not depend on the walk: the cursor has just given row 0, and
  // this reads row 1.
  EXPECT_EQ(db_result_string(r, 1, 1), nullptr);
  // Clearing drops the records but not the object, which the fixture still frees.
  db_result_clear(r);
  EXPECT_EQ(db_result_numrecords(r), 0);
  EXPECT_EQ(db_result_nextrecord(r), nullptr);
}

TEST_F(Db, OutsideTheResultGivesNull) {
  run("INSERT INTO t (name) VALUES ('a')");
  t_db_result *r = select("SELECT name FROM t");
  // One row and one column make (0, 0) the only cell. Each pair here misses it by row, by column
  // or by both.
  for (auto [row, col] : std::vector<std::pair<long, long>>{{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {1000000, 5}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    EXPECT_EQ(db_result_string(r, row, col), nullptr);
    // A missing cell reads as 0, the same as a stored 0, so the number alone cannot tell the two
    // apart.
    EXPECT_EQ(db_result_long(r, row, col), 0);
  }
  EXPECT_EQ(db_result_fieldname(r, 1), nullptr);
  EXPECT_EQ(db_result_fieldname(r, -1), nullptr);
}

TEST_F(Db, OneCallRunsOneStatement) {
  run("INSERT INTO t (name) VALUES ('a')");
  TestConsole console;
  // The text is refused as a whole and not run up to the first semicolon: the count stays 1, so
  // 'b' was not inserted either.
  EXPECT_EQ(db_query_direct(db_, nullptr, "INSERT INTO t (name) VALUES ('b'); DROP TABLE t"), -1);
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(console.lines().empty());
  // White space alone and a null pointer hold no statement, and both count as failures.
  EXPECT_EQ(db_query_direct(db_, nullptr, "  "), -1);
  EXPECT_EQ(db_query_direct(db_, nullptr, nullptr), -1);
  // A final semicolon and white space are still one statement.
  EXPECT_EQ(db_query_direct(db_, nullptr, "INSERT INTO t (name) VALUES ('c');  \n"), 0);
  EXPECT_EQ(count(), 2);
}

TEST_F(Db, BoundValuesAreStoredLiterally) {
  // Pasted into the SQL, this text would close the literal and drop the table. As a bound value it
  // has to come back letter for letter.
  const char *hostile = "x'); DROP TABLE t; --";
  t_atom values[3];
  atom_setsym(&values[0], gensym(hostile));
  atom_setlong(&values[1], 42);
  atom_setfloat(&values[2], 1.5);
  t_atomarray *list = atomarray_new(3, values);
  // The third value goes to id, and an INTEGER PRIMARY KEY accepts whole numbers only. 1.5 cannot
  // be converted, so the insert fails and the table stays empty for the checks below.
  ASSERT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t (name, v, id) VALUES (?, ?, ?)", list), -1)
      << "a float id is refused by the table";
  object_free(list);
  // The same atoms without the float, which now fit two places.
  list = atomarray_new(2, values);
  ASSERT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t (name, v) VALUES (?, ?)", list), 0);
  EXPECT_STREQ(db_result_string(select("SELECT name FROM t"), 0, 0), hostile);
  // The value is bound as an integer, but the column is declared TEXT, so SQLite stores it as the
  // text "42".
  EXPECT_STREQ(db_result_string(select("SELECT v FROM t"), 0, 0), "42");
  // Too few or too many values for the places: nothing runs.
  EXPECT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t (name) VALUES (?)", list), -1);
  EXPECT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t (name, v) VALUES (?, ?)", nullptr), -1);
  EXPECT_EQ(count(), 1);
  object_free(list);
}

TEST_F(Db, TransactionsCommitAndFlush) {
  EXPECT_EQ(db_transaction_start(db_), 0);
  run("INSERT INTO t (name) VALUES ('a')");
  // The flush falls between two inserts, and the end must still succeed after it. Both rows are
  // counted afterwards.
  EXPECT_EQ(db_transaction_flush(db_), 0);
  run("INSERT INTO t (name) VALUES ('b')");
  EXPECT_EQ(db_transaction_end(db_), 0);
  EXPECT_EQ(count(), 2);
  long id = 0;
  EXPECT_EQ(db_query_getlastinsertid(db_, &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(db_transaction_start(nullptr), -1);
}

TEST_F(Db, AFileDatabaseKeepsItsRowsAndReadOnlyRefusesWrites) {
  // Declared before the database is opened in it, so the folder outlives the handle, which is
  // closed at the end of the test.
  TempFolder folder;
  const std::string file = folder.file("store.db");
  t_database *disk = nullptr;
  ASSERT_EQ(db_open(gensym("disk"), file.c_str(), &disk), 0);
  ASSERT_EQ(db_query_direct(disk, nullptr, "CREATE TABLE k (a TEXT)"), 0);
  ASSERT_EQ(db_query_direct(disk, nullptr, "INSERT INTO k VALUES ('kept')"), 0);
  // Closing takes the address of the handle and sets it to null, so the same variable can be
  // opened again below.
  db_close(&disk);
  EXPECT_EQ(disk, nullptr);
  EXPECT_TRUE(folder.exists("store.db"));
  ASSERT_EQ(db_open_ext(gensym("disk"), file.c_str(), &disk, DB_OPEN_FLAGS_READONLY), 0);
  t_db_result *r = nullptr;
  ASSERT_EQ(db_query_direct(disk, &r, "SELECT a FROM k"), 0);
  EXPECT_STREQ(db_result_string(r, 0, 0), "kept");
  object_free(r);
  // The next statement is meant to fail, so the database's own error posting is switched off
  // first.
  object_attr_setlong(disk, gensym("log"), 0);
  EXPECT_EQ(db_query_direct(disk, nullptr, "INSERT INTO k VALUES ('no')"), -1);
  db_close(&disk);
}

// Another connection's write lock makes a statement wait for it, a bounded
// time: released soon, the statement runs; held on, it fails with an error.
TEST_F(Db, ALockedFileDatabaseIsWaitedForABoundedTime) {
  TempFolder folder;
  const std::string file = folder.file("shared.db");
  // Two connections to one file, so that SQLite's file locks apply between them.
  t_database *holder = nullptr, *waiter = nullptr;
  ASSERT_EQ(db_open(gensym("holder"), file.c_str(), &holder), 0);
  ASSERT_EQ(db_query_direct(holder, nullptr, "CREATE TABLE k (a TEXT)"), 0);
  ASSERT_EQ(db_open(gensym("waiter"), file.c_str(), &waiter), 0);
  // An exclusive transaction keeps the other connection from writing until it is committed.
  ASSERT_EQ(db_query_direct(holder, nullptr, "BEGIN EXCLUSIVE"), 0);
  // The main thread is blocked in the insert below, so the lock has to be released from a second
  // thread. The insert can return 0 only if the wait lasts beyond these 300 ms.
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db_query_direct(holder, nullptr, "COMMIT");
  });
  EXPECT_EQ(db_query_direct(waiter, nullptr, "INSERT INTO k VALUES ('after the lock')"), 0);
  // Joined before holder is used again, so the two threads do not run statements on it at once.
  release.join();
  {
    ASSERT_EQ(db_query_direct(holder, nullptr, "BEGIN EXCLUSIVE"), 0);
    LogCapture log;
    // Nobody releases the lock this time, so the call waits out its limit and then fails.
    EXPECT_EQ(db_query_direct(waiter, nullptr, "INSERT INTO k VALUES ('never')"), -1);
    EXPECT_NE(log.take().find("locked"), std::string::npos) << "the reason is posted";
    // Ends the transaction so that the rows can be read and both connections closed.
    ASSERT_EQ(db_query_direct(holder, nullptr, "COMMIT"), 0);
  }
  t_db_result *r = nullptr;
  ASSERT_EQ(db_query_direct(holder, &r, "SELECT a FROM k"), 0);
  // One row: the insert that ran out of time is not kept for later, even though the lock is free
  // again.
  EXPECT_EQ(db_result_numrecords(r), 1);
  EXPECT_STREQ(db_result_string(r, 0, 0), "after the lock");
  object_free(r);
  db_close(&waiter);
  db_close(&holder);
}

TEST_F(Db, ViewsGiveTheResultOfTheirQuery) {
  run("INSERT INTO t (name) VALUES ('a'), ('b')");
  t_db_view *view = nullptr;
  ASSERT_EQ(db_view_create(db_, "SELECT name FROM t", &view), 0);
  ASSERT_NE(view, nullptr);
  t_db_result *r = nullptr;
  // The result belongs to the view, so it is not freed here. After the query changes it is fetched
  // again instead of using the old pointer.
  ASSERT_EQ(db_view_getresult(view, &r), 0);
  EXPECT_EQ(db_result_numrecords(r), 2);
  EXPECT_EQ(db_view_setquery(view, gensym("SELECT name FROM t WHERE name = 'b'")), 0);
  EXPECT_EQ(object_attr_getsym(view, gensym("query")), gensym("SELECT name FROM t WHERE name = 'b'"));
  ASSERT_EQ(db_view_getresult(view, &r), 0);
  ASSERT_EQ(db_result_numrecords(r), 1);
  EXPECT_STREQ(db_result_string(r, 0, 0), "b");
  EXPECT_EQ(db_view_getresult(view, nullptr), -1);
  EXPECT_EQ(db_view_setquery(nullptr, gensym("x")), -1);
  EXPECT_EQ(db_view_remove(db_, &view), 0);
  EXPECT_EQ(view, nullptr);
  // A view left open goes with its database.
  ASSERT_EQ(db_view_create(db_, nullptr, &view), 0);
  // A view made without a query succeeds with a null result, so 0 from getresult does not promise
  // rows. This view is not removed; closing the database in TearDown has to deal with it.
  ASSERT_EQ(db_view_getresult(view, &r), 0);
  EXPECT_EQ(r, nullptr);
}

// Fills up with trailing spaces, which SQL ignores, so only the length changes. length must not be
// less than the size of head: the subtraction is unsigned and would wrap to a huge count.
std::string padded(const std::string &head, size_t length) { return head + std::string(length - head.size(), ' '); }

// The scratch kernel starts with the program log off; these tests read it.
void logOn() { unsetenv("ZEL_LOGGING"); }

TEST_F(Db, FormattedQueriesOfAFullBufferAreRefused) {
  logOn();
  LogCapture log;
  // The limit applies to the formatted text: 4095 characters run and 4096 are refused, as with a
  // 4096 byte buffer that needs room for the terminating zero.
  EXPECT_EQ(db_query(db_, nullptr, "%s", padded("INSERT INTO t (name) VALUES ('fits')", 4095).c_str()), 0);
  EXPECT_EQ(log.take().find("Overrun"), std::string::npos);
  EXPECT_EQ(db_query(db_, nullptr, "%s", padded("INSERT INTO t (name) VALUES ('no')", 4096).c_str()), -1);
  EXPECT_NE(log.take().find("DB: Query Overrun!"), std::string::npos);
  EXPECT_EQ(count(), 1);
}

TEST_F(Db, AQuietQueryCutAtItsBufferNeverRuns) {
  run("INSERT INTO t (name, v) VALUES ('a', 'old'), ('b', 'old')");
  // The condition starts only after 4090 characters, making 4107 in all. If the text were cut in
  // the padding and run anyway, it would be a valid UPDATE without its WHERE and would change both
  // rows.
  const std::string longUpdate = padded("UPDATE t SET v = 'new'", 4090) + " WHERE name = 'a'";
  logOn();
  LogCapture log;
  EXPECT_EQ(db_query_silent(db_, nullptr, "%s", longUpdate.c_str()), -1);
  EXPECT_NE(log.take().find("DB: Query Overrun!"), std::string::npos);
  EXPECT_EQ(db_result_long(select("SELECT COUNT(*) FROM t WHERE v = 'new'"), 0, 0), 0);
}

TEST_F(Db, AQuietQueryRunsPercentSignsUnchangedAndRestoresTheLog) {
  // Tried with the log on and off, since the quiet query has to put back the value it found and
  // not simply switch the log on.
  for (t_atom_long before : {1, 0}) {
    SCOPED_TRACE(before);
    object_attr_setlong(db_, gensym("log"), before);
    // The percent signs arrive as an argument, so they survive one round of formatting. If the
    // finished text were used as a format again, %d and %s would ask for arguments that are not
    // there.
    EXPECT_EQ(db_query_silent(db_, nullptr, "INSERT INTO t (name) VALUES ('%s')", "100%d %s%%"), 0);
    EXPECT_EQ(object_attr_getlong(db_, gensym("log")), before);
  }
  t_db_result *r = select("SELECT name FROM t");
  ASSERT_EQ(db_result_numrecords(r), 2);
  EXPECT_STREQ(db_result_string(r, 0, 0), "100%d %s%%");
}

std::string firstColumn(Db &, t_db_result *r) {
  for (long i = 0; i < db_result_numrecords(r); ++i)
    if (db_result_long(r, i, 5) == 1) return db_result_string(r, i, 1);
  return "";
}

TEST_F(Db, TablesTakeTheSingularAsTheirKey) {
  // The key is the table name without one final "s", plus "_id". It is a rule about a letter, not
  // about English: "boxes" gives "boxe_id", and "data", with no "s" to drop, gives "data_id".
  struct Row {
    const char *table, *key;
  } rows[] = {{"boxes", "boxe_id"}, {"data", "data_id"}, {"things", "thing_id"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.table);
    ASSERT_EQ(db_query_table_new(db_, row.table), 0);
    EXPECT_EQ(firstColumn(*this, select((std::string("PRAGMA table_info(") + row.table + ")").c_str())), row.key);
  }
  // The longest table name accepted is 255 characters; one more is refused.
  EXPECT_EQ(db_query_table_new(db_, std::string(256, 'q').c_str()), -1);
  EXPECT_EQ(db_query_table_new(db_, std::string(255, 'q').c_str()), 0);
}

TEST_F(Db, AddingAColumnTwiceLogsNothing) {
  TestConsole console;
  ASSERT_EQ(db_query_table_new(db_, "boxes"), 0);
  EXPECT_EQ(db_query_table_addcolumn(db_, "boxes", "label", "TEXT", nullptr), 0);
  // The column exists by now, so the call returns -1, yet nothing may reach the console. Callers
  // can add a column without first asking whether it is there.
  EXPECT_EQ(db_query_table_addcolumn(db_, "boxes", "label", "TEXT", nullptr), -1);
  EXPECT_EQ(db_query_table_addcolumn(db_, "boxes", "n", "INTEGER", "DEFAULT 3"), 0);
  EXPECT_TRUE(console.lines().empty());
  // Still 1 after the quiet failure, so later errors are posted again, as the next query shows.
  EXPECT_EQ(object_attr_getlong(db_, gensym("log")), 1);
  // A failing query that is not quiet does reach the console.
  EXPECT_EQ(db_query_direct(db_, nullptr, "SELECT nothing FROM nowhere"), -1);
  EXPECT_FALSE(console.lines().empty());
}

TEST_F(Db, ValuesConvertFromTheirText) {
  // Row 0 holds text with leading digits and a date, row 1 a NULL and a decimal number. The
  // conversions below each pick one of these cells.
  run("INSERT INTO t (name, v) VALUES ('42abc', '2020-01-02 03:04:05'), (NULL, '2.5')");
  t_db_result *r = select("SELECT name, v FROM t ORDER BY id");
  // Reading stops at the first character that is no digit, so "42abc" gives 42. NULL gives 0.
  EXPECT_EQ(db_result_long(r, 0, 0), 42);
  EXPECT_EQ(db_result_long(r, 1, 0), 0);
  EXPECT_FLOAT_EQ(db_result_float(r, 1, 1), 2.5f);
  EXPECT_EQ(db_result_float(r, 1, 0), 0.0f);
  t_ptr_uint seconds = 0;
  // Checked against 0 first, because 0 is also what a failed conversion gives; two failures would
  // otherwise compare as equal.
  EXPECT_NE(db_util_stringtodate("2020-01-02 03:04:05", &seconds), 0u);
  EXPECT_EQ(db_result_datetimeinseconds(r, 0, 1), seconds);
  EXPECT_EQ(db_result_datetimeinseconds(r, 1, 0), 0u);
}

TEST(DbDates, DateTextRoundTripsAndNonDatesStoreNothing) {
  startKernel();
  t_ptr_uint seconds = 0;
  const t_ptr_uint got = db_util_stringtodate("2020-01-02 03:04:05", &seconds);
  EXPECT_EQ(got, seconds);
  // Room for the 19 characters of the date and time and the terminating zero.
  char text[20] = "";
  EXPECT_EQ(db_util_datetostring(seconds, text), 19);
  EXPECT_STREQ(text, "2020-01-02 03:04:05");
  // The seconds may be left out with a null pointer and taken from the return value. A date
  // without a time means midnight.
  const t_ptr_uint day = db_util_stringtodate("2020-01-02", nullptr);
  db_util_datetostring(day, text);
  EXPECT_STREQ(text, "2020-01-02 00:00:00");
  // Plain text, a year alone, month 0, month 13 and day 0 are among the texts that are no date.
  for (const char *bad : {"hello", "", "2020", "2020-00-05", "2020-13-01", "2020-01-00"}) {
    SCOPED_TRACE(bad);
    // 77 has to survive: a failed conversion returns 0 and leaves the caller's variable as it was.
    t_ptr_uint kept = 77;
    EXPECT_EQ(db_util_stringtodate(bad, &kept), 0u);
    EXPECT_EQ(kept, 77u);
  }
}

TEST_F(Db, ResultsBecomeADictionaryOfRecords) {
  run("INSERT INTO t (name, v) VALUES ('a', '1'), ('b', NULL)");
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(db_result_to_dictionary(select("SELECT name, v FROM t ORDER BY id"), d), 0);
  long n = 0;
  t_atom *records = nullptr;
  // The records are dictionaries in an array under "sqlresult". They are reached through d and are
  // not freed on their own, so records and second are not used once d is freed.
  ASSERT_EQ(dictionary_getatoms(d, gensym("sqlresult"), &n, &records), 0);
  ASSERT_EQ(n, 2);
  auto *second = reinterpret_cast<t_dictionary *>(atom_getobj(&records[1]));
  const char *text = nullptr;
  ASSERT_EQ(dictionary_getstring(second, gensym("name"), &text), 0);
  EXPECT_STREQ(text, "b");
  ASSERT_EQ(dictionary_getstring(second, gensym("v"), &text), 0);
  // A NULL becomes empty text in the dictionary, whereas db_result_string gives a null pointer.
  // The difference between NULL and an empty value is lost on this path.
  EXPECT_STREQ(text, "");
  object_free(d);

  d = dictionary_new();
  // The condition matches no row, but the key is still written, with an empty array, so readers
  // need not treat a missing key as "no records".
  ASSERT_EQ(db_result_to_dictionary(select("SELECT name FROM t WHERE 0"), d), 0);
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("sqlresult"), &array), 0);
  EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(array)), 0);
  object_free(d);
}

}  // namespace
}  // namespace zel::test
