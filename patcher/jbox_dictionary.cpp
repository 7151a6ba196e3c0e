// The box as a dictionary: what a box writes when its patcher is saved (its
// class, texts, rectangles and the saved attributes that differ from their
// defaults) and what jbox_new reads back, with "#n" arguments replaced on
// the way in and kept in their written form for the way out.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zel/host/atom.h"
#include "zel/host/class_attrmarks.h"
#include "zel/host/dictionary.h"
#include "zel/host/dictionary_attr.h"
#include "zel/host/object_attr.h"
#include "patcher/jbox_internal.h"
#include "patcher/jpatcher_internal.h"
#include "zel/host/symbols.h"
#include "zel/style.h"
#include "zel/jpatcher_document.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/atombuf.h"
#include "zel/dictionary_access.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

struct Atoms {
  long n = 0;
  t_atom *av = nullptr;
  ~Atoms() { sysmem_freeptr(av); }
};

// One atom of a text the reader did not keep as text, as it was written.
std::string writtenAtom(const t_atom &a) {
  if (a.a_type == atomtype_dollar) return "$" + std::to_string((long long)a.a_w.w_long);
  if (a.a_type == atomtype_dollsym && a.a_w.w_sym) return std::string("$") + a.a_w.w_sym->s_name;
  char *text = nullptr;
  long size = 0;
  std::string out;
  if (atom_gettext(1, &a, &size, &text, 0) == KERR_NONE && text) out = text;
  sysmem_freeptr(text);
  return out;
}

t_symbol *textSym(t_dictionary *d, t_symbol *key) {
  t_symbol *s = nullptr;
  if (!d) return nullptr;
  if (dictionary_getsym(d, key, &s) == KERR_NONE && s) return s;
  // A text the reader took for other atoms ("$1", a number) is their text.
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &n, &atoms) != KERR_NONE || n < 1) return nullptr;
  std::string text;
  for (long i = 0; i < n; ++i) {
    if (atoms[i].a_type == atomtype_obj) return nullptr;
    text += (i ? " " : "") + writtenAtom(atoms[i]);
  }
  return gensym(text.c_str());
}

// An attribute's attribute, read from the attribute found once.
long markLong(t_object *attr, t_symbol *aa) {
  return attr && object_attr_get(attr, aa) ? (long)object_attr_getlong(attr, aa) : 0;
}
long attrLong(t_object *x, t_symbol *name, t_symbol *aa) { return markLong(object_attr_get(x, name), aa); }
long attrLong(t_object *x, t_symbol *name, const char *aa) { return attrLong(x, name, sym(aa)); }

// Attribute marks read for every attribute of every saved box.
t_symbol *markSym(const char *which) {
  if (!std::strcmp(which, "save")) return ps_save;
  if (!std::strcmp(which, "instanceattr")) return ps_instanceattr;
  if (!std::strcmp(which, "bogus")) return ps_bogus;
  return sym(which);
}

bool imprintOf(Box *b) {
  return b->patcher && object_attr_get(b->patcher, ps_imprint) && object_attr_getlong(b->patcher, ps_imprint);
}

// Names of the class's attributes, and of the box's own ones not in the class.
std::vector<t_symbol *> classNames(t_object *box) {
  long n = 0;
  t_symbol **names = nullptr;
  std::vector<t_symbol *> out;
  if (class_attr_getnames(object_class(box), &n, &names) == KERR_NONE && names) out.assign(names, names + n);
  sysmem_freeptr(names);
  return out;
}

// The box's own names that its class lacks.
std::vector<t_symbol *> instanceNames(t_object *box, const std::vector<t_symbol *> &own) {
  std::vector<t_symbol *> out;
  t_class *c = object_class(box);
  for (t_symbol *name : own)
    if (!class_attr_get(c, name)) out.push_back(name);
  return out;
}

struct MarksRead {
  bool frozen;
  bool marked;
  bool autofrozen;
  // The class's attribute with the default marks it has, from its record;
  // null when they are asked.
  t_object *attr = nullptr;
  uint32_t present = 0;
  const zel::classes::MarkedAttribute *entry = nullptr;
};

long isDefault(t_object *box, t_symbol *name, const MarksRead &m) {
  return m.attr ? isDefaultWithMarks(box, name, m.attr, m.present, true, m.entry) : object_isdefaultattribute(box, name);
}

// The class's attribute without a dynamic-colour default cannot be at one.
long atDynamicDefault(t_object *box, t_symbol *name, const MarksRead &m) {
  if (m.attr && !(m.present & zel::classes::kMarkHasDynamiccolorDefault)) return 0;
  return object_attr_dynamiccolor_equalsdefault(box, name);
}

