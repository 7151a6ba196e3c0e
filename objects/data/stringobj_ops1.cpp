// The first half of the "string." operators: concat, rotate, reverse,
// length, split, iter, tosymbol, toarray, indexof, compare, change and
// index. Each "bang" reads its inputs and fills its outputs under the
// framework's locks and sends after releasing them.

#include <cstring>
#include <map>
#include <mutex>

#include "objects/data/stringobj_ops.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;
using namespace zel::data::text;

namespace zel::data::text {

namespace {

// Turns stored input text into joined, cut, reordered, measured, searched or compared results when
// an operator gets a "bang". internalsFirstHalf has to run first: it creates the classes, enters
// them in a table keyed by name symbol and attaches their methods. Constructors find their class
// in that table through opAlloc and then set up inlets and outlets. A bang holds a Locked while it
// reads and fills texts and sends once that scope has ended, so receivers never run under the
// locks. Numbers such as a rotation or split point wait in the object's record until the next
// bang.
std::map<t_symbol *, t_class *> &classes() {
  static std::map<t_symbol *, t_class *> m;
  return m;
}

}  // namespace

// Returns null, with nothing entered in the table, when class_new fails. A class from here is not
// yet usable: finish still has to add its methods and register it.
t_class *opClass(const OpClass &op) {
  // An argument type of 0 is a class without arguments.
  t_class *c = class_new(op.name, op.ctor, op.dtor, sizeof(t_strop), nullptr, op.argtype, 0);
  if (!c) return nullptr;
  stringobj_setupclass(c, op.in, op.out, op.flags);
  classes()[gensym(op.name)] = c;
  for (const char *alias : op.aliases) classes()[gensym(alias)] = c;
  return c;
}

t_class *opClassNamed(t_symbol *name) {
  // find is used instead of the index operator, which would leave a null entry behind for an
  // unknown name.
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : it->second;
}

t_strop *opAlloc(t_symbol *classname) {
  t_class *c = opClassNamed(classname);
  return c ? static_cast<t_strop *>(object_alloc(c)) : nullptr;
}

t_strop *numberOpAlloc(t_symbol *classname, t_atom_long n, long outs) {
  t_strop *x = opAlloc(classname);
  if (!x) return nullptr;
  x->a = n;
  // An integer arriving at inlet 1 is delivered as "in1", which opIn1 stores in a. It sends
  // nothing by itself; the new value counts from the next bang.
  intin(x, 1);
  stringobj_setupobject_direct(&x->ob, 1, outs);
  return x;
}

void opClassRegister(t_class *c, std::initializer_list<const char *> names) {
  for (const char *n : names) classes()[gensym(n)] = c;
}

void finish(t_class *c, std::initializer_list<Extra> methods, std::initializer_list<const char *> aliases) {
  if (!c) return;
  for (const Extra &e : methods) {
    // The type list of class_addmethod ends with 0, so a method without arguments passes that 0
    // alone. kNoArgs only marks the case and is never passed on as a type.
    if (e.type == kNoArgs)
      class_addmethod(c, e.m, e.name, 0);
    else
      class_addmethod(c, e.m, e.name, e.type, 0);
  }
  class_register(ps_box, c);
  for (const char *a : aliases) class_alias(c, gensym(a));
}

void opIn1(t_strop *x, t_atom_long n) { x->a = n; }
void opIn2(t_strop *x, t_atom_long n) { x->b = n; }

// p usually points into a longer text with no terminator after the character, so its bytes are
// copied to a string of their own before gensym reads up to the zero byte.
t_symbol *charSymbol(const char *p, long bytes) { return gensym(std::string(p, (size_t)bytes).c_str()); }

}  // namespace zel::data::text

