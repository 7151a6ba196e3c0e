// Tables for expressions: a table is an object of the outside class
// "tabledata" bound to its name, whose signed 64-bit entries are reached
// through "gettabhandle" and "getsize". The expression functions that read
// and write tables, and the table read of t[i]. Every index used stays
// inside the table.

#include "zel/expr.h"

#include "objects/message/expr_internal.h"
#include "zel/host/symbols.h"

namespace zel::expr {
namespace {

struct Table {
  t_atom_long *entries = nullptr;
  t_atom_long size = 0;
  bool exists = false;
};

t_object *tableObject(t_symbol *name) {
  t_object *o = name ? name->s_thing : nullptr;
  return o && object_classname(o) == ps_tabledata ? o : nullptr;
}

// The table's entries; a table that left its outputs unset reads as empty.
Table lookup(t_symbol *name) {
  Table t;
  t_atom_long **handle = nullptr;
  t_atom_long size = 0;
  if (table_get(name, &handle, &size) != 0) return t;
  t.exists = true;
  if (handle && *handle && size > 0) {
    t.entries = *handle;
    t.size = size;
  }
  return t;
}

// Index i reduced into the table; a negative index is entry 0.
t_atom_long wrapIndex(t_atom_long i, t_atom_long size) { return i < 0 ? 0 : i % size; }

t_atom_long sumRange(const Table &t, t_atom_long from, t_atom_long to) {
  t_atom_long sum = 0;
  for (t_atom_long k = from; k < to; ++k) sum = wrapAdd(sum, t.entries[k]);
  return sum;
}

// Argument 1 of a table function; posts "<name>: need a table name" and
// sets the result 0 when it is not a symbol.
bool tableName(const char *function, ExValue *argv, ExValue *result, t_expr *x) {
  if (argv[0].type == kSym && argv[0].v.s) return true;
  run_err(x, "%s: need a table name", function);
  setInt(result, 0);
  return false;
}

bool intBounds(const char *function, ExValue *argv, ExValue *result, t_expr *x) {
  if (argv[1].type == kInt && argv[2].type == kInt) return true;
  run_err(x, "%s: boundries have to be int values", function);
  setInt(result, 0);
  return false;
}

t_atom_long interpolated(const Table &t, double index) {
  const t_atom_long whole = exTrunc(index);
  if (whole < 0) return t.entries[0];
  const t_atom_long i = whole % t.size;
  if (i == t.size - 1) return t.entries[i];
  const float step = (float)wrapSub(t.entries[i + 1], t.entries[i]);
  return wrapAdd(t.entries[i], exTrunc(step * (index - (double)whole)));
}

}  // namespace

int zel_ex_tab(t_expr *x, t_symbol *name, const ExValue *index, ExValue *result) {
  const Table t = lookup(name);
  if (!t.exists) {
    run_err(x, "no such table \"%s\"", name ? name->s_name : "");
    setInt(result, 0);
    return 1;
  }
  if (t.size == 0) return setInt(result, 0), 0;
  if (index->type == kInt) {
    if (index->v.i == -1) {
      result->type = kSym;
      result->v.s = name;
    } else {
      setInt(result, t.entries[wrapIndex(index->v.i, t.size)]);
    }
    return 0;
  }
  if (index->type == kFloat) return setInt(result, interpolated(t, index->v.f)), 0;
  run_err(x, "bad argument for table \"%s\"", name->s_name);
  return 1;
}

void ex_size(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (tableName("size", argv, result, x)) setInt(result, lookup(argv[0].v.s).size);
}

void ex_sum(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (!tableName("sum", argv, result, x)) return;
  const Table t = lookup(argv[0].v.s);
  setInt(result, sumRange(t, 0, t.size));
}

void ex_avg(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (!tableName("avg", argv, result, x)) return;
  const Table t = lookup(argv[0].v.s);
  setInt(result, t.size ? sumRange(t, 0, t.size) / t.size : 0);
}

namespace {

// The entries from max(from, 0) up to before to (-1 or past the end: the end).
t_atom_long clippedSum(const Table &t, t_atom_long from, t_atom_long to) {
  const t_atom_long start = from < 0 ? 0 : from;
  const t_atom_long end = to == -1 || to > t.size ? t.size : to;
  return start < end ? sumRange(t, start, end) : 0;
}

}  // namespace

void ex_Sum(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (!tableName("Sum", argv, result, x) || !intBounds("Sum", argv, result, x)) return;
  setInt(result, clippedSum(lookup(argv[0].v.s), argv[1].v.i, argv[2].v.i));
}

void ex_Avg(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (!tableName("Avg", argv, result, x) || !intBounds("Avg", argv, result, x)) return;
  const t_atom_long from = argv[1].v.i, to = argv[2].v.i;
  if (from >= to) return setInt(result, 0);
  // The distance may exceed 64 signed bits; the quotient never does.
  const __int128 sum = clippedSum(lookup(argv[0].v.s), from, to);
  setInt(result, (t_atom_long)(sum / ((__int128)to - (__int128)from)));
}

void ex_store(long, ExValue *argv, ExValue *result, t_expr *x) {
  if (!tableName("store", argv, result, x)) return;
  if (argv[1].type != kInt || argv[2].type != kInt) {
    run_err(x, "store: arguments have to be integer");
    return setInt(result, 0);
  }
  const Table t = lookup(argv[0].v.s);
  if (t.size > 0) {
    t.entries[wrapIndex(argv[1].v.i, t.size)] = argv[2].v.i;
    table_dirty(argv[0].v.s);
  }
  setInt(result, argv[2].v.i);
}

}  // namespace zel::expr

extern "C" {

long table_get(t_symbol *s, t_atom_long ***hp, t_atom_long *sp) {
  t_object *o = zel::expr::tableObject(s);
  if (!o) return -1;
  object_method(o, ps_gettabhandle, hp);
  object_method(o, ps_getsize, sp);
  return 0;
}

long table_dirty(t_symbol *s) {
  t_object *o = zel::expr::tableObject(s);
  if (!o) return -1;
  object_notify(o, ps_modified, nullptr);
  return 0;
}

void *tabfromhandle(t_handle, long) { return nullptr; }

}  // extern "C"