// One attribute of the attribute pass, by its marks; its name goes to frozen
// when frozen by hand.
void appendMarked(Box *b, t_dictionary *d, t_symbol *name, const MarksRead &m, bool imprint,
                  std::vector<t_symbol *> &frozen) {
  t_object *box = &b->ob;
  if (m.frozen) {
    dictionary_appendattribute_frozen(d, name, name, 1, box);
    if (!m.autofrozen) frozen.push_back(name);
    return;
  }
  if (!imprint && (isDefault(box, name, m) || atDynamicDefault(box, name, m))) return;
  // An outlet's types stay a list even for one outlet.
  if (name == ps_outlettype) {
    zel::attr::ValueRead v;
    if (zel::attr::readValue(box, name, m.attr, v) == KERR_NONE && v.count > 0)
      dictionary_appendatoms(d, name, v.count, v.atoms);
    return;
  }
  zel::dictionary::appendAttributeOf(d, name, name, 0, box, m.attr);
}

// The same, with the marks asked of the attribute the box answers.
void appendOne(Box *b, t_dictionary *d, t_symbol *name, t_symbol *mark, bool imprint,
               std::vector<t_symbol *> &frozen) {
  t_object *attr = object_attr_get(&b->ob, name);
  const bool isFrozen = markLong(attr, ps_frozen) != 0;
  if (!isFrozen && !markLong(attr, mark)) return;
  appendMarked(b, d, name, {isFrozen, !isFrozen, isFrozen && markLong(attr, ps_autofrozen)}, imprint, frozen);
}

// The class's attributes, in its order. Their marks come from the class's
// record, except for a name the box's own table overrides, an attribute
// whose marks the record cannot vouch for, and every name after a write
// that changed some mark (the record then no longer speaks for the box).
void appendClassAttributes(Box *b, t_dictionary *d, const std::vector<t_symbol *> &own, bool imprint,
                           std::vector<t_symbol *> &frozen) {
  using namespace zel::classes;
  const AttrMarks *rec = class_attrmarks(&b->ob);
  if (!rec) {
    for (t_symbol *name : classNames(&b->ob)) appendOne(b, d, name, ps_save, imprint, frozen);
    return;
  }
  bool stale = false;
  const bool anyOwn = !own.empty();
  // While the record speaks for every name, entries without marks are passed over.
  for (long i = anyOwn ? 0 : rec->firstMarked; i < rec->count;
       i = stale || anyOwn ? i + 1 : rec->attributes[i].nextMarked) {
    const MarkedAttribute &e = rec->attributes[i];
    if (stale || (e.marks & kMarkUnsure) || (anyOwn && isOwnName(own, e.name))) {
      appendOne(b, d, e.name, ps_save, imprint, frozen);
      continue;
    }
    const bool isFrozen = (e.marks & kMarkFrozen) != 0;
    if (!isFrozen && !(e.marks & kMarkSave)) continue;
    const uint32_t present = e.marks & (kMarkHasDefault | kMarkHasDefaultname | kMarkHasStylealias |
                                        kMarkHasDynamiccolorDefault | kMarkDefaultRecorded);
    appendMarked(b, d, e.name, {isFrozen, !isFrozen, isFrozen && (e.marks & kMarkAutofrozen), e.attr, present, &e},
                 imprint, frozen);
    stale = class_attrmarks(&b->ob) != rec;
  }
}

void appendText(Box *b, t_dictionary *d) {
  t_object *box = &b->ob;
  Patcher *p = asPatcher(b->patcher);
  if (object_attr_get(box, ps_frozen_text) && (!p || p->save_frozen_text)) {
    t_symbol *written = object_attr_getsym(box, ps_frozen_text);
    if (written && written != empty()) {
      dictionary_appendstring(d, ps_text, written->s_name);
      return;
    }
  }
  if (b->textatoms) {
    std::string text = boxText(b);
    if (b->textfield) {
      // The text field shows the atoms; their own print is the saved form.
      char *printed = nullptr;
      long size = 0;
      if (atom_gettext((long)atombuf_count(b->textatoms), b->textatoms->a_argv, &size, &printed, 0) == KERR_NONE &&
          printed)
        text = printed;
      sysmem_freeptr(printed);
    }
    if (!text.empty()) dictionary_appendstring(d, ps_text, text.c_str());
    return;
  }
  if (!b->textfield || object_attr_getlong(b->textfield, ps_dontsave)) return;
  const char *text = static_cast<const char *>(object_method(b->textfield, ps_getptr));
  if (text && *text) dictionary_appendstring(d, ps_text, text);
  // The field wraps at the width it is given: each count is asked at its
  // rectangle's width (at width 0 every character would be a line).
  auto linesAt = [b](const double *rect) {
    double w = rect[2], h = rect[3], m1 = 0, m2 = 0;
    long lines = 0;
    interface_textfield_getlayoutinfo(b->textfield, 0, &w, &h, &lines, &m1, &m2);
    return lines;
  };
  if (long lines = linesAt(b->patching_rect); lines > 1) dictionary_appendlong(d, ps_linecount, lines);
  if (b->presentation_rect[2] > 0 && b->presentation_rect[3] > 0)
    if (long lines = linesAt(b->presentation_rect); lines > 1)
      dictionary_appendlong(d, ps_presentation_linecount, lines);
}

