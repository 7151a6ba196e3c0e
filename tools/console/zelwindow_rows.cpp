// The model's rows: the add-rows step that joins partial lines, the tables
// of classes, patchers and objects that have posted, deleting rows and the
// console text. Main thread. Invariant: the pending row, when shown, is
// also among the rows; when not shown, only the pending slot owns it.

#include <algorithm>

#include "tools/console/reveal.h"
#include "tools/console/zelwindow.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace zel::console {

namespace {

t_symbol *key(t_object *x) { return reinterpret_cast<t_symbol *>(x); }

bool inTable(t_hashtab *table, t_object *x) {
  t_atom_long v = 0;
  return hashtab_lookuplong(table, key(x), &v) == 0;
}

// A pending line never shown is dropped with its row.
void dropPending(ZelwindowState *s) {
  if (s->pending && !s->pending->shown) postrow_free(s->pending);
  s->pending = nullptr;
}

void show(t_zelwindow *x, Postrow *row) {
  row->shown = 1;
  zelwindow_add(x, row);
}

// Joins the row into the pending line; on a failed join the row stands alone.
void join(t_zelwindow *x, Postrow *row) {
  ZelwindowState *s = x->state;
  if (postrow_appendtext(s->pending, row)) {
    postrow_free(row);
    return;
  }
  show(x, row);
}

bool addEndline(t_zelwindow *x, Postrow *row, t_object *object) {
  ZelwindowState *s = x->state;
  if (s->pending && object == postrow_existingobject(s->pending)) {
    join(x, row);
    if (!s->pending->shown) show(x, s->pending);
    s->pending = nullptr;
    return true;
  }
  dropPending(s);
  show(x, row);
  return true;
}

bool addPartial(t_zelwindow *x, Postrow *row) {
  ZelwindowState *s = x->state;
  bool changed = false;
  const unsigned flags = row->flags;
  if (flags & postflag_continue) {
    if (s->pending) {
      join(x, row);
      changed = true;
    } else {
      s->pending = row;
    }
    row = nullptr;
  }
  if ((flags & postflag_show) && s->pending && !s->pending->shown) {
    show(x, s->pending);
    changed = true;
  }
  postrow_free(row);  // neither ends nor continues a line
  return changed;
}

bool addRow(t_zelwindow *x, Postrow *row) {
  ZelwindowState *s = x->state;
  t_object *object = postrow_existingobject(row);
  if (row->flags & postflag_endline) return addEndline(x, row, object);
  if ((row->flags & postflag_sameobject) && s->pending && object != postrow_existingobject(s->pending)) {
    dropPending(s);
    show(x, row);
    return true;
  }
  return addPartial(x, row);
}

// A named patcher enters the table only once the model hears its "free".
void hashPatcher(t_zelwindow *x, t_object *object) {
  t_object *patcher = object_patcher(object);
  if (!patcher) return;
  t_symbol *name = object_attr_getsym(patcher, ps_name);
  if (!name || name == ps_ || inTable(x->state->patchers, patcher)) return;
  if (object_attach_byptr_register(x, patcher, ps_nobox) == 0)
    hashtab_storelong(x->state->patchers, key(patcher), 1);
}

void hash(t_zelwindow *x, Postrow *row) {
  t_object *object = postrow_existingobject(row);
  if (!object || !row->refclass) return;
  t_atom_long count = 0;
  hashtab_lookuplong(x->state->classes, row->refclass, &count);
  hashtab_storelong(x->state->classes, row->refclass, count + 1);
  hashPatcher(x, object);
  // The serial tells a later reader whether the address still holds it.
  hashtab_storelong(x->state->objects, key(object), (t_atom_long)row->serial);
}

void unhash(t_zelwindow *x, Postrow *row) {
  if (!postrow_existingobject(row) || !row->refclass) return;
  t_atom_long count = 0;
  if (hashtab_lookuplong(x->state->classes, row->refclass, &count) != 0) return;
  if (count <= 1)
    hashtab_chuckkey(x->state->classes, row->refclass);
  else
    hashtab_storelong(x->state->classes, row->refclass, count - 1);
}

}  // namespace

bool zelwindow_addrows(t_zelwindow *x, Postrow **rows, long count) {
  bool changed = false;
  for (long i = 0; i < count; ++i)
    if (rows[i] && addRow(x, rows[i])) changed = true;
  return changed;
}

void zelwindow_add(t_zelwindow *x, Postrow *row) {
  x->state->rows.push_back(row);
  hash(x, row);
}

void zelwindow_delete(t_zelwindow *x, Postrow *const *rows, long count) {
  static t_ptr_int zeros[2] = {0, 0};
  ZelwindowState *s = x->state;
  for (long i = 0; i < count; ++i) {
    auto found = std::find(s->rows.begin(), s->rows.end(), rows[i]);
    if (found == s->rows.end()) continue;
    Postrow *row = *found;
    s->rows.erase(found);
    unhash(x, row);
    if (row == s->pending) s->pending = nullptr;
    postrow_free(row);
  }
  object_notify(x, ps_clear, zeros);
}

juce::String zelwindow_gettext(Postrow *const *rows, long count) {
  juce::MemoryOutputStream out(2048);
  for (long i = 0; i < count; ++i) {
    const Postrow *row = rows[i];
    if (row->name && row->name->s_name[0]) out << row->name->s_name << ": ";
    out << row->text << "\n";
  }
  return out.toUTF8();
}

}  // namespace zel::console
