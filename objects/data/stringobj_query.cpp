// Operators that answer questions about a text: string.length, string.indexof,
// string.compare (and string.change), string.startswith (string.endswith,
// string.contains) and string.passcmp. Each "bang" reads its inputs and fills
// its outputs under the framework's locks and sends after releasing them.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace {

// ---- string.length

void *lengthNew() {
  t_strop *x = opAlloc(ps_string_length);
  if (!x) return nullptr;
  // The length leaves through a number outlet made here, so the framework is asked for one string
  // inlet and no string outlets.
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 1, 0);
  return x;
}

// Counts characters, not bytes, so "é" gives 1. A missing text gives 0, the same as an empty one.
void lengthBang(t_strop *x) {
  t_atom_long n = 0;
  {
    Locked l(&x->ob);
    if (const char *t = l.text(0)) n = (t_atom_long)charset_utf8_count(t, nullptr);
  }
  zel::outlet::sendInt(x->outlet, n);
}

void lengthClear(t_strop *x) { clearInput(x, 0); }

void lengthAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "length out");
}

// ---- string.indexof

void *indexofNew() {
  t_strop *x = opAlloc(ps_string_indexof);
  if (!x) return nullptr;
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 2, 0);
  return x;
}

// The left inlet holds the text to look for and the right inlet the text to search. If either is
// missing, -1 is sent.
void indexofBang(t_strop *x) {
  // Both texts are copied under the lock so that the search itself can run after its release, when
  // the inputs may already be changing.
  std::string pattern, text;
  bool present = false;
  {
    Locked l(&x->ob);
    present = l.text(0) && l.text(1);
    if (present) {
      pattern = l.text(0);
      text = l.text(1);
    }
  }
  zel::outlet::sendInt(x->outlet, present ? stringobj_indexof_impl(text.c_str(), pattern.c_str(), 0) : -1);
}

void indexofAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "index out");
}

// ---- string.compare, string.change

void *compareNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // Both operators share this constructor, and the flag separates them from here on: change also
  // needs a string outlet for the text it passes on.
  x->flag = s == ps_string_change ? 1 : 0;
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 2, x->flag ? 1 : 0);
  long leading = attr_args_offset(argc, argv);
  // Arguments before the first attribute become the text of the right inlet; the attributes are
  // applied once that is done.
  setInput(&x->ob, 1, leading, argv);
  attr_args_process(x, argc, argv);
  return x;
}

// Returns the difference of the first unequal bytes, or 0 if the texts are equal. A shorter text
// sorts first: "ab" against "abc" gives 0 - 99 = -99. Folding covers ASCII letters only, so "A"
// against "a" gives -32 without it and 0 with it.
int foldedCompare(const char *a, const char *b, bool fold) {
  for (;; ++a, ++b) {
    // Read as unsigned so that bytes of multibyte characters sort after ASCII whatever the sign of
    // char.
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (fold) {
      if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
      if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    }
    // Equal bytes that are both zero end the loop here, so neither text is read past its
    // terminator.
    if (ca != cb || !ca) return ca - cb;
  }
}

// For compare, the number tells how the two inputs relate. For change, the right inlet serves as
// memory of the last text: sending "x" twice gives 1 and the text, then 0 and no text.
void compareBang(t_strop *x) {
  t_atom_long e = 0;
  bool changed = false;
  {
    Locked l(&x->ob);
    const char *a = l.text(0), *b = l.text(1);
    if (x->flag) {
      t_string *o = l.out(0);
      if (a && b && o) {
        // Decided before the right input is overwritten below; afterwards the two would always be
        // equal.
        changed = std::strcmp(a, b) != 0;
        if (changed) string_replace_nolock(o, a);
        l.replaceInput(1, a);
        e = changed ? 1 : 0;
      }
    } else if (a && b) {
      int c = foldedCompare(a, b, x->casemode != 0);
      // With cmpmode set, the signed difference is passed on, so 0 means equal. Without it, 1
      // means equal.
      e = x->cmpmode ? c : c == 0 ? 1 : 0;
    }
  }
  // The number goes out first and the text follows, so a receiver already knows the result when
  // the text arrives.
  zel::outlet::sendInt(x->outlet, e);
  if (changed) sendOutput(&x->ob, 0);
}

void compareAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "string in");
  else if (!x->flag)
    assistf(dst, "1 if identical, 0 if different");
  else
    assistf(dst, "%s", arg == 0 ? "string out if changed" : "1 if different, 0 if identical");
}

// ---- string.startswith, string.endswith (1), string.contains (2)

void *startswithNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // The typed name selects the test once, at creation; startswithBang and the help texts then read
  // just the mode.
  x->mode = s == ps_string_endswith ? 1 : s == ps_string_contains ? 2 : 0;
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 2, 0);
  if (argc > 0) setInputText(&x->ob, 1, render(argc, argv));
  return x;
}

