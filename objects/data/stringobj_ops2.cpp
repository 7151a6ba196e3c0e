// The second half of the "string." operators: replace, substring, remove,
// startswith, trim, toupper, frombytes, prepend and passcmp, and
// "array.join", which renders an array's elements into one text.

#include <algorithm>
#include <cstring>

#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace {

// Both mask bits are set for the classes here that take only text; array.join passes just the
// dictionary bit, so that arrays can reach its arrayproc.
constexpr long kRefuse = STRINGOBJ_REFUSE_DICTIONARY | STRINGOBJ_REFUSE_ARRAY;
constexpr short kNone = kNoArgs;

// Writes a creation argument into the text of inlet i. Constructors call it after
// stringobj_setupobject_direct, and if inletRecord finds no record the text is dropped silently.
void setInputText(t_object *x, long i, const std::string &text) {
  if (t_stringobj_inlet *r = inletRecord(x, i)) string_replace(r->string, text.c_str());
}

// The characters of a text: byte offsets of each start, the byte length last.
struct Chars {
  // The text is borrowed, not copied, so the offsets hold only while the string stays unchanged.
  // The bang methods therefore build and use a Chars inside the locked section. For "éa" the
  // starts are 0, 2, 3: two characters, the first of them two bytes long.
  explicit Chars(const char *t) : text(t) { charStarts(t, starts); }
  long count() const { return (long)starts.size() - 1; }
  // Passing count() is allowed: the last entry is the byte length, so the result points at the
  // terminator and reads as an empty string.
  const char *at(long i) const { return text + starts[i]; }
  size_t bytes(long i) const { return starts[i + 1] - starts[i]; }
  // Bytes of characters [from, to).
  size_t span(long from, long to) const { return starts[to] - starts[from]; }
  const char *text;
  std::vector<size_t> starts;
};

// ---- string.replace, string.replaceall

void *replaceNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // One constructor serves both names. Symbols are interned, so comparing pointers is enough to
  // tell which name was typed.
  x->mode = s == ps_string_replaceall ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 3, 1);
  // One atom goes to each inlet, so a search text with spaces has to arrive as a single symbol.
  // Arguments after the second are ignored.
  if (argc > 0) setInputText(&x->ob, 1, render(1, argv));
  if (argc > 1) setInputText(&x->ob, 2, render(1, argv + 1));
  return x;
}

// Copies the stretch before a match, then the replacement, and carries on after the match. With
// "aXbX", search "X" and replacement "--", mode 1 gives "a--b--" and mode 0 gives "a--bX".
void replaceBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *t = l.text(0), *find = l.text(1), *with = l.text(2);
    t_string *o = l.out(0);
    if (t && o) {
      // The position counts characters, not bytes, which is why it is passed to Chars below and
      // not added to t. A missing search text counts as no match, and the input is copied through
      // unchanged.
      t_atom_long p = find ? stringobj_indexof_impl(t, find, 0) : -1;
      if (p < 0) {
        string_replace_nolock(o, t);
      } else {
        Chars c(t);
        // Measured in characters to match p and begin; a byte length would skip too far after a
        // search text such as "é".
        long findLength = (long)charset_utf8_count(find, nullptr);
        long begin = 0;
        string_clear_nolock(o);
        while (p >= 0) {
          string_append_len_nolock(o, c.at(begin), (t_atom_long)c.span(begin, (long)p));
          string_append_nolock(o, with ? with : "");
          begin = (long)p + findLength;
          // The search resumes in the source text behind the match, so inserted text is never
          // searched again: replacing "a" by "aa" still ends.
          p = x->mode == 1 ? stringobj_indexof_impl(t, find, begin) : -1;
        }
        // When the last match ends the text, begin equals count() and there is no tail to copy.
        if (begin < c.count()) string_append_nolock(o, c.at(begin));
      }
    }
  }
  // Sent after the block has released the locks, so that objects downstream can send back into
  // this one while the output is being delivered.
  sendOutput(&x->ob, 0);
}

void replaceAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : arg == 1 ? "search string" : "replacement string");
  else
    assistf(dst, "string out");
}

