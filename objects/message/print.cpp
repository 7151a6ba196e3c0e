// print: every message it receives becomes one console line under the name
// of the inlet it came through. Each name is a hidden "printobj" identity
// that answers the console's "postname" and "postreference", so the console
// names lines after it. Invariant: ids[k] serves inlet k, and identity k has
// a bubble exactly while "popup" is on.

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "objects/message/message_internal.h"
#include "objects/message/message_links_internal.h"
#include "zel/host/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// The header lines of value messages are built in buffers of this size.
constexpr size_t kHeaderBytes = 512;
// A selector's text is written into a buffer of this size.
constexpr size_t kSelectorBytes = 32768;

// One hidden identity per inlet. The owner is a plain back reference that is not freed here; the
// bubble belongs to the print object's code, which makes it in setPopup and frees it there or in
// printFree.
struct t_printobj {
  t_object ob;
  t_object *owner;
  t_atom name;
  void *bubble;
};

// The arrays ids and proxies are both allocated with count entries, but inlet 0 is the box itself,
// so the proxy of inlet k sits at proxies[k - 1] and the last entry stays null. The option fields
// are written by the attribute system through their offsets, except popup, which has its own
// setter.
struct t_print {
  t_object ob;
  t_printobj **ids;
  long count;
  void **proxies;
  t_atom_long inletnum;
  char popup, time, deltatime;
  std::atomic<double> lastTime;  // read and written by every posting thread
  t_atom_long floatprecision;
  t_atom_long level;
  char bettersymquotes;
};

t_class *g_class = nullptr;
t_class *g_idClass = nullptr;

// A name given as a number is turned into its text, so an argument 5 yields the symbol "5" and
// callers can treat each name as a symbol.
t_symbol *nameSymbol(const t_atom &a) {
  if (a.a_type == atomtype_sym) return a.a_w.w_sym;
  return gensym(atom_string(&a));
}

// ---- printobj

// The console calls "postname" as a function of an object.
t_symbol *printobjPostname(t_object *o) { return nameSymbol(reinterpret_cast<t_printobj *>(o)->name); }
// Leads from a console line, posted under the identity, back to the print object that the user can
// see.
t_object *printobjPostreference(t_printobj *p) { return p->owner; }

// The menu gets a single entry here, which is why printobjItemchosen can ignore the index it is
// given.
void printobjEnumerate(t_printobj *, t_object *menu) {
  if (menu) object_method(menu, ps_append, symbol_tr(gensym("Show Output")));
}

void printobjItemchosen(t_printobj *p, long) { zelcore_zelwindow_showoutput(p->owner); }

// Returns null when allocation fails. The patcher and box are stored on the identity because it is
// never placed in a patcher itself and has no such links of its own.
t_printobj *identityNew(t_print *owner, const t_atom &name, t_object *patcher) {
  auto *p = static_cast<t_printobj *>(object_alloc(g_idClass));
  if (!p) return nullptr;
  p->owner = &owner->ob;
  p->name = name;
  p->bubble = nullptr;
  if (patcher) object_obex_storeflags(p, ps_pound_P, patcher, 1);
  // The identity's bubble points at its owner's box.
  t_object *box = nullptr;
  object_obex_lookup(owner, ps_pound_B, &box);
  if (box) object_obex_storeflags(p, ps_pound_B, box, 1);
  return p;
}

// ---- creation

void setPopup(t_print *x, bool on) {
  // Setting the present state again changes nothing, so bubbles are neither made twice nor freed
  // twice.
  if (on == (x->popup != 0)) return;
  x->popup = on;
  // Walks the identities that exist at this moment, so they have to be created before the
  // attribute can be applied.
  for (long i = 0; i < x->count; ++i) {
    t_printobj *p = x->ids[i];
    if (on && !p->bubble) p->bubble = zelcore_popup_new();
    if (!on && p->bubble) {
      zelcore_popup_free(p->bubble);
      p->bubble = nullptr;
    }
  }
}