void startswithBang(t_strop *x) {
  t_atom_long r = 0;
  {
    Locked l(&x->ob);
    const char *t = l.text(0), *c = l.text(1);
    // An empty comparison text answers 0 in all modes instead of matching everything.
    size_t n = c ? std::strlen(c) : 0;
    if (t && n > 0) {
      size_t len = std::strlen(t);
      // The tests work on bytes. For the end test, len >= n is checked first so that the pointer
      // cannot fall before the start: "ab" against "cab" stops at 2 >= 3.
      if (x->mode == 0)
        r = std::strncmp(t, c, n) == 0;
      else if (x->mode == 1)
        r = len >= n && std::memcmp(t + len - n, c, n) == 0;
      else
        r = std::strstr(t, c) != nullptr;
    }
  }
  zel::outlet::sendInt(x->outlet, r);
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

// ---- string.passcmp

const char *kInvalid = "##invalid##";

void *passcmpNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->patterns = linklist_new();
  for (long i = 0; i < argc && x->patterns; ++i) {
    std::string text = render(1, argv + i);
    // An empty argument is stored as the marker so that pattern k keeps belonging to outlet k.
    if (t_string *p = string_new(text.empty() ? kInvalid : text.c_str())) linklist_append(x->patterns, p);
  }
  x->npatterns = x->patterns ? (t_atom_long)linklist_getsize(x->patterns) : 0;
  if (x->patterns) linklist_readonly(x->patterns, 1);
  // Comes after the patterns are built because their count fixes the number of outlets, plus one
  // for "no match".
  stringobj_setupobject_direct(&x->ob, 1, (long)x->npatterns + 1);
  return x;
}

void passcmpFree(t_strop *x) {
  if (x->patterns) freeobject(reinterpret_cast<t_object *>(x->patterns));
  x->patterns = nullptr;
}

// The first pattern that is a prefix of the text wins, so a longer pattern has to be given before
// a shorter one it starts with.
void passcmpBang(t_strop *x) {
  long n = (long)x->npatterns, selected = n;
  {
    Locked l(&x->ob);
    const char *t = l.text(0);
    if (t) {
      bool inputEmpty = !*t || std::strcmp(t, "emptystring") == 0;
      for (long k = 0; k < n; ++k) {
        const char *p = string_getptr(static_cast<t_string *>(linklist_getindex(x->patterns, k)));
        if (!p || std::strcmp(p, kInvalid) == 0) continue;
        // Empty patterns are handled apart, since comparing zero bytes would match any text.
        bool match = (!*p || std::strcmp(p, "emptystring") == 0) ? inputEmpty
                                                                  : std::strncmp(t, p, std::strlen(p)) == 0;
        if (match) {
          selected = k;
          break;
        }
      }
      // The text is written only to the string of the chosen outlet; the others keep what they
      // held.
      if (t_string *o = l.out(selected)) string_replace_nolock(o, t);
    }
  }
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

// Binds the attribute directly to the field at this offset, with no getter or setter. The field
// must be a single byte wide, as the type is ps_char.
void addAttrChar(t_class *c, const char *name, const char *label, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_char, 0, nullptr, nullptr, (long)offset));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_onoff);
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
}

}  // namespace

namespace zel::data::text {

void registerQueryOperators() {
  const short G = atomtype_gimme, C = atomtype_cant;
  finish(opClass({"string.length", asMethod(lengthNew), nullptr, 0, 1, 0, kRefuse, {}}),
         {{asMethod(lengthBang), "bang", kNone},
          {asMethod(lengthClear), "clear", kNone},
          {asMethod(lengthAssist), "assist", C}},
         {});
  finish(opClass({"string.indexof", asMethod(indexofNew), nullptr, 0, 2, 0, kRefuse, {}}),
         {{asMethod(indexofBang), "bang", kNone}, {asMethod(indexofAssist), "assist", C}}, {});
  // Registered as two classes, not as an alias, because change has one string outlet and compare
  // has none.
  for (const char *name : {"string.compare", "string.change"}) {
    t_class *c = opClass(
        {name, asMethod(compareNew), nullptr, G, 2, std::strcmp(name, "string.change") == 0 ? 1 : 0, kRefuse, {}});
    // Only compare gets these attributes, as the change branch of compareBang reads neither of
    // them.
    if (c && std::strcmp(name, "string.compare") == 0) {
      addAttrChar(c, "cmpmode", "Use Alphabetic Comparison", offsetof(t_strop, cmpmode));
      addAttrChar(c, "casemode", "Compare Case-Insensitively", offsetof(t_strop, casemode));
    }
    finish(c, {{asMethod(compareBang), "bang", kNone}, {asMethod(compareAssist), "assist", C}}, {});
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
  finish(opClass({"string.passcmp", asMethod(passcmpNew), asMethod(passcmpFree), G, 0, 0, kRefuse, {}}),
         {{asMethod(passcmpBang), "bang", kNone}, {asMethod(passcmpAssist), "assist", C}}, {});
}

}  // namespace zel::data::text
