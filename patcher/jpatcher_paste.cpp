// Every way boxes and cords enter an existing patcher: a patcher dictionary
// (loading, the clipboard, snippets), the legacy text form (messages to
// "#P" that end in jpatcher_newinstance), and legacy creation messages. A
// box whose saved id is taken gets a fresh one, and the cords of the same
// paste follow it through the name-change table, which lives only while the
// outermost paste runs. "#P", "#PD" and "#PO" are process-wide: each path
// puts back (or unbinds) what it bound, failures included.

#include <cstring>
#include <vector>

#include "patcher/jpatcher_load_internal.h"
#include "parameters/mapping/parameter_map.h"
#include "zel/parameter.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/host/binding.h"
#include "zel/host/jsonreader_deferred.h"
#include "zel/host/linklist.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/style.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/host/atom.h"
#include "zel/dictionary_access.h"
#include "zel/atom_text.h"
#include "zel/fontinfo.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/eventcontext.h"
#include "zel/post.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/sysmem.h"
#include "zel/zelpatcher_interface.h"

namespace zel::patcher {
namespace {

// Replaces argument placeholders ("#1"...) in every entry's atoms.
void replaceArgsInEntries(t_dictionary *d, long argc, t_atom *argv, char placeholder) {
  long count = 0;
  t_symbol **keys = nullptr;
  // The key list belongs to this function once the call succeeds, so each later path must reach
  // dictionary_freekeys at the end.
  if (!d || dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, keys[i], &n, &atoms) != KERR_NONE || n <= 0) continue;
    // The entry's own atoms, changed in place.
    for (long k = 0; k < n; ++k)
      if (atoms[k].a_type == atomtype_sym) atom_replacearg(&atoms[k], argc, argv, placeholder, true, false);
  }
  dictionary_freekeys(d, count, keys);
}

}  // namespace

// Hands out the binding itself, so a caller can both read and set it. While it holds an object,
// jpatcher_newinstance_prepareargs refuses to make a "preset".
t_object *&preset_capture() { return ps__preset->s_thing; }

// Turns an old creation line into the dictionary a new-style box class takes. Missing leading
// numbers read as 0, and font and text are left out when the line is too short to hold them.
void jnewobj_stdargs(t_dictionary *d, t_symbol *classname, long argc, t_atom *argv) {
  if (!d) return;
  // The old line: x y width font, then the text.
  if (classname == ps_newobj) dictionary_appendlong(d, ps_donewobj, 1);
  // x, y and width come from the line; the height, which the old form does not carry, stays 0.
  t_atom r[4];
  for (long i = 0; i < 3; ++i) atom_setfloat(r + i, i < argc ? atom_getfloat(argv + i) : 0);
  atom_setfloat(r + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, r);
  if (argc > 3) {
    // One long packs both font values: the size in the low 16 bits, the font number in the high
    // 16. 196620 is 3 * 65536 + 12, so number 3 and size 12.
    const auto font = (t_atom_long)atom_getlong(argv + 3);
    const auto size = (short)(font & 0xffff);
    const auto number = (short)((font >> 16) & 0xffff);
    dictionary_appendsym(d, ps_fontname, fontinfo_getname(number));
    dictionary_appendfloat(d, ps_fontsize, fontinfo_getsize(size));
  }
  // Relies on "#P" being bound to the receiving patcher, which jpatcher_newinstance_prepareargs
  // does before it calls here.
  if (Patcher *p = asPatcher(ps_pound_P->s_thing); p && p->linecount > 0)
    dictionary_appendlong(d, ps_linecount, p->linecount);
  char *text = nullptr;
  long size = 0;
  if (argc > 4 && atom_gettext(argc - 4, argv + 4, &size, &text, 0) == 0 && text)
    dictionary_appendstring(d, ps_text, text);
  sysmem_freeptr(text);
  // The class entry is newobj for a newex line too; only the ps_donewobj entry above tells the two
  // apart.
  dictionary_appendsym(d, ps_zelclass, ps_newobj);
}

