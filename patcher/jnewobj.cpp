// The object box "newobj" (also "newex"): its text names a class (or "p" /
// "patcher" for a new subpatcher) with arguments; the box makes that object
// and shows its inlets and outlets as its own. A text that makes nothing
// gives a placeholder ("jbogus") that keeps the text. The first word of a
// user-interface class makes that box instead. Entering a new text keeps
// the object when its class allows retyping, else asks the patcher to
// replace the box by one made from a fresh box dictionary.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zel/class_registration.h"
#include "zel/host/atom.h"
#include "zel/host/object_attr.h"
#include "zel/host/dispatch.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcher/typinghistory.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/atombuf.h"
#include "zel/binbuf.h"
#include "zel/eventcontext.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/binding.h"
#include "zel/host/patcher_links.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zelstring.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

constexpr t_atom_ulong kObjectBoxFlags = boxflag_textfield | boxflag_color;
// The class also answers "bfixwidth", so that typed boxes fit their text.
constexpr t_atom_ulong kObjectBoxClassFlags = kObjectBoxFlags | boxflag_fixwidth;
// A class whose box may keep its object when the same name is typed again.
constexpr long kClassFlagRetype = 0x80000;
// The first-word look-up reads at most this much of the text.
constexpr size_t kWordBuffer = 1024;
// A box text of fewer atoms than this is parsed on the stack.
constexpr long kFewAtoms = 32;

t_class *g_class = nullptr;

struct ObjectBox {
  Box box;
  t_dictionary *saved;  // a placeholder's own copy of its dictionary
  double bgcolor[4];
};

ObjectBox *asObjectBox(t_object *o) {
  return o && g_class && !object_isnogood(o) && object_class(o) == g_class ? reinterpret_cast<ObjectBox *>(o)
                                                                           : nullptr;
}

t_symbol *dictSym(t_dictionary *d, t_symbol *key) {
  t_symbol *s = nullptr;
  if (!d || dictionary_getsym(d, key, &s) != 0 || !s) return empty();
  return s;
}

// A value the box base already read from d, else d's own.
t_symbol *readSym(t_dictionary *d, t_symbol *key, bool known, t_symbol *value) {
  if (!known) return dictSym(d, key);
  return value ? value : empty();
}

t_atom_long dictLongOf(t_dictionary *d, t_symbol *key) {
  t_atom_long v = 0;
  if (d) dictionary_getlong(d, key, &v);
  return v;
}

std::map<t_symbol *, std::string> &substitutions() {
  static std::map<t_symbol *, std::string> table;
  return table;
}

bool isSubpatcherWord(const char *w) { return (w[0] == 'p' && !w[1]) || !std::strcmp(w, "patcher"); }
bool isSubpatcherWord(const std::string &w) { return isSubpatcherWord(w.c_str()); }

std::string firstWord(const char *text) {
  std::string buffer(text ? text : "");
  if (buffer.size() > kWordBuffer - 1) buffer.resize(kWordBuffer - 1);
  const size_t start = buffer.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  const size_t end = buffer.find_first_of(" \t\r\n", start);
  return buffer.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isUiClass(t_class *c) {
  return c && c != g_class && ((c->flags & CLASS_FLAG_UI) || boxClassFlags(c) != 0);
}

// The user-interface class the text's first word names, or null.
t_class *uiClassOf(Patcher *p, const std::string &word) {
  if (word.empty() || isSubpatcherWord(word)) return nullptr;
  t_class *c = class_findbyname_casefree(p->classnamespace ? p->classnamespace : ps_box, gensym(word.c_str()));
  return isUiClass(c) ? c : nullptr;
}

// A word that reads as one symbol, its own: a letter, then letters,
// digits or "_~.-+/" (no number, separator, quote, escape or placeholder).
bool plainWord(const char *s) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(*s)) return false;
  size_t n = 1;
  for (const char *c = s + 1; *c; ++c, ++n)
    if (!letter(*c) && !(*c >= '0' && *c <= '9') && !std::strchr("_~.-+/", *c)) return false;
  return n < ZEL_READATOM_BUFSIZE;
}

std::vector<t_atom> parse(const std::string &text) {
  // Most box texts are a few words: one pass into the stack, and the
  // counting pass and its block only for a text that fills it.
  t_atom few[kFewAtoms];
  long n = kFewAtoms;
  t_atom *atoms = few;
  if (atom_setparse(&n, &atoms, text.c_str()) == KERR_NONE && n < kFewAtoms) return std::vector<t_atom>(few, few + n);
  n = 0;
  atoms = nullptr;
  std::vector<t_atom> out;
  if (atom_setparse(&n, &atoms, text.c_str()) == KERR_NONE && atoms) out.assign(atoms, atoms + n);
  sysmem_freeptr(atoms);
  return out;
}