// A custom setter is needed because the flag and the bubbles must change together; writing the
// field alone would leave them out of step. An empty value leaves the state as it is and still
// reports success.
t_zel_err printAttrSetpopup(t_print *x, void *, long argc, t_atom *argv) {
  if (argc > 0 && argv) setPopup(x, longOf(argv) != 0);
  return KERR_NONE;
}

// Also runs on a half-built object from printNew, so null identities and null proxies are skipped.
// A bubble is freed before the identity that holds its pointer.
void printFree(t_print *x) {
  for (long i = 0; i < x->count; ++i) {
    if (!x->ids[i]) continue;
    if (x->ids[i]->bubble) zelcore_popup_free(x->ids[i]->bubble);
    freeobject(&x->ids[i]->ob);
  }
  // With count inlets there are count - 1 proxies, stored from index 0 on.
  for (long i = 0; i < x->count - 1; ++i)
    if (x->proxies[i]) freeobject(static_cast<t_object *>(x->proxies[i]));
  sysmem_freeptr(x->ids);
  sysmem_freeptr(x->proxies);
}

// Arguments before the first attribute name the inlets: "print a b @popup 1" gives two inlets, a
// and b, with one proxy. Without names there is still one inlet, called "print", so ids[0] exists
// in every object that is returned.
void *printNew(t_symbol *, long argc, t_atom *argv) {
  long names = attr_args_offset(argc, argv);
  long count = names > 0 ? names : 1;
  auto *x = static_cast<t_print *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The object's memory comes from object_alloc, which runs no C++ constructors, so the atomic is
  // constructed in place before its first use.
  new (&x->lastTime) std::atomic<double>(0.0);
  x->ids = static_cast<t_printobj **>(sysmem_newptrclear(count * (long)sizeof(t_printobj *)));
  x->proxies = static_cast<void **>(sysmem_newptrclear(count * (long)sizeof(void *)));
  if (!x->ids || !x->proxies) {
    freeobject(&x->ob);
    return nullptr;
  }
  t_object *patcher = nullptr;
  object_obex_lookup(x, ps_pound_P, &patcher);
  t_atom fallback;
  atom_setsym(&fallback, ps_print);
  for (long i = 0; i < count; ++i) {
    x->ids[i] = identityNew(x, names > 0 ? argv[i] : fallback, patcher);
    // The count grows with each attempt, before the null check, so that printFree after a failure
    // visits just the entries reached so far.
    x->count = i + 1;
    if (!x->ids[i]) {
      freeobject(&x->ob);
      return nullptr;
    }
  }
  // Proxies are made from the rightmost inlet to the left, the order in which the host expects
  // inlets to be created.
  for (long i = count - 1; i >= 1; --i) x->proxies[i - 1] = proxy_new(x, i, &x->inletnum);
  // Comes last because "@popup 1" calls setPopup, which needs the identities and the count in
  // place to give each one a bubble.
  attr_args_process(x, argc, argv);
  return x;
}

// ---- posting

long postKind(const t_print *x) {
  // Level 0 and values outside 1 to 3 post as an ordinary line.
  switch (x->level) {
    case 1: return postkind_warning;
    case 2: return postkind_error;
    case 3: return postkind_bug;
    default: return postkind_post;
  }
}

// An inlet number out of range falls back to the first inlet, so the index stays within ids.
t_printobj *currentIdentity(t_print *x) {
  t_atom_long inlet = proxy_getinlet(&x->ob);
  if (inlet < 0 || inlet >= x->count) inlet = 0;
  return x->ids[inlet];
}