// ---- reading ----

// The arguments "#n" names: the patcher's "arguments" begin with its "#0".
std::vector<t_atom> poundArgs(Patcher *p) { return std::vector<t_atom>(p->argv, p->argv + p->argc); }

// Step 1: the text as atoms with "#n" replaced; the written text is kept.
// zelclass: the dictionary's own, when the caller read it (else null).
void readText(Box *b, Patcher *p, t_dictionary *d, t_symbol *zelclass, BoxReading &read) {
  t_symbol *text = textSym(d, ps_text);
  read.text = text;
  read.textRead = true;
  if (!text) {
    t_object *tf = nullptr;
    if (dictionary_getdictionary(d, ps_textfield, &tf) == KERR_NONE && tf)
      text = textSym(reinterpret_cast<t_dictionary *>(tf), ps_text);
  }
  if (!text) return;
  read.zelclass = zelclass ? zelclass : textSym(d, ps_zelclass);
  read.classRead = true;
  const bool objectBox = read.zelclass == ps_newobj;
  if (b->textatoms) {
    char *chars = const_cast<char *>(text->s_name);
    atombuf_text(&b->textatoms, &chars, (t_atom_long)std::strlen(chars));
    if (objectBox) b->objectboxtext = 1;
    std::vector<t_atom> args = poundArgs(p);
    if (p->argc > 0 && atombuf_replacepoundargs(b->textatoms, (long)args.size(), args.data())) {
      t_atom a;
      atom_setsym(&a, text);
      object_addattr_atoms(&b->ob, "frozen_text", ps_symbol, 0, 1, &a);
      object_attr_setinvisible(&b->ob, ps_frozen_text, 1);
    }
    return;
  }
  // An object box keeps its text in its field, which shows the text as
  // written; its maker replaces the arguments of the object it makes.
  if (!objectBox || p->argc <= 0) return;
  long n = 0;
  t_atom *atoms = nullptr;
  if (atom_setparse(&n, &atoms, text->s_name) != KERR_NONE || n <= 0) {
    sysmem_freeptr(atoms);
    return;
  }
  bool changed = false;
  const std::vector<t_atom> args = poundArgs(p);
  for (long i = 0; i < n; ++i)
    changed = atom_replacearg(&atoms[i], (long)args.size(), args.data(), '#', true, false) || changed;
  if (changed) {
    t_atom a;
    atom_setsym(&a, text);
    object_addattr_atoms(&b->ob, "frozen_text", ps_symbol, 0, 1, &a);
    object_attr_setinvisible(&b->ob, ps_frozen_text, 1);
  }
  sysmem_freeptr(atoms);
}

// True when a value other than the text names a "#n" argument.
bool hasArguments(t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return false;
  bool found = false;
  for (long i = 0; i < count && !found; ++i) {
    if (keys[i] == ps_text || dictionary_entryisdictionary(d, keys[i])) continue;
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, keys[i], &n, &av) != KERR_NONE) continue;
    for (long k = 0; k < n && !found; ++k)
      found = av[k].a_type == atomtype_sym && atom_getsym(av + k)->s_name[0] == '#';
  }
  dictionary_freekeys(d, count, keys);
  return found;
}

