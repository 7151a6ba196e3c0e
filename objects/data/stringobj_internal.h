// What the string box and the "string." operators share: their symbols, the
// framework's per-object records, the locked form of an operator's "bang"
// and the UTF-8 character walks.
#pragma once

#include <string>
#include <vector>

#include "objects/data/data_internal.h"

namespace zel::data::text {

struct Symbols {
  t_symbol *incount, *outcount, *inlets, *outlets, *freefn, *stringproc, *dictproc, *arrayproc, *length,
      *stringwrap, *helpname;
};
const Symbols &tsyms();

t_stringobj_inlet *inletRecord(t_object *x, long index);
t_stringobj_outlet *outletRecord(t_object *x, long index);
long inletCount(t_object *x);
long outletCount(t_object *x);
long classIncount(t_object *x);
long classOutcount(t_object *x);
t_systhread_mutex objectMutex(t_object *x);

// The framework's locks over the class's counts (or the object's own
// records when the class stores none), taken for one scope; released early
// with unlock(). Slots past the counts stay null.
class Locked {
 public:
  explicit Locked(t_object *x);
  ~Locked() { unlock(); }
  void unlock();
  t_string *in(long i) const { return i < base_ ? slots_[i] : nullptr; }
  t_string *out(long i) const { return base_ + i < size_ ? slots_[base_ + i] : nullptr; }
  // Text of input i, or null when the inlet is missing or holds no text.
  const char *text(long i) const;
  // Replaces input i's text while the other locks stay held: its read lock
  // is let go for the write and taken again (the object mutex is held).
  void replaceInput(long i, const char *text);

  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  t_object *x_;
  t_string *fixed_[STRINGOBJ_LOCK_SLOTS] = {};
  t_string **slots_;
  long base_, size_;
  bool held_ = true;
};

// Sends outlet record i's name from its outlet (after the locks are gone).
void sendOutput(t_object *x, long i);

// The text of atoms as the input path renders them (flags 0x182); empty
// when there are none.
std::string render(long count, const t_atom *atoms);

// UTF-8 characters by lead bytes: a bad lead byte counts as one byte.
long charLength(const char *p);
// Byte offsets of every character start, and the text's byte length last.
void charStarts(const char *text, std::vector<size_t> &starts);

void internalsFirstHalf();
void internalsSecondHalf();

}  // namespace zel::data::text