namespace {

// The dictionary an atom holds, or null for another type of atom or object. The atom's type is
// tested first, because only an object atom may be read as a pointer.
t_dictionary *dictionaryAt(const t_atom &a) {
  if (a.a_type != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(&a));
  return isDictionary(o) ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The atoms of an atom array entry, or none.
long arrayAtoms(t_dictionary *d, t_symbol *key, t_atom **atoms) {
  // The atoms still belong to the array inside d: callers must not free them, nor use them after
  // that entry goes.
  t_object *array = nullptr;
  *atoms = nullptr;
  if (dictionary_getatomarray(d, key, &array) != KERR_NONE || !array) return 0;
  long n = 0;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, atoms);
  return n;
}

// Gives the pasted parameter data to the patcher's parameter hub, with the patcher's own arguments
// filled in. Runs before the boxes are made.
void restoreParameters(Patcher *x, t_dictionary *P) {
  t_object *params = nullptr;
  if (dictionary_getdictionary(P, ps_parameters, &params) != KERR_NONE || !isDictionary(params)) return;
  // Only a patcher that is its own hub holder restores; one whose hub sits in another patcher
  // leaves the entry alone.
  if (jpatcher_get_hubholder(&x->ob) != &x->ob) return;
  // replaceArgsInEntries writes into the atoms it finds, so it works on a copy and the pasted
  // dictionary keeps its "#1" placeholders.
  t_dictionary *clone = dictionary_clone(reinterpret_cast<t_dictionary *>(params));
  if (!clone) return;
  long argc = 0;
  t_atom *argv = nullptr;
  if (object_attr_get(&x->ob, ps_arguments) &&
      object_attr_getvalueof(&x->ob, ps_arguments, &argc, &argv) == KERR_NONE && argc > 0) {
    long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(clone, &count, &keys) == KERR_NONE) {
      for (long i = 0; i < count; ++i) {
        t_object *entry = nullptr;
        // Placeholders are replaced one level down, in the atoms of each parameter's own
        // dictionary; entries of the clone that are not dictionaries are passed over.
        if (dictionary_getdictionary(clone, keys[i], &entry) == KERR_NONE && isDictionary(entry))
          replaceArgsInEntries(reinterpret_cast<t_dictionary *>(entry), argc, argv, '#');
      }
      dictionary_freekeys(clone, count, keys);
    }
  }
  sysmem_freeptr(argv);
  if (t_object *hub = ::parameter_get_hub_for_patcher(&x->ob, 1)) {
    // The hub gets the clone with arguments filled in, while the parameter map reads the untouched
    // P. The clone is freed below whether or not there was a hub.
    object_method(hub, ps_restorefromdictionary, clone);
    ::parameter_map_fromdictionary_direct(&x->ob, P, 0);
  }
  freeobject(reinterpret_cast<t_object *>(clone));
}

// The entries of one of P's lists: the loader's text when it left them
// there, else the list's atoms.
struct ListEntries {
  // Set when the entries are still text; eachEntry then fetches them through reader and key and
  // does not look at atoms.
  t_jsonreader *reader = nullptr;
  t_symbol *key = nullptr;
  // Borrowed from P's atom array, so P must outlive this struct and keep the array unchanged while
  // it is walked.
  t_atom *atoms = nullptr;
  long count = 0;
};

// Picks the source for one list. A negative count means the reader does not have this key, and the
// atom array is used instead; a count of 0 from the reader stands, and nothing is made.
ListEntries listEntries(t_dictionary *P, t_symbol *key) {
  ListEntries l;
  l.key = key;
  l.reader = jsonreader_deferred_of(P);
  l.count = l.reader ? jsonreader_deferred_count(l.reader, key) : -1;
  if (l.count < 0) {
    l.reader = nullptr;
    l.count = arrayAtoms(P, key, &l.atoms);
  }
  return l;
}

