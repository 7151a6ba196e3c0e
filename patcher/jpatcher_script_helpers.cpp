// Boxes from text, forced scripting names and the scripted replacement.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/jpatcher_script_internal.h"
#include "zel/atom.h"
#include "zel/dictionary.h"
#include "zel/host/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::patcher {
namespace {

// Wraps d under "box" (the wrapper owns it) and makes the box.
t_object *newobjectFromDictionary(t_object *patcher, t_dictionary *d) {
  // Takes over d on every path: it is freed directly when no wrapper can be made, and along with
  // the wrapper otherwise. Callers must not touch d afterwards.
  t_dictionary *wrapper = dictionary_new();
  if (!wrapper) {
    freeobject(reinterpret_cast<t_object *>(d));
    return nullptr;
  }
  dictionary_appenddictionary(wrapper, ps_box, reinterpret_cast<t_object *>(d));
  t_atom a, rv;
  atom_setobj(&a, wrapper);
  // Preset to a null object, so a method that succeeds without writing an answer yields null
  // instead of an uninitialised pointer.
  atom_setobj(&rv, nullptr);
  t_object *made = nullptr;
  if (object_method_typed(patcher, ps_newobject, 1, &a, &rv) == KERR_NONE && rv.a_type == atomtype_obj)
    made = static_cast<t_object *>(atom_getobj(&rv));
  freeobject(reinterpret_cast<t_object *>(wrapper));
  return made;
}

// A legacy creation message whose arguments prepare into one box dictionary
// replaces the box without making a box first.
bool legacyReplace(Patcher *x, t_object *old, t_symbol *name, t_symbol *message, long argc, t_atom *argv) {
  // False tells jpatcher_script_replace to go on with its slower route of making a box, saving it
  // and replacing the old one. True means that nothing more is to be done.
  if (zgetfn(&x->ob, message) != zel::asMethod(jpatcher_newinstance)) return false;
  // Saved ahead of the preparing step and put back at the end, so a change to the "#P" binding in
  // between does not outlast this call.
  t_object *wasP = ps_pound_P->s_thing;
  t_symbol *cls = message;
  long count = 0;
  t_atom *atoms = nullptr;
  bool done = false;
  if (jpatcher_newinstance_prepareargs(&x->ob, &cls, argc, argv, &count, &atoms) == 0 && count == 1 &&
      atoms[0].a_type == atomtype_obj && object_classname(static_cast<t_object *>(atom_getobj(atoms))) ==
                                             ps_dictionary) {
    // Each key is deleted before it is written, so that one value stands for it: the box becomes a
    // newobj that carries the old box's name.
    auto *d = static_cast<t_dictionary *>(atom_getobj(atoms));
    dictionary_deleteentry(d, ps_pound_P);
    dictionary_deleteentry(d, ps_zelclass);
    dictionary_appendsym(d, ps_zelclass, ps_newobj);
    dictionary_deleteentry(d, ps_varname);
    dictionary_appendsym(d, ps_varname, name);
    // Ownership runs in a chain: whole holds entry and entry holds d, so freeing whole frees all
    // three. Once the chain is built d is nulled to keep it from being freed twice; if either
    // dictionary could not be made, the other one and d are freed one by one.
    t_dictionary *entry = dictionary_new(), *whole = dictionary_new();
    if (entry && whole) {
      dictionary_appenddictionary(entry, ps_box, reinterpret_cast<t_object *>(d));
      t_atom e;
      atom_setobj(&e, entry);
      dictionary_appendatoms(whole, ps_boxes, 1, &e);
      // The old box gives up its name first, so the name is free when the replacement that carries
      // it arrives.
      jbox_set_varname(old, empty());
      t_atom av[3], rv;
      atom_setobj(av, whole);
      atom_setlong(av + 1, 0);
      atom_setobj(av + 2, old);
      object_method_typed(&x->ob, ps_replace, 3, av, &rv);
      d = nullptr;
    }
    if (whole) freeobject(reinterpret_cast<t_object *>(whole));
    else if (entry) freeobject(reinterpret_cast<t_object *>(entry));
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    done = true;
  } else if (count > 0 && atoms[0].a_type == atomtype_obj &&
             object_classname(static_cast<t_object *>(atom_getobj(atoms))) == ps_dictionary) {
    freeobject(static_cast<t_object *>(atom_getobj(atoms)));
  }
  if (atoms) sysmem_freeptr(atoms);
  ps_pound_P->s_thing = wasP;
  return done;
}

}  // namespace

