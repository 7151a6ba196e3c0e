// trigger (alias "t"): one incoming message leaves every outlet, rightmost
// first, each outlet converting it to the kind its argument names.
// Invariant: entry k owns outlet k (counted from the left); an argument
// that is neither a number nor a symbol gets neither.

#include <cstring>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Fans one incoming message out to an outlet per entry, served from the last entry to the first.
// Creation turns the arguments into a block of entries, each holding a kind, a constant and an
// outlet. The int and float handlers walk that block directly, while lists, bangs and other
// messages are first reduced to an Input which one shared loop reads. Sending never changes the
// entries, so a message that comes back into the object while an outlet is being served finds them
// as they were.
enum Kind : short { kInt, kFloat, kBang, kList, kSymbol, kPass, kConstInt, kConstFloat, kConstSym };

// The value is a copy of the whole argument, but only the three constant kinds read it when
// sending. The outlet stays null until triggerNew creates it.
struct Entry {
  short kind;
  t_atom value;
  void *outlet;
};

struct t_trigger {
  t_object ob;
  long count;
  Entry *entries;
};

// The incoming message reduced to what every kind reads.
struct Input {
  // The number fields are zero for a bang or a worded message, so an "i" outlet then sends 0.
  t_atom_long i;
  double f;
  t_symbol *sym;
  t_symbol *sel;
  long count;  // -1 for "int", -2 for "float"
  t_atom *atoms;
  short type;
};

t_class *g_class = nullptr;
// Made at load (gensym works before start-up), for the number paths.
t_symbol *const s_empty = ps_;

// The second character must end the name, so "b" matches and "bang" does not.
bool isLetter(t_symbol *s, char c) { return s->s_name[0] == c && s->s_name[1] == 0; }

// The kind of one argument, and its constant.
Entry entryOf(const t_atom &a) {
  // Starting as a symbol constant means a word that none of the tests below recognises needs no
  // branch of its own.
  Entry e{kConstSym, a, nullptr};
  if (a.a_type == atomtype_long) {
    e.kind = kConstInt;
  } else if (a.a_type == atomtype_float) {
    e.kind = kConstFloat;
  } else {
    // Reading the symbol is valid because triggerNew passes on numbers and symbols only.
    t_symbol *s = a.a_w.w_sym;
    // A "#" needs a digit right after it to pass messages through: "#1" does, while "#" alone or
    // "#x" stays a constant.
    const char *t = s->s_name;
    if (isLetter(s, 'i')) e.kind = kInt;
    else if (isLetter(s, 'f')) e.kind = kFloat;
    else if (isLetter(s, 'b')) e.kind = kBang;
    else if (isLetter(s, 'l')) e.kind = kList;
    else if (isLetter(s, 's')) e.kind = kSymbol;
    else if (t[0] == '#' && t[1] >= '0' && t[1] <= '9') e.kind = kPass;
  }
  return e;
}

// The outlet type of an entry; null for an untyped outlet.
const char *outletType(const Entry &e) {
  switch (e.kind) {
    case kInt: case kConstInt: return "int";
    case kFloat: case kConstFloat: return "float";
    case kBang: return "bang";
    case kConstSym: {
      // A constant word names its own outlet type, but one that begins with "get", such as
      // "getsize", leaves the outlet untyped.
      const char *name = e.value.a_w.w_sym->s_name;
      return std::strncmp(name, "get", 3) == 0 ? nullptr : name;
    }
    default: return nullptr;
  }
}