// Hands each dictionary entry to make, in order; one read from the text is
// freed once made, so that no more than one is held at a time.
template <class Make>
void eachEntry(const ListEntries &l, Make make) {
  for (long i = 0; i < l.count; ++i) {
    if (!l.reader) {
      // Array entries stay owned by the array, and atoms that hold no dictionary are skipped
      // without stopping the rest.
      if (dictionaryAt(l.atoms[i])) make(&l.atoms[i]);
      continue;
    }
    t_atom entry;
    if (jsonreader_deferred_get(l.reader, l.key, i, &entry) != KERR_NONE) continue;
    // make may use the entry only during the call: the dictionary is freed on the next line, so a
    // pointer kept from it would dangle.
    make(&entry);
    freeobject(static_cast<t_object *>(atom_getobj(&entry)));
  }
}

// Makes a box for each entry of P's box list. One that fails is skipped and the others still go
// in. conflicted says that some pasted style clashed with one already defined.
void pasteBoxes(Patcher *x, t_dictionary *P, bool conflicted) {
  const ListEntries boxes = listEntries(P, ps_boxes);
  reserveBoxIds(x, boxes.count);
  // A patcher filled from empty (a load) takes its list elements in one block.
  if (x->boxes && !x->boxes->first) zel::linklist::reserveElements(x->boxes, boxes.count);
  eachEntry(boxes, [&](t_atom *entry) {
    t_atom result;
    // Starts as null so that the style step below finds no box if the call succeeds without
    // storing one.
    atom_setobj(&result, nullptr);
    if (jpatcher_newobject(&x->ob, 1, entry, &result) != KERR_NONE || !conflicted) return;
    auto *box = static_cast<t_object *>(atom_getobj(&result));
    // Only a box with a named style that is in the conflict table is touched; it gets the
    // differences applied to it, since its style name alone no longer says how it looked.
    t_symbol *style = box ? object_attr_getsym(box, ps_style) : nullptr;
    if (style && style != empty())
      if (t_dictionary *e = jpatcher_styleconflict_lookup(style)) style_applydifferences(&x->ob, box, style, e);
  });
}

// Must follow pasteBoxes: the cords need their boxes to exist, and the new ids of renamed boxes to
// be in the name-change table.
void pasteLines(Patcher *x, t_dictionary *P) {
  const ListEntries lines = listEntries(P, ps_lines);
  if (x->lines && !x->lines->first) zel::linklist::reserveElements(x->lines, lines.count);
  eachEntry(lines, [&](t_atom *entry) {
    t_atom made;
    jpatcher_newpatchline(&x->ob, 1, entry, &made);
  });
}

// Remembers the newest box and, while a log runs, adds it there. Only the last element is
// compared, so a box reported twice in a row is logged once: A, A, B gives A, B, but A, B, A gives
// all three.
void recordMade(Patcher *x, t_object *box) {
  x->lastnewobject = box;
  if (!x->newobjectlog) return;
  void *last = nullptr;
  linklist_last(x->newobjectlog, &last);
  if (last != box) linklist_append(x->newobjectlog, box);
}

}  // namespace

// The way in for code outside this file, as recordMade is local to it.
void logNewObject(Patcher *x, t_object *box) { recordMade(x, box); }

namespace {

// A message of the old text format goes to whatever its first word is
// bound to; a paste lets only the format's own receivers take part, so
// that pasted text can make boxes and nothing else.
bool formatReceiver(const std::vector<t_atom> &message) {
  // message includes its closing semicolon, which is why the header counts three atoms: "zel",
  // "v2" and ";". A longer line to "zel", or one with another second word, is refused.
  if (message.empty() || message[0].a_type != atomtype_sym) return false;
  t_symbol *r = atom_getsym(&message[0]);
  if (r == ps_pound_N || r == ps_pound_P || r == ps_pound_B) return true;
  // The header "zel v2;" and nothing else for the application.
  return r == ps_zel && message.size() == 3 && message[1].a_type == atomtype_sym &&
         atom_getsym(&message[1]) == ps_v2;
}

}  // namespace

