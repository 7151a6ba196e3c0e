// "sqlite", "sqlite_result" and "sqlite_view" over SQLite 3. A connection is
// opened serialized (plug-ins may call from any thread; the db_ API adds no
// lock). "execstring" prepares exactly one statement and refuses any text
// after it other than white space, so one call never runs two statements;
// values travel only as bound parameters. A view belongs to its database:
// the database frees the views still open when it goes.

#include "content/stores/sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::stores {

namespace {

// How long a statement waits for another connection's lock before it fails:
// a commit on a local disk takes milliseconds, and two seconds outlasts a
// long write without holding the caller for good.
constexpr int kBusyTimeoutMs = 2000;

// ob must stay first, because the object system's pointer and the Sqlite pointer are the same
// address. The symbol and t_atom_long fields are written through attributes by their offset, so a
// change of type here needs the matching change in databaseClass.
struct Sqlite {
  t_object ob;
  sqlite3 *db;
  t_symbol *name;
  t_symbol *filename;
  t_atom_long rambased;
  t_atom_long readonly;
  t_atom_long log;
  std::vector<t_object *> *views;
  // Follows the transactions begun by starttransaction; a BEGIN sent as text through execstring is
  // not noted here.
  bool inTransaction;
};

struct SqliteResult {
  t_object ob;
  Table *table;
};

// The view owns its result but not its owner. The owner pointer holds because the database frees
// its views before it goes.
struct SqliteView {
  t_object ob;
  Sqlite *owner;
  t_symbol *query;
  t_object *result;
};

t_class *g_database = nullptr;
t_class *g_result = nullptr;
t_class *g_view = nullptr;

// With the "log" attribute at 0 the message is dropped, but the caller still gets its error code.
void report(Sqlite *x, const char *what, const char *detail) {
  if (x->log) object_error(&x->ob, "%s: %s", what, detail ? detail : "");
}

// ---- binding and stepping

bool onlySpace(const char *text) {
  for (; text && *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// Places count from 1, not 0. SQLITE_TRANSIENT makes SQLite take its own copy of the text. A null
// symbol or another atom type fails the bind and so stops the statement before it runs.
bool bindOne(sqlite3_stmt *st, int place, const t_atom &a) {
  switch (a.a_type) {
    case atomtype_long:
      return sqlite3_bind_int64(st, place, static_cast<sqlite3_int64>(a.a_w.w_long)) == SQLITE_OK;
    case atomtype_float:
      return sqlite3_bind_double(st, place, a.a_w.w_float) == SQLITE_OK;
    case atomtype_sym:
      return a.a_w.w_sym && sqlite3_bind_text(st, place, a.a_w.w_sym->s_name, -1, SQLITE_TRANSIENT) == SQLITE_OK;
    default:
      return false;
  }
}

// Every place gets exactly one value, in order.
const char *bindAll(sqlite3_stmt *st, t_atomarray *values) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (values) atomarray_getatoms(values, &count, &atoms);
  if (count != sqlite3_bind_parameter_count(st)) return "the values do not match the statement's places";
  for (long i = 0; i < count; ++i)
    if (!bindOne(st, static_cast<int>(i + 1), atoms[i])) return "a value cannot be bound";
  return nullptr;
}

// SQLite's column text lasts only until the next step, so each value is copied. A NULL column
// stays a null pointer, and so does a value for which memory ran out. Table::clear releases the
// copies with delete[].
char *copyText(const unsigned char *text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(reinterpret_cast<const char *>(text));
  char *out = new (std::nothrow) char[n + 1];
  if (out) std::memcpy(out, text, n + 1);
  return out;
}

// The column names are stored before the first step, so a query that finds no rows still tells its
// fields. Without a table the statement is stepped to its end all the same, which is what makes an
// INSERT or a COMMIT take effect.
bool readRows(sqlite3_stmt *st, Table *table, int &rc) {
  const int columns = sqlite3_column_count(st);
  if (table)
    for (int c = 0; c < columns; ++c) table->names.emplace_back(sqlite3_column_name(st, c));
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!table) continue;
    std::vector<char *> row(static_cast<size_t>(columns), nullptr);
    for (int c = 0; c < columns; ++c) row[static_cast<size_t>(c)] = copyText(sqlite3_column_text(st, c));
    table->rows.push_back(std::move(row));
  }
  return rc == SQLITE_DONE;
}

