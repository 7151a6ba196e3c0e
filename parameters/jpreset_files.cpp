// The preset box's saved form (box ids in place of objects), its preset
// files (JSON dictionaries) and the conversion of older documents' slots.

#include <cstring>
#include <vector>

#include "parameters/jpreset_internal.h"
#include "zel/host/jbox.h"
#include "zel/host/jpatcher.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher_names.h"

namespace zel::presets {

// Turns preset slots into JSON dictionaries and back. A slot's data is a flat run of items: a
// length that counts itself, the target box, its class name, then values. In memory the second
// atom of an item holds an object; in a saved dictionary it holds the box's id. Saving goes
// through jpreset_jsave, which converts a copy with jpreset_tosaveformat. Loading, from a file or
// the preset_data attribute, goes through loadAtoms into slots that still hold ids and are marked
// pending, and jpreset_fromsaveformat swaps ids for objects.
bool jpreset_storage(t_jpreset *x);
t_preobj *jpreset_growslots(t_jpreset *x, t_atom_long n);


namespace {

// May still return null when neither lookup finds a patcher, so callers test the result before
// searching it.
t_object *patcherOf(t_jpreset *x) {
  t_object *p = nullptr;
  object_obex_lookup(x, ps_pound_P, &p);
  return p ? p : jbox_get_patcher(&x->box.ob);
}

// Returns 0 to end a walk when the atom at b is no integer, is below 1 or reaches past n. With n =
// 10 and b = 7, a length of 3 passes and 4 gives 0. A nonzero result is at least 1, so callers
// that add it to b move forward and stay within n.
long itemLength(const t_atom *atoms, long b, long n) {
  const t_atom_long len = atoms[b].a_type == atomtype_long ? atoms[b].a_w.w_long : 0;
  return len < 1 || len > n - b ? 0 : (long)len;
}

// The separator counts in both spellings: the dedicated atom type and a plain symbol ";".
bool isSemicolon(const t_atom &a) {
  return a.a_type == atomtype_semi || (a.a_type == atomtype_sym && a.a_w.w_sym && !std::strcmp(a.a_w.w_sym->s_name, ";"));
}

}  // namespace

// Works in place and must run once, on a copy. A second atom that is already an id is not an
// object, so a second pass would turn it into ps_bracket_invalid.
void jpreset_tosaveformat(t_jpreset *, long n, t_atom *atoms) {
  // No object may reach the saved form (its dictionary would own and free
  // it): past an item length that ends the walk, objects become "<invalid>".
  struct Rest {
    // The destructor runs on the early return as well as at the normal end, so both exits sweep
    // the whole array.
    long n;
    t_atom *atoms;
    ~Rest() {
      for (long i = 0; i < n; ++i)
        if (atoms[i].a_type == atomtype_obj) atom_setsym(atoms + i, ps_bracket_invalid);
    }
  } rest{n, atoms};
  for (long b = 0; b < n;) {
    const long len = itemLength(atoms, b, n);
    if (!len) return;
    if (b + 1 < n && len > 1) {
      t_symbol *id = nullptr;
      const t_atom &a = atoms[b + 1];
      // The magic number is compared before the object is asked for its id, so an atom whose
      // pointer lacks a valid object header is saved as invalid.
      if (a.a_type == atomtype_obj && a.a_w.w_obj && a.a_w.w_obj->o_magic == OBJECT_MAGIC) {
        t_object *o = a.a_w.w_obj;
        id = jbox_get_id(o);
        t_object *box = nullptr;
        // An object inside a box has no id of its own; its box is looked up and supplies the id.
        // jpreset_fromsaveformat reverses this step.
        if (!id && object_obex_lookup(o, ps_pound_B, &box) == KERR_NONE && box) id = jbox_get_id(box);
      }
      atom_setsym(atoms + b + 1, id ? id : ps_bracket_invalid);
    } else {
      cpost("overwrite detected\n");
    }
    b += len;
  }
}

// Rewrites the slot's own atoms. An id that finds no box becomes a null object and the id is lost,
// so a later call cannot retry it; the boxes must exist in the patcher by then.
void jpreset_fromsaveformat(t_jpreset *x, t_preobj *slot) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!slot->data || atomarray_getatoms(slot->data, &n, &atoms) != KERR_NONE) return;
  t_object *patcher = patcherOf(x);
  for (long b = 0; b < n;) {
    const long len = itemLength(atoms, b, n);
    if (!len) return;
    if (len > 1) {
      t_object *o = nullptr;
      t_symbol *id = atoms[b + 1].a_type == atomtype_sym ? atoms[b + 1].a_w.w_sym : nullptr;
      if (id && id != ps_bracket_invalid && patcher) {
        // For a ps_newobj box the item refers to the object it contains, for other boxes to the
        // box itself.
        if (t_object *box = jpatcher_getboxfromid(patcher, id))
          o = object_classname(box) == ps_newobj ? jbox_get_object(box) : box;
      }
      // Items that already hold an object stay as they are, which makes a repeated call harmless.
      if (atoms[b + 1].a_type != atomtype_obj) atom_setobj(atoms + b + 1, o);
    }
    b += len;
  }
}

