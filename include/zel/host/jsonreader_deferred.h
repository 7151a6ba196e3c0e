// A document read with some of its arrays left as text, for the patcher
// loader: the whole text is checked as jsonreader_parse_len checks it, but
// the object elements of the arrays named are dropped once read, their
// places kept, and read again one at a time by whoever makes things of
// them, so that the parsed document never holds them all at once. Main
// thread; the text must outlive the reader's use of it.
#pragma once

#include "zel/jsonreader.h"

struct _dictionary;

extern "C" {

// jsonreader_parse_len, except that the object elements of the arrays held
// by keys[0..count) (at most 2) in the object held by `outer` in the
// top-level object are not kept: those arrays keep only their other
// elements. A document that holds such a key twice is read whole instead.
// The same codes and messages as jsonreader_parse_len.
t_zel_err jsonreader_parse_deferred(t_jsonreader *x, const char *text, t_atom_long length, t_symbol *outer,
                                    long count, t_symbol **keys, t_atom *result);
// The object elements left as text under key, or -1 when the last parse
// left none there (a plain parse, another key, a document read whole).
long jsonreader_deferred_count(t_jsonreader *x, t_symbol *key);
// Element i of them, read anew: 0 with *result an object atom holding its
// dictionary, which the caller frees; -1 without memory or for a bad index.
t_zel_err jsonreader_deferred_get(t_jsonreader *x, t_symbol *key, long index, t_atom *result);
// Makes the reader findable by the dictionary of `outer` while the things
// of its elements are made; the latest published reader is found first.
// KERR_OUTOFMEM when it cannot be.
t_zel_err jsonreader_deferred_publish(t_jsonreader *x);
void jsonreader_deferred_unpublish(t_jsonreader *x);
// The published reader whose outer dictionary is d, else null.
t_jsonreader *jsonreader_deferred_of(struct _dictionary *d);

}  // extern "C"
