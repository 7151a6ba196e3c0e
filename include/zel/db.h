/* Database access: SQL databases opened, queried and walked through the
   "sqlite" and "sqlite_result" classes, whose methods db_init binds once.
   Calls run on the caller's thread and take no lock of their own; the
   connections themselves are serialized. Rows and columns count from 0;
   every value is text (null for SQL NULL). */
#ifndef ZEL_DB_H
#define ZEL_DB_H

#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef t_object t_database;
typedef t_object t_db_result;
typedef t_object t_db_view;

/* db_open_ext flag: open the file read-only. */
enum { DB_OPEN_FLAGS_READONLY = 1 };

/* Binds the methods; without the classes every bound call does nothing and
   gives 0 or null. Start-up calls it once. */
ZEL_API void db_init(void);

/* Frees what *db holds, then opens the named database on a file (null: one
   in memory). 0, or -1 with *db null. */
ZEL_API t_zel_err db_open(t_symbol *dbname, const char *fullpath, t_database **db);
ZEL_API t_zel_err db_open_ext(t_symbol *dbname, const char *fullpath, t_database **db, long flags);
/* Frees the database and its views; *db becomes null. 0. */
ZEL_API t_zel_err db_close(t_database **db);

/* Runs one statement. A non-null *result is freed first; the new result
   belongs to the caller (object_free). 0, or -1 (also for a null
   database). */
ZEL_API t_zel_err db_query_direct(t_database *db, t_db_result **result, const char *sql);
/* Runs one statement with values (texts, integers, floats) bound to its
   "?" places in order; the only safe form for text from outside. */
ZEL_API t_zel_err db_query_bound(t_database *db, t_db_result **result, const char *sql, t_atomarray *values);
/* printf-formats the statement into 4096 bytes and runs it; -1 with
   "DB: Query Overrun!" in the program log when it does not fit, 0 for a null
   database. The format and its values are pasted into SQL: they must be
   program text and trusted identifiers, never anything a user typed. */
ZEL_API t_zel_err db_query(t_database *db, t_db_result **result, const char *sql, ...);
/* db_query with the database's "log" off for the run (restored after). */
ZEL_API t_zel_err db_query_silent(t_database *db, t_db_result **result, const char *sql, ...);
/* 0 with the id of the last inserted row. */
ZEL_API t_zel_err db_query_getlastinsertid(t_database *db, long *id);
/* Creates the table when missing, its key the singular (final "s" dropped)
   with "_id". -1 for a name of 256 bytes or more. Trusted names only. */
ZEL_API t_zel_err db_query_table_new(t_database *db, const char *tablename);
/* Adds a column quietly (an existing column logs nothing). Trusted names. */
ZEL_API t_zel_err db_query_table_addcolumn(t_database *db, const char *tablename, const char *columnname,
                                           const char *columntype, const char *flags);

/* The method's answer; the database must not be null. */
ZEL_API t_zel_err db_transaction_start(t_database *db);
ZEL_API t_zel_err db_transaction_end(t_database *db);
ZEL_API t_zel_err db_transaction_flush(t_database *db);

/* A view of the query (none for null or empty text), owned by the
   database. 0, or -1 when none was made. */
ZEL_API t_zel_err db_view_create(t_database *db, const char *sql, t_db_view **view);
/* Removes the view when both are given; *view becomes null. 0. */
ZEL_API t_zel_err db_view_remove(t_database *db, t_db_view **view);
/* The view's current result, owned by the view. -1 for a null out pointer. */
ZEL_API t_zel_err db_view_getresult(t_db_view *view, t_db_result **result);
ZEL_API t_zel_err db_view_setquery(t_db_view *view, t_symbol *newquery);

/* The next record's value texts (one per field, owned by the result), or
   null after the last and for a null result. */
ZEL_API char **db_result_nextrecord(t_db_result *result);
ZEL_API void db_result_reset(t_db_result *result);
ZEL_API void db_result_clear(t_db_result *result);
ZEL_API long db_result_numrecords(t_db_result *result);
ZEL_API long db_result_numfields(t_db_result *result);
/* Null for a column outside the result. */
ZEL_API char *db_result_fieldname(t_db_result *result, long fieldindex);
/* The value text, owned by the result; null for SQL NULL and for a row or
   column outside the result. */
ZEL_API char *db_result_string(t_db_result *result, long recordindex, long fieldindex);
/* The leading number of the value; 0 for a null value. */
ZEL_API long db_result_long(t_db_result *result, long recordindex, long fieldindex);
ZEL_API float db_result_float(t_db_result *result, long recordindex, long fieldindex);
/* The value read as "YYYY-MM-DD hh:mm:ss" in seconds; 0 when null. */
ZEL_API t_ptr_uint db_result_datetimeinseconds(t_db_result *result, long recordindex, long fieldindex);

/* The seconds of a date text (fields it lacks are 0), also stored in
   *seconds; 0 and nothing stored for text that is no date. */
ZEL_API t_ptr_uint db_util_stringtodate(const char *string, t_ptr_uint *date);
/* Writes "YYYY-MM-DD hh:mm:ss" into string (at least 20 bytes); its length. */
ZEL_API long db_util_datetostring(const t_ptr_uint date, char *string);
/* Stores the records under "sqlresult": an array of dictionaries, field name
   to value text (null values as empty text). 0, or -1 for a null argument. */
ZEL_API t_zel_err db_result_to_dictionary(t_db_result *result, t_dictionary *d);

ZEL_END_DECLS

#endif