void replaceHelpname(t_strop *x, char *dst) { assistf(dst, "%s", x->mode ? "string.replaceall" : "string.replace"); }

// ---- string.substring, string.sub, string.slice (mode 1)

void *substringNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_slice ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 2, 1);
  // A missing first index means 0. The flag records whether an end index was given, since 0 is
  // itself a valid value for b.
  x->a = argc > 0 ? atom_getlong(argv) : 0;
  if (argc > 1) {
    x->b = atom_getlong(argv + 1);
    x->flag = 1;
  }
  return x;
}

// The right inlet takes the indices; messages and texts there are ignored.
t_atom_long substringAtomproc(t_strop *x, long count, t_atom *atoms, long kind) {
  if (proxy_getinlet(&x->ob) != 1) return stringobj_atomproc_default(&x->ob, count, atoms, kind);
  // Messages of other kinds, and empty ones, leave the stored indices as they are.
  if (kind < STRINGOBJ_KIND_INT || kind > STRINGOBJ_KIND_LIST || count <= 0 || !atoms) return 0;
  x->a = atom_getlong(atoms);
  // A single index clears the flag, so an earlier end index no longer applies and the range runs
  // to the end of the text again. The new indices are stored here without producing output.
  x->flag = count > 1 ? 1 : 0;
  if (count > 1) x->b = atom_getlong(atoms + 1);
  return 0;
}

// Turns the two indices into a range of characters i to e, both inclusive. Negative indices count
// back from the end, and values beyond either end are clamped. With "hello" and a = -3 alone, i is
// 5 - 3 = 2 and e is 4, giving "llo".
void substringBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    Chars c(t);
    long n = c.count();
    // An empty text has no last index to clamp to, so the cleared output is left empty.
    if (n > 0) {
      bool slice = x->mode == 1;
      long s = (long)std::min<t_atom_long>(x->a, n - 1);
      // The inner max stops a far negative index at the first character: with n = 5, an index of
      // -9 becomes 5 - 5 = 0.
      long i = s >= 0 ? s : n + std::max<long>(s, -n);
      long e = n - 1;
      if (x->flag) {
        long f = (long)std::min<t_atom_long>(x->b, n - 1);
        // For a slice the end is exclusive and 0 stands for the end of the text, so a = 1, b = 3
        // on "hello" gives "el". For a substring the end is inclusive, and the same indices give
        // "ell".
        long m = slice && f == 0 ? n : f >= 0 ? f : n + std::max<long>(f, -n);
        e = slice ? m - 1 : m;
      }
      // A start behind the end makes a substring run backwards, character by character so that
      // multibyte characters stay whole: 2 and 1 on "hello" give "le". A slice stays empty in this
      // case.
      if (i > e) {
        if (!slice)
          for (long k = i; k >= e; --k) string_append_len_nolock(o, c.at(k), (t_atom_long)c.bytes(k));
      } else {
        // The characters are contiguous in the source, so one append with their byte length copies
        // the whole range.
        string_append_len_nolock(o, c.at(i), (t_atom_long)c.span(i, e + 1));
      }
    }
  });
}

void substringAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  bool slice = x->mode == 1;
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : slice ? "slice indices (0-based)" : "subsstring indices (0-based)");
  else
    assistf(dst, "%s", slice ? "sliced string out" : "substring out");
}

void substringHelpname(t_strop *x, char *dst) {
  assistf(dst, "%s", x->mode ? "string.slice" : "string.substring");
}

// ---- string.remove