// Step 3: "#n" in the other values, recorded under "replaced_args" and
// auto-frozen at the written value.
void replaceArguments(Box *b, Patcher *p, t_dictionary *d) {
  if (p->argc <= 0) return;
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return;
  t_dictionary *replaced = nullptr;
  const std::vector<t_atom> args = poundArgs(p);
  for (long i = 0; i < count; ++i) {
    t_symbol *key = keys[i];
    if (key == ps_text || key == ps_replaced_args || key == ps_pound_P) continue;
    if (dictionary_entryisdictionary(d, key)) continue;
    Atoms old;
    if (dictionary_copyatoms(d, key, &old.n, &old.av) != KERR_NONE || old.n <= 0) continue;
    bool hasPound = false;
    for (long k = 0; k < old.n; ++k)
      hasPound = hasPound || (old.av[k].a_type == atomtype_sym && atom_getsym(old.av + k)->s_name[0] == '#');
    if (!hasPound) continue;
    std::vector<t_atom> now(old.av, old.av + old.n);
    bool changed = false;
    for (t_atom &a : now) changed = atom_replacearg(&a, (long)args.size(), args.data(), '#', true, false) || changed;
    if (!changed) continue;
    if (!replaced) {
      replaced = dictionary_new();
      if (!replaced) break;
      dictionary_appenddictionary(d, ps_replaced_args, reinterpret_cast<t_object *>(replaced));
    }
    dictionary_appendatoms(replaced, key, old.n, old.av);
    dictionary_deleteentry(d, key);
    dictionary_appendatoms(d, key, (long)now.size(), now.data());
    if (object_attr_get(&b->ob, key) && object_attr_freeze(&b->ob, key, 1) == KERR_NONE) {
      object_attr_attr_setvalueof(&b->ob, key, ps_freezevalue, old.n, old.av);
      object_attr_addattr_parse(&b->ob, key->s_name, "autofrozen", ps_long, 0, "1");
    }
  }
  dictionary_freekeys(d, count, keys);
}

// Step 4, for a dictionary without "patching_rect": one from "rect", else
// from the class prototype's "rect". True when it added one.
bool rectFallback(Box *b, t_dictionary *d) {
  Atoms r;
  if (dictionary_copyatoms(d, ps_rect, &r.n, &r.av) != KERR_NONE || r.n < 4) {
    t_dictionary *proto = dictionary_prototypefromclass(object_class(&b->ob));
    sysmem_freeptr(r.av);
    r.av = nullptr;
    if (!proto || dictionary_copyatoms(proto, ps_rect, &r.n, &r.av) != KERR_NONE || r.n < 4) return false;
  }
  return dictionary_appendatoms(d, ps_patching_rect, r.n, r.av) == KERR_NONE;
}

// The names the reader sets in its own steps (those before the late ones)
// keep the entries the key walks found them in: their values are read from
// the entry, without a second look-up. Nothing takes an entry out of either
// dictionary between the walk and the reading.
constexpr int kKeptEntries = (int)BoxKey::kTextjustification;
using KeptEntries = std::array<t_dictionary_entry *, kKeptEntries>;

// Where a box's saved values come from: its dictionary, and for a name the
// dictionary leaves out, its class's prototype (as dictionary_getattribute
// falls back). The prototype is looked up once per box rather than per name.
struct Values {
  t_dictionary *d;
  t_dictionary *prototype;
  // The walks' entries of the kept names (null for none seen).
  const KeptEntries *inD = nullptr;
  const KeptEntries *inPrototype = nullptr;
};

Values valuesFor(Box *b, t_dictionary *d) {
  auto *proto = static_cast<t_object *>(class_extra_lookup(object_class(&b->ob), ps_prototype));
  bool isDictionary = proto && !object_isnogood(proto) && object_classname(proto) == ps_dictionary;
  return {d, isDictionary ? reinterpret_cast<t_dictionary *>(proto) : nullptr};
}

