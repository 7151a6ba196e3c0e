// A snapshot list's entries in their flat form: the keys and values of a
// container, its snapshot and the snapshot's payload in one block, in store
// order, each dictionary an item that opens the items after it. Three
// dictionaries of a few keys take about ten times the memory of these items,
// and most entries are only kept, saved and read.

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "parameters/snapshot_internal.h"
#include "zel/host/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::snapshots {

struct FlatItem {
  t_symbol *key;
  t_atom value;  // a_type kOpens: the dictionary of the next a_w.w_long items
};

struct FlatEntry {
  t_symbol *id;
  t_symbol *name;
  t_symbol *fileid;
  long count;
  FlatItem items[1];
};

namespace {

constexpr short kOpens = 0x7ff0;
constexpr short kText = 0x7ff1;  // a string: its text in the next a_w.w_long items
// The levels a kept container makes compact (container, snapshot, payload,
// the payload's first level) and the most keys a compact one has: deeper or
// larger dictionaries are plain clones, and such entries stay dictionaries.
constexpr int kCompactLevels = 4;
constexpr long kCompactKeys = 16;

t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }
void freeDict(t_dictionary *d) {
  if (d) object_free(d);
}

struct Collect {
  std::vector<FlatItem> *items;
  int level;
  bool ok;
};

bool collect(t_dictionary *d, int level, std::vector<FlatItem> &items);

// A string value: its text in the items after it, ended by a zero.
void addText(std::vector<FlatItem> &items, t_symbol *key, const char *text) {
  if (!text) text = "";
  const size_t length = std::strlen(text) + 1;
  const size_t slots = (length + sizeof(FlatItem) - 1) / sizeof(FlatItem);
  t_atom mark;
  mark.a_type = kText;
  mark.a_w.w_long = (t_atom_long)slots;
  const size_t at = items.size();
  items.push_back({key, mark});
  items.resize(at + 1 + slots);
  std::memcpy(static_cast<void *>(&items[at + 1]), text, length);
}

// How many items after this one belong to it.
long spanOf(const FlatItem &i) {
  return i.value.a_type == kOpens || i.value.a_type == kText ? (long)i.value.a_w.w_long : 0;
}

long collectEntry(t_dictionary_entry *e, void *arg) {
  auto *c = static_cast<Collect *>(arg);
  if (!c->ok) return 0;
  // Values the dictionary does not own, or objects other than dictionaries,
  // are kept as they are.
  const t_atom &v = e->value;
  if (e->flags != 0) {
    c->ok = false;
    return 0;
  }
  switch (v.a_type) {
    case atomtype_long:
    case atomtype_float:
    case atomtype_sym:
      c->items->push_back({e->key, v});
      return 0;
    case atomtype_obj: {
      t_object *o = v.a_w.w_obj;
      if (o && object_classname(o) == ps_string) {
        addText(*c->items, e->key, string_getptr(reinterpret_cast<t_string *>(o)));
        return 0;
      }
      if (!o || object_classname(o) != ps_dictionary || c->level + 1 >= kCompactLevels) {
        c->ok = false;
        return 0;
      }
      const size_t at = c->items->size();
      t_atom opens;
      opens.a_type = kOpens;
      opens.a_w.w_long = 0;
      c->items->push_back({e->key, opens});
      if (!collect(reinterpret_cast<t_dictionary *>(o), c->level + 1, *c->items)) {
        c->ok = false;
        return 0;
      }
      (*c->items)[at].value.a_w.w_long = (t_atom_long)(c->items->size() - at - 1);
      return 0;
    }
    default:
      c->ok = false;
      return 0;
  }
}

bool collect(t_dictionary *d, int level, std::vector<FlatItem> &items) {
  if (dictionary_getentrycount(d) > kCompactKeys) return false;
  Collect c{&items, level, true};
  zel::dictionary::eachEntryReading(d, collectEntry, &c);
  return c.ok;
}