void *removeNew(t_atom_long start, t_atom_long end) {
  t_strop *x = opAlloc(ps_string_remove);
  if (!x) return nullptr;
  x->a = start;
  x->b = end;
  // The number inlets are created from right to left, 2 before 1, and before the framework sets up
  // its own part of the object.
  intin(x, 2);
  intin(x, 1);
  stringobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

// Keeps what lies before and after an inclusive range of characters. With "hello", 1 and 3 leave
// "ho", and so do 3 and 1, because the bounds are sorted first.
void removeBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    Chars c(t);
    long n = c.count();
    if (n > 0) {
      // A start below 0 counts as 0 and one past the end as the last character; unlike in
      // substringBang, negative values do not count from the end.
      long s = x->a <= 0 ? 0 : (long)std::min<t_atom_long>(x->a, n - 1);
      // An end of 0 means "just the start character", so 2 and 0 on "hello" give "helo". A
      // negative end stands for the first character: 2 and -1 remove positions 0 to 2 and leave
      // "lo".
      long e = x->b == 0 ? s : x->b < 0 ? 0 : (long)std::min<t_atom_long>(x->b, n - 1);
      long lo = std::min(s, e), hi = std::max(s, e);
      string_append_len_nolock(o, t, (t_atom_long)c.span(0, lo));
      // hi is at most n - 1, so hi + 1 is at most n, where at() yields the empty tail.
      string_append_nolock(o, c.at(hi + 1));
    }
  });
}

void removeAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : arg == 1 ? "remove start index (0-based)" : "remove end index (0-based)");
  else
    assistf(dst, "string out");
}

// ---- string.startswith, string.endswith (1), string.contains (2)

void *startswithNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_endswith ? 1 : s == ps_string_contains ? 2 : 0;
  // The result is a plain number, so its outlet is made here and the framework is asked for no
  // string outlets.
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 2, 0);
  // All arguments are rendered into one comparison text, unlike in replaceNew, where each atom
  // fills its own inlet.
  if (argc > 0) setInputText(&x->ob, 1, render(argc, argv));
  return x;
}

void startswithBang(t_strop *x) {
  t_atom_long r = 0;
  {
    Locked l(&x->ob);
    const char *t = l.text(0), *c = l.text(1);
    // An empty or missing comparison text leaves the answer at 0 in all three modes; without this
    // test, strncmp and strstr would report a match.
    size_t n = c ? std::strlen(c) : 0;
    if (t && n > 0) {
      size_t len = std::strlen(t);
      // Comparison is by bytes and case-sensitive. For the end test the length check comes first,
      // since t + len - n would otherwise point before the text: "hello" and "llo" compare three
      // bytes from offset 2.
      if (x->mode == 0)
        r = std::strncmp(t, c, n) == 0;
      else if (x->mode == 1)
        r = len >= n && std::memcmp(t + len - n, c, n) == 0;
      else
        r = std::strstr(t, c) != nullptr;
    }
  }
  outlet_int(x->outlet, r);
}

const char *startswithVerb(t_strop *x) {
  return x->mode == 1 ? "ends with" : x->mode == 2 ? "contains" : "starts with";
}

void startswithAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in (string1)" : "comparison string in (string2)");
  else
    assistf(dst, "1 if string1 %s string2, 0 if not", startswithVerb(x));
}

void startswithHelpname(t_strop *x, char *dst) {
  assistf(dst, "%s", x->mode == 1 ? "string.endswith" : x->mode == 2 ? "string.contains" : "string.startswith");
}

// ---- string.trim, string.trimstart (1), string.trimend (2)

void *modeNew(t_symbol *s, const char *one, const char *two, long in, long out) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // two may be null for families with a single variant, so it is tested before gensym sees it.
  x->mode = s == gensym(one) ? 1 : two && s == gensym(two) ? 2 : 0;
  stringobj_setupobject_direct(&x->ob, in, out);
  return x;
}

void *trimNew(t_symbol *s, long, t_atom *) { return modeNew(s, "string.trimstart", "string.trimend", 1, 1); }

// Narrows the byte range [begin, end) from both sides, then copies it once. Mode 1 leaves the end
// alone and mode 2 the start.
void trimBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    size_t begin = 0, end = std::strlen(t);
    // Bytes from 0x80 up belong to multibyte characters and never count as space; trimming one
    // would cut a character in half. Wide Unicode spaces are therefore kept.
    auto space = [](char ch) { return (unsigned char)ch < 0x80 && charset_isspace((unsigned char)ch); };
    if (x->mode != 2)
      while (begin < end && space(t[begin])) ++begin;
    // The lower bound is begin, not 0, so a text made of spaces ends with begin == end and an
    // empty result instead of a negative length.
    if (x->mode != 1)
      while (end > begin && space(t[end - 1])) --end;
    string_clear_nolock(o);
    string_append_len_nolock(o, t + begin, (t_atom_long)(end - begin));
  });
}

void trimAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "trimmed string out");
}

void trimHelpname(t_strop *x, char *dst) {
  assistf(dst, "%s", x->mode == 1 ? "string.trimstart" : x->mode == 2 ? "string.trimend" : "string.trim");
}

// ---- string.toupper, string.tolower (1)

void *toupperNew(t_symbol *s, long, t_atom *) { return modeNew(s, "string.tolower", nullptr, 1, 1); }

// Changes ASCII letters only. Bytes of multibyte characters fall outside both ranges, so "é"
// passes through unchanged and the byte length stays the same.
void toupperBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    std::string s = t;
    for (char &ch : s) {
      if (x->mode == 0 && ch >= 'a' && ch <= 'z') ch = (char)(ch - 'a' + 'A');
      if (x->mode == 1 && ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
    }
    string_replace_nolock(o, s.c_str());
  });
}

void toupperAssist(t_strop *x, void *, long msg, long, char *dst) {
  if (msg == 1)
    assistf(dst, "string in");
  else
    assistf(dst, "%s string out", x->mode ? "lowercase" : "uppercase");
}

void toupperHelpname(t_strop *x, char *dst) { assistf(dst, "%s", x->mode ? "string.tolower" : "string.toupper"); }

// ---- string.frombytes, string.fromutf8 (1), string.fromsymlist and string.fromchars (2)

void *frombytesNew(t_symbol *s, long, t_atom *) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // The last two names share mode 2, which joins atoms as text; modes 0 and 1 read them as
  // numbers.
  x->mode = s == ps_string_fromutf8 ? 1 : s == ps_string_fromsymlist || s == ps_string_fromchars ? 2 : 0;
  stringobj_setupobject_direct(&x->ob, 0, 1);
  return x;
}

// Collects the new text without touching the object's strings, so it can run before the lock is
// taken. Modes 0 and 1 ignore the selector s and turn numbers into bytes.
std::string bytesOf(t_strop *x, t_symbol *s, long argc, t_atom *argv) {
  std::string text;
  if (x->mode == 2) {
    // A message that starts with a word carries that word as its selector, not in argv, so it goes
    // first. Nothing is put between the parts: "foo bar" becomes "foobar".
    if (s) text += s->s_name;
    for (long i = 0; i < argc; ++i) text += render(1, argv + i);
    return text;
  }
  for (long i = 0; i < argc; ++i) {
    // The unsigned type makes the shifts and masks below well defined for negative numbers too.
    auto v = (unsigned long long)atom_getlong(argv + i);
    if (x->mode == 0) {
      // Just the low byte counts: 321 is 0x141 and adds 0x41, "A". A zero byte is skipped, so it
      // cannot end the text early.
      if (v & 0xFF) text += (char)(v & 0xFF);
      continue;
    }
    // A value packs up to four bytes, and n is the position of the highest one that is not zero.
    // 0xC3A9 has n = 2 and adds C3, then A9, which is "é" in UTF-8. Zero adds nothing, and bits
    // above the low 32 are ignored.
    int n = (v & 0xFF000000ULL) ? 4 : (v & 0xFF0000ULL) ? 3 : ((v >> 8) & 0xFF) ? 2 : (v & 0xFF) ? 1 : 0;
    for (int b = n - 1; b >= 0; --b) text += (char)((v >> (8 * b)) & 0xFF);
  }
  return text;
}

// All four value messages end here: the text is built first, then stored under the lock, then sent
// after its release.
void frombytesBuild(t_strop *x, t_symbol *s, long argc, t_atom *argv) {
  std::string text = bytesOf(x, s, argc, argv);
  {
    Locked l(&x->ob);
    if (t_string *o = l.out(0)) {
      string_clear_nolock(o);
      // A zero byte inside a value ends the text there.
      string_append_nolock(o, text.c_str());
    }
  }
  sendOutput(&x->ob, 0);
}