// Copies the messages that formatReceiver accepts into a new binbuf, which the caller must free. A
// refused message is reported and dropped whole, and reading goes on with the next.
t_binbuf *formatMessagesOnly(t_binbuf *b) {
  t_binbuf *out = binbuf_new();
  if (!out) return nullptr;
  std::vector<t_atom> message;
  t_atom_long type = 0, value = 0;
  t_atom a;
  auto flush = [&] {
    if (message.empty()) return;
    if (formatReceiver(message)) {
      binbuf_append(out, nullptr, (long)message.size(), message.data());
    } else {
      const t_atom &first = message[0];
      object_error(nullptr, "paste: message to %s refused",
                   first.a_type == atomtype_sym ? atom_getsym(&first)->s_name : "a number");
    }
    // Cleared after a refusal as well, or the refused atoms would become the start of the next
    // message.
    message.clear();
  };
  while (binbuf_getatom(b, &type, &value, &a) == 0) {
    message.push_back(a);
    if (a.a_type == atomtype_semi) flush();
  }
  // Text that ends without a semicolon still holds a last message. Closing it here lets flush
  // judge it like the others: a bare "zel v2" becomes three atoms and passes.
  if (!message.empty()) {
    t_atom semi;
    semi.a_type = atomtype_semi;
    semi.a_w.w_long = 0;
    message.push_back(semi);
    flush();
  }
  return out;
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// Pastes the boxes, cords, styles, parameters and groups of d into the patcher. The order matters:
// styles come before the boxes that name them, boxes before the cords and groups that refer to
// them. Returns 0 in each case, so the result does not tell whether anything was made.
long jpatcher_pastefromdictionary(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (!x || !d) return 0;
  t_symbol *hashPD = ps_pound_PD;
  t_object *wasPD = hashPD->s_thing;
  const bool inCollective = x->path > 0;
  if (inCollective) eventcontext_begin(EVENTCONTEXT_CLASS_PASTE, 0, 0, &x->ob);
  // Only the call that creates the table frees it. A paste into the same patcher that starts while
  // another runs finds the table set and shares its renames.
  const bool madeTable = !x->pastecontext;
  if (madeTable) x->pastecontext = dictionary_new();
  t_object *inner = nullptr;
  // d may wrap the patcher under a "patcher" key or be the patcher's dictionary itself; both forms
  // are taken.
  t_dictionary *P = dictionary_getdictionary(d, ps_patcher, &inner) == KERR_NONE && isDictionary(inner)
                        ? reinterpret_cast<t_dictionary *>(inner)
                        : d;
  hashPD->s_thing = reinterpret_cast<t_object *>(P);
  t_object *version = nullptr;
  if (dictionary_getdictionary(P, ps_appversion, &version) != KERR_NONE || !isDictionary(version)) {
    if (t_dictionary *fallback = jpatcher_fallback_version()) {
      // The key may be present with something that is not a dictionary, so it is removed before
      // the fallback goes in. P owns the fallback once appended; if appending fails it is freed
      // here.
      dictionary_deleteentry(P, ps_appversion);
      if (dictionary_appenddictionary(P, ps_appversion, reinterpret_cast<t_object *>(fallback)) != KERR_NONE)
        freeobject(reinterpret_cast<t_object *>(fallback));
    }
  }
  long conflicted = 0;
  jpatcher_definestylesfromdictionary(patcher, P, &conflicted);
  restoreParameters(x, P);
  pasteBoxes(x, P, conflicted != 0);
  if (conflicted) jpatcher_styleconflicts_free();
  pasteLines(x, P);
  zelpatcher_jboxgroup_restorefromdictionary(patcher, reinterpret_cast<t_object *>(P));
  // Tests the pointer again because dictionary_new may have failed; the paste then ran without a
  // rename table.
  if (madeTable && x->pastecontext) {
    freeobject(reinterpret_cast<t_object *>(x->pastecontext));
    x->pastecontext = nullptr;
    x->pasterenames = 0;
  }
  hashPD->s_thing = wasPD;
  if (inCollective) eventcontext_end();
  return 0;
}

// Runs old-format text as messages, with "#P" bound to this patcher, so that its lines arrive at
// jpatcher_newinstance. Only the filtered copy is run, never the caller's binbuf.
long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, long flag) {
  Patcher *x = asPatcher(patcher);
  if (!x || !b) return 0;
  t_binbuf *safe = formatMessagesOnly(b);
  if (!safe) return 0;
  // Frees the filtered copy when the function returns, after binbuf_make has finished with it.
  struct Drop {
    t_binbuf *list;
    ~Drop() { freeobject(reinterpret_cast<t_object *>(list)); }
  } drop{safe};
  b = safe;
  const short path = path_getdefault();
  path_setdefault(x->path, 0);
  // Argument placeholders keep their text.
  t_atom frame[10];
  // Slot i holds the symbol "#i", so replacing "#3" by the third argument gives "#3" again.
  for (int i = 0; i < 10; ++i) {
    char name[4] = {'#', (char)('0' + i), 0, 0};
    atom_setsym(&frame[i], gensym(name));
  }
  ps_patcher->s_thing = &x->ob;
  ps_pound_P->s_thing = &x->ob;
  // Font and hidden state left by an earlier paste must not reach this one, so both are reset
  // before the run and again after it.
  x->legacyfont.number = -1;
  x->afterhidden = 0;
  if (flag) ps_pound_PO->s_thing = &x->ob;
  binbuf_make(b, 10, frame, nullptr);
  ps_pound_P->s_thing = nullptr;
  ps_pound_PO->s_thing = nullptr;
  // The messages just run may have freed the patcher, so it is looked up again and x is not used
  // for these writes.
  if (Patcher *still = asPatcher(patcher)) {
    still->legacyfont.number = -1;
    still->afterhidden = 0;
  }
  path_setdefault(path, 0);
  return 0;
}