// The time prefix, and the time of the last post moved on to now.
std::string timePrefix(t_print *x) {
  // With both options off the stored time is not moved on. After "deltatime" is turned on, the
  // first difference therefore reaches back to the last post made with either option on, or to 0
  // if there was none.
  if (!x->time && !x->deltatime) return std::string();
  double now = 0;
  clock_getftime(&now);
  // The exchange reads the old time and stores the new one in a single step, so two threads
  // posting at once cannot both measure from the same earlier post. Relaxed order is enough
  // because no other data depends on this value.
  double delta = now - x->lastTime.exchange(now, std::memory_order_relaxed);
  char prefix[96];
  if (x->time && x->deltatime)
    std::snprintf(prefix, sizeof prefix, "%.1f ms %.1f ms - ", now, delta);
  else
    std::snprintf(prefix, sizeof prefix, "%.1f ms - ", x->time ? now : delta);
  return prefix;
}

// The inlet's name goes in front only when there are several inlets to tell apart: 5 arriving at
// inlet "b" of two shows as "b: 5", but as plain "5" on a print with one inlet.
void showBubble(t_print *x, t_printobj *p, const std::string &text) {
  if (!x->popup || !p->bubble) return;
  t_symbol *name = nameSymbol(p->name);
  if (x->count > 1 && name != ps_)
    zelcore_popup_show(p->bubble, &p->ob, (std::string(name->s_name) + ": " + text).c_str());
  else
    zelcore_popup_show(p->bubble, &p->ob, text.c_str());
}

// The common end of most messages. The identity is looked up once, so the console line and the
// bubble carry the same name; the time prefix goes to the console alone.
void printPost(t_print *x, const std::string &text) {
  t_printobj *p = currentIdentity(x);
  zelcore_object_poststring(&p->ob, postKind(x), 7, (timePrefix(x) + text).c_str());
  showBubble(x, p, text);
}

// Escapes are left out in every case. Precision 0 adds no flag and keeps the default float format.
long textFlags(const t_print *x) {
  long flags = atomtext_noescapes;
  if (x->floatprecision == 1) flags |= atomtext_twodecimals;
  if (x->floatprecision == 2) flags |= atomtext_precise;
  if (x->bettersymquotes) flags |= atomtext_quotenumbers;
  return flags;
}

// A selector as the console shows it, cut to fit the selector buffer.
std::string selectorText(const t_print *x, t_symbol *s) {
  std::string src = s->s_name;
  constexpr size_t room = kSelectorBytes - 8;
  if (src.size() > room) {
    // Steps back over UTF-8 continuation bytes so the cut never splits a character. If a two-byte
    // character starts at 32759, byte 32760 is a continuation, the cut moves to 32759 and the
    // whole character is dropped.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) --cut;
    src.resize(cut);
  }
  std::string out(src.size() + 8, '\0');
  // With "bettersymquotes" on, a selector spelled like a number, such as 12, is marked for quoting
  // so that it can be told from the number.
  bool quote = x->bettersymquotes && text_is_numeric(src.c_str());
  quotestring_copy(src.c_str(), &out[0], quote, x->bettersymquotes != 0);
  // The buffer was made longer than the text may need, so it is trimmed at the terminator;
  // otherwise trailing zero bytes would stay in the line.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Joins selector and arguments with one space: "foo" with 1 and 2 gives "foo 1 2". A null or empty
// selector is left out, which is how lists and floats print their values alone.
std::string messageText(const t_print *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line;
  if (s && s != ps_) line = selectorText(x, s);
  if (argc <= 0) return line;
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(argc, argv, &size, &text, textFlags(x)) == KERR_NONE && text) {
    if (!line.empty()) line += ' ';
    line += text;
  }
  // Freed outside the success branch, so text handed back along with an error is released too.
  if (text) sysmem_freeptr(text);
  return line;
}

void printAnything(t_print *x, t_symbol *s, long argc, t_atom *argv) {
  printPost(x, messageText(x, s, argc, argv));
}

// Passes the empty symbol instead of the selector, so the word "list" does not appear in the line.
void printList(t_print *x, t_symbol *, long argc, t_atom *argv) { printAnything(x, ps_, argc, argv); }