// The names the reader sets from the values, in the order it sets them,
// then the other keys a box reads that most dictionaries lack (kProbe),
// whose look-ups are passed over when the walk did not see them. Row i is
// the key BoxKey i.
enum class Step { kPlace, kLook, kFocus, kLate, kProbe };
struct Named {
  Step step;
  BoxKey key;
  t_symbol *name;
};
const Named *readNames(size_t &count) {
  using K = BoxKey;
  static const Named kNames[] = {
      {Step::kPlace, K::kPatchingRect, ps_patching_rect},
      {Step::kPlace, K::kPatchingPosition, ps_patching_position},
      {Step::kPlace, K::kPresentation, ps_presentation},
      {Step::kLook, K::kPresentationPosition, ps_presentation_position},
      {Step::kLook, K::kHint, ps_hint},
      {Step::kLook, K::kHidden, ps_hidden},
      {Step::kLook, K::kFontname, ps_fontname},
      {Step::kLook, K::kFontface, ps_fontface},
      {Step::kLook, K::kFontsize, ps_fontsize},
      {Step::kLook, K::kColor, ps_color},
      {Step::kLook, K::kVarname, ps_varname},
      {Step::kLook, K::kBackground, ps_background},
      {Step::kLook, K::kIgnoreclick, ps_ignoreclick},
      {Step::kLook, K::kBoxalpha, ps_boxalpha},
      {Step::kLook, K::kAnnotation, ps_annotation},
      {Step::kLook, K::kHinttrack, ps_hinttrack},
      {Step::kFocus, K::kNextfocus, ps_nextfocus},
      {Step::kFocus, K::kPrevfocus, ps_prevfocus},
      {Step::kLate, K::kTextjustification, ps_textjustification},
      {Step::kLate, K::kTextcolor, ps_textcolor},
      {Step::kLate, K::kJspainterfile, ps_jspainterfile},
      {Step::kProbe, K::kPresentationRect, ps_presentation_rect},
      {Step::kProbe, K::kPrototypename, ps_prototypename},
      {Step::kProbe, K::kInstanceAttributes, ps_instance_attributes},
      {Step::kProbe, K::kFrozenBoxAttributes, ps_frozen_box_attributes},
      {Step::kProbe, K::kSavedAttributeAttributes, ps_saved_attribute_attributes},
      {Step::kProbe, K::kFixwidth, ps_fixwidth},
      {Step::kProbe, K::kLinecount, ps_linecount},
      {Step::kProbe, K::kPresentationLinecount, ps_presentation_linecount},
      {Step::kProbe, K::kOrderbefore, ps_orderbefore},
      {Step::kProbe, K::kOrderfront, ps_orderfront},
      {Step::kProbe, K::kDonewobj, ps_donewobj},
      {Step::kProbe, K::kNoeval, ps_noeval},
      {Step::kProbe, K::kPatcher, ps_patcher},
      {Step::kProbe, K::kSave, ps_save},
      {Step::kProbe, K::kSave2, ps_save2},
      {Step::kProbe, K::kBgcolor, ps_bgcolor},
      {Step::kProbe, K::kSavedObjectAttributes, ps_saved_object_attributes},
      {Step::kProbe, K::kFrozenObjectAttributes, ps_frozen_object_attributes},
      {Step::kProbe, K::kSavedNewobjAttributeAttributes, ps_saved_newobj_attribute_attributes}};
  static_assert(sizeof kNames / sizeof kNames[0] == (size_t)BoxKey::kCount, "a row per key");
  count = sizeof kNames / sizeof kNames[0];
  return kNames;
}

// Which of the read names a dictionary holds, one bit per name, found by
// one walk of its keys: most names are in neither the box's dictionary nor
// the prototype, and a walk of their few keys costs less than a look-up per
// name.
class NameIndex {
 public:
  NameIndex() {
    size_t n = 0;
    const Named *names = readNames(n);
    for (size_t i = 0; i < n; ++i) {
      // The rows follow the keys' order, so that bit i is key i.
      if ((size_t)names[i].key != i) std::abort();
      size_t s = slotOf(names[i].name);
      while (keys_[s]) s = (s + 1) % kSlots;
      keys_[s] = names[i].name;
      bits_[s] = uint64_t{1} << i;
    }
  }
  // The key's bit, 0 for a key not read.
  uint64_t bitOf(const t_symbol *key) const {
    for (size_t s = slotOf(key);; s = (s + 1) % kSlots) {
      if (keys_[s] == key) return bits_[s];
      if (!keys_[s]) return 0;
    }
  }

 private:
  static constexpr size_t kSlots = 128;
  static size_t slotOf(const t_symbol *key) { return (reinterpret_cast<uintptr_t>(key) >> 4) % kSlots; }
  const t_symbol *keys_[kSlots] = {};
  uint64_t bits_[kSlots] = {};
};

// Built before main from the fixed symbols' addresses: asked for each key
// of every box dictionary, it needs no guard.
const NameIndex g_nameIndex;
const NameIndex &nameIndex() { return g_nameIndex; }

struct Presence {
  const NameIndex *index;
  uint64_t bits;
  KeptEntries *entries;  // null: none kept
};

long notePresent(t_dictionary_entry *e, void *arg) {
  auto *p = static_cast<Presence *>(arg);
  const uint64_t bit = p->index->bitOf(dictionary_entry_getkey(e));
  if (!bit) return 0;
  p->bits |= bit;
  const int i = __builtin_ctzll(bit);
  if (p->entries && i < kKeptEntries) (*p->entries)[(size_t)i] = e;
  return 0;
}