namespace {

// Sets input i's text from atoms rendered as the input path does.
void setInput(t_object *x, long i, long argc, t_atom *argv) {
  // Without atoms the input keeps the text it has; it is not emptied.
  if (t_stringobj_inlet *r = inletRecord(x, i))
    if (argc > 0) string_replace(r->string, render(argc, argv).c_str());
}

// ---- string.concat

void *concatNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // Setup comes before setInput because the typed arguments are written into the record of inlet
  // 1.
  stringobj_setupobject_direct(&x->ob, 2, 1);
  setInput(&x->ob, 1, argc, argv);
  return x;
}

void concatBang(t_strop *x) {
  {
    // Locked covers both inputs and the output, which is why the _nolock calls are used below. If
    // a text or the output is missing, the output keeps its earlier text and is still sent.
    Locked l(&x->ob);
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

// ---- string.rotate

void *rotateNew(t_atom_long n) { return numberOpAlloc(ps_string_rotate, n, 1); }

void rotateBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    string_clear_nolock(o);
    std::vector<size_t> st;
    charStarts(t, st);
    long n = (long)st.size() - 1;
    // An empty text has no characters, so the guard also keeps the remainder below from dividing
    // by zero. The output was cleared above and stays empty.
    if (n > 0) {
      // The remainder keeps the sign of a and drops full turns. With "abcde", a = 2 gives m = 2
      // and cut = 3, so the output is "de" then "abc"; a = -1 gives cut = 1 and "bcdea"; a = 5
      // gives cut = 0 and the text unchanged.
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

void reverseBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    std::vector<size_t> st;
    charStarts(t, st);
    std::string r;
    r.reserve(st.back());
    // Characters are taken from last to first, but the bytes inside each one keep their order, so
    // "aéb" becomes "béa" and stays valid UTF-8. An empty text has a single entry in st and skips
    // the loop.
    for (size_t k = st.size() - 1; k > 0; --k) r.append(t + st[k - 1], st[k] - st[k - 1]);
    string_replace_nolock(o, r.c_str());
  });
}

void reverseAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "reversed string out");
}

// ---- string.length

void *lengthNew() {
  t_strop *x = opAlloc(ps_string_length);
  if (!x) return nullptr;
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 1, 0);
  return x;
}

void lengthBang(t_strop *x) {
  t_atom_long n = 0;
  {
    Locked l(&x->ob);
    // Counts characters, not bytes: "é" takes two bytes and counts as 1. With no text n stays 0,
    // and the bang still sends it.
    if (const char *t = l.text(0)) n = (t_atom_long)charset_utf8_count(t, nullptr);
  }
  outlet_int(x->outlet, n);
}

// "clear" empties the input under the object mutex; the input's own write
// lock keeps readers out.
void clearInput(t_strop *x, long i) {
  t_systhread_mutex m = objectMutex(&x->ob);
  // The mutex may be null, in which case the clear relies on the string's own lock alone.
  if (m) systhread_mutex_lock(m);
  if (t_stringobj_inlet *r = inletRecord(&x->ob, i)) string_clear(r->string);
  if (m) systhread_mutex_unlock(m);
}

void lengthClear(t_strop *x) { clearInput(x, 0); }

void lengthAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "length out");
}

// ---- string.split

void *splitNew(t_atom_long n) { return numberOpAlloc(ps_string_split, n, 2); }

void splitBang(t_strop *x) {
  {
    Locked l(&x->ob);
    const char *t = l.text(0);
    t_string *left = l.out(0), *right = l.out(1);
    if (t && left && right) {
      std::vector<size_t> st;
      charStarts(t, st);
      long n = (long)st.size() - 1;
      // Clamps the split point to 0..n so that st[k] exists. "hello" with a = 2 gives "he" and
      // "llo"; a = -3 puts everything on the right; a = 9 becomes 5 and puts everything on the
      // left.
      long k = x->a < 0 ? 0 : x->a > n ? n : (long)x->a;
      string_replace_nolock(right, t + st[k]);
      string_clear_nolock(left);
      string_append_len_nolock(left, t, (t_atom_long)st[k]);
    }
  }
  // The right part goes first, so a receiver that acts on the left part already has the matching
  // right one.
  sendOutput(&x->ob, 1);
  sendOutput(&x->ob, 0);
}

void splitAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "string in");
  else
    assistf(dst, "%s", arg == 0 ? "string < of split point" : "string >= of split point");
}

// ---- string.iter, string.chars, string.bytes, string.utf8

void *iterNew(t_symbol *s, long, t_atom *) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  // One class serves four names: mode 1 sends bytes, mode 2 sends each character as one integer,
  // and mode 0, for "string.iter" and "string.chars", sends symbols.
  x->mode = s == ps_string_bytes ? 1 : s == ps_string_utf8 ? 2 : 0;
  x->outlet = outlet_new(x, nullptr);
  stringobj_setupobject_direct(&x->ob, 1, 0);
  return x;
}

// Works on a copy of the text, because each value sent may run receivers that put new text into
// this object. The loops then finish over the text as it was at the bang.
void iterBang(t_strop *x) {
  std::string text;
  {
    Locked l(&x->ob);
    const char *t = l.text(0);
    if (!t) return;
    text = t;
  }
  const char *copy = text.c_str();
  std::vector<size_t> st;
  charStarts(copy, st);
  if (x->mode == 1) {
    for (const char *p = copy; *p; ++p) outlet_int(x->outlet, (unsigned char)*p);
    // A closing 0 marks the end in modes 1 and 2, so an empty text sends just 0 there. Mode 0 has
    // no end mark and sends nothing for an empty text.
    outlet_int(x->outlet, 0);
  } else {
    for (size_t k = 0; k + 1 < st.size(); ++k) {
      const char *p = copy + st[k];
      long bytes = (long)(st[k + 1] - st[k]);
      if (x->mode == 0) {
        outlet_anything(x->outlet, charSymbol(p, bytes), 0, nullptr);
      } else {
        t_atom_long v = 0;
        // Packs the bytes with the first one highest: "é" is C3 A9 and becomes 0xC3A9, or 50089,
        // while "A" stays 65. This is the encoded form, not the Unicode code point.
        for (long b = 0; b < bytes; ++b) v = (v << 8) | (unsigned char)p[b];
        outlet_int(x->outlet, v);
      }
    }
    if (x->mode == 2) outlet_int(x->outlet, 0);
  }
}

void iterAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "iterated string characters");
}

void iterHelpname(t_strop *x, char *dst) {
  assistf(dst, "%s", x->mode == 1 ? "string.bytes" : x->mode == 2 ? "string.utf8" : "string.iter");
}

// ---- string.tosymbol

void *tosymbolNew() {
  t_strop *x = opAlloc(ps_string_tosymbol);
  if (!x) return nullptr;
  x->outlet = outlet_new(x, nullptr);
  stringobj_setupobject_direct(&x->ob, 1, 0);
  return x;
}

void tosymbolBang(t_strop *x) {
  t_symbol *s = nullptr;
  {
    Locked l(&x->ob);
    // The symbol does not depend on the input's buffer, so it can be sent after the locks are
    // gone. With no text nothing is sent.
    if (const char *t = l.text(0)) s = gensym(t);
  }
  if (s) outlet_anything(x->outlet, s, 0, nullptr);
}

void tosymbolAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "symbol out");
}

// ---- string.toarray, string.tolist (mode 1)

void *toarrayNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_tolist ? 1 : 0;
  x->outlet = outlet_new(x, nullptr);
  stringobj_setupobject_direct(&x->ob, 2, 0);
  // The separator starts as a single space when no arguments are typed, so "a b c" splits into
  // three words without further setup.
  if (t_stringobj_inlet *r = inletRecord(&x->ob, 1)) string_replace(r->string, argc > 0 ? render(argc, argv).c_str() : " ");
  x->result = atomarray_new(0, nullptr);
  if (x->result) {
    // With the free-children flag the array owns the string objects that toarrayBang puts into it,
    // so they are not freed separately.
    atomarray_flags(x->result, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
    if (x->mode == 0) {
      // Mode 0 sends the array by name, so it is registered under a unique symbol. Mode 1 sends
      // plain atoms and leaves name null, which toarrayFree uses to tell the two apart.
      x->name = symbol_unique();
      object_register(ps_array, x->name, x->result);
    }
  }
  return x;
}