void printBang(t_print *x) { printPost(x, "bang"); }

void printInt(t_print *x, t_atom_long n) { printPost(x, std::to_string((long long)n)); }

// Goes through the atom formatter, unlike printInt, so that "floatprecision" applies to a single
// float as it does to floats in a list.
void printFloat(t_print *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  printAnything(x, ps_, 1, &a);
}

// ---- registered values

std::string header(const char *word, t_symbol *name) {
  char text[kHeaderBytes];
  std::snprintf(text, sizeof text, "%s %s", word, name->s_name);
  return text;
}

// The header line is posted even when no dictionary has that name; only the contents depend on the
// lookup. The value is retained while it is posted and released right after.
void printDictionary(t_print *x, t_symbol *name) {
  t_printobj *p = currentIdentity(x);
  std::string line = header("dictionary", name);
  zelcore_object_poststring(&p->ob, postKind(x), 7, (timePrefix(x) + line).c_str());
  if (t_object *d = findRegisteredValueRetain(ps_dictionary, name)) {
    postRegisteredValue(&p->ob, ps_dictionary, d, postKind(x));
    releaseRegisteredValue(d);
  }
  showBubble(x, p, line);
}

// "array" or "string" with one name: the value's contents, no line of its
// own; the bubble reads the header and, when the value exists, its text.
void printValue(t_print *x, t_symbol *space, t_symbol *name, const char *open, const char *close,
                const char *cutEnd) {
  t_printobj *p = currentIdentity(x);
  std::string bubble = header(space->s_name, name);
  t_object *value = findRegisteredValueRetain(space, name);
  if (!value) {
    showBubble(x, p, bubble);
    return;
  }
  postRegisteredValue(&p->ob, space, value, postKind(x));
  // The text is built only for the bubble, while the value is still retained; with "popup" off
  // that work is skipped.
  if (x->popup) {
    bubble += open;
    std::string text = registeredValueText(space, value);
    size_t room = kHeaderBytes - 1 - bubble.size() - std::strlen(close);
    if (text.size() > room) {
      text.resize(room > 5 ? room - 5 : 0);
      bubble += text + cutEnd;
    } else {
      bubble += text + close;
    }
  }
  releaseRegisteredValue(value);
  showBubble(x, p, bubble);
}

// A single symbol is taken as the name of a registered value. Anything else prints as a message
// without the word "array" or "string": "array foo 1" prints "foo 1", and "array 1 2" prints "1
// 2".
void printValueOrMessage(t_print *x, t_symbol *space, long argc, t_atom *argv, const char *open,
                         const char *close, const char *cutEnd) {
  if (argc == 1 && argv->a_type == atomtype_sym) {
    printValue(x, space, argv->a_w.w_sym, open, close, cutEnd);
  } else if (argc > 0 && argv->a_type == atomtype_sym) {
    printAnything(x, argv->a_w.w_sym, argc - 1, argv + 1);
  } else {
    printAnything(x, ps_, argc, argv);
  }
}

void printArray(t_print *x, t_symbol *, long argc, t_atom *argv) {
  printValueOrMessage(x, ps_array, argc, argv, " = ", "", "... ]");
}

void printString(t_print *x, t_symbol *, long argc, t_atom *argv) {
  printValueOrMessage(x, ps_string, argc, argv, " = \"", "\"", "... ");
}

// ---- the rest

t_symbol *printPostname(t_object *o) { return nameSymbol(reinterpret_cast<t_print *>(o)->ids[0]->name); }

void printDblclick(t_print *) { zelcore_zelwindowcontroller_showstandalone(); }

// Only inlets are described. A name that is a number, or the default "print", gives the text
// without a name.
void printAssist(t_print *x, void *, long msg, long arg, char *dst) {
  if (msg != 1) return;
  if (arg < 0 || arg >= x->count) arg = 0;
  const t_atom &name = x->ids[arg]->name;
  if (name.a_type == atomtype_sym && name.a_w.w_sym != ps_print)
    assistf(dst, symbol_tr(gensym(" Anything to be Printed in Zel Window (%s)"))->s_name, name.a_w.w_sym->s_name);
  else
    assistf(dst, "%s", symbol_tr(gensym(" Anything to be Printed in Zel Window"))->s_name);
}

