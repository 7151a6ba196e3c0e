// What the JSON reader and writer share.
#pragma once

#include <vector>

#include "zel/zel_types.h"

struct _dictionary;
typedef struct _jsonreader t_jsonreader;

namespace zel::json {

// What a deferring parse (jsonreader_deferred.cpp) keeps of the arrays it
// leaves as text: the arrays held by `keys` in the object held by `outer`
// in the top-level object. Their object elements are read, so that the
// text is checked as a whole, and dropped, their places kept; what else
// they hold stays in them.
struct Deferral {
  static constexpr int kMostKeys = 2;
  struct Span {
    t_atom_long start, end;
  };
  t_symbol *outer = nullptr;
  t_symbol *keys[kMostKeys] = {};
  int count = 0;
  std::vector<Span> spans[kMostKeys];
  // The arrays the parse made for the keys, by which the document is
  // checked to hold them; a key met twice there breaks the deferral.
  t_object *arrays[kMostKeys] = {};
  bool seen[kMostKeys] = {};
  bool broken = false;
  // On while the whole text is read, off while its elements are.
  bool active = false;
  const char *text = nullptr;
  struct _dictionary *owner = nullptr;
};

// Whether a value text of n bytes reads as a special atom: ";", ",", "$1"
// to "$9", or "$" with a digit 1 to 9 and then anything but such a digit.
// Fills *a with it when a is given.
bool specialAtom(const char *s, t_atom_long n, t_atom *a);

// The body of jsonreader_parse_len (jsonreader.cpp); regions off keeps
// every record a system allocation, for a parse that frees as it goes.
t_zel_err parseText(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result, bool regions);
// An element of a deferred document (jsonreader_deferred.cpp) parsed alone,
// with the key cache the reader keeps for them.
t_zel_err parseElement(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result);
// The reader's deferral (null for a plain parse), and its freeing.
Deferral *&deferralOf(t_jsonreader *x);
void dropDeferral(t_jsonreader *x);

// Texts from this length on get dictionaries sized by their colons, and
// from the second length on room for their keys made in blocks.
constexpr t_atom_long kSizedLength = 250000;
constexpr t_atom_long kPooledLength = 16384;
// Texts from this length on are read into records carved from a region
// (kernel/sys/sysmem_internal.h): made at once, mostly freed at once.
constexpr t_atom_long kRegionFrom = 32 * 1024;
// The most keys a dictionary of such a text is given room for in its block.
constexpr t_atom_long kMostKeysGuessed = 4096;

// What a scan from each "{" of a text finds when it follows the braces
// (quotes not considered) to the matching "}" or the end: the colons met
// one level inside, or that the nesting below the brace went past ten
// levels. One pass over the text answers for every brace, so sizing costs
// the same however deep the document.
class BraceCensus {
 public:
  BraceCensus() = default;
  ~BraceCensus();
  BraceCensus(const BraceCensus &) = delete;
  BraceCensus &operator=(const BraceCensus &) = delete;

  // Counts the braces of length bytes (a NUL ends the text earlier); false
  // when memory runs out.
  bool build(const char *text, t_atom_long length);
  bool ready() const { return ready_; }
  // The colons one level inside the "{" at pos, or -1 when the nesting
  // went deeper than ten levels below it; *all, when given, receives the
  // colons however deep. Positions are asked in rising order.
  t_atom_long colonsAt(t_atom_long pos, t_atom_long *all = nullptr);
  // The same for a position asked in any order.
  t_atom_long colonsOf(t_atom_long pos) const;

 private:
  bool grow();

  struct Brace {
    t_atom_long position;
    t_atom_long colons;
    bool deep;  // the nesting went past ten levels below it
  };
  Brace *braces_ = nullptr;
  t_atom_long count_ = 0;
  t_atom_long room_ = 0;
  t_atom_long cursor_ = 0;
  bool ready_ = false;
};

}  // namespace zel::json