// The statement's rows into table (null: thrown away). 0 or -1.
long run(Sqlite *x, const char *sql, t_atomarray *values, Table *table) {
  if (!x->db || !sql) return -1;
  sqlite3_stmt *st = nullptr;
  const char *tail = nullptr;
  // Text that holds nothing but white space or a comment prepares without an error and yields no
  // statement; the second test catches that case.
  if (sqlite3_prepare_v2(x->db, sql, -1, &st, &tail) != SQLITE_OK || !st) {
    report(x, "sqlite", sqlite3_errcode(x->db) != SQLITE_OK ? sqlite3_errmsg(x->db) : "no statement");
    sqlite3_finalize(st);
    return -1;
  }
  long answer = -1;
  int rc = SQLITE_OK;
  // The tail is tested before anything is stepped, so with "DELETE FROM a; DELETE FROM b" neither
  // statement runs. "SELECT 1; " passes, as a space is all that is left after the semicolon.
  if (!onlySpace(tail)) {
    report(x, "sqlite", "only one statement runs per call");
  } else if (const char *why = bindAll(st, values)) {
    report(x, "sqlite", why);
  } else if (!readRows(st, table, rc)) {
    // The message is fetched before the statement is finalized, while it still belongs to the
    // failed step.
    report(x, "sqlite", sqlite3_errmsg(x->db));
  } else {
    answer = 0;
  }
  sqlite3_finalize(st);
  return answer;
}

// ---- "sqlite"

long execstring(Sqlite *x, const char *sql, t_object **result, t_atomarray *values) {
  // The rows go into a new result, and the caller's old one is replaced after success alone. On
  // failure *result is untouched and the half-filled new one is freed. *result must be null or a
  // live object on entry, because success frees what it points to.
  t_object *made = nullptr;
  if (result) {
    made = result_new();
    if (!made) return -1;
  }
  const long answer = run(x, sql, values, made ? tableOf(made) : nullptr);
  if (!result) return answer;
  if (answer != 0) {
    object_free(made);
    return answer;
  }
  if (*result) object_free(*result);
  *result = made;
  return 0;
}

// SQLite keeps this number for the connection, so an insert made by another thread on the same
// database changes it.
long getlastinsertid(Sqlite *x, t_atom_long *id) {
  if (id) *id = x->db ? static_cast<t_atom_long>(sqlite3_last_insert_rowid(x->db)) : 0;
  return 0;
}

// Transactions do not nest: a second start succeeds without doing anything, and the first end
// commits the whole. The flag is set only if BEGIN worked.
long starttransaction(Sqlite *x) {
  if (x->inTransaction) return 0;
  const long answer = run(x, "BEGIN", nullptr, nullptr);
  x->inTransaction = answer == 0;
  return answer;
}

long endtransaction(Sqlite *x) {
  if (!x->inTransaction) return 0;
  x->inTransaction = false;
  return run(x, "COMMIT", nullptr, nullptr);
}

// Commits what the open transaction holds and goes on in a new one.
long flush(Sqlite *x) {
  if (!x->inTransaction) return 0;
  const long answer = endtransaction(x);
  // A failed commit is returned as it is and no new transaction is begun.
  return answer == 0 ? starttransaction(x) : answer;
}

// The view is entered in the owner's list here, which is what lets removeview find it and
// sqliteFree release it. The query is not run until getresult is called.
t_object *createview(Sqlite *x, t_symbol *query) {
  auto *v = static_cast<SqliteView *>(object_alloc(g_view));
  if (!v) return nullptr;
  v->owner = x;
  v->query = query ? query : ps_;
  v->result = nullptr;
  x->views->push_back(&v->ob);
  return &v->ob;
}

long removeview(Sqlite *x, t_object *view) {
  auto &views = *x->views;
  auto it = std::find(views.begin(), views.end(), view);
  // A view that is not on this database's list is left alone, so one made by another database is
  // not freed here.
  if (it == views.end()) return -1;
  // Taken off the list before it is freed, or sqliteFree would free it a second time.
  views.erase(it);
  object_free(view);
  return 0;
}