// The name is unregistered before the array is freed, so that a lookup cannot reach a dead object.
// result is null when atomarray_new failed in the constructor.
void toarrayFree(t_strop *x) {
  if (!x->result) return;
  if (x->name) object_unregister(x->result);
  freeobject(reinterpret_cast<t_object *>(x->result));
  x->result = nullptr;
}

// Input at the separator inlet ends the "whole text" state of "clear".
t_atom_long toarrayAtomproc(t_strop *x, long count, t_atom *atoms, long kind) {
  if (proxy_getinlet(&x->ob) == 1) x->flag = 0;
  return stringobj_atomproc_default(&x->ob, count, atoms, kind);
}

// An empty separator would split the text into characters, so emptying the input is not enough to
// mean "do not split". The flag says that, and it holds until something arrives at inlet 1.
void toarrayClear(t_strop *x) {
  clearInput(x, 1);
  x->flag = 1;
}

// Cuts text at each separator. A null separator gives the whole text as one piece, and an empty
// one gives one piece per character, so none for an empty text. "a,b,,c" at "," gives "a", "b", an
// empty piece and "c", while "a," gives only "a", because nothing is added for an end that follows
// the last separator.
std::vector<std::string> pieces(const std::string &text, const std::string *separator) {
  std::vector<std::string> out;
  if (!separator) {
    out.push_back(text);
    return out;
  }
  std::vector<size_t> st;
  charStarts(text.c_str(), st);
  if (separator->empty()) {
    for (size_t k = 0; k + 1 < st.size(); ++k) out.push_back(text.substr(st[k], st[k + 1] - st[k]));
    return out;
  }
  std::vector<size_t> sep;
  charStarts(separator->c_str(), sep);
  long seplen = (long)sep.size() - 1;
  long from = 0, begin = 0;
  bool found = false;
  for (;;) {
    // p, from and begin count characters, and st turns them into byte offsets for substr. In "é,b"
    // the comma is found at p = 1, which is byte 2.
    t_atom_long p = stringobj_indexof_impl(text.c_str(), separator->c_str(), from);
    if (p < 0) break;
    found = true;
    out.push_back(text.substr(st[begin], st[p] - st[begin]));
    // Searching resumes after the whole separator, so matches do not overlap: "aaa" at "aa" gives
    // an empty piece and then "a".
    begin = from = (long)p + seplen;
  }
  if (!found) {
    out.push_back(text);
  } else if (st[begin] < text.size()) {
    out.push_back(text.substr(st[begin]));
  }
  return out;
}

