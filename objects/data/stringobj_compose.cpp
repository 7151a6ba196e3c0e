// Operators that build a text from others: string.concat, string.prepend (and
// string.append), string.rotate, string.reverse and string.replace (and
// string.replaceall). Each "bang" reads its inputs and fills its outputs under
// the framework's locks and sends after releasing them.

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

// ---- string.concat

void *concatNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  stringobj_setupobject_direct(&x->ob, 2, 1);
  // The arguments become the right string, so a single string in the left inlet is enough to get a
  // result.
  setInput(&x->ob, 1, argc, argv);
  return x;
}

void concatBang(t_strop *x) {
  {
    // The inner block ends before sendOutput, which releases the locks first. Whatever the output
    // leads to may then use these strings again. Inside the block the _nolock calls are used
    // because l already holds the locks.
    Locked l(&x->ob);
    // If an input or the output is missing, the output keeps its former text, and that is what
    // gets sent.
    const char *a = l.text(0), *b = l.text(1);
    if (t_string *o = l.out(0); a && b && o) {
      string_replace_nolock(o, a);
      string_append_nolock(o, b);
    }
  }
  sendOutput(&x->ob, 0);
}

void concatAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "left string in will be concatenated with the right string" : "set right string");
  else
    assistf(dst, "string out");
}

// ---- string.prepend, string.append (flag 1)

void *prependNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // One class serves both names; the flag remembers which one the object was created with.
  x->flag = s == ps_string_append ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 3, 1);
  long leading = attr_args_offset(argc, argv);
  // Only the arguments before the first attribute form the middle string. Attributes are processed
  // last, because setting the separator writes to input 2, which exists only after the setup call.
  if (leading > 0) setInputText(&x->ob, 1, render(leading, argv));
  attr_args_process(x, argc, argv);
  return x;
}

void prependBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *left = l.text(0), *middle = l.text(1), *sep = l.text(2);
    t_string *o = l.out(0);
    if (left && middle && sep && o) {
      // With left a, middle b and separator -, string.prepend gives a-b and string.append gives
      // b-a.
      string_replace_nolock(o, x->flag ? middle : left);
      string_append_nolock(o, sep);
      string_append_nolock(o, x->flag ? left : middle);
    }
  }
  sendOutput(&x->ob, 0);
}

// Reads the separator from the third input itself, so a string that came in through that inlet
// shows up as the attribute's value too.
t_zel_err prependGetSeparator(t_strop *x, void *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  t_stringobj_inlet *r = inletRecord(&x->ob, 2);
  if (!r || !r->string) return KERR_GENERIC;
  // Allocates only when the caller brought no room of its own.
  if ((!*count || !*atoms) && atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  zel::sys::RwHold read(zel::string::lockOf(r->string), zel::sys::RwHold::Read);
  const char *t = r->string->text;
  // An empty separator is reported as the symbol emptystring, the same word the setter accepts, so
  // a value that is read can be set again.
  atom_setsym(*atoms, t && *t ? gensym(t) : ps_emptystring);
  *count = 1;
  return KERR_NONE;
}

t_zel_err prependSetSeparator(t_strop *x, void *, long argc, t_atom *argv) {
  std::string text;
  bool empty = argc <= 0 || !argv ||
               (argc == 1 && argv->a_type == atomtype_sym && argv->a_w.w_sym == ps_emptystring);
  // Rendered before the locks are taken, which keeps them held only for the replacement. Nothing
  // is sent; the new separator takes effect with the next bang.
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

// ---- string.rotate

void *rotateNew(t_atom_long n) { return numberOpAlloc(ps_string_rotate, n, 1); }

// Moves whole characters around the end of the text. For abcde and 2, m is 2 and cut is 3, giving
// deabc. For -2, cut is 2, giving cdeab. A count of 7 acts like 2 because of the remainder.
void rotateBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    std::vector<size_t> st;
    charStarts(t, st);
    // st holds the byte offset where each character starts, and one more for the end of the text,
    // hence the minus one. An empty text must be kept out of the branch below, since n would be
    // the divisor.
    long n = (long)st.size() - 1;
    if (n > 0) {
      long m = (long)(x->a % n);
      long cut = m > 0 ? n - m : -m;  // the character the output begins with
      string_append_len_nolock(o, t + st[cut], (t_atom_long)(st[n] - st[cut]));
      string_append_len_nolock(o, t, (t_atom_long)st[cut]);
    }
  });
}

void rotateAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string to rotate" : "positions to rotate (negative to rotate left)");
  else
    assistf(dst, "string out");
}

// ---- string.reverse