// "rambased" wins over the file name. As sqliteNew sets it to 1, naming a file is not enough:
// "rambased" must also be set to 0 for the file to be opened.
const char *openPath(const Sqlite *x) {
  if (x->rambased || !x->filename || !*x->filename->s_name) return ":memory:";
  return x->filename->s_name;
}

void *sqliteNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Sqlite *>(object_alloc(g_database));
  if (!x) return nullptr;
  // The defaults are set before the arguments are read, so that an attribute given by the caller
  // replaces them. The database is opened after that, because path and flags depend on the
  // attributes.
  x->name = ps_;
  x->filename = ps_;
  x->rambased = 1;
  x->log = 1;
  x->views = new (std::nothrow) std::vector<t_object *>;
  attr_args_process(x, argc, argv);
  // "readonly" counts for files alone, since a new database in memory would have nothing to read.
  // A file opened for writing is created if it is missing, a read-only one is not.
  const int flags = (x->readonly && !x->rambased ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_FULLMUTEX;
  if (!x->views || sqlite3_open_v2(openPath(x), &x->db, flags, nullptr) != SQLITE_OK) {
    if (x->log) object_error(&x->ob, "sqlite: cannot open %s", openPath(x));
    // SQLite usually gives out a handle even when opening fails; freeing the object closes it
    // through sqliteFree.
    object_free(x);
    return nullptr;
  }
  sqlite3_busy_timeout(x->db, kBusyTimeoutMs);
  return x;
}

void sqliteFree(Sqlite *x) {
  if (x->views) {
    // The views go while the database object still exists, as they point back to it. viewFree does
    // not touch the owner's list, so the loop runs over an unchanging vector.
    for (t_object *v : *x->views) object_free(v);
    delete x->views;
    x->views = nullptr;
  }
  if (x->db) sqlite3_close_v2(x->db);
  x->db = nullptr;
}

// ---- "sqlite_result"