// Older data is a list of segments, each closed by a semicolon: a box index, three atoms that are
// not carried over, then values. Atoms after the last semicolon are dropped.
void jpreset_convert_cb(t_jpreset *x, t_preobj *slot) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!slot->data || atomarray_getatoms(slot->data, &n, &atoms) != KERR_NONE || n < 1) return;
  // The input size is enough, because a segment of m + 1 atoms plus its semicolon yields an item
  // of m atoms.
  std::vector<t_atom> out((size_t)n);
  t_object *patcher = patcherOf(x);
  long at = 0, c = 0;
  for (long i = 0; i < n; ++i) {
    if (!isSemicolon(atoms[i])) continue;
    // m is the length of the new item. A segment of 6 atoms gives m = 5: length, box, class name
    // and the two values from c + 4 and c + 5. At m = 4 one value remains.
    const long m = i - c - 1;
    // A segment without a selector (";" right after ";" among them) makes
    // no item.
    if (m >= 4) {
      t_object *box = patcher ? jpatcher_getnthobject(patcher, (long)atom_getlong(atoms + c)) : nullptr;
      atom_setlong(&out[at], m);
      if (box) {
        atom_setobj(&out[at + 1], box);
        atom_setsym(&out[at + 2], jbox_getclassname(box));
      } else {
        // The item is kept without its box, so its values and the item walk stay intact.
        atom_setsym(&out[at + 1], ps_bracket_invalid);
        atom_setsym(&out[at + 2], ps_bracket_invalid);
      }
      for (long k = 0; k < m - 3; ++k) out[at + 3 + k] = atoms[c + 4 + k];
      at += m;
    }
    c = i + 1;
  }
  // When no segment produced an item, the slot keeps its old atoms.
  if (at > 0) atomarray_setatoms(slot->data, at, out.data());
}