void frombytesAnything(t_strop *x, t_symbol *s, long argc, t_atom *argv) { frombytesBuild(x, s, argc, argv); }
// The selector is replaced by null so that the word "list" does not end up in the text in mode 2.
void frombytesList(t_strop *x, t_symbol *, long argc, t_atom *argv) { frombytesBuild(x, nullptr, argc, argv); }
// A single number is wrapped in an atom on the stack and treated as a list of one; it is used only
// during the call.
void frombytesInt(t_strop *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  frombytesBuild(x, nullptr, 1, &a);
}
// The atom stays a float, so mode 2 renders it as one, while the byte modes read it through
// atom_getlong.
void frombytesFloat(t_strop *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  frombytesBuild(x, nullptr, 1, &a);
}
// Sends the text of the last build again without rebuilding it, as the arguments are not kept.
void frombytesBang(t_strop *x) { sendOutput(&x->ob, 0); }

void frombytesAssist(t_strop *x, void *, long msg, long, char *dst) {
  if (msg == 1)
    assistf(dst, "%s in", x->mode == 0 ? "chars (list)" : x->mode == 1 ? "bytes (list)" : "symbol list");
  else
    assistf(dst, "string out");
}

void frombytesHelpname(t_strop *x, char *dst) {
  assistf(dst, "%s", x->mode == 1 ? "string.fromutf8" : x->mode == 2 ? "string.fromsymlist" : "string.frombytes");
}

// ---- string.prepend, string.append (flag 1)

void *prependNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->flag = s == ps_string_append ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 3, 1);
  // Arguments before the first attribute form the text of the middle inlet.
  long leading = attr_args_offset(argc, argv);
  if (leading > 0) setInputText(&x->ob, 1, render(leading, argv));
  // Attributes come last because the separator setter writes to inlet 2, which has to be set up by
  // then.
  attr_args_process(x, argc, argv);
  return x;
}

// With "a" on the left, "b" in the middle and "-" as separator, prepend gives "a-b" and append
// gives "b-a".
void prependBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *left = l.text(0), *middle = l.text(1), *sep = l.text(2);
    t_string *o = l.out(0);
    // If a text is missing the output string is not rewritten, and the send below delivers what it
    // already holds.
    if (left && middle && sep && o) {
      string_replace_nolock(o, x->flag ? middle : left);
      string_append_nolock(o, sep);
      string_append_nolock(o, x->flag ? left : middle);
    }
  }
  sendOutput(&x->ob, 0);
}

// The separator has no field of its own: it is the text of inlet 2, so the attribute and messages
// to that inlet change the same value.
t_zel_err prependGetSeparator(t_strop *x, void *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  t_stringobj_inlet *r = inletRecord(&x->ob, 2);
  if (!r || !r->string) return KERR_GENERIC;
  // The caller may pass its own atoms or none; memory is allocated only when either the count or
  // the pointer is zero.
  if ((!*count || !*atoms) && atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  // The text is read under the string's own lock, which is held until gensym has turned it into a
  // symbol that can outlive it.
  zel::sys::RwHold read(zel::string::lockOf(r->string), zel::sys::RwHold::Read);
  const char *t = r->string->text;
  // An empty separator is reported as the emptystring symbol, which the setter turns back into an
  // empty text, so a saved value survives being read in again.
  atom_setsym(*atoms, t && *t ? gensym(t) : ps_emptystring);
  *count = 1;
  return KERR_NONE;
}

t_zel_err prependSetSeparator(t_strop *x, void *, long argc, t_atom *argv) {
  std::string text;
  // No atoms and a lone emptystring symbol both mean an empty separator. Otherwise all atoms are
  // rendered into one text before the lock is taken.
  bool empty = argc <= 0 || !argv ||
               (argc == 1 && argv->a_type == atomtype_sym && argv->a_w.w_sym == ps_emptystring);
  if (!empty) text = render(argc, argv);
  Locked l(&x->ob);
  l.replaceInput(2, text.c_str());
  return KERR_NONE;
}

void prependAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  if (msg == 2)
    assistf(dst, "string out");
  else if (arg == 0)
    assistf(dst, "left string in will be %s to the string in the middle inlet", x->flag ? "appended" : "prepended");
  else if (arg == 1)
    assistf(dst, "set string to which to %s", x->flag ? "append" : "prepend");
  else
    assistf(dst, "set separator string (or 'emptystring')");
}

