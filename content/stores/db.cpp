// The db_ API: thin calls into the methods of "sqlite", "sqlite_result" and
// the view, looked up once by db_init. Until then, and when the classes are
// absent, every slot holds the kernel's do-nothing method, so each call
// answers 0 or null. Formatted statements are refused whole when they do
// not fit: a cut UPDATE or DELETE could lose its WHERE clause.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zel/db.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

// Formatted statements are built in a block of this size.
constexpr size_t kQueryBytes = 4096;
// Table names are copied into a block of this size to form the singular.
constexpr size_t kTableNameBytes = 256;

// One slot for each method the API calls. The first seven are sent to the database, getresult to a
// view and the last seven to a result.
struct Slots {
  method execstring, getlastinsertid, starttransaction, endtransaction, flush, createview, removeview;
  method getresult;
  method nextrecord, reset, clear, numrecords, numfields, fieldnamebyindex, valuebyindex;
};

// The values are given by position, fifteen for fifteen members. A member added to Slots without
// another none here would start null instead of holding the do-nothing method.
Slots nullSlots() {
  const method none = zel::asMethod(method_false);
  return {none, none, none, none, none, none, none, none, none, none, none, none, none, none, none};
}

Slots g_slots = nullSlots();

// A missing method becomes method_false, so no slot filled here is null and the calls below need
// no check of their own.
method find(void *x, const char *selector) {
  method m = object_getmethod(x, gensym(selector));
  return m ? m : zel::asMethod(method_false);
}

void bindDatabase(t_object *db) {
  g_slots.execstring = find(db, "execstring");
  g_slots.getlastinsertid = find(db, "getlastinsertid");
  g_slots.starttransaction = find(db, "starttransaction");
  g_slots.endtransaction = find(db, "endtransaction");
  g_slots.flush = find(db, "flush");
  g_slots.createview = find(db, "createview");
  g_slots.removeview = find(db, "removeview");
}

void bindResult(t_object *result) {
  g_slots.nextrecord = find(result, "nextrecord");
  g_slots.reset = find(result, "reset");
  g_slots.clear = find(result, "clear");
  g_slots.numrecords = find(result, "numrecords");
  g_slots.numfields = find(result, "numfields");
  g_slots.fieldnamebyindex = find(result, "fieldnamebyindex");
  g_slots.valuebyindex = find(result, "valuebyindex");
}

// Formats into buffer; false (and the overrun line) when it does not fit.
bool format(char (&buffer)[kQueryBytes], const char *sql, va_list args) {
  // vsnprintf answers the length the full text needs, without the closing zero, or a negative
  // number on failure. With 4096 bytes a text of 4095 characters fits, while one of 4096 is
  // refused because its zero would have no room.
  const int n = std::vsnprintf(buffer, sizeof buffer, sql, args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) return true;
  cpost("DB: Query Overrun!\n");
  return false;
}

// The method takes the statement before the result, the reverse of this function's own order.
// values is null for statements without bound values.
t_zel_err exec(t_database *db, t_db_result **result, const char *sql, t_atomarray *values) {
  return static_cast<t_zel_err>(zel::invoke<t_ptr_int>(g_slots.execstring, db, sql, result, values));
}

// Formats and runs; quiet turns the database's "log" off for the run only.
t_zel_err runFormatted(t_database *db, t_db_result **result, const char *sql, va_list args, bool quiet) {
  // A null database answers 0 here, while db_query_direct and db_query_bound answer -1 for it.
  // Callers of the formatted calls cannot tell this 0 from a statement that ran.
  if (!db) return 0;
  char buffer[kQueryBytes];
  if (!format(buffer, sql, args)) return -1;
  if (!quiet) return exec(db, result, buffer, nullptr);
  t_symbol *log = ps_log;
  // The old setting is read first and put back afterwards, so a database whose log was already off
  // stays off. The answer is held in a variable so that the setting is restored after a failed
  // statement too.
  const t_atom_long was = object_attr_getlong(db, log);
  object_attr_setlong(db, log, 0);
  const t_zel_err answer = exec(db, result, buffer, nullptr);
  object_attr_setlong(db, log, was);
  return answer;
}

}  // namespace