// Works out the class and the argument list for jpatcher_newinstance. On 0 the caller owns *atoms,
// and also the dictionary in the first atom if there is one. It leaves "#P" and the default path
// changed, even on some failures, so the caller must save both beforehand and put them back.
long jpatcher_newinstance_prepareargs(t_object *patcher, t_symbol **classname, long argc, t_atom *argv, long *count,
                                      t_atom **atoms) {
  Patcher *x = asPatcher(patcher);
  if (!x || !classname || !*classname || !count || !atoms) return -1;
  *count = 0;
  *atoms = nullptr;
  t_symbol *name = *classname;
  bool twobyte = false;
  // In the "user" form the first argument names the class. For "user com 10 20" the class becomes
  // comment and the list holds four atoms: the patcher, the two-byte marker, 10 and 20.
  if (name == ps_user) {
    if (argc < 1 || argv[0].a_type != atomtype_sym) return -1;
    name = atom_getsym(argv);
    ++argv;
    --argc;
    if (name == ps_com) {
      name = ps_comment;
      twobyte = true;
    }
  } else if (name == ps_preset && preset_capture()) {
    return -1;
  }
  ps_pound_P->s_thing = &x->ob;
  if (x->path) path_setdefault(x->path, 0);
  const long n = 1 + (twobyte ? 1 : 0) + argc;
  auto *list = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * n));
  if (!list) return -1;
  atom_setobj(list, &x->ob);
  long at = 1;
  if (twobyte) atom_setsym(&list[at++], ps_twobytecomment);
  if (argc > 0) std::memcpy(list + at, argv, sizeof(t_atom) * argc);
  if (name == ps_vpicture) name = ps_fpic;
  t_symbol *space = x->classnamespace ? x->classnamespace : ps_box;
  t_class *c = class_findbyname_casefree(space, name);
  // Classes with this flag take a dictionary as their first atom; others, and names with no class,
  // keep the patcher there.
  if (c && (c->flags & CLASS_FLAG_NEWDICTIONARY)) {
    // The lookup ignores case, so the class's own spelling replaces the one in the text.
    name = c->name;
    t_dictionary *d = dictionary_new();
    if (!d) {
      sysmem_freeptr(list);
      return -1;
    }
    dictionary_appendobject(d, ps_pound_P, &x->ob);  // taken out before it is freed
    // For these two the whole line goes into the dictionary, so one atom is left. Other dictionary
    // classes get the dictionary followed by the old arguments.
    if (name == ps_newex || name == ps_newobj) {
      jnewobj_stdargs(d, name, n - 1, list + 1);
      atom_setobj(list, d);
      *count = 1;
      *atoms = list;
      *classname = name;
      return 0;
    }
    atom_setobj(list, d);
  }
  *classname = name;
  *count = n;
  *atoms = list;
  return 0;
}