void prependHelpname(t_strop *x, char *dst) { assistf(dst, "%s", x->flag ? "string.append" : "string.prepend"); }

// ---- string.passcmp

const char *kInvalid = "##invalid##";

// Makes one pattern per argument and one string outlet per pattern, plus a last outlet for texts
// that match none.
void *passcmpNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->patterns = linklist_new();
  for (long i = 0; i < argc && x->patterns; ++i) {
    std::string text = render(1, argv + i);
    // An argument that renders to nothing still gets an entry, a marker that passcmpBang skips.
    // Dropping it would shift the outlets of the patterns behind it.
    if (t_string *p = string_new(text.empty() ? kInvalid : text.c_str())) linklist_append(x->patterns, p);
  }
  // Counted from the list and not from argc, so the number of outlets agrees with the patterns
  // that were really stored. It must be known before the outlets are set up.
  x->npatterns = x->patterns ? (t_atom_long)linklist_getsize(x->patterns) : 0;
  if (x->patterns) linklist_readonly(x->patterns, 1);
  stringobj_setupobject_direct(&x->ob, 1, (long)x->npatterns + 1);
  return x;
}

void passcmpFree(t_strop *x) {
  if (x->patterns) freeobject(reinterpret_cast<t_object *>(x->patterns));
  x->patterns = nullptr;
}

// Tries the patterns in order and sends the text to the outlet of the first that matches as a
// prefix. With patterns "ab" and "abc", the text "abcd" leaves through outlet 0.
void passcmpBang(t_strop *x) {
  // The index n, one past the last pattern, is the outlet for "no match" and is what remains if
  // the loop finds nothing.
  long n = (long)x->npatterns, selected = n;
  {
    Locked l(&x->ob);
    const char *t = l.text(0);
    if (t) {
      bool inputEmpty = !*t || std::strcmp(t, "emptystring") == 0;
      for (long k = 0; k < n; ++k) {
        const char *p = string_getptr(static_cast<t_string *>(linklist_getindex(x->patterns, k)));
        if (!p || std::strcmp(p, kInvalid) == 0) continue;
        // An empty pattern would be a prefix of any text, so it is made to match only an empty
        // input. The word "emptystring" stands for empty on both sides.
        bool match = (!*p || std::strcmp(p, "emptystring") == 0) ? inputEmpty
                                                                  : std::strncmp(t, p, std::strlen(p)) == 0;
        if (match) {
          selected = k;
          break;
        }
      }
      if (t_string *o = l.out(selected)) string_replace_nolock(o, t);
    }
  }
  // If no input text was present, this sends from the last outlet what that outlet's string
  // already holds.
  sendOutput(&x->ob, selected);
}

void passcmpAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) {
    assistf(dst, "string in");
  } else if (arg < x->npatterns) {
    const char *p = x->patterns ? string_getptr(static_cast<t_string *>(linklist_getindex(x->patterns, arg))) : nullptr;
    assistf(dst, "string out if comparison matches '%s'", p ? p : "string");
  } else {
    assistf(dst, "string out if there are no matches");
  }
}

// ---- array.join

void *joinNew() {
  t_strop *x = opAlloc(ps_array_join);
  if (!x) return nullptr;
  x->elements = atomarray_new(0, nullptr);
  // With this flag the array owns the objects inside its atoms and frees them along with itself,
  // which fits the cloned atoms that joinTake stores.
  if (x->elements) atomarray_flags(x->elements, ATOMARRAY_FLAG_FREECHILDREN);
  systhread_mutex_new(&x->elementsLock, 0);
  stringobj_setupobject_direct(&x->ob, 2, 1);
  return x;
}

void joinFree(t_strop *x) {
  if (x->elements) freeobject(reinterpret_cast<t_object *>(x->elements));
  x->elements = nullptr;
  if (x->elementsLock) systhread_mutex_free(x->elementsLock);
  x->elementsLock = nullptr;
}