void *reverseNew() {
  t_strop *x = opAlloc(ps_string_reverse);
  if (x) stringobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

// Copies the characters from last to first but keeps the bytes within each in order, so añb
// becomes bña with ñ intact. st.back() is the end offset and thus the size of the result.
void reverseBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    std::vector<size_t> st;
    charStarts(t, st);
    std::string r;
    r.reserve(st.back());
    // k is unsigned, so the loop stops at 0 and reads st[k - 1] instead of counting below zero.
    for (size_t k = st.size() - 1; k > 0; --k) r.append(t + st[k - 1], st[k] - st[k - 1]);
    string_replace_nolock(o, r.c_str());
  });
}

void reverseAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "reversed string out");
}

// ---- string.replace, string.replaceall

void *replaceNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_replaceall ? 1 : 0;
  stringobj_setupobject_direct(&x->ob, 3, 1);
  // Each argument is rendered by itself: the first is the search string, the second the
  // replacement. Further ones are ignored.
  if (argc > 0) setInputText(&x->ob, 1, render(1, argv));
  if (argc > 1) setInputText(&x->ob, 2, render(1, argv + 1));
  return x;
}

void replaceBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *t = l.text(0), *find = l.text(1), *with = l.text(2);
    t_string *o = l.out(0);
    if (t && o) {
      t_atom_long p = find ? stringobj_indexof_impl(t, find, 0) : -1;
      // Without a match, or without a search string, the input passes through unchanged.
      if (p < 0) {
        string_replace_nolock(o, t);
      } else {
        Chars c(t);
        // Positions here count characters, not bytes, so the length of the search string has to be
        // counted the same way.
        long findLength = (long)charset_utf8_count(find, nullptr);
        long begin = 0;
        string_clear_nolock(o);
        // Each turn copies the text up to the match, adds the replacement and skips the match. For
        // a-b-c with - replaced by +, string.replaceall gives a+b+c, while string.replace stops
        // after the first and gives a+b-c.
        while (p >= 0) {
          string_append_len_nolock(o, c.at(begin), (t_atom_long)c.span(begin, (long)p));
          string_append_nolock(o, with ? with : "");
          begin = (long)p + findLength;
          // The search goes on in the input after the match and never in the output, so replacing
          // a with aa doesn't match its own result.
          p = x->mode == 1 ? stringobj_indexof_impl(t, find, begin) : -1;
        }
        // Adds what follows the last match; there is nothing to add when the match ended the text.
        if (begin < c.count()) string_append_nolock(o, c.at(begin));
      }
    }
  }
  sendOutput(&x->ob, 0);
}

void replaceAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : arg == 1 ? "search string" : "replacement string");
  else
    assistf(dst, "string out");
}

void replaceHelpname(t_strop *x, char *dst) { assistf(dst, "%s", x->mode ? "string.replaceall" : "string.replace"); }

}  // namespace

namespace zel::data::text {

// Builds one class per operator. An alias such as string.append is given both to opClass and to
// finish, and the creation function later sees which name was used.
void registerComposeOperators() {
  const short G = atomtype_gimme, L = atomtype_deflong, C = atomtype_cant;
  finish(opClass({"string.concat", asMethod(concatNew), nullptr, G, 2, 1, kRefuse, {}}),
         {{asMethod(concatBang), "bang", kNone}, {asMethod(concatAssist), "assist", C}}, {});
  // Kept in a variable, unlike the others, because the separator attribute has to be added between
  // making the class and finishing it.
  if (t_class *c = opClass({"string.prepend", asMethod(prependNew), nullptr, G, 3, 1, kRefuse, {"string.append"}})) {
    class_addattr(c,
                  attribute_new("separator", ps_atom, 0, asMethod(prependGetSeparator), asMethod(prependSetSeparator)));
    finish(c,
           {{asMethod(prependBang), "bang", kNone},
            {asMethod(prependAssist), "assist", C},
            {asMethod(prependHelpname), "helpname", C}},
           {"string.append"});
  }
  // The only operator here that takes a number: L gives it an integer argument, and in1 lets a
  // later integer change it.
  finish(opClass({"string.rotate", asMethod(rotateNew), nullptr, L, 1, 1, kRefuse, {}}),
         {{asMethod(rotateBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(rotateAssist), "assist", C}},
         {});
  finish(opClass({"string.reverse", asMethod(reverseNew), nullptr, 0, 1, 1, kRefuse, {}}),
         {{asMethod(reverseBang), "bang", kNone}, {asMethod(reverseAssist), "assist", C}}, {});
  finish(opClass({"string.replace", asMethod(replaceNew), nullptr, G, 3, 1, kRefuse, {"string.replaceall"}}),
         {{asMethod(replaceBang), "bang", kNone},
          {asMethod(replaceAssist), "assist", C},
          {asMethod(replaceHelpname), "helpname", C}},
         {"string.replaceall"});
}

}  // namespace zel::data::text