// Makes one box from an old creation message. When the class is missing or makes no box, a
// placeholder box that keeps the class name goes in instead. Null comes back when preparation
// fails or even the placeholder cannot be made.
t_object *jpatcher_newinstance(t_object *patcher, t_symbol *classname, long argc, t_atom *argv) {
  Patcher *x = asPatcher(patcher);
  if (!x || !classname) return nullptr;
  t_symbol *hashP = ps_pound_P;
  // Saved before the preparation, which rebinds "#P" and may change the default path; both exits
  // below restore them.
  t_object *wasP = hashP->s_thing;
  const short path = path_getdefault();
  t_symbol *name = classname;
  long count = 0;
  t_atom *atoms = nullptr;
  if (jpatcher_newinstance_prepareargs(patcher, &name, argc, argv, &count, &atoms) != 0) {
    hashP->s_thing = wasP;
    path_setdefault(path, 0);
    return nullptr;
  }
  // A dictionary in the first place was made by the preparation.
  t_dictionary *made = count > 0 ? dictionaryAt(atoms[0]) : nullptr;
  t_symbol *space = x->classnamespace ? x->classnamespace : ps_box;
  auto *box = static_cast<t_object *>(object_new_typed_flags(space, name, count, atoms, 1));
  if (box && !asBox(box)) box = nullptr;  // only boxes go into a patcher
  if (!box) {
    t_dictionary *d = dictionary_new();
    if (d) {
      t_atom r[4];
      // Atoms 1 and 2 are the old x and y, so a list of patcher, 30, 40 puts the placeholder at
      // 30, 40. A list too short to hold them gives 0.
      atom_setfloat(r, count > 1 ? atom_getfloat(atoms + 1) : 0);
      atom_setfloat(r + 1, count > 2 ? atom_getfloat(atoms + 2) : 0);
      atom_setfloat(r + 2, 100);
      atom_setfloat(r + 3, 20);
      dictionary_appendatoms(d, ps_patching_rect, 4, r);
      box = jpatcher_makejuibogus(patcher, name, d);
      freeobject(reinterpret_cast<t_object *>(d));
    }
  }
  sysmem_freeptr(atoms);
  if (box) {
    jpatcher_offsetobject(patcher, box);
    recordMade(x, box);
  }
  if (made) {
    // The patcher is in this dictionary as an object entry. It must be taken out first, or freeing
    // the dictionary would free the patcher with it.
    dictionary_chuckentry(made, ps_pound_P);
    freeobject(reinterpret_cast<t_object *>(made));
  }
  if (box && x->hiddencreation) jbox_set_hidden(box, 1);
  hashP->s_thing = wasP;
  path_setdefault(path, 0);
  return box;
}

// Moves a new box by the patcher's paste offset: with an offset of 15, 15 a box at 100, 40 lands
// at 115, 55. Its size stays the same.
void jpatcher_offsetobject(t_object *patcher, t_object *box) {
  Patcher *x = asPatcher(patcher);
  if (!x || !box || (x->offset[0] == 0 && x->offset[1] == 0)) return;
  t_rect r;
  if (jbox_get_patching_rect(box, &r) == KERR_NONE) {
    r.x += x->offset[0];
    r.y += x->offset[1];
    jbox_set_patching_rect(box, &r);
  }
  // A presentation rectangle with no width or height is left as it is, so an empty one does not
  // pick up a position.
  if (jbox_get_presentation_rect(box, &r) == KERR_NONE && r.width != 0 && r.height != 0) {
    r.x += x->offset[0];
    r.y += x->offset[1];
    jbox_set_presentation_rect(box, &r);
  }
}

// The offset stays in force for later boxes until it is set again; 0, 0 turns it off.
void jpatcher_setoffset(t_object *patcher, double px, double py) {
  if (Patcher *x = asPatcher(patcher)) {
    x->offset[0] = px;
    x->offset[1] = py;
  }
}

void jpatcher_getoffset(t_object *patcher, double *xy) {
  Patcher *x = asPatcher(patcher);
  // xy is left unwritten on this path, so the caller should fill it beforehand.
  if (!x || !xy) return;
  xy[0] = x->offset[0];
  xy[1] = x->offset[1];
}

