// What the string box and the "string." operators share: the framework's
// per-object records, the locked form of an operator's "bang" and the UTF-8
// character walks.
#pragma once

#include <string>
#include <vector>

#include "objects/data/data_internal.h"
#include "objects/data/value_framework_internal.h"

namespace zel::data::text {

t_stringobj_inlet *inletRecord(t_object *x, long index);
t_stringobj_outlet *outletRecord(t_object *x, long index);
long inletCount(t_object *x);
long outletCount(t_object *x);
long classIncount(t_object *x);
long classOutcount(t_object *x);
using value::objectMutex;

// The text family's lock record, for the shared lock and its holder.
struct TextKind {
  using Value = t_string;
  static constexpr long Slots = STRINGOBJ_LOCK_SLOTS;
  static void rdlock(t_string *s) { string_rdlock(s); }
  static void wrlock(t_string *s) { string_wrlock(s); }
  static void rdunlock(t_string *s) { string_rdunlock(s); }
  static void wrunlock(t_string *s) { string_wrunlock(s); }
  static long outbase(t_object *x) { return stringobj_lockrecord_outbase(x); }
  static long size(t_object *x) { return stringobj_lockrecord_size(x); }
  static void lock(t_object *x, t_string **r, long in, long out) { stringobj_lock_direct(x, r, in, out); }
  static void unlock(t_object *x, t_string **r) { stringobj_unlock(x, r); }
};

// The framework's locks over the class's counts (or the object's own
// records when the class stores none), taken for one scope; released early
// with unlock(). Slots past the counts stay null.
class Locked : public value::LockRecord<TextKind> {
 public:
  explicit Locked(t_object *x);
  void unlock() { release(); }
  // Text of input i, or null when the inlet is missing or holds no text.
  const char *text(long i) const;
  // Replaces input i's text while the other locks stay held: its read lock
  // is let go for the write and taken again (the object mutex is held).
  void replaceInput(long i, const char *text);
};

// Sends outlet record i's name from its outlet (after the locks are gone).
void sendOutput(t_object *x, long i);

// The "bang" of an operator that makes output 0 from input 0: fill(out,
// text) under the locks when both are there, then output 0 sent.
template <typename Fill>
void fillFromText(t_object *x, Fill fill) {
  {
    Locked l(x);
    const char *t = l.text(0);
    t_string *o = l.out(0);
    if (t && o) fill(o, t);
  }
  sendOutput(x, 0);
}

// The text of atoms as the input path renders them (flags 0x182); empty
// when there are none.
std::string render(long count, const t_atom *atoms);

// UTF-8 characters by lead bytes: a bad lead byte counts as one byte.
long charLength(const char *p);
// Byte offsets of every character start, and the text's byte length last.
void charStarts(const char *text, std::vector<size_t> &starts);

}  // namespace zel::data::text