uint64_t presentIn(t_dictionary *d, KeptEntries *entries = nullptr) {
  Presence p{&nameIndex(), 0, entries};
  if (d) zel::dictionary::eachEntryReading(d, notePresent, &p);
  return p.bits;
}

// Which read names the class of the boxes last read on this thread has
// itself, one bit per name. A class never loses an attribute, so a name it
// was seen to have needs no look-up again; any other name is asked each time.
struct ClassNames {
  t_class *c = nullptr;
  uint64_t has = 0;
};
thread_local ClassNames t_classNames;

bool boxHas(Box *b, t_symbol *name, uint64_t bit) {
  t_class *c = object_class(&b->ob);
  ClassNames &known = t_classNames;
  if (known.c != c) known = ClassNames{c, 0};
  if (known.has & bit) return true;
  if (!object_attr_get(&b->ob, name)) return false;
  if (class_attr_get(c, name)) known.has |= bit;
  return true;
}

// Sets the names of one step that either dictionary holds, in their order;
// a value found is set as dictionary_getattribute sets it.
void applyStep(Box *b, const Values &v, Step step, uint64_t inD, uint64_t inPrototype) {
  static const auto masks = [] {
    std::array<uint64_t, 5> m{};
    size_t count = 0;
    const Named *names = readNames(count);
    for (size_t i = 0; i < count; ++i) m[(size_t)names[i].step] |= uint64_t{1} << i;
    return m;
  }();
  size_t count = 0;
  const Named *names = readNames(count);
  for (uint64_t left = (inD | inPrototype) & masks[(size_t)step]; left; left &= left - 1) {
    const int i = __builtin_ctzll(left);
    const uint64_t bit = uint64_t{1} << i;
    const bool own = (inD & bit) != 0;
    t_dictionary *from = own ? v.d : v.prototype;
    const KeptEntries *kept = own ? v.inD : v.inPrototype;
    t_dictionary_entry *e = kept && i < kKeptEntries ? (*kept)[(size_t)i] : nullptr;
    t_symbol *name = names[i].name;
    long n = 0;
    t_atom *av = nullptr;
    if (!boxHas(b, name, bit)) continue;
    if (e)
      dictionary_entry_getvalues(e, &n, &av);
    else if (dictionary_getatoms(from, name, &n, &av) != KERR_NONE)
      continue;
    object_attr_setvalueof(&b->ob, name, n, av);
  }
}

// Step 6: per-instance attributes that nobody may read or set.
void readInstanceAttributes(Box *b, t_dictionary *d) {
  t_object *found = nullptr;
  if (dictionary_getdictionary(d, ps_instance_attributes, &found) != KERR_NONE || !found) return;
  jbox_getinstanceattributes(&b->ob, reinterpret_cast<t_dictionary *>(found));
}

void readFrozen(Box *b, t_dictionary *d) {
  Atoms names;
  if (dictionary_getatoms_ext(d, ps_frozen_box_attributes, 1, &names.n, &names.av) != KERR_NONE) {
    names.av = nullptr;
    return;
  }
  t_linklist *pending = nullptr;
  t_object *held = nullptr;
  if (object_obex_lookup(&b->ob, ps_frozen_pendingattrs, &held) == 0 && held)
    pending = reinterpret_cast<t_linklist *>(held);
  for (long i = 0; i < names.n; ++i) {
    if (names.av[i].a_type != atomtype_sym) continue;
    if (!pending) {
      pending = linklist_new();
      if (!pending) break;
      linklist_flags(pending, ownflag_data);
      object_obex_store(&b->ob, ps_frozen_pendingattrs, reinterpret_cast<t_object *>(pending));
    }
    linklist_append(pending, atom_getsym(names.av + i));
  }
  names.av = nullptr;  // borrowed from the dictionary
}

long freezePending(void *name, void *box) {
  object_attr_freeze(box, static_cast<t_symbol *>(name), 1);
  return 0;
}

}  // namespace

