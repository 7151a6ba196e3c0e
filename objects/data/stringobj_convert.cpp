// Operators that turn a text into other forms and back: string.iter
// (string.chars, string.bytes, string.utf8), string.tosymbol, string.toarray
// (and string.tolist), string.toupper (and string.tolower) and
// string.frombytes (string.fromutf8, string.fromsymlist, string.fromchars).
// Each "bang" reads its inputs and fills its outputs under the framework's
// locks and sends after releasing them.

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

// ---- string.iter, string.chars, string.bytes, string.utf8

void *iterNew(t_symbol *s, long, t_atom *) {
  t_strop *x = opAlloc(s);
  if (!x) return nullptr;
  x->mode = s == ps_string_bytes ? 1 : s == ps_string_utf8 ? 2 : 0;
  x->outlet = outlet_new(x, nullptr);
  stringobj_setupobject_direct(&x->ob, 1, 0);
  return x;
}

// Sends the text piece by piece: symbols in mode 0, one int per byte in mode 1, one int per
// character in mode 2. The text is copied while the lock is held and sent from the copy, because
// objects downstream run inside each outlet call and may send this object a new input.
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
    // Walks to the nul rather than through st, so bytes after a point where charStarts stops are
    // sent too. The cast keeps bytes above 127 positive: é goes out as 195 and 169, followed by
    // the closing 0.
    for (const char *p = copy; *p; ++p) zel::outlet::sendInt(x->outlet, (unsigned char)*p);
    zel::outlet::sendInt(x->outlet, 0);
  } else {
    for (size_t k = 0; k + 1 < st.size(); ++k) {
      const char *p = copy + st[k];
      long bytes = (long)(st[k + 1] - st[k]);
      if (x->mode == 0) {
        outlet_anything(x->outlet, charSymbol(p, bytes), 0, nullptr);
      } else {
        t_atom_long v = 0;
        // Packs the character's bytes into one number, first byte highest: é is C3 A9 and becomes
        // 0xC3A9, or 50089. bytesOf unpacks the same layout in its mode 1.
        for (long b = 0; b < bytes; ++b) v = (v << 8) | (unsigned char)p[b];
        zel::outlet::sendInt(x->outlet, v);
      }
    }
    // The closing 0 marks the end of the text, so an empty text still sends one 0 in modes 1 and
    // 2, while mode 0 sends nothing.
    if (x->mode == 2) zel::outlet::sendInt(x->outlet, 0);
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
  // The arguments become the separator as one text, with a single space when there are none. The
  // string from render lives until this statement ends, long enough for string_replace to read it.
  if (t_stringobj_inlet *r = inletRecord(&x->ob, 1)) string_replace(r->string, argc > 0 ? render(argc, argv).c_str() : " ");
  x->result = atomarray_new(0, nullptr);
  if (x->result) {
    atomarray_flags(x->result, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
    if (x->mode == 0) {
      x->name = symbol_unique();
      object_register(ps_array, x->name, x->result);
    }
  }
  return x;
}

void toarrayFree(t_strop *x) {
  if (!x->result) return;
  if (x->name) object_unregister(x->result);
  freeobject(reinterpret_cast<t_object *>(x->result));
  x->result = nullptr;
}

// Input at the separator inlet ends the "whole text" state of "clear".
t_atom_long toarrayAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_strop *>(ob);
  if (proxy_getinlet(&x->ob) == 1) x->flag = 0;
  return stringobj_atomproc_default(&x->ob, count, atoms, kind);
}

// Sets the state in which toarrayBang passes no separator to pieces, so the text comes out as one
// piece. This differs from an empty separator, which cuts between characters.
void toarrayClear(t_strop *x) {
  clearInput(x, 1);
  x->flag = 1;
}