extern "C" {

// Makes a database, a view and a result just to look their methods up, then lets them go; the
// slots keep the method pointers. Starting from nullSlots means a second call does not keep
// methods found by an earlier one.
void db_init(void) {
  g_slots = nullSlots();
  t_atom args[2];
  atom_setsym(&args[0], gensym("@db"));
  atom_setsym(&args[1], ps_template);
  auto *db = static_cast<t_object *>(object_new_typed(ps_nobox, ps_sqlite, 2, args));
  // This has to come before the view is made, because the next line already calls through the
  // createview slot. With the slot unbound no view would come back, and getresult would stay a
  // do-nothing method.
  bindDatabase(db);
  t_object *view = db ? zel::invoke<t_object *>(g_slots.createview, db, ps_) : nullptr;
  g_slots.getresult = find(view, "getresult");
  auto *result = static_cast<t_object *>(object_new(ps_nobox, ps_sqlite_result));
  bindResult(result);
  // The view is given back through its database, so this must happen before the database is freed.
  if (view) zel::invoke<t_ptr_int>(g_slots.removeview, db, view);
  if (result) object_free(result);
  if (db) object_free(db);
}

t_zel_err db_open(t_symbol *dbname, const char *fullpath, t_database **db) {
  return db_open_ext(dbname, fullpath, db, 0);
}

// On entry *db must be null or a database the caller gives up, since whatever it holds is freed.
// That happens before the path is checked, so a failed open leaves null and not the earlier
// database.
t_zel_err db_open_ext(t_symbol *dbname, const char *fullpath, t_database **db, long flags) {
  if (!db) return -1;
  if (*db) object_free(*db);
  *db = nullptr;
  // Eight atoms are the most that can be used: the pairs @rambased, @readonly, @filename and @db
  // make four times two. A further attribute needs a larger array.
  t_atom args[8];
  long n = 0;
  char conformed[MAX_PATH_CHARS];
  // Without a path none of the file attributes is passed, so the read-only flag has an effect only
  // together with fullpath.
  if (fullpath) {
    // A path that cannot be converted, or that converts to nothing, ends the call before any
    // object is made.
    if (path_nameconform(fullpath, conformed, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || !*conformed) return -1;
    atom_setsym(&args[n++], gensym("@rambased"));
    atom_setlong(&args[n++], 0);
    if (flags & DB_OPEN_FLAGS_READONLY) {
      atom_setsym(&args[n++], gensym("@readonly"));
      atom_setlong(&args[n++], 1);
    }
    atom_setsym(&args[n++], gensym("@filename"));
    atom_setsym(&args[n++], gensym(conformed));
  }
  atom_setsym(&args[n++], gensym("@db"));
  atom_setsym(&args[n++], dbname ? dbname : ps_);
  *db = static_cast<t_database *>(object_new_typed(ps_nobox, ps_sqlite, n, args));
  return *db ? 0 : -1;
}

// The caller's pointer is cleared after the free, so closing twice does nothing the second time. A
// null db or a null *db is accepted.
t_zel_err db_close(t_database **db) {
  if (db && *db) object_free(*db);
  if (db) *db = nullptr;
  return 0;
}

// The statement goes through as it stands: percent signs keep their plain meaning and the
// 4096-byte limit of db_query does not apply.
t_zel_err db_query_direct(t_database *db, t_db_result **result, const char *sql) {
  return db ? exec(db, result, sql, nullptr) : -1;
}

// Values travel beside the statement instead of being formatted into it. Nothing here frees the
// array.
t_zel_err db_query_bound(t_database *db, t_db_result **result, const char *sql, t_atomarray *values) {
  return db ? exec(db, result, sql, values) : -1;
}

// sql is a printf format, so a literal percent sign, as in a LIKE pattern, must be written twice.
// A statement that does not fit answers -1 and is not run.
t_zel_err db_query(t_database *db, t_db_result **result, const char *sql, ...) {
  va_list args;
  va_start(args, sql);
  const t_zel_err answer = runFormatted(db, result, sql, args, false);
  va_end(args);
  return answer;
}

// Only the log is silenced; the answer of the statement still reaches the caller.
t_zel_err db_query_silent(t_database *db, t_db_result **result, const char *sql, ...) {
  va_list args;
  va_start(args, sql);
  const t_zel_err answer = runFormatted(db, result, sql, args, true);
  va_end(args);
  return answer;
}

// The answer is 0 in every case, and the id is 0 when there is no database or the method stores
// nothing. A caller has to look at the id, not at the answer.
t_zel_err db_query_getlastinsertid(t_database *db, long *id) {
  t_atom_long got = 0;
  if (db) zel::invoke<t_ptr_int>(g_slots.getlastinsertid, db, &got);
  if (id) *id = static_cast<long>(got);
  return 0;
}

// The key column is named after the table without one final "s": "users" gets user_id, "boxes"
// gets boxe_id and "data" gets data_id. Other code that names the column must follow the same
// rule.
t_zel_err db_query_table_new(t_database *db, const char *tablename) {
  if (!tablename) return -1;
  char singular[kTableNameBytes];
  const size_t n = std::strlen(tablename);
  // Names of up to 255 characters fit with their closing zero. A longer one is refused rather than
  // cut, since a cut name would give another column.
  if (n >= sizeof singular) return -1;
  std::memcpy(singular, tablename, n + 1);
  if (n && singular[n - 1] == 's') singular[n - 1] = 0;
  return db_query(db, nullptr, "CREATE TABLE IF NOT EXISTS %s ( %s_id INTEGER PRIMARY KEY NOT NULL )", tablename,
                  singular);
}

// SQLite reports an error when the column is already there. The silent query keeps that out of the
// log, so the call can be repeated on an existing table, and the error still comes back as the
// answer.
t_zel_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                   const char *columntype, const char *flags) {
  if (!tablename || !columnname || !columntype) return -1;
  if (flags)
    return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s %s", tablename, columnname, columntype, flags);
  return db_query_silent(db, nullptr, "ALTER TABLE %s ADD COLUMN %s %s", tablename, columnname, columntype);
}

// The three transaction calls share one rule: -1 without a database, otherwise whatever the method
// answers.
t_zel_err db_transaction_start(t_database *db) {
  return db ? static_cast<t_zel_err>(zel::invoke<t_ptr_int>(g_slots.starttransaction, db)) : -1;
}
t_zel_err db_transaction_end(t_database *db) {
  return db ? static_cast<t_zel_err>(zel::invoke<t_ptr_int>(g_slots.endtransaction, db)) : -1;
}
t_zel_err db_transaction_flush(t_database *db) {
  return db ? static_cast<t_zel_err>(zel::invoke<t_ptr_int>(g_slots.flush, db)) : -1;
}

// *view is cleared before the database is checked, so a failure past the first test leaves null
// there.
t_zel_err db_view_create(t_database *db, const char *sql, t_db_view **view) {
  if (!view) return -1;
  *view = nullptr;
  if (!db) return -1;
  // An empty text and a null one are treated alike: both reach the method as a null symbol, not as
  // the empty symbol. A query can be set later with db_view_setquery.
  t_symbol *query = sql && *sql ? gensym(sql) : nullptr;
  *view = zel::invoke<t_db_view *>(g_slots.createview, db, query);
  return *view ? 0 : -1;
}

// Answers 0 even when there was nothing to remove. The pointer is cleared at the end, so a
// repeated call finds no view.
t_zel_err db_view_remove(t_database *db, t_db_view **view) {
  if (!view) return 0;
  if (db && *view) zel::invoke<t_ptr_int>(g_slots.removeview, db, *view);
  *view = nullptr;
  return 0;
}

// With a null view the answer is still 0 and *result is null, so callers must test the result
// itself.
t_zel_err db_view_getresult(t_db_view *view, t_db_result **result) {
  if (!result) return -1;
  *result = nullptr;
  if (view) zel::invoke<t_ptr_int>(g_slots.getresult, view, result);
  return 0;
}

// A null query is stored as the empty symbol, so the attribute is not handed a null.
t_zel_err db_view_setquery(t_db_view *view, t_symbol *newquery) {
  if (!view) return -1;
  return object_attr_setsym(view, ps_query, newquery ? newquery : ps_);
}

// Null comes back for a missing result object and also from the do-nothing method, so a loop that
// runs until null ends at once in both cases.
char **db_result_nextrecord(t_db_result *result) {
  return result ? zel::invoke<char **>(g_slots.nextrecord, result) : nullptr;
}
void db_result_reset(t_db_result *result) {
  if (result) zel::invoke<void *>(g_slots.reset, result);
}
void db_result_clear(t_db_result *result) {
  if (result) zel::invoke<void *>(g_slots.clear, result);
}
long db_result_numrecords(t_db_result *result) {
  return result ? static_cast<long>(zel::invoke<t_ptr_int>(g_slots.numrecords, result)) : 0;
}
long db_result_numfields(t_db_result *result) {
  return result ? static_cast<long>(zel::invoke<t_ptr_int>(g_slots.numfields, result)) : 0;
}
char *db_result_fieldname(t_db_result *result, long fieldindex) {
  return result ? zel::invoke<char *>(g_slots.fieldnamebyindex, result, fieldindex) : nullptr;
}
// Null means that there is no text to read. The number and date readers below go through this call
// and turn that null into 0.
char *db_result_string(t_db_result *result, long recordindex, long fieldindex) {
  return result ? zel::invoke<char *>(g_slots.valuebyindex, result, recordindex, fieldindex) : nullptr;
}

// The text is read up to the first character that does not belong to the number: "12abc" gives 12.
// "abc" and a null value both give 0, so a stored 0 cannot be told from a missing one.
long db_result_long(t_db_result *result, long recordindex, long fieldindex) {
  long value = 0;
  if (const char *text = db_result_string(result, recordindex, fieldindex)) std::sscanf(text, "%ld", &value);
  return value;
}

// The same rules as for db_result_long apply. The decimal sign sscanf accepts follows the C locale
// in force.
float db_result_float(t_db_result *result, long recordindex, long fieldindex) {
  float value = 0;
  if (const char *text = db_result_string(result, recordindex, fieldindex)) std::sscanf(text, "%f", &value);
  return value;
}

t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex) {
  const char *text = db_result_string(result, recordindex, fieldindex);
  t_ptr_uint seconds = 0;
  return text ? db_util_stringtodate(text, &seconds) : 0;
}