void toarrayBang(t_strop *x) {
  std::string text, separator;
  bool whole = x->flag != 0;
  bool present = false;
  {
    Locked l(&x->ob);
    const char *t = l.text(0), *s = l.text(1);
    // In the whole-text state a missing separator does not matter; otherwise both texts must be
    // there or the bang sends nothing.
    present = t && (whole || s);
    if (t) text = t;
    if (s) separator = s;
  }
  if (!present || !x->result) return;
  std::vector<std::string> parts = pieces(text, whole ? nullptr : &separator);
  if (x->mode == 0) {
    // The same array object is emptied and refilled at each bang, so its registered name stays
    // valid, but a receiver that wants to keep the contents has to copy them before the next bang.
    atomarray_wrlock(x->result);
    atomarray_dispose_nolock(x->result);
    atomarray_wrunlock(x->result);
    for (const std::string &p : parts) {
      t_atom a;
      atom_setobj(&a, string_new(p.c_str()));
      if (a.a_w.w_obj) atomarray_appendatom(x->result, &a);
    }
    outlet_array(x->outlet, x->name);
    return;
  }
  std::vector<t_atom> atoms;
  std::string buffer(32768, '\0');
  for (const std::string &p : parts) {
    t_atom a, extra;
    char *cursor = const_cast<char *>(p.c_str());
    t_atom_long pos = 0, length = (t_atom_long)p.size();
    long got = readatom_flags(&buffer[0], &cursor, &pos, length, &a, 3);
    // A piece becomes a typed atom only if one read gives an integer, float or symbol and a second
    // read finds nothing more. Otherwise the entire piece becomes one symbol, so a piece with
    // inner spaces stays one list element.
    bool one = got && !readatom_flags(&buffer[0], &cursor, &pos, length, &extra, 3) &&
               (a.a_type == atomtype_long || a.a_type == atomtype_float || a.a_type == atomtype_sym);
    if (!one) atom_setsym(&a, gensym(p.c_str()));
    atoms.push_back(a);
  }
  // An empty text with an empty separator gives no pieces, and atoms[0] below needs at least one.
  if (atoms.empty()) return;
  // A leading symbol becomes the message name with the rest as its arguments: "foo 1 2" goes out
  // as foo with 1 and 2, and "1 2 3" as a list.
  if (atoms[0].a_type == atomtype_sym)
    outlet_anything(x->outlet, atoms[0].a_w.w_sym, (short)(atoms.size() - 1), atoms.data() + 1);
  else
    outlet_list(x->outlet, nullptr, (short)atoms.size(), atoms.data());
}

void toarrayAssist(t_strop *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : "separator string in");
  else
    assistf(dst, "%s", x->mode == 1 ? "list out" : "array out");
}

void toarrayHelpname(t_strop *x, char *dst) { assistf(dst, "%s", x->mode == 1 ? "string.tolist" : "string.toarray"); }

// ---- string.indexof

void *indexofNew() {
  t_strop *x = opAlloc(ps_string_indexof);
  if (!x) return nullptr;
  x->outlet = intout(x);
  stringobj_setupobject_direct(&x->ob, 2, 0);
  return x;
}

void indexofBang(t_strop *x) {
  std::string pattern, text;
  bool present = false;
  {
    Locked l(&x->ob);
    // Input 0 is the pattern and input 1 the text searched. Both are copied, so the search runs
    // without the locks.
    present = l.text(0) && l.text(1);
    if (present) {
      pattern = l.text(0);
      text = l.text(1);
    }
  }
  // The result is a character position counted from 0, such as 2 for "l" in "hello". A missing
  // input gives -1.
  outlet_int(x->outlet, present ? stringobj_indexof_impl(text.c_str(), pattern.c_str(), 0) : -1);
}

void indexofAssist(t_strop *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? "string in" : "index out");
}

// ---- string.compare, string.change

void *compareNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->flag = s == ps_string_change ? 1 : 0;
  x->outlet = intout(x);
  // Only the "string.change" form has a text output; "string.compare" sends just the integer.
  stringobj_setupobject_direct(&x->ob, 2, x->flag ? 1 : 0);
  // Only the arguments before the first attribute become the text of input 1, so an "@casemode 1"
  // typed in the box is not compared as text.
  long leading = attr_args_offset(argc, argv);
  setInput(&x->ob, 1, leading, argv);
  attr_args_process(x, argc, argv);
  return x;
}

// Returns the difference of the first unlike bytes, or 0 when both texts end together: "abc"
// against "abd" gives -1, and "ab" against "abc" gives 0 - 99 = -99. Bytes are read unsigned, so
// non-ASCII ones sort after ASCII. Folding covers A to Z only; "É" and "é" stay different.
int foldedCompare(const char *a, const char *b, bool fold) {
  for (;; ++a, ++b) {
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (fold) {
      if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
      if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    }
    if (ca != cb || !ca) return ca - cb;
  }
}