// The dictionary of the items; compact as a kept container's, else shaped
// as dictionary_clone makes its copies.
t_dictionary *build(const FlatItem *from, const FlatItem *to, bool compact) {
  t_dictionary *d = dictionary_new_hashsize(compact ? 1 : 0);
  if (!d) return nullptr;
  while (from < to) {
    t_zel_err err = KERR_NONE;
    if (from->value.a_type == kOpens) {
      const FlatItem *end = from + 1 + from->value.a_w.w_long;
      t_dictionary *sub = build(from + 1, end, compact);
      err = sub ? dictionary_appenddictionary(d, from->key, asObject(sub)) : (t_zel_err)KERR_GENERIC;
      if (err != KERR_NONE) freeDict(sub);
      from = end;
    } else if (from->value.a_type == kText) {
      t_string *text = string_new(reinterpret_cast<const char *>(from + 1));
      t_atom a;
      atom_setobj(&a, text);
      err = text ? dictionary_appendatom(d, from->key, &a) : (t_zel_err)KERR_GENERIC;
      if (err != KERR_NONE && text) object_free(text);
      from += 1 + spanOf(*from);
    } else {
      err = dictionary_appendatom(d, from->key, &from->value);
      ++from;
    }
    if (err != KERR_NONE) {
      freeDict(d);
      return nullptr;
    }
  }
  return d;
}

// The items of the container's "snapshot" dictionary, or false.
bool snapshotItems(const FlatEntry *f, const FlatItem **from, const FlatItem **to) {
  for (const FlatItem *i = f->items, *end = f->items + f->count; i < end; i += 1 + spanOf(*i)) {
    if (i->value.a_type == kOpens && i->key == ps_snapshot) {
      *from = i + 1;
      *to = i + 1 + i->value.a_w.w_long;
      return true;
    }
  }
  return false;
}

t_symbol *idOf(t_dictionary *container) {
  t_symbol *id = nullptr;
  if (dictionary_getsym(container, ps_ID, &id) == KERR_NONE && id) return id;
  return ps_;
}

}  // namespace

FlatEntry *flat_from(t_dictionary *container) {
  if (!container) return nullptr;
  // Read first: reading a string as a symbol turns it into one, as it
  // would in the container.
  t_symbol *id = idOf(container);
  t_object *s = nullptr;
  t_dictionary *snapshot = nullptr;
  if (dictionary_getdictionary(container, ps_snapshot, &s) == KERR_NONE && s)
    snapshot = reinterpret_cast<t_dictionary *>(s);
  t_symbol *name = snapshot ? snapshot_getname(snapshot) : nullptr;
  t_symbol *fileid = snapshot ? snapshot_getfileid(snapshot) : ps_;
  std::vector<FlatItem> items;
  try {
    if (!collect(container, 0, items)) return nullptr;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  const size_t bytes = offsetof(FlatEntry, items) + (items.empty() ? 1 : items.size()) * sizeof(FlatItem);
  auto *f = static_cast<FlatEntry *>(sysmem_newptr((t_ptr_size)bytes));
  if (!f) return nullptr;
  f->id = id;
  f->name = name;
  f->fileid = fileid;
  f->count = (long)items.size();
  for (size_t i = 0; i < items.size(); ++i) f->items[i] = items[i];
  return f;
}

void flat_free(FlatEntry *f) { sysmem_freeptr(f); }

t_dictionary *flat_container(const FlatEntry *f) { return f ? build(f->items, f->items + f->count, true) : nullptr; }

t_dictionary *flat_snapshot(const FlatEntry *f, bool compact) {
  const FlatItem *from = nullptr, *to = nullptr;
  return f && snapshotItems(f, &from, &to) ? build(from, to, compact) : nullptr;
}

t_symbol *flat_id(const FlatEntry *f) { return f->id; }
t_symbol *flat_name(const FlatEntry *f) { return f->name; }
t_symbol *flat_fileid(const FlatEntry *f) { return f->fileid; }

}  // namespace zel::snapshots