BoxReading readBoxDictionary(Box *b, t_dictionary *given, t_symbol *zelclass) {
  BoxReading read;
  Patcher *p = asPatcher(b->patcher);
  if (!p || !given) return read;
  readText(b, p, given, zelclass, read);
  // Arguments are replaced in a copy: the given dictionary may be a cached
  // document that other instances read with their own arguments.
  t_dictionary *own = p->argc > 0 && hasArguments(given) ? dictionary_clone(given) : nullptr;
  t_dictionary *d = own ? own : given;
  read.replaced = own;
  if (own) replaceArguments(b, p, d);
  Values values = valuesFor(b, d);
  KeptEntries inD{}, inPrototype{};
  values.inD = &inD;
  values.inPrototype = &inPrototype;
  read.prototype = values.prototype;
  read.inDictionary = presentIn(d, &inD);
  read.walked = true;
  // A rectangle added after the walk has no kept entry: it is looked up.
  if (!read.holds(BoxKey::kPatchingRect) && rectFallback(b, d))
    read.inDictionary |= uint64_t{1} << (int)BoxKey::kPatchingRect;
  read.inPrototype = presentIn(values.prototype, &inPrototype);
  applyStep(b, values, Step::kPlace, read.inDictionary, read.inPrototype);
  Atoms pr;
  if (read.holds(BoxKey::kPresentationRect) && dictionary_copyatoms(d, ps_presentation_rect, &pr.n, &pr.av) == KERR_NONE &&
      pr.n >= 4 && atom_getfloat(pr.av + 2) > 0 && atom_getfloat(pr.av + 3) > 0)
    object_attr_setvalueof(&b->ob, ps_presentation_rect, pr.n, pr.av);
  applyStep(b, values, Step::kLook, read.inDictionary, read.inPrototype);
  if (t_symbol *proto = read.holds(BoxKey::kPrototypename) ? textSym(d, ps_prototypename) : nullptr)
    b->prototypename = proto;
  applyStep(b, values, Step::kFocus, read.inDictionary, read.inPrototype);
  if (read.holds(BoxKey::kInstanceAttributes)) readInstanceAttributes(b, d);
  if (read.holds(BoxKey::kFrozenBoxAttributes)) readFrozen(b, d);
  if (read.holds(BoxKey::kSavedAttributeAttributes)) jbox_cache_saved_attr_attributes(&b->ob, d);
  return read;
}

// The later part of step 9: values the text field and the colours need.
void readBoxDictionaryLate(Box *b, t_dictionary *d, const BoxReading &read) {
  if (!d) return;
  if (read.walked) {
    applyStep(b, Values{d, read.prototype}, Step::kLate, read.inDictionary, read.inPrototype);
    return;
  }
  const Values values = valuesFor(b, d);
  applyStep(b, values, Step::kLate, presentIn(d), presentIn(values.prototype));
}

void addBoxDictionaryMethods(t_class *c) {
  class_addmethod(c, asMethod(jbox_appendtodictionary), "appendtodictionary", atomtype_cant, 0);
}

// jbox_ready's share: frozen attributes and saved attribute attributes.
void readyBoxDictionary(Box *b) {
  t_object *held = nullptr;
  if (object_obex_lookup(&b->ob, ps_frozen_pendingattrs, &held) == 0 && held) {
    linklist_funall(reinterpret_cast<t_linklist *>(held), reinterpret_cast<method>(freezePending), &b->ob);
    dropEntry(&b->ob, "frozen_pendingattrs");
  }
  jbox_process_saved_attr_attributes(&b->ob);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

void jbox_appendtodictionary(t_object *box, t_dictionary *d) {
  Box *b = asBox(box);
  if (!b || !d) return;
  t_symbol *real = object_attr_get(box, ps_realclass) ? object_attr_getsym(box, ps_realclass) : nullptr;
  dictionary_appendsym(d, ps_zelclass, real && real != empty() ? real : object_classname(box));
  if (b->hint) dictionary_appendsym(d, ps_hint, gensym(b->hint));
  if (b->annotation) dictionary_appendsym(d, ps_annotation, gensym(b->annotation));
  if (b->varname && b->varname != empty()) dictionary_appendsym(d, ps_varname, b->varname);
  if (b->prototypename && b->prototypename != empty()) dictionary_appendsym(d, ps_prototypename, b->prototypename);
  jbox_append_boxview_attributes(box, d);
  appendText(b, d);
  if (b->presentation) {
    t_atom a[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, b->presentation_rect[i]);
    dictionary_appendatoms(d, ps_presentation_rect, 4, a);
  }
  jbox_appendattributes(box, d);
  if (object_attr_get(box, ps_jspainterfile)) {
    t_symbol *file = object_attr_getsym(box, ps_jspainterfile);
    if (file && file != empty()) dictionary_appendsym(d, ps_jspainterfile, file);
  }
  if (zgetfn(box, ps_jsave)) object_method(box, ps_jsave, d);
}

void jbox_append_boxview_attributes(t_object *box, t_dictionary *d) {
  if (jbox_get_jboxview(box)) interface_jboxview_dictionary_appendattributes(box, reinterpret_cast<t_object *>(d));
}

void jbox_appendattributes(t_object *box, t_dictionary *d) {
  Box *b = asBox(box);
  if (!b || !d) return;
  const bool imprint = imprintOf(b);
  std::vector<t_symbol *> frozen;
  const std::vector<t_symbol *> ownTable = ownAttributeNames(box);
  appendClassAttributes(b, d, ownTable, imprint, frozen);
  const std::vector<t_symbol *> own = instanceNames(box, ownTable);
  bool anyInstance = false;
  for (t_symbol *name : own) anyInstance = anyInstance || attrLong(box, name, markSym("instanceattr"));
  if (anyInstance) {
    if (t_dictionary *inst = dictionary_new()) {
      dictionary_readonly(inst, 1);
      for (t_symbol *name : own)
        if (attrLong(box, name, markSym("instanceattr"))) appendOne(b, inst, name, markSym("instanceattr"), imprint, frozen);
      dictionary_appenddictionary(d, ps_instance_attributes, reinterpret_cast<t_object *>(inst));
    }
  }
  if (b->bogus)
    for (t_symbol *name : own)
      if (attrLong(box, name, markSym("bogus"))) appendOne(b, d, name, markSym("bogus"), imprint, frozen);
  if (!frozen.empty()) {
    std::vector<t_atom> names(frozen.size());
    for (size_t i = 0; i < frozen.size(); ++i) atom_setsym(&names[i], frozen[i]);
    dictionary_appendatoms(d, ps_frozen_box_attributes, (long)names.size(), names.data());
  }
  if (object_attr_get(box, ps_valueof) && attrLong(box, ps_valueof, "save"))
    dictionary_appendattribute(d, ps_valueof, ps_valueof, box);
  object_append_saved_attr_attributes(box, d);
}

void jbox_getinstanceattributes(t_object *box, t_dictionary *d) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (!box || !d || dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    Atoms v;
    if (dictionary_copyatoms(d, keys[i], &v.n, &v.av) != KERR_NONE) continue;
    if (!object_attr_get(box, keys[i])) object_addattr_atoms(box, keys[i]->s_name, ps_atom, 0x303, v.n, v.av);
    object_attr_addattr_parse(box, keys[i]->s_name, "instanceattr", ps_long, 0, "1");
    object_attr_setvalueof_imp(box, keys[i], v.n, v.av, 0);
  }
  dictionary_freekeys(d, count, keys);
}