// Cuts the text at each separator. A null separator returns the text whole, an empty one gives one
// piece per character. Otherwise "a,,b" with "," gives "a", "" and "b"; a leading separator gives
// an empty first piece, but a trailing one adds none, so "a," gives just "a".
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
  // Positions and lengths here count characters, as stringobj_indexof_impl does; st turns them
  // into byte offsets for substr. In "é,b" the comma is character 1 but byte 2.
  long seplen = (long)sep.size() - 1;
  long from = 0, begin = 0;
  bool found = false;
  for (;;) {
    t_atom_long p = stringobj_indexof_impl(text.c_str(), separator->c_str(), from);
    if (p < 0) break;
    found = true;
    out.push_back(text.substr(st[begin], st[p] - st[begin]));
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
    present = t && (whole || s);
    if (t) text = t;
    if (s) separator = s;
  }
  if (!present || !x->result) return;
  std::vector<std::string> parts = pieces(text, whole ? nullptr : &separator);
  if (x->mode == 0) {
    // The same registered array is emptied and refilled on every bang and sent under its fixed
    // name, so a receiver that wants to keep the contents must copy them.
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
    // A piece becomes a number or symbol of its own only if it reads as exactly one atom: "12"
    // gives the int 12, while "12 b" leaves a second atom to read and stays one symbol. An empty
    // piece reads as nothing and becomes the empty symbol.
    bool one = got && !readatom_flags(&buffer[0], &cursor, &pos, length, &extra, 3) &&
               (a.a_type == atomtype_long || a.a_type == atomtype_float || a.a_type == atomtype_sym);
    if (!one) atom_setsym(&a, gensym(p.c_str()));
    atoms.push_back(a);
  }
  if (atoms.empty()) return;
  // A leading symbol has to travel as the message selector, with the remaining atoms as arguments:
  // foo 1 2 is the message foo with two arguments, while 1 foo goes out as a list.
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

// ---- string.toupper, string.tolower (1)

void *toupperNew(t_symbol *s, long, t_atom *) { return modeNew(s, "string.tolower", nullptr, 1, 1); }

void toupperBang(t_strop *x) {
  fillFromText(&x->ob, [&](t_string *o, const char *t) {
    std::string s = t;
    for (char &ch : s) {
      // The tests cover ASCII letters only. Bytes of a multi-byte UTF-8 character are 0x80 or
      // higher and match neither range, so é passes unchanged and the text keeps its byte length.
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
  x->mode = s == ps_string_fromutf8 ? 1 : s == ps_string_fromsymlist || s == ps_string_fromchars ? 2 : 0;
  stringobj_setupobject_direct(&x->ob, 0, 1);
  return x;
}

// Builds the text for one message. Mode 2 joins the selector and the rendered arguments with
// nothing between them: foo 1 bar gives "foo1bar". The other two modes ignore s and read each
// argument as a number.
std::string bytesOf(t_strop *x, t_symbol *s, long argc, t_atom *argv) {
  std::string text;
  if (x->mode == 2) {
    if (s) text += s->s_name;
    for (long i = 0; i < argc; ++i) text += render(1, argv + i);
    return text;
  }
  for (long i = 0; i < argc; ++i) {
    auto v = (unsigned long long)atom_getlong(argv + i);
    if (x->mode == 0) {
      // Keeps the low byte only, so 321 (0x141) gives 65, the letter A. A value whose low byte is
      // 0 adds nothing.
      if (v & 0xFF) text += (char)(v & 0xFF);
      continue;
    }
    // n is the place of the highest non-zero byte among the low four, and the loop writes from
    // there down: 50089 (0xC3A9) gives n = 2 and the bytes C3 A9, the character é. A value of 0
    // gives n = 0 and adds nothing.
    int n = (v & 0xFF000000ULL) ? 4 : (v & 0xFF0000ULL) ? 3 : ((v >> 8) & 0xFF) ? 2 : (v & 0xFF) ? 1 : 0;
    for (int b = n - 1; b >= 0; --b) text += (char)((v >> (8 * b)) & 0xFF);
  }
  return text;
}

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
// Passes no selector, so that mode 2 does not put the word list in front of the text.
void frombytesList(t_strop *x, t_symbol *, long argc, t_atom *argv) { frombytesBuild(x, nullptr, argc, argv); }
void frombytesInt(t_strop *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  frombytesBuild(x, nullptr, 1, &a);
}
void frombytesFloat(t_strop *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  frombytesBuild(x, nullptr, 1, &a);
}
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

}  // namespace

namespace zel::data::text {

void registerConvertOperators() {
  const short G = atomtype_gimme, C = atomtype_cant;
  // The two numbers before the refusal flags are the input and output texts and must agree with
  // what iterNew passes to stringobj_setupobject_direct: Locked takes its lock counts from the
  // class, while the records come from the object.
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
  t_class *toarray =
      opClass({"string.toarray", asMethod(toarrayNew), asMethod(toarrayFree), G, 2, 0, kRefuse, {"string.tolist"}});
  finish(toarray,
         {{asMethod(toarrayBang), "bang", kNone},
          {asMethod(toarrayClear), "clear", kNone},
          {asMethod(toarrayAtomproc), "atomproc", C},
          {asMethod(toarrayAssist), "assist", C},
          {asMethod(toarrayHelpname), "helpname", C}},
         {"string.tolist"});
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
}

}  // namespace zel::data::text