// A box text's atoms, on the stack for a few words; a text that is a class
// name alone is its own symbol, without the atom reader.
class TextAtoms {
 public:
  explicit TextAtoms(t_symbol *text) {
    if (plainWord(text->s_name)) {
      atom_setsym(few_, text);
      count_ = 1;
      return;
    }
    long n = kFewAtoms;
    t_atom *atoms = few_;
    if (atom_setparse(&n, &atoms, text->s_name) == KERR_NONE && n < kFewAtoms) {
      count_ = n;
      return;
    }
    many_ = parse(text->s_name);
    count_ = (long)many_.size();
  }
  const t_atom *data() const { return many_.empty() ? few_ : many_.data(); }
  long size() const { return count_; }
  // The first atom's symbol, or null.
  t_symbol *first() const { return count_ > 0 && data()->a_type == atomtype_sym ? atom_getsym(data()) : nullptr; }

 private:
  t_atom few_[kFewAtoms];
  std::vector<t_atom> many_;
  long count_ = 0;
};

std::string fieldText(Box *b) {
  if (!b->textfield) return "";
  char *text = nullptr;
  long size = 0;
  object_method(b->textfield, ps_gettextptr, &text, &size);
  return text ? text : "";
}

void setFieldText(Box *b, const char *text) {
  if (b->textfield) object_method(b->textfield, ps_settext, text);
}

std::atomic<void *> *newest() { return zel::dispatch::newestAddress(); }

// The object the text (parsed into parsed) makes through the class
// factory, or null. A comma or semicolon makes nothing; an escaped one is
// part of a word, as in a message.
t_object *evaluate(Patcher *p, ObjectBox *x, const char *, const TextAtoms &parsed) {
  const t_atom *words = parsed.data();
  for (long i = 0; i < parsed.size(); ++i) {
    if (words[i].a_type == atomtype_comma || words[i].a_type == atomtype_semi) {
      object_error(&x->box.ob, "object box has comma or semicolon");
      return nullptr;
    }
  }
  if (!parsed.first()) return nullptr;
  // Its box could not be made (else it would stand here instead): such a
  // class reads a box dictionary, never the words of a text.
  if (uiClassOf(p, parsed.first()->s_name)) {
    object_error(&x->box.ob, "%s: its box could not be made", parsed.first()->s_name);
    return nullptr;
  }
  // The arguments are replaced in a copy, on the stack for a few words.
  t_atom few[kFewAtoms];
  std::vector<t_atom> many;
  t_atom *atoms = few;
  const long count = parsed.size();
  if (count > kFewAtoms) {
    many.assign(parsed.data(), parsed.data() + count);
    atoms = many.data();
  } else {
    std::copy(parsed.data(), parsed.data() + count, few);
  }
  for (long i = 0; i < count; ++i) atom_replacearg(&atoms[i], p->argc, p->argv, '#', true, false);
  t_object *factory = jpatcher_getclassfactory(&p->ob);
  t_object *made = nullptr;
  x->box.bogus = 1;
  if (!factory) {
    made = static_cast<t_object *>(newload(atom_getsym(&atoms[0]), (short)(count - 1), atoms + 1));
  } else {
    newest()->store(nullptr, std::memory_order_relaxed);
    void *answer = typedmess(factory, atom_getsym(&atoms[0]), count - 1, atoms + 1);
    made = static_cast<t_object *>(newest()->load(std::memory_order_relaxed));
    if (!made && factory != ps_pound_N->s_thing) made = static_cast<t_object *>(answer);
  }
  x->box.bogus = 0;
  if (made && object_isnogood(made)) made = nullptr;
  return made;
}

// A new subpatcher: the saved one, or a visible, unlocked, empty one.
t_object *subpatcher(Patcher *p, ObjectBox *x, t_dictionary *d) {
  t_object *saved = nullptr;
  t_dictionary *doc = nullptr;
  bool made = false;
  if (dictionary_getdictionary(d, ps_patcher, &saved) == KERR_NONE && saved &&
      object_classname(saved) == ps_dictionary) {
    doc = reinterpret_cast<t_dictionary *>(saved);
    if (p->argc > 0) dictionary_appendatoms(doc, ps_arguments, p->argc, p->argv);
    dictionary_appendlong(doc, ps_vol, 0);
  } else {
    doc = dictionary_new();
    if (!doc) return nullptr;
    made = true;
    dictionary_appendlong(doc, ps_visible, 1);
    dictionary_appendlong(doc, ps_locked, 0);
    t_symbol *tpl = object_attr_getsym(&p->ob, ps_subpatcher_template);
    if (tpl && tpl != empty()) dictionary_appendsym(doc, ps_newobj_subpatcher_template, tpl);
  }
  dictionary_appendobject(doc, ps_hashbox, &x->box.ob);
  t_atom a;
  atom_setobj(&a, doc);
  auto *held = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  if (Patcher *inner = asPatcher(held)) setHoldingBox(inner, &x->box.ob);
  dictionary_chuckentry(doc, ps_hashbox);
  dictionary_deleteentry(doc, ps_arguments);
  if (made) freeobject(reinterpret_cast<t_object *>(doc));
  return held;
}