void jbox_cache_saved_attr_attributes(t_object *box, t_dictionary *d) {
  t_object *found = nullptr;
  Box *b = asBox(box);
  if (!b || !d || dictionary_getdictionary(d, ps_saved_attribute_attributes, &found) != KERR_NONE || !found) return;
  t_dictionary *clone = dictionary_clone(reinterpret_cast<t_dictionary *>(found));
  if (!clone) return;
  Patcher *p = asPatcher(b->patcher);
  t_object *valueof = nullptr;
  if (p && p->argc > 0 && dictionary_getdictionary(clone, ps_valueof, &valueof) == KERR_NONE && valueof) {
    auto *v = reinterpret_cast<t_dictionary *>(valueof);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(v, &n, &keys) == KERR_NONE) {
      for (long i = 0; i < n; ++i) {
        Atoms a;
        if (dictionary_copyatoms(v, keys[i], &a.n, &a.av) != KERR_NONE) continue;
        const std::vector<t_atom> args = poundArgs(p);
        for (long k = 0; k < a.n; ++k) atom_replacearg(a.av + k, (long)args.size(), args.data(), '#', true, false);
        dictionary_deleteentry(v, keys[i]);
        dictionary_appendatoms(v, keys[i], a.n, a.av);
      }
      dictionary_freekeys(v, n, keys);
    }
  }
  dropEntry(box, "saved_attribute_attributes");
  if (object_obex_store(box, ps_saved_attribute_attributes, reinterpret_cast<t_object *>(clone)) != 0)
    freeobject(reinterpret_cast<t_object *>(clone));
}

void jbox_process_saved_attr_attributes(t_object *box) {
  t_object *cached = nullptr;
  if (!box || object_obex_lookup(box, ps_saved_attribute_attributes, &cached) != 0 || !cached) return;
  t_dictionary *holder = dictionary_new();
  if (holder) {
    // The reader takes the entry from a document-shaped dictionary.
    dictionary_appenddictionary(holder, ps_saved_attribute_attributes, cached);
    object_process_saved_attr_attributes(box, holder);
    dictionary_chuckentry(holder, ps_saved_attribute_attributes);
    freeobject(reinterpret_cast<t_object *>(holder));
  }
  dropEntry(box, "saved_attribute_attributes");
}

}  // extern "C"
