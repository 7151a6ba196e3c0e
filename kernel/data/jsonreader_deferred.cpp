// Deferring parses: a document whose large arrays (a patcher's boxes and
// cords) are checked with the rest of the text but kept as the places of
// their object elements, each read again when its turn comes. Invariant:
// a deferral that could read differently from a whole parse (a key met
// twice, an outer value that is no object) is dropped and the text read
// whole, so what a caller gets element by element is what the whole parse
// would have held, in the same order.

#include <algorithm>
#include <new>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/json_internal.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/host/jsonreader_deferred.h"
#include "zel/object.h"

namespace zel::json {
namespace {

// The readers published, latest last; main thread.
std::vector<t_jsonreader *> &published() {
  static std::vector<t_jsonreader *> readers;
  return readers;
}

t_dictionary *dictionaryIn(const t_atom &a) {
  if (a.a_type != atomtype_obj || !a.a_w.w_obj || object_classname(a.a_w.w_obj) != ps_dictionary) return nullptr;
  return reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
}

// Whether the parsed document holds, under outer, the very arrays the
// parse left as text; fills the deferral's owner.
bool documentHoldsDeferred(Deferral *d, const t_atom &result) {
  t_dictionary *top = dictionaryIn(result);
  t_object *outer = nullptr;
  if (!top || dictionary_getdictionary(top, d->outer, &outer) != KERR_NONE || !outer) return false;
  auto *owner = reinterpret_cast<t_dictionary *>(outer);
  for (int k = 0; k < d->count; ++k) {
    if (!d->seen[k]) continue;
    t_object *array = nullptr;
    if (dictionary_getatomarray(owner, d->keys[k], &array) != KERR_NONE || array != d->arrays[k]) return false;
  }
  d->owner = owner;
  return true;
}

int keyIndex(const Deferral *d, t_symbol *key) {
  for (int k = 0; k < d->count; ++k)
    if (d->keys[k] == key && d->seen[k]) return k;
  return -1;
}

}  // namespace
}  // namespace zel::json

using namespace zel::json;

extern "C" {

t_zel_err jsonreader_parse_deferred(t_jsonreader *x, const char *text, t_atom_long length, t_symbol *outer,
                                    long count, t_symbol **keys, t_atom *result) {
  if (!x || !text || !result || length < 0 || count < 0 || count > Deferral::kMostKeys || (count && !keys))
    return KERR_GENERIC;
  dropDeferral(x);
  auto *d = new (std::nothrow) Deferral;
  if (!d) return KERR_OUTOFMEM;
  d->outer = outer;
  d->count = (int)count;
  std::copy(keys, keys + count, d->keys);
  d->text = text;
  d->active = true;
  deferralOf(x) = d;
  t_atom kept = *result;
  // No region: the elements read and dropped give their blocks back at once.
  t_zel_err err = parseText(x, text, length, result, false);
  d->active = false;
  if (err != KERR_NONE || d->broken || !documentHoldsDeferred(d, *result)) {
    const bool deferred = std::any_of(d->seen, d->seen + d->count, [](bool s) { return s; });
    dropDeferral(x);
    if (err != KERR_NONE || !deferred) return err;
    if (t_dictionary *top = dictionaryIn(*result)) freeobject(reinterpret_cast<t_object *>(top));
    *result = kept;
    err = parseText(x, text, length, result, true);
  }
  return err;
}

long jsonreader_deferred_count(t_jsonreader *x, t_symbol *key) {
  Deferral *d = x ? deferralOf(x) : nullptr;
  const int k = d ? keyIndex(d, key) : -1;
  return k < 0 ? -1 : (long)d->spans[k].size();
}

t_zel_err jsonreader_deferred_get(t_jsonreader *x, t_symbol *key, long index, t_atom *result) {
  Deferral *d = x ? deferralOf(x) : nullptr;
  const int k = d ? keyIndex(d, key) : -1;
  if (k < 0 || !result || index < 0 || index >= (long)d->spans[k].size()) return KERR_GENERIC;
  const Deferral::Span span = d->spans[k][(size_t)index];
  t_atom value;
  value.a_type = atomtype_nothing;
  value.a_w.w_obj = nullptr;
  t_zel_err err = parseElement(x, d->text + span.start, span.end - span.start, &value);
  if (err == KERR_NONE && !dictionaryIn(value)) {
    if (value.a_type == atomtype_obj && value.a_w.w_obj) freeobject(value.a_w.w_obj);
    err = KERR_GENERIC;
  }
  if (err == KERR_NONE) *result = value;
  return err;
}

t_zel_err jsonreader_deferred_publish(t_jsonreader *x) {
  if (!x) return KERR_GENERIC;
  try {
    published().push_back(x);
  } catch (const std::bad_alloc &) {
    return KERR_OUTOFMEM;
  }
  return KERR_NONE;
}

void jsonreader_deferred_unpublish(t_jsonreader *x) {
  auto &readers = published();
  auto at = std::find(readers.rbegin(), readers.rend(), x);
  if (at != readers.rend()) readers.erase(std::next(at).base());
}

t_jsonreader *jsonreader_deferred_of(t_dictionary *d) {
  if (!d) return nullptr;
  auto &readers = published();
  for (auto at = readers.rbegin(); at != readers.rend(); ++at) {
    Deferral *deferral = deferralOf(*at);
    if (deferral && deferral->owner == d) return *at;
  }
  return nullptr;
}

}  // extern "C"