// The user-interface box a first word names, made at the object box's place.
t_object *uiBoxInstead(Patcher *p, t_class *c, t_dictionary *d, const std::vector<t_atom> &atoms,
                       const std::string &text) {
  t_dictionary *u = dictionary_new();
  if (!u) return nullptr;
  dictionary_appendsym(u, ps_zelclass, c->name);
  if (atoms.size() > 1) attr_args_dictionary(u, (long)atoms.size() - 1, const_cast<t_atom *>(atoms.data()) + 1);
  auto copyPosition = [&](const char *position, const char *rect) {
    if (dictionary_hasentry(u, sym(position))) return;
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym(position), &n, &av) == KERR_NONE && n >= 2)
      dictionary_appendatoms(u, sym(position), 2, av);
    else if (dictionary_getatoms(d, sym(rect), &n, &av) == KERR_NONE && n >= 2)
      dictionary_appendatoms(u, sym(position), 2, av);
  };
  copyPosition("patching_position", "patching_rect");
  copyPosition("presentation_position", "presentation_rect");
  for (const char *key : {"id", "varname", "orderbefore"}) {
    t_symbol *v = nullptr;
    if (!dictionary_hasentry(u, sym(key)) && dictionary_getsym(d, sym(key), &v) == KERR_NONE && v)
      dictionary_appendsym(u, sym(key), v);
  }
  for (const char *key : {"hidden", "orderfront", "presentation"}) {
    if (dictionary_hasentry(u, sym(key)) || !dictionary_hasentry(d, sym(key))) continue;
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym(key), &n, &av) == KERR_NONE && n > 0) dictionary_appendatoms(u, sym(key), n, av);
  }
  if (!dictionary_hasentry(u, ps_boxtext)) dictionary_appendsym(u, ps_boxtext, gensym(text.c_str()));
  t_object *box = box_new(p, u);
  // The box keeps its own size at the object box's place.
  for (const char *which : {"patching", "presentation"}) {
    long n = 0;
    t_atom *av = nullptr;
    double r[4];
    const std::string position = std::string(which) + "_position", rect = std::string(which) + "_rect";
    if (!box || dictionary_getatoms(u, sym(position.c_str()), &n, &av) != KERR_NONE || n < 2 ||
        jbox_getrect(box, sym(rect.c_str()), r) != KERR_NONE)
      continue;
    if (r[2] <= 0 && r[3] <= 0 && std::string(which) == "presentation") continue;
    jbox_setrect(box, sym(rect.c_str()), atom_getfloat(av), atom_getfloat(av + 1), r[2], r[3]);
  }
  freeobject(reinterpret_cast<t_object *>(u));
  return box;
}

void setMargins(ObjectBox *x) {
  t_object *tf = x->box.textfield;
  if (!tf) return;
  Patcher *p = asPatcher(x->box.patcher);
  const double t = p && p->tallnewobj ? 6 : 4;
  const double m[4] = {4, t, 4, t};
  object_attr_setdouble_array(tf, ps_textmargins, 4, m);
  object_attr_setlong(tf, ps_editwhenunlocked, 1);
  object_attr_setlong(tf, ps_autofixwidth, 1);
  object_attr_setlong(tf, ps_editonclick, 0);
  object_attr_setlong(tf, ps_wantsreturn, 0);
}

void objectBoxFree(ObjectBox *x) {
  t_object *held = x->box.object;
  // A subpatcher freed while a patcher above it closes is marked closing
  // too, since its box forgets the patcher first: it sends no freebang.
  if (Patcher *inner = asPatcher(held)) {
    Patcher *up = asPatcher(x->box.patcher);
    for (int i = 0; up && i < 4096 && !inner->closing; ++i) {
      if (up->closing) inner->closing = 1;
      up = asPatcher(parentOf(up));
    }
  }
  jbox_free(&x->box.ob);
  x->box.object = nullptr;
  if (held) freeobject(held);
  if (x->saved) freeobject(reinterpret_cast<t_object *>(x->saved));
  x->saved = nullptr;
}

// ---- methods ----

bool hasSubpatcherText(const std::string &text) { return isSubpatcherWord(firstWord(text.c_str())); }