// Has an effect only while a paste runs, since the table does not exist otherwise. The count goes
// up only when the entry was stored.
void jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname) {
  Patcher *x = asPatcher(patcher);
  if (x && x->pastecontext && oldname && newname && dictionary_appendsym(x->pastecontext, oldname, newname) == KERR_NONE)
    ++x->pasterenames;
}

// Gives id itself when no rename is known, so callers can pass any id through. If "obj-3" was
// renamed to "obj-12", asking for "obj-3" gives "obj-12". The count spares the lookup in a paste
// without renames.
t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *id) {
  Patcher *x = asPatcher(patcher);
  t_symbol *to = nullptr;
  if (x && x->pastecontext && x->pasterenames > 0 && id && dictionary_getsym(x->pastecontext, id, &to) == KERR_NONE &&
      to)
    return to;
  return id;
}

long jpatcher_beginlognewobjects(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  // A log already running is kept with its contents, so a second begin does not start over.
  if (x && !x->newobjectlog) {
    x->newobjectlog = linklist_new();
    // The list only refers to the boxes; the patcher's own list keeps them.
    if (x->newobjectlog) linklist_flags(x->newobjectlog, ownflag_reference);
  }
  return 0;
}

long jpatcher_beginlognewobjects_sized(t_object *patcher, long count) {
  Patcher *x = asPatcher(patcher);
  if (!x) return 0;
  if (!x->newobjectlog) {
    x->newobjectlog = linklist_new();
    if (x->newobjectlog) {
      linklist_flags(x->newobjectlog, ownflag_reference);
      zel::linklist::reserveElements(x->newobjectlog, count);
    }
  }
  // Reserves only when the patcher has no boxes yet, as pasteBoxes does.
  if (x->boxes && !x->boxes->first) zel::linklist::reserveElements(x->boxes, count);
  return 0;
}

long jpatcher_endlognewobjects(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (x && x->newobjectlog) {
    // Drops the list without freeing the boxes in it.
    linklist_chuck(x->newobjectlog);
    x->newobjectlog = nullptr;
  }
  return 0;
}

// Copies the log into a new array that the caller frees with sysmem_freeptr. No log and an empty
// log both give -1, with count and atoms left unwritten.
long jpatcher_getnewobjects(t_object *patcher, long *count, t_atom **atoms) {
  Patcher *x = asPatcher(patcher);
  if (!x || !count || !atoms || !x->newobjectlog) return -1;
  const long n = (long)linklist_getsize(x->newobjectlog);
  if (n == 0) return -1;
  auto *out = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * n));
  if (!out) return -1;
  // One walk: reading by index would cost the list's length each time.
  struct Fill {
    t_atom *out;
    long n, i;
  } fill{out, n, 0};
  linklist_funall(x->newobjectlog, reinterpret_cast<method>(+[](t_object *box, Fill *f) -> void * {
                    // The bound keeps the walk inside the array, which was sized from the count
                    // taken above.
                    if (f->i < f->n) atom_setobj(&f->out[f->i++], box);
                    return nullptr;
                  }),
                  &fill);
  *count = fill.i;
  *atoms = out;
  return 0;
}

long jpatcher_getnewobjectssize(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && x->newobjectlog ? (long)linklist_getsize(x->newobjectlog) : 0;
}

// Binds the old class names to one method. The message name arrives as its classname argument,
// which is how jpatcher_newinstance knows what to make.
void jpatcher_registerinternals(t_class *c) {
  for (const char *name : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number", "flonum",
                           "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
    class_addmethod(c, zel::asMethod(jpatcher_newinstance), name, atomtype_gimme, 0);
}

long jpatcher_imbedboxes(t_object *object, t_object *patcher) {
  // The method is looked up first, so an object that has no imbed method counts as 0 and is sent
  // nothing.
  if (!object || !zgetfn(object, ps_imbed)) return 0;
  return (long)(t_ptr_int)object_method(object, ps_imbed, patcher);
}

}  // extern "C"
