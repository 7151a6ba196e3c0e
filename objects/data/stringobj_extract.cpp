// Operators that take part of a text: string.split, string.index (and
// string.at), string.substring (string.sub, string.slice), string.remove and
// string.trim (string.trimstart, string.trimend). Each "bang" reads its inputs
// and fills its outputs under the framework's locks and sends after releasing
// them.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace {

// ---- string.split

void *splitNew(t_atom_long n) { return numberOpAlloc(ps_string_split, n, 2); }

// The split point counts characters and is clamped to the text: "hello" with 2 gives "he" and
// "llo", a negative point puts everything in the right part, and one past the end puts all counted
// characters in the left.
void splitBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *t = l.text(0);
    t_string *left = l.out(0), *right = l.out(1);
    if (t && left && right) {
      std::vector<size_t> st;
      charStarts(t, st);
      long n = (long)st.size() - 1;
      long k = x->a < 0 ? 0 : x->a > n ? n : (long)x->a;
      string_replace_nolock(right, t + st[k]);
      string_clear_nolock(left);
      string_append_len_nolock(left, t, (t_atom_long)st[k]);
    }
  }
  // The right part goes out first, so that a receiver of the left part can already rely on the
  // right one. Both are sent even if the block above wrote nothing, and then carry their earlier
  // text.
  sendOutput(&x->ob, 1);
  sendOutput(&x->ob, 0);
}

void splitAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "string in");
  else
    assistf(dst, "%s", arg == 0 ? "string < of split point" : "string >= of split point");
}

// ---- string.index, string.at

void *indexNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = numberOpAlloc(s, argc > 0 ? atom_getlong(argv) : 0, 1);
  if (!x) return nullptr;
  x->outlet = outlet_new(x, nullptr);
  return x;
}

void indexBang(t_strop *x) {
  t_symbol *element = nullptr;
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    // One walk to the character: no table of positions for a long text.
    long n = x->a < 0 ? (long)charset_utf8_count(t, nullptr) : 0;
    // A negative position counts back from the end: -1 in "abc" becomes 2. The character count is
    // needed only for that, so it is not made for other positions.
    long i = (long)(x->a < 0 ? x->a + n : x->a);
    size_t at = 0;
    long k = 0;
    while (k < i && t[at] && charset_utf8_char_bytelength(t + at) > 0) {
      at += (size_t)charLength(t + at);
      ++k;
    }
    // bytes stays 0 when the position lies outside the text: past the end k stops short of i or
    // stands at the nul, and k cannot equal a negative i. Then no element is sent and the whole
    // text is copied unchanged.
    long bytes = k == i && i >= 0 && charset_utf8_char_bytelength(t + at) > 0 ? charLength(t + at) : 0;
    if (bytes > 0) element = charSymbol(t + at, bytes);
    string_clear_nolock(o);
    string_append_len_nolock(o, t, (t_atom_long)at);
    string_append_nolock(o, t + at + bytes);
  });
  // Sent here rather than in the callback, so that no lock is held while receivers run.
  if (element) outlet_anything(x->outlet, element, 0, nullptr);
}

void indexAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : "position in string to extract (0-based)");
  else
    assistf(dst, "%s", arg == 0 ? "indexed element of the string" : "string with indexed element removed");
}

// ---- string.substring, string.sub, string.slice (mode 1)

void *substringNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_slice ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 2, 1);
  x->a = argc > 0 ? atom_getlong(argv) : 0;
  if (argc > 1) {
    x->b = atom_getlong(argv + 1);
    x->flag = 1;
  }
  return x;
}

// The right inlet takes the indices; messages and texts there are ignored.
t_atom_long substringAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_strop *>(ob);
  if (proxy_getinlet(&x->ob) != 1) return stringobj_atomproc_default(&x->ob, count, atoms, kind);
  if (kind < STRINGOBJ_KIND_INT || kind > STRINGOBJ_KIND_LIST || count <= 0 || !atoms) return 0;
  x->a = atom_getlong(atoms);
  // One number sets the start and drops any earlier end index, so 2 means from character 2 to the
  // last. Nothing is output here; the new indices take effect at the next bang.
  x->flag = count > 1 ? 1 : 0;
  if (count > 1) x->b = atom_getlong(atoms + 1);
  return 0;
}

void substringBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    Chars c(t);
    long n = c.count();
    if (n > 0) {
      bool slice = x->mode == 1;
      // A start beyond the last character is held at the last, and a negative one counts from the
      // end but not past the first: with five characters 9 becomes 4, -2 becomes 3 and -9 becomes
      // 0.
      long s = (long)std::min<t_atom_long>(x->a, n - 1);
      long i = s >= 0 ? s : n + std::max<long>(s, -n);
      long e = n - 1;
      if (x->flag) {
        // The end is included for a substring and left out for a slice, so on "hello" the indices
        // 1 3 give "ell" or "el". For a slice an end of 0 means through the last character.
        long f = (long)std::min<t_atom_long>(x->b, n - 1);
        long m = slice && f == 0 ? n : f >= 0 ? f : n + std::max<long>(f, -n);
        e = slice ? m - 1 : m;
      }
      if (i > e) {
        // An end before the start reverses a substring: 3 1 on "hello" gives "lle". Characters are
        // appended one by one so that multi-byte ones keep their byte order. A slice gives the
        // empty text instead.
        if (!slice)
          for (long k = i; k >= e; --k) string_append_len_nolock(o, c.at(k), (t_atom_long)c.bytes(k));
      } else {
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
  intin(x, 2);
  intin(x, 1);
  stringobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

void removeBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    Chars c(t);
    long n = c.count();
    if (n > 0) {
      // Both indices are included and may come in either order: on "hello" 1 3 and 3 1 both give
      // "ho". An end of 0 means no end, so just the start character goes; a negative end counts as
      // index 0.
      long s = x->a <= 0 ? 0 : (long)std::min<t_atom_long>(x->a, n - 1);
      long e = x->b == 0 ? s : x->b < 0 ? 0 : (long)std::min<t_atom_long>(x->b, n - 1);
      long lo = std::min(s, e), hi = std::max(s, e);
      string_append_len_nolock(o, t, (t_atom_long)c.span(0, lo));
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

// ---- string.trim, string.trimstart (1), string.trimend (2)

void *trimNew(t_symbol *s, long, t_atom *) { return modeNew(s, "string.trimstart", "string.trimend", 1, 1); }

void trimBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    size_t begin = 0, end = std::strlen(t);
    // Only ASCII bytes are tested, so no byte of a multi-byte UTF-8 character is taken for a space
    // and the backward walk cannot cut one apart.
    auto space = [](char ch) { return (unsigned char)ch < 0x80 && charset_isspace((unsigned char)ch); };
    if (x->mode != 2)
      while (begin < end && space(t[begin])) ++begin;
    // Both walks stop where begin meets end, so a text of nothing but spaces gives the empty text.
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

}  // namespace

namespace zel::data::text {

void registerExtractOperators() {
  const short G = atomtype_gimme, L = atomtype_deflong, C = atomtype_cant;
  finish(opClass({"string.split", asMethod(splitNew), nullptr, L, 1, 2, kRefuse, {}}),
         {{asMethod(splitBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(splitAssist), "assist", C}},
         {});
  finish(opClass({"string.index", asMethod(indexNew), nullptr, G, 1, 1, kRefuse, {"string.at"}}),
         {{asMethod(indexBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(indexAssist), "assist", C}},
         {"string.at"});
  finish(
      opClass({"string.substring", asMethod(substringNew), nullptr, G, 2, 1, kRefuse, {"string.sub", "string.slice"}}),
      {{asMethod(substringBang), "bang", kNone},
       {asMethod(substringAtomproc), "atomproc", C},
       {asMethod(substringAssist), "assist", C},
       {asMethod(substringHelpname), "helpname", C}},
      {"string.sub", "string.slice"});
  // Made with class_new directly because the constructor takes two typed numbers, where the other
  // classes here pass opClass a single argument type. The counts must match those removeNew gives
  // to stringobj_setupobject_direct.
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
  finish(opClass({"string.trim", asMethod(trimNew), nullptr, G, 1, 1, kRefuse, {"string.trimstart", "string.trimend"}}),
         {{asMethod(trimBang), "bang", kNone},
          {asMethod(trimAssist), "assist", C},
          {asMethod(trimHelpname), "helpname", C}},
         {"string.trimstart", "string.trimend"});
}

}  // namespace zel::data::text