namespace {

bool appendFromDictionary(t_jpreset *x, t_dictionary *d) {
  t_atom_long number = 0;
  long n = 0;
  t_atom *atoms = nullptr;
  // The range check comes before jpreset_growslots, so a bad number in a file cannot enlarge the
  // slot list.
  if (!d || dictionary_getlong(d, ps_number, &number) != KERR_NONE || number < 1 || number > kMaxSlots) return false;
  if (dictionary_getatoms(d, ps_data, &n, &atoms) != KERR_NONE || n < 1) return false;
  t_preobj *s = jpreset_growslots(x, number);
  if (!s || !s->data) return false;
  // Replaces what the slot held; if two dictionaries carry the same number, the later one wins.
  atomarray_setatoms(s->data, n, atoms);
  s->stored = 1;
  // The new atoms still contain box ids, and this flag records that they await conversion.
  x->savedpending = 1;
  return true;
}

// Atoms that are not usable slot dictionaries are skipped, so one bad entry does not stop the
// rest. The count tells callers whether a redraw is needed.
long loadAtoms(t_jpreset *x, long argc, t_atom *argv) {
  long loaded = 0;
  for (long i = 0; i < argc; ++i)
    if (argv[i].a_type == atomtype_obj && object_classname(argv[i].a_w.w_obj) == ps_dictionary &&
        appendFromDictionary(x, reinterpret_cast<t_dictionary *>(argv[i].a_w.w_obj)))
      ++loaded;
  return loaded;
}

t_zel_err setPresetData(t_jpreset *x, t_object *, long argc, t_atom *argv) {
  if (loadAtoms(x, argc, argv)) jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

// Serves both the patcher save and jpreset_dowrite. With a pattrstorage name set, that name is
// written in place of slot data.
void jpreset_jsave(t_jpreset *x, t_dictionary *d) {
  if (!d) return;
  // Pending slots are resolved first, since jpreset_tosaveformat would turn ids that are still
  // symbols into invalid ones.
  jpreset_resolve(x);
  if (x->pattrstorage && x->pattrstorage != ps_) {
    dictionary_appendsym(d, ps_pattrstorage, x->pattrstorage);
    return;
  }
  std::vector<t_atom> list;
  for (t_atom_long i = 1; i <= jpreset_slotcount(x); ++i) {
    // Zero means all slots. The number is stored with the data, so gaps survive: slots 1 and 4
    // give two dictionaries numbered 1 and 4.
    if (x->writeslot && x->writeslot != i) continue;
    t_preobj *s = jpreset_slot(x, i);
    if (!s || !s->stored || !s->data) continue;
    long n = 0;
    t_atom *copy = nullptr;
    // The conversion overwrites objects with ids, so it needs a copy; the live slot must keep its
    // objects.
    if (atomarray_copyatoms(s->data, &n, &copy) != KERR_NONE) continue;
    if (n > 0 && copy) {
      jpreset_tosaveformat(x, n, copy);
      t_dictionary *slot = dictionary_new();
      dictionary_appendlong(slot, ps_number, i);
      dictionary_appendatoms(slot, ps_data, n, copy);
      t_atom a;
      atom_setobj(&a, slot);
      list.push_back(a);
    }
    if (copy) sysmem_freeptr(copy);
  }
  if (list.empty()) return;
  t_atomarray *array = atomarray_new((long)list.size(), list.data());
  if (!array) {
    // Without the array nothing owns the slot dictionaries yet, so they are freed here one by one.
    for (t_atom &a : list) object_free(a.a_w.w_obj);
    return;
  }
  // The array owns the slot dictionaries, and the box dictionary the array.
  atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
  dictionary_appendatomarray(d, ps_preset_data, reinterpret_cast<t_object *>(array));
}

// Arguments of "read" and "write": [integer] [symbol].
void fileArgs(long argc, t_atom *argv, t_atom_long *slot, t_symbol **name) {
  *slot = 0;
  *name = nullptr;
  // "3 foo" gives slot 3 and name foo, "foo" alone leaves slot 0, and no arguments leave the name
  // null, which makes the callers open a dialog.
  if (argc > 0 && argv[0].a_type == atomtype_sym) {
    *name = argv[0].a_w.w_sym;
  } else if (argc > 0 && (argv[0].a_type == atomtype_long || argv[0].a_type == atomtype_float)) {
    *slot = atom_getlong(argv);
    if (argc > 1 && argv[1].a_type == atomtype_sym) *name = argv[1].a_w.w_sym;
  }
}

void jpreset_doread(t_jpreset *x, t_symbol *, long argc, t_atom *argv) {
  t_atom_long slot = 0;
  t_symbol *name = nullptr;
  fileArgs(argc, argv, &slot, &name);
  t_fourcc types[16] = {0};
  short ntypes = 0;
  if (x->filetype && x->filetype != ps_) {
    char code[4] = {' ', ' ', ' ', ' '};
    // Short names are padded with spaces and long ones cut to four characters: "ab" becomes 'a',
    // 'b', ' ', ' '.
    std::memcpy(code, x->filetype->s_name, std::min<size_t>(4, std::strlen(x->filetype->s_name)));
    // The first character lands in the highest byte. The unsigned char casts keep bytes above 127
    // from sign-extending over the others.
    types[0] = ((t_fourcc)(unsigned char)code[0] << 24) | ((t_fourcc)(unsigned char)code[1] << 16) |
               ((t_fourcc)(unsigned char)code[2] << 8) | (t_fourcc)(unsigned char)code[3];
    ntypes = 1;
  } else {
    typelist_make(types, 1, &ntypes);
  }
  char filename[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (name && name != ps_) {
    std::snprintf(filename, sizeof filename, "%s", name->s_name);
    if (locatefile_extended(filename, &path, &type, types, ntypes) != 0) {
      object_error(&x->box.ob, "preset: file %s not found", name->s_name);
      return;
    }
  } else if (interface_open_dialog(filename, &path, &type, types, ntypes) != 0) {
    return;
  }
  if (type != zel::files::fourcc("JSON")) {
    object_error(&x->box.ob, "importing old preset files not implemented");
    return;
  }
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != KERR_NONE || !d) return;
  t_object *array = nullptr;
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatomarray(d, ps_preset_data, &array) == KERR_NONE && array &&
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &n, &atoms) == KERR_NONE && loadAtoms(x, n, atoms))
    jbox_redraw(&x->box.ob);
  jpreset_resolve(x);
  // Freed last, because the array and atoms read above belong to this dictionary.
  object_free(d);
}

