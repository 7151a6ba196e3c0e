// Single-key patcher commands: the command table (context -> key -> record),
// the insert-object table (class name -> key) and the instructions of each
// record. Records are atom arrays so that the object atom "lookupcommand"
// answers always holds an object; a redefined key frees its old record and
// drops that record's instructions with it. Main thread only.
#include "zel/host/keycommands.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "zel/host/symbols.h"
#include "zel/interface_keycommand.h"

namespace zel::keycommands {
namespace {

t_hashtab *g_commands = nullptr;      // context -> context table
t_hashtab *g_insertobjects = nullptr;  // class name -> key (not freed)
// Record -> instructions text. Keyed by the record, which the context
// table owns; an entry leaves with its record.
std::unordered_map<t_object *, t_symbol *> g_instructions;

t_symbol *symbolAt(const t_atom *a) { return atom_gettype(a) == atomtype_sym ? atom_getsym(a) : ps_; }

// A key or context typed as a number ("definecommand 1 patcher ...") is the
// symbol of its text, as the canvas asks for it.
t_symbol *nameAt(const t_atom *a) {
  if (atom_gettype(a) != atomtype_long) return symbolAt(a);
  return gensym(std::to_string((long long)atom_getlong(a)).c_str());
}

t_atomarray *asRecord(t_object *o) {
  return o && object_classname(o) == ps_atomarray ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

t_object *find(t_symbol *context, t_symbol *key) {
  t_object *table = nullptr, *record = nullptr;
  if (!g_commands || hashtab_lookup(g_commands, context, &table) != KERR_NONE || !table) return nullptr;
  if (hashtab_lookup(reinterpret_cast<t_hashtab *>(table), key, &record) != KERR_NONE) return nullptr;
  return record;
}

t_hashtab *contextTable(t_symbol *context) {
  if (!g_commands) {
    g_commands = hashtab_new(0);
    hashtab_readonly(g_commands, 1);
    // The context tables live as long as the program.
    hashtab_flags(g_commands, ownflag_data);
  }
  t_object *table = nullptr;
  if (hashtab_lookup(g_commands, context, &table) == KERR_NONE && table) return reinterpret_cast<t_hashtab *>(table);
  t_hashtab *made = hashtab_new(0);
  hashtab_readonly(made, 1);
  // Records are freed here, by hand, so that their instructions go with them.
  hashtab_flags(made, ownflag_data);
  hashtab_store(g_commands, context, reinterpret_cast<t_object *>(made));
  return made;
}

void replaceRecord(t_hashtab *table, t_symbol *key, t_object *record) {
  t_object *old = nullptr;
  if (hashtab_lookup(table, key, &old) != KERR_NONE) old = nullptr;
  hashtab_store(table, key, record);
  if (old && old != record) {
    g_instructions.erase(old);
    object_free(old);
  }
}

}  // namespace

t_zel_err zel_definecommand(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || !argv) return KERR_GENERIC;
  std::vector<t_atom> atoms((size_t)argc);
  atom_setlong(&atoms[0], argc - 3);
  atom_setlong(&atoms[1], 0);
  for (long i = 2; i < argc; ++i) atoms[(size_t)i] = argv[i];
  t_atomarray *record = atomarray_new(argc, atoms.data());
  if (!record) return KERR_GENERIC;
  replaceRecord(contextTable(nameAt(argv + 1)), nameAt(argv), reinterpret_cast<t_object *>(record));
  if (symbolAt(argv + 2) == ps_insertobj && argc > 3) {
    if (!g_insertobjects) {
      g_insertobjects = hashtab_new(0);
      hashtab_readonly(g_insertobjects, 1);
    }
    hashtab_storesym(g_insertobjects, symbolAt(argv + 3), nameAt(argv));
  }
  return KERR_NONE;
}

t_zel_err zel_lookupcommand(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (rv) atom_setsym(rv, ps_);
  if (argc < 2 || !argv) return KERR_NONE;
  if (t_object *record = find(nameAt(argv), nameAt(argv + 1)))
    if (rv) atom_setobj(rv, record);
  return KERR_NONE;
}

t_zel_err zel_definecommandinstructions(t_object *, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 2 || !argv || !g_commands) return KERR_GENERIC;
  t_object *record = find(nameAt(argv), nameAt(argv + 1));
  if (!record) return KERR_GENERIC;
  g_instructions[record] = symbolAt(argv + 2);
  return KERR_NONE;
}

t_zel_err zel_lookupcommandinstructions(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (rv) atom_setsym(rv, ps_);
  if (argc < 2 || !argv || g_instructions.empty()) return KERR_NONE;
  t_object *record = find(nameAt(argv), nameAt(argv + 1));
  auto found = record ? g_instructions.find(record) : g_instructions.end();
  if (found != g_instructions.end() && rv) atom_setsym(rv, found->second);
  return KERR_NONE;
}

}  // namespace zel::keycommands

extern "C" {

t_symbol *interface_lookupinsertobj(t_symbol *classname) {
  t_symbol *key = nullptr;
  if (!classname || !zel::keycommands::g_insertobjects) return nullptr;
  if (hashtab_lookupsym(zel::keycommands::g_insertobjects, classname, &key) != KERR_NONE) return nullptr;
  return key;
}

long interface_keycommand_enabled(t_object *record, t_symbol *classnamespace) {
  using namespace zel::keycommands;
  t_atomarray *a = asRecord(record);
  long count = 0;
  t_atom *atoms = nullptr;
  if (!a || atomarray_getatoms(a, &count, &atoms) != KERR_NONE || count < 3) return 0;
  t_symbol *kind = symbolAt(atoms + 2);
  if (kind == ps_keycommandmenu || kind == ps_zoomkey) return 1;
  if (classnamespace == ps_box) return 1;
  if (kind == ps_insertobj && count > 3 && classnamespace)
    return class_findbyname(classnamespace, symbolAt(atoms + 3)) ? 1 : 0;
  return 0;
}

}  // extern "C"