// Renders the stored elements with the separator of inlet 1 between them. An array without
// elements gives an empty text, which is still sent.
void joinBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *sep = l.text(1);
    t_string *o = l.out(0);
    if (sep && o && x->elements && x->elementsLock) {
      string_clear_nolock(o);
      // elementsLock is taken inside the object's lock. Other code that needs both must keep this
      // order, or two threads can block each other.
      systhread_mutex_lock(x->elementsLock);
      long count = 0;
      t_atom *atoms = nullptr;
      atomarray_getatoms(x->elements, &count, &atoms);
      for (long i = 0; i < count; ++i) {
        string_append_nolock(o, render(1, atoms + i).c_str());
        // The separator goes between elements, not after the last: three elements get two
        // separators.
        if (i + 1 < count) string_append_nolock(o, sep);
      }
      systhread_mutex_unlock(x->elementsLock);
    }
  }
  sendOutput(&x->ob, 0);
}

// Replaces the stored elements with clones of the given atoms and sends the joined text at once.
// Null atoms count as an empty array.
void joinTake(t_strop *x, long count, t_atom *atoms) {
  if (!x->elements || !x->elementsLock) return;
  systhread_mutex_lock(x->elementsLock);
  atomarray_setatoms_clone(x->elements, atoms ? count : 0, atoms);
  // Released before joinBang, which takes this lock itself after the object's lock.
  systhread_mutex_unlock(x->elementsLock);
  joinBang(x);
}

// A message to the right inlet takes the default path and sets the separator; one to the left
// inlet is taken as the elements.
t_atom_long joinAtomproc(t_strop *x, long count, t_atom *atoms, long kind) {
  if (proxy_getinlet(&x->ob) == 1) return stringobj_atomproc_default(&x->ob, count, atoms, kind);
  joinTake(x, count, atoms);
  return 0;
}

void joinArrayproc(t_strop *x, t_object *array) {
  if (proxy_getinlet(&x->ob) == 1 || !isArrayValue(array)) return;
  auto *a = reinterpret_cast<t_atomarray *>(array);
  long count = 0;
  t_atom *copy = nullptr;
  // A clone of the atoms (and their nested values) under the array's lock.
  atomarray_rdlock(a);
  t_atomarray *clone = reinterpret_cast<t_atomarray *>(object_clone(array));
  atomarray_rdunlock(a);
  if (!clone) return;
  // copy points into the clone, so the clone may be freed only after joinTake has made its own
  // copy of the atoms.
  atomarray_getatoms(clone, &count, &copy);
  joinTake(x, count, copy);
  freeobject(reinterpret_cast<t_object *>(clone));
}

// Empties the separator text in inlet 1 under the object's mutex; the stored elements stay.
void joinClear(t_strop *x) {
  t_systhread_mutex m = objectMutex(&x->ob);
  if (m) systhread_mutex_lock(m);
  if (t_stringobj_inlet *r = inletRecord(&x->ob, 1)) string_clear(r->string);
  if (m) systhread_mutex_unlock(m);
}

void joinAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "array in" : "separator string in");
  else
    assistf(dst, "string out");
}

}  // namespace