// The box's stored text begins with "p" or "patcher".
bool storedSubpatcherText(Box *b) {
  if (!b->textatoms) return hasSubpatcherText(fieldText(b));
  if (atombuf_count(b->textatoms) <= 0) return false;
  const t_atom *a = b->textatoms->a_argv;
  return a->a_type == atomtype_sym && isSubpatcherWord(atom_getsym(a)->s_name);
}

// Carries the old box's look into the new box dictionary.
void carryAppearance(ObjectBox *x, t_dictionary *d) {
  t_object *box = &x->box.ob;
  auto copyAttr = [&](const char *name) {
    long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, sym(name), &n, &av) == KERR_NONE && n > 0) dictionary_appendatoms(d, sym(name), n, av);
    sysmem_freeptr(av);
  };
  copyAttr("patching_rect");
  copyAttr("presentation_rect");
  dictionary_appendlong(d, ps_linecount, -1);
  dictionary_appendlong(d, ps_presentation_linecount, -1);
  for (const char *name : {"fontname", "fontsize", "fontface", "textjustification", "color", "bgcolor", "textcolor",
                           "style"})
    if (object_attr_get(box, sym(name)) && !jbox_isdefaultattribute(box, sym(name))) copyAttr(name);
  for (const char *name : {"background", "hidden", "ignoreclick"}) copyAttr(name);
  for (const char *name : {"varname", "annotation", "hint"}) {
    if (!object_attr_get(box, sym(name))) continue;
    t_symbol *s = object_attr_getsym(box, sym(name));
    if (s && s != empty()) dictionary_appendsym(d, sym(name), s);
  }
  jbox_append_boxview_attributes(box, d);
}

void objectBoxEnter(ObjectBox *x) {
  Box *b = &x->box;
  if (!b->textfield) {
    object_error(&b->ob, "jnewobj_enter: no textfield!");
    return;
  }
  char *ptr = nullptr;
  long size = 0;
  object_method(b->textfield, ps_gettextptr, &ptr, &size);
  if (!ptr) {
    object_error(&b->ob, "jnewobj_enter: textPtr is NULL!");
    return;
  }
  const std::string text(ptr);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos && !b->object) return;
  Patcher *p = asPatcher(b->patcher);
  t_symbol *space = p && p->classnamespace ? p->classnamespace : ps_box;
  const std::string word = firstWord(text.c_str());
  links::object_typed(&b->ob, gensym(word.c_str()), 0, nullptr);
  if (!word.empty()) zel::patcher::history::add(ps_newobj, gensym(word.c_str()), ps_object, nullptr);
  links::collection_addtext(space, ps_newobj, ps_recent, gensym(text.c_str()));
  bool ui = false;
  if (!isSubpatcherWord(word) && !word.empty()) ui = isUiClass(class_findbyname(ps_box, gensym(word.c_str())));
  t_object *held = b->object;
  if (held && !b->bogus) {
    t_class *hc = object_class(held);
    bool keep = false;
    if (hc && (hc->flags & kClassFlagRetype) && object_classname(held) == gensym(word.c_str())) {
      long refuse = 0;
      if (zgetfn(held, ps_noretype)) refuse = (long)(t_ptr_int)object_method(held, ps_noretype, gensym(text.c_str()));
      keep = refuse == 0;
    }
    // The stored text of a kept subpatcher still begins with its word.
    if (!keep && asPatcher(held) && isSubpatcherWord(word)) keep = true;
    if (keep) {
      if (object_attr_get(&b->ob, ps_frozen_text)) object_deleteattr(&b->ob, ps_frozen_text);
      if (b->textatoms) {
        char *chars = const_cast<char *>(text.c_str());
        atombuf_text_flags(&b->textatoms, &chars, (t_atom_long)text.size(), 3);
      }
      std::vector<t_atom> atoms = parse(text);
      if (!atoms.empty() && atoms[0].a_type == atomtype_sym) {
        t_atom rv;
        if (zgetfn(held, atom_getsym(&atoms[0])))
          object_method_typed(held, atom_getsym(&atoms[0]), (long)atoms.size() - 1, atoms.data() + 1, &rv);
      }
      return;
    }
  }
  t_dictionary *d = dictionary_new();
  if (!d) return;
  dictionary_appendsym(d, ps_zelclass, ps_newobj);
  t_dictionary *published = nullptr;
  t_dictionary *olddict = nullptr;
  if (held && !b->bogus && zgetfn(held, ps_appendtodictionary)) {
    olddict = dictionary_new();
    published = dictionary_new();
    if (olddict && published) {
      object_method(held, ps_appendtodictionary, olddict);
      dictionary_appendsym(published, ps_newobj_old_object_classname, object_classname(held));
      dictionary_appenddictionary(published, ps_newobj_old_object_dictionary, reinterpret_cast<t_object *>(olddict));
    }
  }
  if (!ui) carryAppearance(x, d);
  const char *sub = substitute_find(gensym(word.c_str()));
  const std::string finalText = sub ? sub : text;
  dictionary_appendstring(d, ps_text, finalText.c_str());
  t_dictionary *entry = dictionary_new();
  t_dictionary *wrapper = dictionary_new();
  if (!entry || !wrapper) {
    for (t_dictionary *o : {d, entry, wrapper, published})
      if (o) freeobject(reinterpret_cast<t_object *>(o));
    return;
  }
  dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(d));
  t_atom e;
  atom_setobj(&e, entry);
  dictionary_appendatoms(wrapper, ps_boxes, 1, &e);
  jpatcher_appendappversiontodictionary(wrapper);
  {
    Binding old("__newobj_old_object__", reinterpret_cast<t_object *>(published));
    // The patcher frees this box; nothing of it may be touched after.
    jbox_swapme(&b->ob, wrapper);
  }
  ps___newobj_old_object__->s_thing = nullptr;
  freeobject(reinterpret_cast<t_object *>(wrapper));
  if (published) freeobject(reinterpret_cast<t_object *>(published));
}

