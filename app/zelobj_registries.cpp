// Messages of "zel" that fill registries other parts keep: search and help
// paths, the name table, file formats, sniffers and kinds, MIDI, font maps,
// legacy font numbers, class-finder categories and help categories (family
// 5); and the old database messages, accepted and doing nothing (family 6),
// with the registration hook that adds the four database resets.

#include <vector>

#include "app/app_neighbours_internal.h"
#include "app/zelobj_internal.h"
#include "objects/message/internals.h"
#include "zel/host/patcher_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/keyobjects.h"
#include "zel/fontinfo.h"

namespace zel::app {
namespace {

using zel::asMethod;

// Null stands for two cases, an index past the end and an atom that is not a symbol, and callers
// treat them alike. The range test comes first, so with argc 0 the atom list is never read. There
// is no test for a negative index, so callers must pass zero or more.
t_symbol *symAt(long argc, t_atom *argv, long i) {
  return i < argc && atom_gettype(argv + i) == atomtype_sym ? atom_getsym(argv + i) : nullptr;
}

// The row is {S, S, DS, DS}: object and file are required, help and tab may be left out.
void zel_objectfile(t_zelobj *, t_symbol *object, t_symbol *file, t_symbol *help, t_symbol *tab) {
  // Only tab is changed from ps_ to null, which is how nametab_add is told that there is no tab.
  // The help symbol goes through as it came, even when it is ps_.
  nametab_add(object, file, help, tab == ps_ ? nullptr : tab);
}

// "definesubstitution" class-name replacement...: needs a symbol and at
// least one replacement atom.
void zel_definesubstitution(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  // The count is tested first, so the type check can rely on a first atom being there. The
  // replacement atoms may be of any type.
  if (argc < 2 || atom_gettype(argv) != atomtype_sym) return;
  // With the three atoms a b 3, class a gets a replacement of two atoms that starts at b.
  substitute_set(atom_getsym(argv), argc - 1, argv + 1);
}

// "fileformat" suffix type [flags] [description] [kind ...].
void zel_fileformat(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  t_symbol *suffix = symAt(argc, argv, 0), *type = symAt(argc, argv, 1);
  // Suffix and type have fixed places. If either is missing or not a symbol, the whole message is
  // dropped and no format is added.
  if (!suffix || !type) return;
  long i = 2;
  t_atom_long flags = 0;
  // The optional parts are told apart by atom type, and the index moves on only when one is found.
  // For ".ab ABCD 5 text foo" the flags are 5, the description is text and the one kind is foo.
  // Without the 5, the flags stay 0 and text is still read as the description, now at index 2.
  if (i < argc && atom_gettype(argv + i) == atomtype_long) flags = atom_getlong(argv + i++);
  t_symbol *description = symAt(argc, argv, i);
  // The first symbol after the flags is taken as the description, so a kind cannot be given
  // without one. An atom of another type is not consumed here: with "1 2 foo" after the type, 1
  // becomes the flags, 2 is skipped by the loop below and foo is a kind.
  if (description) ++i;
  std::vector<t_symbol *> kinds;
  for (; i < argc; ++i)
    if (t_symbol *k = symAt(argc, argv, i)) kinds.push_back(k);
  // The kinds live in a local vector, so the pointer is good only for the length of this call.
  // With no kinds, the callee gets a count of 0 and null.
  fileformat_addmulti(suffix, type, flags, description ? description : ps_, (long)kinds.size(),
                      kinds.empty() ? nullptr : kinds.data());
}

void zel_definesniffer(t_zelobj *x, t_symbol *s, long argc, t_atom *argv) { fileformat_definesniffer(x, s, argc, argv); }
void zel_definekind(t_zelobj *x, t_symbol *s, long argc, t_atom *argv) { filekind_define(x, s, argc, argv); }

// "midi" message args...: to the MIDI system object.
void zel_midi(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  // The object is looked up through the symbol at each message, so one bound later is found
  // without any registration here. While none is bound, the message does nothing.
  t_object *midi = ps_pound_SM->s_thing;
  t_symbol *message = symAt(argc, argv, 0);
  // A message symbol proves that argc is at least 1, so the count passed on cannot go negative.
  // For "foo 1 2", foo is sent with two atoms.
  if (midi && message) typedmess(midi, message, argc - 1, argv + 1);
}

// The four font map messages differ only in the last two numbers: the first of these is 1 for the
// generic forms, the second is 1 for the save forms.
void zel_fontmap(t_zelobj *, t_symbol *from, t_symbol *to) { fontmap_setmapping(from, to, 0, 0); }
void zel_genericfontmap(t_zelobj *, t_symbol *from, t_symbol *to) { fontmap_setmapping(from, to, 1, 0); }
void zel_savefontmap(t_zelobj *, t_symbol *from, t_symbol *to) { fontmap_setmapping(from, to, 0, 1); }
void zel_genericsavefontmap(t_zelobj *, t_symbol *from, t_symbol *to) { fontmap_setmapping(from, to, 1, 1); }
void zel_fontinfo(t_zelobj *, t_atom_long number, t_symbol *name) { ::fontinfo_add(nullptr, (long)number, name); }

// The third symbol is optional in the row and dropped here, so messages with two or with three
// symbols have the same effect.
void zel_oblist(t_zelobj *x, t_symbol *category, t_symbol *classname, t_symbol *) {
  finder_symaddclass(&x->ob, category, classname);
}
void zel_classnamehelpcategory(t_zelobj *x, t_symbol *a, t_symbol *b) { nametab_defineclassnamehelpcategory(&x->ob, a, b); }
void zel_texthelpcategory(t_zelobj *x, t_symbol *a, t_symbol *b) { nametab_definetexthelpcategory(&x->ob, a, b); }
void zel_taghelpcategory(t_zelobj *x, t_symbol *a, t_symbol *b) { nametab_definetaghelpcategory(&x->ob, a, b); }
void zel_generalhelpcategory(t_zelobj *x, t_symbol *a, t_symbol *b) { nametab_definegeneralhelpcategory(&x->ob, a, b); }
void zel_categoryhelp(t_zelobj *x, t_symbol *category, t_symbol *file, t_symbol *item) {
  nametab_definehelpnameforcategory(&x->ob, category, file, item);
}

// "shortcut" first rest...: kept in the shortcut list, only with a rest.
void zel_shortcut(t_zelobj *, t_symbol *, long argc, t_atom *argv) {
  // The first atom goes by pointer and is left out of the count, so "a b c" is stored as a with a
  // rest of two.
  if (argc >= 2) shortcut_addentry(argv, argc - 1, argv + 1);
}

// Shared by the names that are kept only so that sending them still finds a method, here and in
// addOldDatabaseMessages.
void ignored(t_zelobj *) {}

}  // namespace

void addRegistryMessages(t_class *c) {
  constexpr int L = atomtype_long, S = atomtype_sym, G = atomtype_gimme, DS = atomtype_defsym;
  // Only objectfile, fileformat and midi are listed; the other rows are reached by name alone.
  const MessageRow rows[] = {
      {"setsearchpath", asMethod(path_setsearchpath), Listed::no, {G}},
      {"setsearchpath_nonrecursive", asMethod(path_setsearchpath), Listed::no, {G}},
      {"sethelppath", asMethod(path_sethelppath), Listed::no, {G}},
      {"setactionpath", asMethod(ignored), Listed::no, {DS}},
      {"objectfile", asMethod(zel_objectfile), Listed::yes, {S, S, DS, DS}},
      {"definesubstitution", asMethod(zel_definesubstitution), Listed::no, {G}},
      // An old border setting of object boxes: one or two numbers, accepted and left alone.
      {"newobj_border", asMethod(ignored), Listed::no, {G}},
      {"fileformat", asMethod(zel_fileformat), Listed::yes, {G}},
      {"definesniffer", asMethod(zel_definesniffer), Listed::no, {G}},
      {"definekind", asMethod(zel_definekind), Listed::no, {G}},
      {"midi", asMethod(zel_midi), Listed::yes, {G}},
      {"fontmap", asMethod(zel_fontmap), Listed::no, {S, S}},
      {"genericfontmap", asMethod(zel_genericfontmap), Listed::no, {S, S}},
      {"savefontmap", asMethod(zel_savefontmap), Listed::no, {S, S}},
      {"genericsavefontmap", asMethod(zel_genericsavefontmap), Listed::no, {S, S}},
      {"fontinfo", asMethod(zel_fontinfo), Listed::no, {L, S}},
      {"shortcut", asMethod(zel_shortcut), Listed::no, {G}},
      {"fontinfomake", asMethod(ignored), Listed::no, {S}},
      {"fontinfomakecode", asMethod(ignored), Listed::no, {S}},
      {"oblist", asMethod(zel_oblist), Listed::no, {S, S, DS}},
      {"classnamehelpcategory", asMethod(zel_classnamehelpcategory), Listed::no, {S, S}},
      {"texthelpcategory", asMethod(zel_texthelpcategory), Listed::no, {S, S}},
      {"taghelpcategory", asMethod(zel_taghelpcategory), Listed::no, {S, S}},
      {"generalhelpcategory", asMethod(zel_generalhelpcategory), Listed::no, {S, S}},
      {"categoryhelp", asMethod(zel_categoryhelp), Listed::no, {S, S, S}},
  };
  addMessages(c, rows);
}

void addOldDatabaseMessages(t_class *c) {
  constexpr int G = atomtype_gimme;
  static const char *const kNames[] = {"db.filter",          "db.flushorphans",     "db.object_addinternal",
                                       "db.addvirtual",       "db.object_typed",     "db.addobjectmetadata",
                                       "db.addmetadata",      "db.updatemetadata",   "db.exportmetadata",
                                       "db.importmetadata",   "db.log",              "db.dump",
                                       "db.search"};
  // Each name becomes a table of one row, so the same handler and type code serve the whole list,
  // and a further old name needs only an entry in kNames. Leave db.reset out of it, since
  // zelobj_register_zeldb gives that name a working method.
  for (const char *name : kNames) {
    const MessageRow row[] = {{name, asMethod(ignored), Listed::no, {G}}};
    addMessages(c, row);
  }
}

}  // namespace zel::app

// The file database's answers (zel/zeldb.h) behind the messages.
extern "C" void zelobj_register_zeldb(t_class *c) {
  using namespace zel::app;
  // The lambdas exist to drop the object argument, because the database functions take none. These
  // rows come through a registration hook of their own, not through addRegistryMessages.
  const MessageRow rows[] = {
      {"db.reset", asMethod(+[](t_object *) { zeldb_reset(); }), Listed::no, {}},
      {"userdb.reset", asMethod(+[](t_object *) { zeldb_user_singleton_drop(); }), Listed::no, {}},
      {"userdb.purge", asMethod(+[](t_object *) { zeldb_user_singleton_purge(); }), Listed::no, {}},
      {"userdb.resetvalidated", asMethod(+[](t_object *) { userdb_reset_validatedexterns(); }), Listed::no, {}},
  };
  addMessages(c, rows);
}