namespace zel::data::text {

// Registers the classes of this half. Alias names are given twice, to opClass and to finish, and
// the two lists have to agree with the names that the constructors compare against.
void internalsSecondHalf() {
  const short G = atomtype_gimme, L = atomtype_deflong, C = atomtype_cant;
  finish(opClass({"string.replace", asMethod(replaceNew), nullptr, G, 3, 1, kRefuse, {"string.replaceall"}}),
         {{asMethod(replaceBang), "bang", kNone},
          {asMethod(replaceAssist), "assist", C},
          {asMethod(replaceHelpname), "helpname", C}},
         {"string.replaceall"});
  finish(
      opClass({"string.substring", asMethod(substringNew), nullptr, G, 2, 1, kRefuse, {"string.sub", "string.slice"}}),
      {{asMethod(substringBang), "bang", kNone},
       {asMethod(substringAtomproc), "atomproc", C},
       {asMethod(substringAssist), "assist", C},
       {asMethod(substringHelpname), "helpname", C}},
      {"string.sub", "string.slice"});
  // Set up without opClass because its constructor takes two whole numbers (L, L) instead of a
  // symbol and an atom list.
  if (t_class *c = class_new("string.remove", asMethod(removeNew), nullptr, sizeof(t_strop), nullptr, L, L, 0)) {
    stringobj_setupclass(c, 1, 1, kRefuse);
    opClassRegister(c, {"string.remove"});
    finish(c,
           {{asMethod(removeBang), "bang", kNone},
            {asMethod(opIn1), "in1", atomtype_long},
            {asMethod(opIn2), "in2", atomtype_long},
            {asMethod(removeAssist), "assist", C}},
           {});
  }
  finish(opClass({"string.startswith",
                  asMethod(startswithNew),
                  nullptr,
                  G,
                  2,
                  0,
                  kRefuse,
                  {"string.endswith", "string.contains"}}),
         {{asMethod(startswithBang), "bang", kNone},
          {asMethod(startswithAssist), "assist", C},
          {asMethod(startswithHelpname), "helpname", C}},
         {"string.endswith", "string.contains"});
  finish(opClass({"string.trim", asMethod(trimNew), nullptr, G, 1, 1, kRefuse, {"string.trimstart", "string.trimend"}}),
         {{asMethod(trimBang), "bang", kNone},
          {asMethod(trimAssist), "assist", C},
          {asMethod(trimHelpname), "helpname", C}},
         {"string.trimstart", "string.trimend"});
  finish(opClass({"string.toupper", asMethod(toupperNew), nullptr, G, 1, 1, kRefuse, {"string.tolower"}}),
         {{asMethod(toupperBang), "bang", kNone},
          {asMethod(toupperAssist), "assist", C},
          {asMethod(toupperHelpname), "helpname", C}},
         {"string.tolower"});
  // Set up by hand: no input methods but "inletinfo", its own four builders.
  finish(opClass({"string.frombytes",
                  asMethod(frombytesNew),
                  nullptr,
                  G,
                  0,
                  1,
                  0x7F,
                  {"string.fromutf8", "string.fromsymlist", "string.fromchars"}}),
         {{asMethod(frombytesAnything), "anything", G},
          {asMethod(frombytesList), "list", G},
          {asMethod(frombytesInt), "int", atomtype_long},
          {asMethod(frombytesFloat), "float", atomtype_float},
          {asMethod(frombytesBang), "bang", kNone},
          {asMethod(frombytesAssist), "assist", C},
          {asMethod(frombytesHelpname), "helpname", C}},
         {"string.fromutf8", "string.fromsymlist", "string.fromchars"});
  // The attribute is added between opClass and finish, and only if the class was created.
  if (t_class *c = opClass({"string.prepend", asMethod(prependNew), nullptr, G, 3, 1, kRefuse, {"string.append"}})) {
    class_addattr(c,
                  attribute_new("separator", ps_atom, 0, asMethod(prependGetSeparator), asMethod(prependSetSeparator)));
    finish(c,
           {{asMethod(prependBang), "bang", kNone},
            {asMethod(prependAssist), "assist", C},
            {asMethod(prependHelpname), "helpname", C}},
           {"string.append"});
  }
  // Both counts are 0 here because the number of outlets depends on the arguments; passcmpNew sets
  // the real counts for each object.
  finish(opClass({"string.passcmp", asMethod(passcmpNew), asMethod(passcmpFree), G, 0, 0, kRefuse, {}}),
         {{asMethod(passcmpBang), "bang", kNone}, {asMethod(passcmpAssist), "assist", C}}, {});
  finish(opClass({"array.join", asMethod(joinNew), asMethod(joinFree), 0, 2, 1, STRINGOBJ_REFUSE_DICTIONARY, {}}),
         {{asMethod(joinBang), "bang", kNone},
          {asMethod(joinAtomproc), "atomproc", C},
          {asMethod(joinArrayproc), "arrayproc", C},
          {asMethod(joinAssist), "assist", C},
          {asMethod(joinClear), "clear", kNone}},
         {});
}

}  // namespace zel::data::text