void objectBoxPupdate(ObjectBox *x) {
  if (object_attr_get(&x->box.ob, ps_frozen_text)) {
    t_symbol *s = object_attr_getsym(&x->box.ob, ps_frozen_text);
    if (s && s != empty()) setFieldText(&x->box, s->s_name);
  }
  objectBoxEnter(x);
}

// Called as a "postname" method through the console's (t_object *) form.
t_symbol *objectBoxPostname(t_object *ob) {
  auto *x = reinterpret_cast<ObjectBox *>(ob);
  if (x->box.bogus || !x->box.object) {
    std::vector<t_atom> atoms = parse(fieldText(&x->box));
    return !atoms.empty() && atoms[0].a_type == atomtype_sym ? atom_getsym(&atoms[0]) : empty();
  }
  return object_classname(x->box.object);
}

void objectBoxPaint(ObjectBox *x, t_object *view) {
  t_jgraphics *g = view && zgetfn(view, ps_getjgraphics)
                       ? static_cast<t_jgraphics *>(object_method(view, ps_getjgraphics))
                       : nullptr;
  if (!g) return;
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(&x->box.ob, jbox_rectname_for_view(&x->box.ob, view), r);
  double m[4] = {4, 4, 4, 4};
  if (x->box.textfield) object_attr_getdouble_array(x->box.textfield, ps_textmargins, 4, m);
  const double top = m[1] > 4 ? m[1] - 1 : m[1];
  const double bottom = m[3] > 4 ? m[3] - 1 : m[3];
  t_jrgba fill{x->bgcolor[0], x->bgcolor[1], x->bgcolor[2], x->bgcolor[3]};
  double c[4] = {x->box.color.red, x->box.color.green, x->box.color.blue, x->box.color.alpha};
  object_attr_getdouble_array(&x->box.ob, ps_color, 4, c);
  t_jrgba band{c[0], c[1], c[2], c[3]};
  if (x->box.bogus) {
    t_jrgba bogus{0.8, 0.3, 0.3, 1};
    jcolor_getcolor(ps_object_bogus_color, &bogus, nullptr);
    fill = band = bogus;
  }
  const double w = r[2], h = r[3];
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &band);
  jgraphics_rectangle(g, 0, 0, w, top);
  jgraphics_fill(g);
  jgraphics_rectangle(g, 0, h - bottom, w, bottom);
  jgraphics_fill(g);
  // The text is the text field's own view's to draw, over this.
}

void objectBoxDoubleclick(ObjectBox *x, t_object *view, double px, double py, long modifiers) {
  t_object *o = x->box.object;
  if (!o) return;
  if (zgetfn(o, ps_dblclick))
    object_method(o, ps_dblclick);
  else if (zgetfn(o, ps_mousedoubleclick))
    object_method(o, ps_mousedoubleclick, view, &px, &py, (void *)(t_ptr_int)modifiers);
  (void)py;
}

void objectBoxNothing(ObjectBox *) {}
long objectBoxZero(ObjectBox *) { return 0; }
void objectBoxUpdateMargins(ObjectBox *x) { setMargins(x); }
long objectBoxNoautolock(ObjectBox *x) {
  t_object *view = nullptr;
  return object_obex_lookup(&x->box.ob, ps_jboxview, &view) == 0 && view ? 0 : 1;
}
void objectBoxPassOn(ObjectBox *x, t_symbol *s, long argc, t_atom *argv) {
  if (x->box.object && zgetfn(x->box.object, s)) object_method_typed(x->box.object, s, argc, argv, nullptr);
}

// ---- saved state ----

t_dictionary *subDictionary(t_dictionary *d, t_symbol *key) {
  t_object *o = nullptr;
  if (!d || dictionary_getdictionary(d, key, &o) != KERR_NONE || !o || object_classname(o) != ps_dictionary)
    return nullptr;
  return reinterpret_cast<t_dictionary *>(o);
}