void *triggerNew(t_symbol *, long argc, t_atom *argv) {
  // Usable arguments are counted first so that the block is allocated once, at its final size.
  long count = 0;
  for (long i = 0; i < argc; ++i)
    if (isNumber(argv + i) || argv[i].a_type == atomtype_sym) ++count;
  bool defaults = argc == 0;
  // No arguments gives two outlets whose entries are never filled in. They work as integer entries
  // because the cleared block reads as kInt, which must therefore stay the first Kind.
  if (defaults) count = 2;
  // At least one entry is allocated, so arguments that are all unusable still give a valid block,
  // with a count of zero.
  auto *entries = static_cast<Entry *>(sysmem_newptrclear((count ? count : 1) * (long)sizeof(Entry)));
  if (!entries) return nullptr;
  auto *x = static_cast<t_trigger *>(object_alloc(g_class));
  if (!x) {
    sysmem_freeptr(entries);
    return nullptr;
  }
  x->count = count;
  x->entries = entries;
  // This loop must apply the same test as the counting loop, or k would not end at count.
  long k = 0;
  for (long i = 0; i < argc; ++i)
    if (isNumber(argv + i) || argv[i].a_type == atomtype_sym) entries[k++] = entryOf(argv[i]);
  // The host adds outlets from right to left, so the last entry's outlet has to be made first.
  for (long j = count - 1; j >= 0; --j)
    entries[j].outlet = outlet_new(x, defaults ? nullptr : outletType(entries[j]));
  return x;
}

void triggerFree(t_trigger *x) { sysmem_freeptr(x->entries); }

void sendSymbolKind(void *out, const Input &in) {
  if (in.count > 0)
    outlet_anything(out, in.sel, (short)in.count, in.atoms);
  else
    outlet_anything(out, in.sym, 0, nullptr);
}

// A selector of ps_ is how triggerList marks a plain list. Any other selector is sent on in front
// of its atoms, and a bang, which has no atoms, leaves as its selector alone.
void sendListKind(void *out, const Input &in) {
  if (in.count > 0) {
    if (in.sel == ps_)
      outlet_list(out, nullptr, (short)in.count, in.atoms);
    else
      outlet_anything(out, in.sel, (short)in.count, in.atoms);
  } else if (in.count == -1) {
    zel::outlet::sendInt(out, in.i);
  } else if (in.count == -2) {
    zel::outlet::sendFloat(out, in.f);
  } else {
    outlet_anything(out, in.sel, 0, nullptr);
  }
}

// The type is that of the first atom for a list, so "3 4" passes on as the integer 3. Bangs and
// worded messages carry the symbol type and go out with their selector.
void sendPass(void *out, const Input &in) {
  if (in.type == atomtype_long) zel::outlet::sendInt(out, in.i);
  else if (in.type == atomtype_float) zel::outlet::sendFloat(out, in.f);
  else if (in.type == atomtype_sym) sendSymbolKind(out, in);
}

// Nothing of the incoming message is read here; it only triggers the constant. The callers'
// default cases bring just the three constant kinds, so the last branch is the symbol.
void sendConstant(const Entry &e) {
  if (e.kind == kConstInt) zel::outlet::sendInt(e.outlet, e.value.a_w.w_long);
  else if (e.kind == kConstFloat) zel::outlet::sendFloat(e.outlet, e.value.a_w.w_float);
  else outlet_anything(e.outlet, e.value.a_w.w_sym, 0, nullptr);
}

// Serves the entries from the rightmost to the leftmost.
void trigger_iterate(t_trigger *x, const Input &in) {
  for (long k = x->count - 1; k >= 0; --k) {
    Entry &e = x->entries[k];
    switch (e.kind) {
      case kInt: zel::outlet::sendInt(e.outlet, in.i); break;
      case kFloat: zel::outlet::sendFloat(e.outlet, in.f); break;
      case kBang: zel::outlet::sendBang(e.outlet); break;
      case kList: sendListKind(e.outlet, in); break;
      case kSymbol: sendSymbolKind(e.outlet, in); break;
      case kPass: sendPass(e.outlet, in); break;
      default: sendConstant(e); break;
    }
  }
}