void *resultNew() {
  auto *x = static_cast<SqliteResult *>(object_alloc(g_result));
  if (!x) return nullptr;
  x->table = new (std::nothrow) Table;
  // A result without a table is not handed out, so the methods below use the table without testing
  // it.
  if (!x->table) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void resultFree(SqliteResult *x) {
  delete x->table;
  x->table = nullptr;
}

// Gives the next row as an array with one text per field, null for a NULL value, and null in place
// of the array after the last row. The array belongs to the table and ends with clear or with the
// result.
char **nextrecord(SqliteResult *x) {
  Table &t = *x->table;
  if (t.cursor >= t.rows.size()) return nullptr;
  return t.rows[t.cursor++].data();
}

// Goes back to the first row and keeps the data, while clearResult drops the rows and the field
// names too.
void resetResult(SqliteResult *x) { x->table->cursor = 0; }
void clearResult(SqliteResult *x) { x->table->clear(); }
long numrecords(SqliteResult *x) { return static_cast<long>(x->table->rows.size()); }
long numfields(SqliteResult *x) { return static_cast<long>(x->table->names.size()); }

const char *fieldnamebyindex(SqliteResult *x, long field) {
  const Table &t = *x->table;
  if (field < 0 || static_cast<size_t>(field) >= t.names.size()) return nullptr;
  return t.names[static_cast<size_t>(field)].c_str();
}

// Null means a place outside the table as well as a NULL value; compare with numrecords and
// numfields to tell them apart. Leaves nextrecord's cursor alone.
const char *valuebyindex(SqliteResult *x, long row, long field) {
  const Table &t = *x->table;
  if (row < 0 || static_cast<size_t>(row) >= t.rows.size()) return nullptr;
  const auto &r = t.rows[static_cast<size_t>(row)];
  if (field < 0 || static_cast<size_t>(field) >= r.size()) return nullptr;
  return r[static_cast<size_t>(field)];
}

// ---- "sqlite_view"

// The view's result is made again from its query each time.
long getresult(SqliteView *v, t_object **result) {
  if (!result) return -1;
  *result = nullptr;
  if (!v->owner || !v->query || !*v->query->s_name) return -1;
  // The result stays the view's own: the caller must not free it, and the next successful call
  // replaces and frees it. If the query fails the caller gets null, while the view keeps its
  // earlier result until it is freed or replaced.
  if (execstring(v->owner, v->query->s_name, &v->result, nullptr) != 0) return -1;
  *result = v->result;
  return 0;
}

void viewFree(SqliteView *v) {
  if (v->result) object_free(v->result);
  v->result = nullptr;
}

// The attribute reads and writes the struct at this offset as a long, so the field must be a
// t_atom_long.
void addLongAttr(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_long, 0, nullptr, nullptr, static_cast<long>(offset)));
}
void addSymAttr(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void databaseClass() {
  t_class *c = class_new("sqlite", asMethod(sqliteNew), asMethod(sqliteFree), sizeof(Sqlite), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(c, asMethod(execstring), "execstring", atomtype_cant, 0);
  class_addmethod(c, asMethod(getlastinsertid), "getlastinsertid", atomtype_cant, 0);
  class_addmethod(c, asMethod(starttransaction), "starttransaction", atomtype_cant, 0);
  class_addmethod(c, asMethod(endtransaction), "endtransaction", atomtype_cant, 0);
  class_addmethod(c, asMethod(flush), "flush", atomtype_cant, 0);
  class_addmethod(c, asMethod(createview), "createview", atomtype_cant, 0);
  class_addmethod(c, asMethod(removeview), "removeview", atomtype_cant, 0);
  // The attribute called "db" is stored in the name field; the connection itself, the field called
  // db, is not reachable as an attribute.
  addSymAttr(c, "db", offsetof(Sqlite, name));
  addSymAttr(c, "filename", offsetof(Sqlite, filename));
  addLongAttr(c, "rambased", offsetof(Sqlite, rambased));
  addLongAttr(c, "readonly", offsetof(Sqlite, readonly));
  addLongAttr(c, "log", offsetof(Sqlite, log));
  class_register(ps_nobox, c);
  g_database = c;
}

void resultClass() {
  t_class *c = class_new("sqlite_result", asMethod(resultNew), asMethod(resultFree), sizeof(SqliteResult), nullptr, 0);
  class_addmethod(c, asMethod(nextrecord), "nextrecord", atomtype_cant, 0);
  class_addmethod(c, asMethod(resetResult), "reset", atomtype_cant, 0);
  class_addmethod(c, asMethod(clearResult), "clear", atomtype_cant, 0);
  class_addmethod(c, asMethod(numrecords), "numrecords", atomtype_cant, 0);
  class_addmethod(c, asMethod(numfields), "numfields", atomtype_cant, 0);
  class_addmethod(c, asMethod(fieldnamebyindex), "fieldnamebyindex", atomtype_cant, 0);
  class_addmethod(c, asMethod(valuebyindex), "valuebyindex", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_result = c;
}

void viewClass() {
  // No constructor is given, because a view needs an owner; createview allocates it and sets the
  // fields.
  t_class *c = class_new("sqlite_view", nullptr, asMethod(viewFree), sizeof(SqliteView), nullptr, 0);
  class_addmethod(c, asMethod(getresult), "getresult", atomtype_cant, 0);
  addSymAttr(c, "query", offsetof(SqliteView, query));
  class_register(ps_nobox, c);
  g_view = c;
}

}  // namespace

// The rows hold bare pointers made by copyText, so they are released one by one before the vectors
// are emptied. The cursor goes back to 0, or it would point past the rows of a table that is
// filled again.
void Table::clear() {
  for (auto &row : rows)
    for (char *value : row) delete[] value;
  rows.clear();
  names.clear();
  cursor = 0;
}

void sqlite_initclass() {
  // g_database is set by the last of the three calls below, so it stands for the other two classes
  // as well, and a second call does nothing.
  if (g_database) return;
  // SQLite accepts this setting only before the library is initialized, so it comes before any
  // connection is opened.
  sqlite3_config(SQLITE_CONFIG_SERIALIZED);
  // The result and view classes come first, since a database allocates objects of both.
  resultClass();
  viewClass();
  databaseClass();
}

// Null until sqlite_initclass has run, which makes an execstring that wants rows fail rather than
// allocate from a missing class.
t_object *result_new() { return g_result ? static_cast<t_object *>(resultNew()) : nullptr; }

// The class is compared before the cast, so an object of another kind gives null instead of having
// its memory read as a table.
Table *tableOf(t_object *result) {
  if (!result || !g_result || object_class(result) != g_result) return nullptr;
  return reinterpret_cast<SqliteResult *>(result)->table;
}

}  // namespace zel::stores