// The messages of an old saved form, evaluated as a message list.
void evalAtoms(t_dictionary *d, t_symbol *key, Patcher *p) {
  long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, key, &n, &av) != KERR_NONE || n <= 0) return;
  t_atombuf *buf = atombuf_new(n, av);
  if (!buf) return;
  if (p && p->argc > 0) atombuf_replaceargs(buf, p->argc, p->argv, '$', 0);
  atombuf_eval(buf, 0, nullptr, nullptr);
  atombuf_free(buf);
}

void restoreAttributes(t_object *held, t_dictionary *entries, bool frozen) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (!held || !entries || dictionary_getkeys_ordered(entries, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    if (keys[i] == ps_parameter_enable || !object_attr_get(held, keys[i])) continue;
    if (!frozen && object_attr_attr_get(held, keys[i], ps_dontsave) &&
        object_attr_attr_getlong(held, keys[i], ps_dontsave))
      continue;
    dictionary_getattribute(entries, keys[i], keys[i], held);
    if (frozen) object_attr_freeze(held, keys[i], 1);
  }
  dictionary_freekeys(entries, count, keys);
}

// Reads attribute attributes stored under key onto target.
void restoreAttrAttributes(t_object *target, t_dictionary *d, t_symbol *key) {
  t_dictionary *saved = subDictionary(d, key);
  if (!target || !saved) return;
  t_dictionary *wrap = dictionary_new();
  if (!wrap) return;
  dictionary_appenddictionary(wrap, ps_saved_attribute_attributes, reinterpret_cast<t_object *>(saved));
  object_process_saved_attr_attributes(target, wrap);
  dictionary_chuckentry(wrap, ps_saved_attribute_attributes);
  freeobject(reinterpret_cast<t_object *>(wrap));
}

// The keys a box dictionary lacks are not looked up (read tells which).
void restoreSaved(ObjectBox *x, t_dictionary *d, const BoxReading &read) {
  t_object *held = x->box.bogus ? nullptr : x->box.object;
  auto sub = [&](BoxKey key, t_symbol *name) { return read.holds(key) ? subDictionary(d, name) : nullptr; };
  if (read.holds(BoxKey::kSave2)) evalAtoms(d, ps_save2, nullptr);
  t_dictionary *saved = sub(BoxKey::kSavedObjectAttributes, ps_saved_object_attributes);
  eventcontext_begin(8, 0x2000, 0, &x->box.ob);
  restoreAttributes(held, saved, false);
  eventcontext_end();
  t_dictionary *frozen = sub(BoxKey::kFrozenObjectAttributes, ps_frozen_object_attributes);
  restoreAttributes(held, frozen, true);
  t_atom_long enable = 0;
  for (t_dictionary *s : {saved, frozen})
    if (s) dictionary_getlong(s, ps_parameter_enable, &enable);
  if (read.holds(BoxKey::kSavedAttributeAttributes)) restoreAttrAttributes(held, d, ps_saved_attribute_attributes);
  if (read.holds(BoxKey::kSavedNewobjAttributeAttributes))
    restoreAttrAttributes(&x->box.ob, d, ps_saved_newobj_attribute_attributes);
  if (enable) {
    t_object *target = held ? held : &x->box.ob;
    if (object_attr_get(target, ps_parameter_enable)) object_attr_setlong(target, ps_parameter_enable, 1);
  }
}

// The message list a "save" or "save2" method writes, as atoms.
std::vector<t_atom> savedMessages(t_object *held, const char *selector) {
  std::vector<t_atom> out;
  t_binbuf *bb = binbuf_new();
  if (!bb) return out;
  object_method(held, sym(selector), bb);
  t_atom_long type = 0, value = 0;
  t_atom a;
  while (binbuf_getatom(bb, &type, &value, &a) == 0) out.push_back(a);
  freeobject(reinterpret_cast<t_object *>(bb));
  return out;
}

void objectBoxJsave(ObjectBox *x, t_dictionary *d) {
  t_object *held = x->box.object;
  if (!held || !d || x->box.bogus) return;
  for (const char *selector : {"save", "save2"}) {
    if (!zgetfn(held, sym(selector))) continue;
    std::vector<t_atom> atoms = savedMessages(held, selector);
    if (!atoms.empty()) dictionary_appendatoms(d, sym(selector), (long)atoms.size(), atoms.data());
  }
  // A subpatcher loaded by its file name is not written into the box.
  const bool fileLoaded = asPatcher(held) && !storedSubpatcherText(&x->box);
  if (!fileLoaded && zgetfn(held, ps_appendtodictionary)) object_method(held, ps_appendtodictionary, d);
  appendHeldObjectAttributes(held, d);
  appendSavedAttrAttributes(&x->box.ob, d, ps_saved_newobj_attribute_attributes);
}

}  // namespace