// Numbers are the common input: served without building an Input, with
// what every kind makes of an integer (list and pass-through send it on,
// symbol sends the empty symbol alone).
void triggerInt(t_trigger *x, t_atom_long n) {
  for (long k = x->count - 1; k >= 0; --k) {
    const Entry &e = x->entries[k];
    switch (e.kind) {
      case kInt: case kList: case kPass: zel::outlet::sendInt(e.outlet, n); break;
      case kFloat: zel::outlet::sendFloat(e.outlet, (double)n); break;
      case kBang: zel::outlet::sendBang(e.outlet); break;
      case kSymbol: outlet_anything(e.outlet, s_empty, 0, nullptr); break;
      default: sendConstant(e); break;
    }
  }
}

// Mirrors triggerInt with the roles swapped: list and pass-through entries send the float itself,
// and only an "i" entry converts it. A new kind has to be handled in both and in trigger_iterate.
void triggerFloat(t_trigger *x, double f) {
  for (long k = x->count - 1; k >= 0; --k) {
    const Entry &e = x->entries[k];
    switch (e.kind) {
      case kInt: zel::outlet::sendInt(e.outlet, truncated(f)); break;
      case kFloat: case kList: case kPass: zel::outlet::sendFloat(e.outlet, f); break;
      case kBang: zel::outlet::sendBang(e.outlet); break;
      case kSymbol: outlet_anything(e.outlet, s_empty, 0, nullptr); break;
      default: sendConstant(e); break;
    }
  }
}

void triggerList(t_trigger *x, t_symbol *, long argc, t_atom *argv) {
  // An empty list sends nothing, and the first atom may be read below.
  if (argc <= 0) return;
  t_symbol *first = argv->a_type == atomtype_sym ? argv->a_w.w_sym : ps_;
  trigger_iterate(x, {longOf(argv), floatOf(argv), first, ps_, argc, argv, argv->a_type});
}

// A bang is treated as a word without atoms, so symbol, list and pass-through outlets send "bang"
// while number outlets send 0.
void triggerBang(t_trigger *x) {
  trigger_iterate(x, {0, 0.0, ps_bang, ps_bang, 0, nullptr, atomtype_sym});
}

void triggerAnything(t_trigger *x, t_symbol *s, long argc, t_atom *argv) {
  trigger_iterate(x, {0, 0.0, s, s, argc, argv, atomtype_sym});
}

void describe(const Entry &e, char *out, size_t size) {
  const char *word = nullptr;
  switch (e.kind) {
    case kInt: word = "int"; break;
    case kFloat: word = "float"; break;
    case kBang: word = "bang"; break;
    case kList: word = "list"; break;
    case kSymbol: word = "symbol"; break;
    case kPass: word = "anything"; break;
    case kConstInt: std::snprintf(out, size, "%lld", (long long)e.value.a_w.w_long); return;
    case kConstFloat: std::snprintf(out, size, "%f", e.value.a_w.w_float); return;
    case kConstSym: word = e.value.a_w.w_sym->s_name; break;
  }
  std::snprintf(out, size, "%s", word);
}

// Outlets are numbered from the left but fire from the right, hence the subtraction: of three
// outlets, index 0 shows order 3 and index 2 shows order 1.
void triggerAssist(t_trigger *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) {
    assistf(dst, "Message to be Fanned to Multiple Outputs");
    return;
  }
  // This text stays when the index matches no entry.
  char what[kAssistSize] = "bang";
  if (arg >= 0 && arg < x->count) describe(x->entries[arg], what, sizeof what);
  assistf(dst, "Output Order %ld (%s)", x->count - arg, what);
}

}  // namespace

void trigger_initclass() {
  t_class *c =
      class_new("trigger", asMethod(triggerNew), asMethod(triggerFree), sizeof(t_trigger), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(triggerInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(triggerFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(triggerList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(triggerBang), "bang", 0);
  class_addmethod(c, asMethod(triggerAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(triggerAssist), "assist", atomtype_cant, 0);
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_box, c);
  class_alias(c, ps_t);
  g_class = c;
}

}  // namespace zel::message