t_object *newobjectFromAttributes(t_object *patcher, const char *text) {
  if (!patcher || !text) return nullptr;
  t_dictionary *d = dictionary_fromtext(text);
  return d ? newobjectFromDictionary(patcher, d) : nullptr;
}

void appendQuoted(std::string &out, char c) {
  if (c == '"' || c == '\\') out += '\\';
  out += c;
}

// The present holder loses the name before the box gets it, so two boxes do not share it. A box
// that already has the name is not cleared first.
void forceBoxName(t_object *patcher, t_object *box, t_symbol *name) {
  t_object *holder = jpatcher_getnamedbox(patcher, name);
  if (holder && holder != box) jbox_set_varname(holder, empty());
  jbox_set_varname(box, name);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Text that starts with newobj is taken as attribute text and just gets "@zelclass " in front.
// Other text is quoted: foo 5 becomes @zelclass newobj @text "foo 5".
t_object *newobject_fromboxtext(t_object *patcher, const char *text) {
  if (!patcher || !text) return nullptr;
  char buffer[4096];
  size_t used = 0;
  auto put = [&](char c) {
    // Characters that no longer fit are dropped, with the last byte kept for the terminating zero.
    if (used + 1 < sizeof buffer) buffer[used++] = c;
  };
  auto puts = [&](const char *s) {
    for (; *s; ++s) put(*s);
  };
  if (std::strncmp(text, "newobj", 6) == 0) {
    puts("@zelclass ");
    puts(text);
  } else {
    puts("@zelclass newobj @text \"");
    size_t copied = 0;
    // The room test allows for the worst case of one character: a backslash, the character and the
    // closing quote. At used 4092 an escaped character brings it to 4094, the quote to 4095, and
    // the zero takes the last byte. A pair is therefore never split and the value is always
    // closed.
    for (const char *s = text; *s && copied < 4093 && used + 3 < sizeof buffer; ++s, ++copied) {
      std::string quoted;
      appendQuoted(quoted, *s);
      puts(quoted.c_str());
    }
    put('"');
  }
  buffer[used] = 0;
  return newobjectFromAttributes(patcher, buffer);
}

// Formats twice: the first pass measures and the second writes. The first uses up args, hence the
// copy in again. The string needs n + 1 bytes for the terminating zero, which is then trimmed off.
t_object *newobject_sprintf(t_object *patcher, const char *format, ...) {
  if (!patcher || !format) return nullptr;
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (n > 0) {
    text.resize((size_t)n + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize((size_t)n);
  }
  va_end(again);
  if (n < 0) return nullptr;
  return newobjectFromAttributes(patcher, text.c_str());
}

void jpatcher_forceboxname(t_object *patcher, t_object *box, t_symbol *name) {
  if (patcher && box && name) forceBoxName(patcher, box, name);
}

// Extra atoms are allowed, and a count of zero or less passes whatever argv is. The caller must
// supply exactly count type values after it.
long jpatcher_script_validate_args(long argc, t_atom *argv, long count, ...) {
  if (count <= 0) return 1;
  if (argc < count || !argv) return 0;
  va_list types;
  va_start(types, count);
  long ok = 1;
  for (long i = 0; i < count && ok; ++i)
    // Types come as enum values, promoted to int.
    if ((long)argv[i].a_type != (long)va_arg(types, int)) ok = 0;
  va_end(types);
  return ok;
}

// The wanted index is counted down in state->count, and boxes of another class do not use it up.
// For index 2 the first match takes it to 1 and the second to 0, which is the hit. An index of
// zero or less matches nothing.
long jpatcher_nthintobox_iterfun(t_jpatcher_intobox_state *state, t_object *box) {
  Box *b = asBox(box);
  if (!state || !b || state->count <= 0) return 0;
  if (object_classname(b->object ? b->object : box) == state->classname && --state->count == 0) {
    state->result = box;
    return 1;
  }
  return 0;
}

// atoms must hold at least two entries, the class name and the index; the type is checked for the
// first one alone.
t_object *jpatcher_nthintobox(t_object *patcher, void *, t_atom *atoms) {
  Patcher *x = asPatcher(patcher);
  if (!x || !atoms || atoms[0].a_type != atomtype_sym) return nullptr;
  t_jpatcher_intobox_state state{atom_getsym(atoms), nullptr, (long)atom_getlong(atoms + 1), nullptr};
  eachBox(
      x, [](Box *b, void *st) -> long { return jpatcher_nthintobox_iterfun(static_cast<t_jpatcher_intobox_state *>(st), &b->ob); },
      &state);
  return state.result;
}

// Shifts the position and keeps the size; a rect that can't be read leaves the box where it is.
void jpatcher_movebox(t_object *, t_object *box, t_symbol *rectname, double dx, double dy) {
  t_rect r;
  if (!box || jbox_get_rect_for_sym(box, rectname, &r) != KERR_NONE) return;
  r.x += dx;
  r.y += dy;
  jbox_set_rect_for_sym(box, rectname, &r);
}

// The answer is 0 on every path, so it does not tell a caller whether a box was replaced.
long jpatcher_script_replace(t_object *patcher, long argc, t_atom *argv) {
  Patcher *x = asPatcher(patcher);
  if (!x || argc < 2 || argv[0].a_type != atomtype_sym || argv[1].a_type != atomtype_sym) return 0;
  t_symbol *name = atom_getsym(argv);
  t_object *old = jpatcher_getnamedbox(patcher, name);
  if (!old) return 0;
  if (legacyReplace(x, old, name, atom_getsym(argv + 1), argc - 2, argv + 2)) return 0;
  const bool ownLog = !x->newobjectlog;
  // Entries from this index on belong to the message sent below; earlier ones belong to a log that
  // was already running.
  const long before = x->newobjectlog ? (long)linklist_getsize(x->newobjectlog) : 0;
  jpatcher_beginlognewobjects(patcher);
  t_object *was = ps_pound_P->s_thing;
  ps_pound_P->s_thing = patcher;
  t_atom result;
  object_method_typed(patcher, atom_getsym(argv + 1), argc - 2, argv + 2, &result);
  ps_pound_P->s_thing = was;
  long n = 0;
  t_atom *made = nullptr;
  if (jpatcher_getnewobjects(patcher, &n, &made) == 0 && n > before) {
    // The first new box takes the name before the boxes are written to the dictionary, so the
    // saved data carries it. That box is then deleted, and the replace message puts the saved data
    // in the old box's place.
    t_object *first = static_cast<t_object *>(atom_getobj(made + before));
    jbox_set_varname(old, empty());
    forceBoxName(patcher, first, name);
    t_dictionary *d = dictionary_new();
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_cleartemp(patcher);
    jpatcher_box_marktemp(patcher, n - before, made + before);
    jpatcher_doappendboxestodictionary(patcher, d, 1);
    jpatcher_box_poptemp(patcher);
    for (long i = before; i < n; ++i) {
      t_object *box = static_cast<t_object *>(atom_getobj(made + i));
      if (box == first) jpatcher_deleteobj(patcher, box);
    }
    // Freed here because the loop above is the last to read the logged boxes.
    sysmem_freeptr(made);
    t_atom av[3], rv;
    atom_setobj(av, d);
    atom_setlong(av + 1, 0);
    atom_setobj(av + 2, old);
    object_method_typed(patcher, ps_replace, 3, av, &rv);
    freeobject(reinterpret_cast<t_object *>(d));
  } else if (made) {
    sysmem_freeptr(made);
  }
  if (ownLog) jpatcher_endlognewobjects(patcher);
  return 0;
}

}  // extern "C"