t_dictionary *objectBoxSaved(t_object *box) {
  ObjectBox *x = asObjectBox(box);
  return x ? x->saved : nullptr;
}

namespace {

// An object box whose first word names a user-interface class is made as
// that box: its class could not be held by an object box. A loading
// document names each box's own class, so there only the first word is
// looked at, and the whole text parsed when it names such a class.
t_object *uiBoxFor(Patcher *p, t_dictionary *d) {
  if (dictLongOf(d, ps_donewobj)) return nullptr;
  t_symbol *text = dictSym(d, ps_text);
  const bool loading = documentReads() != 0 || loader_document();
  if (loading && !uiClassOf(p, firstWord(text->s_name))) return nullptr;
  // Parsed on the stack: most texts name no such class.
  const TextAtoms parsed(text);
  t_class *c = parsed.first() ? uiClassOf(p, parsed.first()->s_name) : nullptr;
  if (!c) return nullptr;
  const std::vector<t_atom> atoms(parsed.data(), parsed.data() + parsed.size());
  return uiBoxInstead(p, c, d, atoms, text->s_name);
}

}  // namespace

t_object *newObjectBox(Patcher *p, t_dictionary *d, t_symbol *knownClass) {
  if (t_object *box = uiBoxFor(p, d)) return box;
  auto *x = static_cast<ObjectBox *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->bgcolor[0] = x->bgcolor[1] = x->bgcolor[2] = x->bgcolor[3] = 1;
  // The patcher is at hand: the box base need not find it in the dictionary.
  clearBox(&x->box);
  // Which keys the dictionary holds, as the box base read it: the look-ups
  // of the keys it lacks are passed over.
  BoxReading read;
  read.classRead = knownClass != nullptr;
  read.zelclass = knownClass;
  const t_zel_err made =
      newBoxIn(&x->box, kObjectBoxFlags, p, d, newest()->load(std::memory_order_relaxed), &read);
  if (made != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.objectboxtext = 1;
  {
    long n = 0;
    t_atom *av = nullptr;
    if (read.holds(BoxKey::kBgcolor) && dictionary_getatoms(d, ps_bgcolor, &n, &av) == KERR_NONE)
      for (long i = 0; i < n && i < 4; ++i) x->bgcolor[i] = atom_getfloat(av + i);
  }
  Binding hashB(ps_pound_B, &x->box.ob);
  Binding fresh(ps_hashfresh_pound_B, reinterpret_cast<t_object *>(1));
  const bool donewobj = read.holds(BoxKey::kDonewobj) && dictLongOf(d, ps_donewobj) != 0;
  const bool noeval = read.holds(BoxKey::kNoeval) && dictLongOf(d, ps_noeval) != 0;
  t_symbol *space = p->classnamespace ? p->classnamespace : ps_box;
  if (!donewobj) newest()->store(nullptr, std::memory_order_relaxed);
  t_symbol *textSym = readSym(d, ps_text, read.textRead, read.text);
  const char *text = textSym->s_name;
  const TextAtoms atoms(textSym);
  const char *word = atoms.first() ? atoms.first()->s_name : "";
  t_object *held = nullptr;
  bool ends = false;  // a placeholder that needs one inlet and one outlet
  t_object *saved = nullptr;
  const bool savedPatcher =
      read.holds(BoxKey::kPatcher) && dictionary_getdictionary(d, ps_patcher, &saved) == KERR_NONE && saved;
  t_symbol *zelclass = readSym(d, ps_zelclass, read.classRead, read.zelclass);
  if (!donewobj && space == ps_box && (isSubpatcherWord(word) || savedPatcher)) {
    held = subpatcher(p, x, d);
  } else if (zelclass != empty() && zelclass != ps_newobj && zelclass != ps_newex) {
    // A plain class named as the box class is held by an object box; when
    // it is missing, the placeholder keeps the whole saved dictionary.
    held = static_cast<t_object *>(newload(zelclass, 0, nullptr));
    if (!held) x->saved = dictionary_clone(d);
  } else if (!donewobj && read.holds(BoxKey::kSave) && dictionary_hasentry(d, ps_save)) {
    // The old saved form makes its object by its own messages.
    newest()->store(nullptr, std::memory_order_relaxed);
    evalAtoms(d, ps_save, p);
    held = static_cast<t_object *>(newest()->load(std::memory_order_relaxed));
  } else if (donewobj) {
    held = static_cast<t_object *>(newest()->load(std::memory_order_relaxed));
  } else if (noeval || text[std::strspn(text, " \t\r\n")] == 0) {
    held = static_cast<t_object *>(object_new_typed(ps_box, ps_jbogus, 0, nullptr));
    ends = true;
    x->box.bogus = 1;
  } else {
    held = evaluate(p, x, text, atoms);
  }
  if (held && isUiClass(object_class(held))) {
    freeobject(held);
    held = nullptr;
  }
  if (!held) {
    // Nothing could be made: the placeholder keeps the text for saving.
    held = static_cast<t_object *>(object_new_typed(ps_box, ps_jbogus, 0, nullptr));
    x->box.bogus = 1;
  }
  if (held) {
    object_obex_store(held, ps_pound_B, &x->box.ob);
    jbox_setinlet(&x->box.ob, held);
    if (ends) {
      jbogus_makeinlet(&x->box.ob, 0);
      jbogus_makeoutlet(&x->box.ob, 0);
    }
  }
  newest()->store(nullptr, std::memory_order_relaxed);
  restoreSaved(x, d, read);
  setMargins(x);
  // A new subpatcher reads its name from the text.
  if (asPatcher(x->box.object) && isSubpatcherWord(word) && atoms.first()) {
    std::vector<t_atom> rest(atoms.data() + 1, atoms.data() + atoms.size());
    typedmess(x->box.object, atoms.first(), (short)rest.size(), rest.data());
  }
  jbox_ready(&x->box.ob);
  return &x->box.ob;
}

namespace {

// The class's constructor: the box dictionary, holding its patcher as "#P".
void *objectBoxNew(t_symbol *, long argc, t_atom *argv) {
  t_object *d = argc > 0 && argv[argc - 1].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv + argc - 1))
                                                                  : nullptr;
  if (!d || object_classname(d) != ps_dictionary) return nullptr;
  t_object *patcher = nullptr;
  dictionary_getobject(reinterpret_cast<t_dictionary *>(d), ps_pound_P, &patcher);
  Patcher *p = asPatcher(patcher);
  if (!p) {
    object_error(nullptr, "no patcher in box dictionary constructor");
    return nullptr;
  }
  return newObjectBox(p, reinterpret_cast<t_dictionary *>(d));
}

}  // namespace