void jpreset_dowrite(t_jpreset *x, t_symbol *, long argc, t_atom *argv) {
  t_atom_long slot = 0;
  t_symbol *name = nullptr;
  fileArgs(argc, argv, &slot, &name);
  char filename[MAX_PATH_CHARS] = "untitled.zelpresets";
  short path = 0;
  if (name && name != ps_) {
    std::snprintf(filename, sizeof filename, "%s", name->s_name);
  } else {
    t_fourcc type = zel::files::fourcc("JSON");
    if (interface_saveasdialog_extended(filename, &path, &type, &type, 1) != 0) return;
  }
  t_dictionary *d = dictionary_new();
  if (!d) return;
  // The field carries the slot choice into jpreset_jsave. It must return to 0 afterwards, or the
  // next patcher save would write that one slot alone.
  x->writeslot = slot;
  jpreset_jsave(x, d);
  if (dictionary_write(d, filename, path) != KERR_NONE) object_error(&x->box.ob, "preset: can't write %s", filename);
  x->writeslot = 0;
  object_free(d);
}

// With a storage name set and jpreset_storage succeeding, the message goes to the storage object
// and no local file work follows. Otherwise fn is deferred to the main thread, where dialogs and
// file access belong.
void forwardOrDefer(t_jpreset *x, t_symbol *selector, method fn, long argc, t_atom *argv) {
  if (x->pattrstorage && x->pattrstorage != ps_) {
    if (jpreset_storage(x)) {
      if (x->storage) object_method_typed(x->storage, selector, argc, argv, nullptr);
      return;
    }
  } else {
    // The result is ignored: without a storage name the work is done locally either way.
    jpreset_storage(x);
  }
  defer(x, fn, selector, (short)argc, argv);
}

void jpreset_read(t_jpreset *x, t_symbol *s, long argc, t_atom *argv) {
  // The selector doubles as the message name sent to the storage object, so a null one needs a
  // replacement.
  forwardOrDefer(x, s ? s : ps_read, zel::asMethod(jpreset_doread), argc, argv);
}

void jpreset_write(t_jpreset *x, t_symbol *s, long argc, t_atom *argv) {
  forwardOrDefer(x, s ? s : ps_write, zel::asMethod(jpreset_dowrite), argc, argv);
}

// Without a symbol the type resets to ps_, which jpreset_doread treats as unset and answers with
// the default type list.
void jpreset_name(t_jpreset *x, t_symbol *, long argc, t_atom *argv) {
  x->filetype = argc > 0 && argv[0].a_type == atomtype_sym ? argv[0].a_w.w_sym : ps_;
}

// The whole argument list becomes the box rectangle; the other entries are fixed starting values.
void jpreset_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  if (!d) return;
  dictionary_appendatoms(d, ps_patching_rect, argc, argv);
  dictionary_appendlong(d, ps_bubblesize, 8);
  dictionary_appendlong(d, ps_margin, 4);
  dictionary_appendlong(d, ps_spacing, 2);
}

}  // namespace

void jpreset_initfiles(t_class *c) {
  class_addmethod(c, zel::asMethod(jpreset_read), "read", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(jpreset_write), "write", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(jpreset_name), "name", atomtype_gimme, 0);
  // The atomtype_cant methods are called by the host and cannot be sent as messages from a
  // patcher.
  class_addmethod(c, zel::asMethod(jpreset_jsave), "jsave", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(jpreset_stdargs), "stdargs", atomtype_cant, 0);
  // Its setter takes the same slot dictionaries that a preset file holds, so both routes share
  // loadAtoms. The flag closes it to setting by users.
  class_addattr(c, attribute_new("preset_data", ps_object, attrflag_user_set_closed, nullptr,
                                 zel::asMethod(setPresetData)));
  class_attr_addattr_parse(c, "preset_data", "invisible", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("embed", ps_char, 0, nullptr, nullptr, offsetof(t_jpreset, embed)));
  class_attr_addattr_parse(c, "embed", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "embed", "label", ps_symbol, 0, "\"Save Preset in Patcher\"");
  class_attr_addattr_parse(c, "embed", "default", ps_atom, 0, "1");
  class_attr_addattr_parse(c, "embed", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "embed", "category", ps_symbol, 0, "Behavior");
  class_attr_addattr_parse(c, "embed", "basic", ps_long, 0, "1");
}

}  // namespace zel::presets