// Answers the seconds, or 0 when the text is no date; in that case *date keeps the value it had.
t_ptr_uint db_util_stringtodate(const char *string, t_ptr_uint *date) {
  unsigned f[6] = {0, 0, 0, 0, 0, 0};
  if (!string) return 0;
  const int n = std::sscanf(string, "%4u-%02u-%02u %02u:%02u:%02u", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
  // Three fields are enough: "2024-03-05" is read with the time 00:00:00, while "2024-03" matches
  // two and is refused. The zeros f starts with supply the parts that were not read.
  if (n < 3 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31) return 0;
  t_datetime d{};
  d.year = static_cast<int32_t>(f[0]);
  d.month = static_cast<int32_t>(f[1]);
  d.day = static_cast<int32_t>(f[2]);
  d.hour = static_cast<int32_t>(f[3]);
  d.minute = static_cast<int32_t>(f[4]);
  d.second = static_cast<int32_t>(f[5]);
  const auto seconds = static_cast<t_ptr_uint>(systime_datetoseconds(&d));
  if (date) *date = seconds;
  return seconds;
}

// The block behind string must hold 20 bytes: "2024-03-05 07:08:09" has 19 characters and the
// closing zero. The month, day and time are padded with zeros, so later dates of four-digit years
// also compare greater as text.
long db_util_datetostring(const t_ptr_uint date, char *string) {
  if (!string) return 0;
  t_datetime d{};
  systime_secondstodate(date, &d);
  const int n = std::snprintf(string, 20, "%4u-%02u-%02u %02u:%02u:%02u", static_cast<unsigned>(d.year),
                              static_cast<unsigned>(d.month), static_cast<unsigned>(d.day),
                              static_cast<unsigned>(d.hour), static_cast<unsigned>(d.minute),
                              static_cast<unsigned>(d.second));
  // snprintf answers the length it would have needed, so a longer text is reported as the 19
  // characters actually stored.
  return n < 20 ? n : 19;
}

t_zel_err db_result_to_dictionary(t_db_result *result, t_dictionary *d) {
  if (!result || !d) return -1;
  t_atomarray *records = atomarray_new(0, nullptr);
  if (!records) return -1;
  // With this flag the array owns the record dictionaries and frees them along with itself, so
  // none is freed here.
  atomarray_flags(records, ATOMARRAY_FLAG_FREECHILDREN);
  const long rows = db_result_numrecords(result);
  const long fields = db_result_numfields(result);
  for (long r = 0; r < rows; ++r) {
    t_dictionary *record = dictionary_new();
    // When a record cannot be made, the rows collected so far are still handed over.
    if (!record) break;
    for (long f = 0; f < fields; ++f) {
      const char *name = db_result_fieldname(result, f);
      const char *value = db_result_string(result, r, f);
      // Every value is stored as text, numbers included, and a null value becomes an empty string.
      // A reader of the dictionary cannot tell those two apart.
      dictionary_appendstring(record, gensym(name ? name : ""), value ? value : "");
    }
    t_atom a;
    atom_setobj(&a, record);
    atomarray_appendatom(records, &a);
  }
  return dictionary_appendatomarray(d, ps_sqlresult, reinterpret_cast<t_object *>(records));
}

}  // extern "C"