void initObjectBoxClass() {
  if (g_class) return;
  t_class *c = class_new("newobj", asMethod(objectBoxNew), asMethod(objectBoxFree), sizeof(ObjectBox), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // Made from a dictionary, also by the old creation messages ("#P newex").
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kObjectBoxClassFlags);
  class_addmethod(c, asMethod(objectBoxEnter), "enter", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxPupdate), "pupdate", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxJsave), "jsave", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxPostname), "postname", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxDoubleclick), "mousedoubleclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxNothing), "preset", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxZero), "getimage", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxNothing), "setimage", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxUpdateMargins), "updatetextmargins", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxNoautolock), "noautolockunselected", atomtype_cant, 0);
  class_addmethod(c, asMethod(objectBoxPassOn), "objectspecific_enumerate", atomtype_gimme, 0);
  class_addmethod(c, asMethod(objectBoxPassOn), "objectspecific_itemchosen", atomtype_gimme, 0);
  t_object *bg = attr_offset_array_new("bgcolor", ps_float64, 4, 0, nullptr, nullptr, 0, offsetof(ObjectBox, bgcolor));
  if (bg) {
    class_addattr(c, bg);
    class_attr_addattr_parse(c, "bgcolor", "style", ps_symbol, 0, "rgba");
    class_attr_addattr_parse(c, "bgcolor", "save", ps_long, 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "paint", ps_long, 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "label", ps_symbol, 0, "\"Background Color\"");
    class_attr_addattr_parse(c, "bgcolor", "category", ps_symbol, 0, "Color");
    class_attr_addattr_parse(c, "bgcolor", "legacydefault", ps_atom, 0, "1. 1. 1. 1.");
    class_attr_addattr_parse(c, "bgcolor", "default", ps_atom, 0, "1. 1. 1. 1.");
  }
  // The editing layer adds its transform through its hook.
  run_class_registration(c);
  class_register(ps_box, c);
  class_copy(ps_box, ps_newobj, ps_box, ps_newex);
  g_class = c;
}

t_class *boxClass() { return g_class; }

const char *substitute_find(t_symbol *name) {
  auto it = substitutions().find(name);
  return it != substitutions().end() ? it->second.c_str() : nullptr;
}

}  // namespace zel::patcher

extern "C" {

void substitute_set(t_symbol *name, long argc, t_atom *argv) {
  if (!name) return;
  char *text = nullptr;
  long size = 0;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, 0) == KERR_NONE && text && text[0])
    zel::patcher::substitutions()[name] = text;
  sysmem_freeptr(text);
}

void jnewobj_initclass(void) { zel::patcher::initObjectBoxClass(); }

}  // extern "C"
