// Port arguments of the MIDI box objects: a port name or letter and up to
// two numbers before the attribute arguments. What the objects' common
// set-up needs is published under three bound symbols for the length of
// the creator call only.

#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/midi_internal.h"
#include "zel/zel.h"

namespace {

// Turns typed arguments into a port id and two numbers and passes them to an object's creator.
// getmidiargs separates the leading arguments, resolves a port symbol through sysmidi_parseport,
// reads the numbers, and calls the creator while a Published object holds the symbols. A bad
// number ends the call before anything is bound or created.
constexpr long kTwoNumbers = 2;

bool isPlaceholder(const t_atom *a) {
  if (atom_gettype(a) != atomtype_sym) return false;
  const char *s = atom_getsym(a)->s_name;
  return s[0] == '#' && s[1] >= '0' && s[1] <= '9';
}

// A single lower-case letter gives 1 to 26 and all else gives 0: "c" gives 3, "C" and "cc" give 0.
short letterOf(t_symbol *s) {
  const char *t = s->s_name;
  return t[0] >= 'a' && t[0] <= 'z' && t[1] == '\0' ? (short)(t[0] - 'a' + 1) : 0;
}

// A number argument: a placeholder reads as 1; false for anything but an integer.
bool readNumber(const t_atom *a, t_atom_long *out) {
  if (isPlaceholder(a)) {
    *out = 1;
    return true;
  }
  if (atom_gettype(a) != atomtype_long) return false;
  *out = atom_getlong(a);
  return true;
}

// Binds the three symbols for one creator call and clears them afterwards.
class Published {
 public:
  // The abbreviation and the flag are integers cast to object pointers, so a reader must cast them
  // back and never follow them.
  Published(t_symbol *name, short abbreviation, long matchport) {
    set("##sysmidi_savedportname##", reinterpret_cast<t_object *>(name));
    set("##sysmidi_savedportabbrev##", reinterpret_cast<t_object *>((t_ptr_int)abbreviation));
    set("##sysmidi_matchport##", reinterpret_cast<t_object *>((t_ptr_int)matchport));
  }
  ~Published() {
    for (const char *s : {"##sysmidi_savedportname##", "##sysmidi_savedportabbrev##", "##sysmidi_matchport##"})
      gensym(s)->s_thing = nullptr;
  }
  Published(const Published &) = delete;
  Published &operator=(const Published &) = delete;

 private:
  static void set(const char *s, t_object *value) { gensym(s)->s_thing = value; }
};

long matchportOf(long count, t_atom *atoms) {
  t_dictionary *d = dictionary_new();
  if (!d) return 0;
  attr_args_dictionary(d, count, atoms);
  t_atom_long value = 0;
  dictionary_getlong(d, ps_matchport, &value);
  freeobject(reinterpret_cast<t_object *>(d));
  return value ? 1 : 0;
}

}  // namespace

extern "C" {

// An exact name wins over a letter. A name that matches neither falls back to the first visible
// port with found left at 0, or to -1 when the direction has none. No instance, a null name,
// ps_none and ps_all give 0.
t_atom_long sysmidi_parseport(t_symbol *name, long direction, short *abbreviation, short *found) {
  short ignoredAbbrev = 0, ignoredFound = 0;
  if (!abbreviation) abbreviation = &ignoredAbbrev;
  if (!found) found = &ignoredFound;
  *abbreviation = 0;
  *found = 0;
  if (!sysmidi_getinstance() || !name || name == ps_none || name == ps_all) return 0;
  if (t_midiportinfo *p = sysmidi_nametoport_flags(name, direction, 0)) {
    *abbreviation = p->abbreviation;
    *found = 1;
    return p->id;
  }
  if (name->s_name[0] && !name->s_name[1]) {
    long letter = (unsigned char)name->s_name[0] - 96;
    if (t_midiportinfo *p = letter >= 1 && letter <= 26 ? sysmidi_abbrevtoport(letter, direction) : nullptr) {
      *abbreviation = (short)letter;
      *found = 1;
      return p->id;
    }
  }
  t_midiportinfo *first = sysmidi_indextoport(0, direction);
  return first ? first->id : -1;
}

void *getmidiargs(t_getmidiargs_creator creator, long direction, const char *classname, long count, t_atom *atoms) {
  if (!creator) return nullptr;
  if (count <= 0 || !atoms) return creator(0, 0, 0, 0, 0, 0);
  long leading = attr_args_offset(count, atoms);
  t_atom_long port = 0, numbers[kTwoNumbers] = {0, 0};
  t_symbol *saved = nullptr;
  short savedAbbrev = 0, foundAbbrev = 0, found = 0;
  long next = 0;
  if (leading > 0) {
    if (isPlaceholder(atoms)) {
      // A placeholder is the port only when at least two arguments follow it: "#1 #2 #3" gives
      // port 1 and numbers 1 and 1, while "#1 5" leaves port 0 and gives 1 and 5.
      if (leading > 2) {
        port = 1;
        next = 1;
      }
    } else if (atom_gettype(atoms) == atomtype_sym) {
      saved = atom_getsym(atoms);
      savedAbbrev = letterOf(saved);
      port = sysmidi_parseport(saved, direction, &foundAbbrev, &found);
      next = 1;
    }
  }
  long rest = leading - next;
  // At most two numbers are read, but the creator gets the uncapped count: "a 1 2 3" reads 1 and 2
  // and passes 3.
  long wanted = rest >= 2 ? 2 : rest;
  for (long i = 0; i < wanted; ++i) {
    if (!readNumber(atoms + next + i, numbers + i)) {
      error("%s: bad argument", classname ? classname : "");
      return nullptr;
    }
  }
  long matchport = matchportOf(count, atoms);
  void *made;
  {
    // This block ends before the attributes are processed, so they run with the symbols cleared.
    // What was typed is published even without a match: "c" publishes 3 while foundAbbrev stays 0.
    Published during(saved, savedAbbrev, matchport);
    made = creator(port, numbers[0], numbers[1], (short)rest, foundAbbrev, found);
  }
  if (made) attr_args_process(made, count, atoms);
  return made;
}

}  // extern "C"