void addBehaviorAttr(t_class *c, const char *name) {
  class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", symbol_tr(ps_Behavior));
  class_attr_addattr_format(c, name, "basic", ps_long, 0, "l", 1);
}

// The stored value is the index into values, so their order must match the code that reads the
// field: postKind for "level", textFlags for "floatprecision". The local array holds four atoms,
// so count must not exceed 4.
void addEnumAttr(t_class *c, const char *name, long offset, const char *label, const char *const *values,
                 long count) {
  class_addattr(c, attr_offset_new(name, ps_long, 0, nullptr, nullptr, offset));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_enumindex);
  t_atom atoms[4];
  for (long i = 0; i < count; ++i) atom_setsym(atoms + i, symbol_tr(gensym(values[i])));
  class_attr_addattr_atoms(c, name, "enumvals", ps_atom, 0, count, atoms);
  setAttrLabel(c, name, label);
}

void addAttributes(t_class *c) {
  class_addattr(c,
                attr_offset_new("popup", ps_char, 0, nullptr, asMethod(printAttrSetpopup), offsetof(t_print, popup)));
  class_attr_addattr_format(c, "popup", "style", ps_symbol, 0, "s", ps_onoff);
  setAttrLabel(c, "popup", "Popup When Message Received");
  addOnOffAttr(c, "time", offsetof(t_print, time), "Print Message Time");
  addOnOffAttr(c, "deltatime", offsetof(t_print, deltatime), "Print Time Between Messages");
  static const char *const precisions[] = {"regular", "low", "high"};
  addEnumAttr(c, "floatprecision", offsetof(t_print, floatprecision), "Float Precision", precisions, 3);
  static const char *const levels[] = {"Print", "Warn", "Error", "Bug"};
  addEnumAttr(c, "level", offsetof(t_print, level), "Alert Level", levels, 4);
  addOnOffAttr(c, "bettersymquotes", offsetof(t_print, bettersymquotes), "Clearer Symbol Quotes");
  for (const char *name : {"popup", "time", "deltatime", "floatprecision", "level", "bettersymquotes"})
    addBehaviorAttr(c, name);
}

// The class is registered outside the box namespace, since identities are made only by
// identityNew. Until g_idClass is set, no print object can get its identities.
void printobjInitclass() {
  t_class *c = class_new("printobj", nullptr, nullptr, sizeof(t_printobj), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(printobjPostname), "postname", atomtype_cant, 0);
  class_addmethod(c, asMethod(printobjPostreference), "postreference", atomtype_cant, 0);
  class_addmethod(c, asMethod(printobjEnumerate), "objectspecific_enumerate", atomtype_cant, 0);
  class_addmethod(c, asMethod(printobjItemchosen), "objectspecific_itemchosen", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_idClass = c;
}

}  // namespace

void print_initclass() {
  t_class *c = class_new("print", asMethod(printNew), asMethod(printFree), sizeof(t_print), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(printBang), "bang", 0);
  class_addmethod(c, asMethod(printInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(printFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(printList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(printAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(printDictionary), "dictionary", atomtype_sym, 0);
  class_addmethod(c, asMethod(printArray), "array", atomtype_gimme, 0);
  class_addmethod(c, asMethod(printString), "string", atomtype_gimme, 0);
  class_addmethod(c, asMethod(printPostname), "postname", atomtype_cant, 0);
  class_addmethod(c, asMethod(printDblclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(printAssist), "assist", atomtype_cant, 0);
  addAttributes(c);
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_box, c);
  g_class = c;
  printobjInitclass();
}

}  // namespace zel::message