void compareBang(t_strop *x) {
  t_atom_long e = 0;
  bool changed = false;
  {
    Locked l(&x->ob);
    const char *a = l.text(0), *b = l.text(1);
    if (x->flag) {
      t_string *o = l.out(0);
      if (a && b && o) {
        changed = std::strcmp(a, b) != 0;
        if (changed) string_replace_nolock(o, a);
        // Stores the new text as the one the next bang compares against. This has to follow
        // strcmp, because it lets go of input 1's lock and replaces the text b points to; b must
        // not be read after it.
        l.replaceInput(1, a);
        e = changed ? 1 : 0;
      }
    } else if (a && b) {
      int c = foldedCompare(a, b, x->casemode != 0);
      // With cmpmode set the signed difference is sent, where 0 means equal. Without it the sense
      // turns round: 1 means equal and 0 different.
      e = x->cmpmode ? c : c == 0 ? 1 : 0;
    }
  }
  // The integer is sent on every bang, and the text follows only when it differed. With a missing
  // input the integer is 0.
  outlet_int(x->outlet, e);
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

// ---- string.index, string.at

void *indexNew(t_symbol *s, long argc, t_atom *argv) {
  t_strop *x = numberOpAlloc(s, argc > 0 ? atom_getlong(argv) : 0, 1);
  if (!x) return nullptr;
  // Made after the framework's text outlet and placed to its left: assist describes index 0 as the
  // element and index 1 as the remaining text.
  x->outlet = outlet_new(x, nullptr);
  return x;
}

void indexBang(t_strop *x) {
  t_symbol *element = nullptr;
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    // One walk to the character: no table of positions for a long text.
    long n = x->a < 0 ? (long)charset_utf8_count(t, nullptr) : 0;
    // A negative index counts from the end, and only then is the text counted. For "abcd", a = -2
    // gives i = 2, so "c" is the element and "abd" the remaining text.
    long i = (long)(x->a < 0 ? x->a + n : x->a);
    size_t at = 0;
    long k = 0;
    // The walk stops early at the end of the text or at a byte for which no positive length is
    // reported. k then falls short of i, bytes is 0 and no element is taken.
    while (k < i && t[at] && charset_utf8_char_bytelength(t + at) > 0) {
      at += (size_t)charLength(t + at);
      ++k;
    }
    long bytes = k == i && i >= 0 && charset_utf8_char_bytelength(t + at) > 0 ? charLength(t + at) : 0;
    if (bytes > 0) element = charSymbol(t + at, bytes);
    string_clear_nolock(o);
    string_append_len_nolock(o, t, (t_atom_long)at);
    // With bytes at 0 the two parts join into the unchanged text, so an index out of range passes
    // the input through. For "abcd" with a = -9, i is -5 and the walk does not start.
    string_append_nolock(o, t + at + bytes);
  });
  // fillFromText has already sent the remaining text, so the element goes last. It is sent outside
  // the lambda because that runs under the locks.
  if (element) outlet_anything(x->outlet, element, 0, nullptr);
}

void indexAssist(t_strop *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "string in" : "position in string to extract (0-based)");
  else
    assistf(dst, "%s", arg == 0 ? "indexed element of the string" : "string with indexed element removed");
}

// The attribute reads and writes the byte at offset within the object, so the field must be a
// char, to match ps_char.
void addAttrChar(t_class *c, const char *name, const char *label, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_char, 0, nullptr, nullptr, (long)offset));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_onoff);
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
}

constexpr long kRefuse = STRINGOBJ_REFUSE_DICTIONARY | STRINGOBJ_REFUSE_ARRAY;
constexpr short kNone = kNoArgs;

}  // namespace

namespace zel::data::text {

// Has to run before any of these objects is created, since the constructors find their class in
// the table filled here. A class that fails to build is skipped by finish, and the others still
// register.
void internalsFirstHalf() {
  const short G = atomtype_gimme, L = atomtype_deflong, C = atomtype_cant;
  finish(opClass({"string.concat", asMethod(concatNew), nullptr, G, 2, 1, kRefuse, {}}),
         {{asMethod(concatBang), "bang", kNone}, {asMethod(concatAssist), "assist", C}}, {});
  finish(opClass({"string.rotate", asMethod(rotateNew), nullptr, L, 1, 1, kRefuse, {}}),
         {{asMethod(rotateBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(rotateAssist), "assist", C}},
         {});
  finish(opClass({"string.reverse", asMethod(reverseNew), nullptr, 0, 1, 1, kRefuse, {}}),
         {{asMethod(reverseBang), "bang", kNone}, {asMethod(reverseAssist), "assist", C}}, {});
  finish(opClass({"string.length", asMethod(lengthNew), nullptr, 0, 1, 0, kRefuse, {}}),
         {{asMethod(lengthBang), "bang", kNone},
          {asMethod(lengthClear), "clear", kNone},
          {asMethod(lengthAssist), "assist", C}},
         {});
  finish(opClass({"string.split", asMethod(splitNew), nullptr, L, 1, 2, kRefuse, {}}),
         {{asMethod(splitBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(splitAssist), "assist", C}},
         {});
  // The aliases are given twice for two uses: opClass enters them in the table that opAlloc
  // searches, and finish makes them known to the host. A name missing from the first list would
  // reach iterNew and get null.
  finish(opClass({"string.iter",
                  asMethod(iterNew),
                  nullptr,
                  G,
                  1,
                  0,
                  kRefuse,
                  {"string.chars", "string.bytes", "string.utf8"}}),
         {{asMethod(iterBang), "bang", kNone},
          {asMethod(iterAssist), "assist", C},
          {asMethod(iterHelpname), "helpname", C}},
         {"string.chars", "string.bytes", "string.utf8"});
  finish(opClass({"string.tosymbol", asMethod(tosymbolNew), nullptr, 0, 1, 0, kRefuse, {}}),
         {{asMethod(tosymbolBang), "bang", kNone}, {asMethod(tosymbolAssist), "assist", C}}, {});
  // This class has its own destructor because it owns an array, which has to be unregistered and
  // freed.
  t_class *toarray =
      opClass({"string.toarray", asMethod(toarrayNew), asMethod(toarrayFree), G, 2, 0, kRefuse, {"string.tolist"}});
  finish(toarray,
         {{asMethod(toarrayBang), "bang", kNone},
          {asMethod(toarrayClear), "clear", kNone},
          {asMethod(toarrayAtomproc), "atomproc", C},
          {asMethod(toarrayAssist), "assist", C},
          {asMethod(toarrayHelpname), "helpname", C}},
         {"string.tolist"});
  finish(opClass({"string.indexof", asMethod(indexofNew), nullptr, 0, 2, 0, kRefuse, {}}),
         {{asMethod(indexofBang), "bang", kNone}, {asMethod(indexofAssist), "assist", C}}, {});
  // Both classes share one constructor and one bang; compareNew tells them apart by the symbol.
  // The output count here has to agree with the one compareNew passes for the object.
  for (const char *name : {"string.compare", "string.change"}) {
    t_class *c = opClass(
        {name, asMethod(compareNew), nullptr, G, 2, std::strcmp(name, "string.change") == 0 ? 1 : 0, kRefuse, {}});
    // The attributes are added before finish registers the class, and only for "string.compare",
    // because the change branch of compareBang does not read them.
    if (c && std::strcmp(name, "string.compare") == 0) {
      addAttrChar(c, "cmpmode", "Use Alphabetic Comparison", offsetof(t_strop, cmpmode));
      addAttrChar(c, "casemode", "Compare Case-Insensitively", offsetof(t_strop, casemode));
    }
    finish(c, {{asMethod(compareBang), "bang", kNone}, {asMethod(compareAssist), "assist", C}}, {});
  }
  finish(opClass({"string.index", asMethod(indexNew), nullptr, G, 1, 1, kRefuse, {"string.at"}}),
         {{asMethod(indexBang), "bang", kNone},
          {asMethod(opIn1), "in1", atomtype_long},
          {asMethod(indexAssist), "assist", C}},
         {"string.at"});
}

}  // namespace zel::data::text
