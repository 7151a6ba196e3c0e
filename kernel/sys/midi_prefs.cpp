// MIDI preference files: one text message list per driver, "midi@<driver>.txt"
// in the settings folder, written at scheduler close and read when the
// driver is added. Reading runs only the lines this file writes (and the
// driver's own "#MD" lines, never its protocol messages), so a file can't
// reach any other object or method; any other line is refused with an error.

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/textpreferences_internal.h"
#include "kernel/sys/midi_internal.h"
#include "zel/zel.h"

namespace {

constexpr char kFilePattern[] = "midi@%s.txt";
constexpr char kLegacyFile[] = "zelmidiprefs.txt";

t_symbol *directionWord(long direction) { return gensym(direction ? "innum" : "outnum"); }

// The lines a port of the driver leaves in its file.
void addPortLines(t_binbuf *b, t_midiportinfo *p, long direction) {
  t_symbol *sm = ps_pound_SM;
  t_symbol *dir = directionWord(direction);
  long out = direction ? 0 : 1;
  if (p->dynamic) binbuf_vinsert(b, "ssss", sm, ps_createport, dir, p->name);
  binbuf_vinsert(b, "ssssl", sm, ps_portabbrev, dir, p->name, (t_atom_long)p->abbreviation);
  binbuf_vinsert(b, "ssssl", sm, ps_portoffset, dir, p->name, (t_atom_long)p->channeloffset);
  binbuf_vinsert(b, "sssll", sm, ps_portenable, p->name, (t_atom_long)(p->enabled ? 1 : 0), (t_atom_long)out);
  binbuf_vinsert(b, "sssll", sm, ps_mappingenable, p->name, (t_atom_long)(p->mapping ? 1 : 0),
                 (t_atom_long)out);
}

void addListLines(t_sysmididriver *driver, t_linklist *list, long direction, t_binbuf *b) {
  for (t_midiportinfo *p : zel::midi::snapshot(list))
    if (p->driver == driver && p->persistent) addPortLines(b, p, direction);
}

bool isOneOf(t_symbol *s, std::initializer_list<const char *> names) {
  for (const char *n : names)
    if (s == gensym(n)) return true;
  return false;
}

// One message of a preference file; false for one the layer never writes
// (it is then refused with an error). Dynamic ports are made by their
// driver, so their "createport" lines are read and passed over.
bool runMessage(t_symbol *receiver, t_symbol *selector, long argc, t_atom *argv, t_sysmididriver *driver) {
  t_object *sysmidi = sysmidi_getinstance();
  if (receiver == ps_zel) {
    // The application object forwards "midi" to "#SM", where only
    // "driverselect" is known and does nothing.
    if (selector != ps_midi || argc < 1 || atom_getsym(argv) != ps_driverselect) return false;
    object_method_typed(sysmidi, ps_driverselect, argc - 1, argv + 1, nullptr);
    return true;
  }
  if (receiver == ps_pound_SM) {
    if (selector == ps_createport) return true;
    if (!isOneOf(selector, {"portabbrev", "portoffset", "portenable", "mappingenable"})) return false;
    object_method_typed(sysmidi, selector, argc, argv, nullptr);
    return true;
  }
  if (receiver == ps_pound_MD) {
    if (isOneOf(selector, {"mididriverinfo", "setup", "openports", "portenable", "saveprefs", "stop", "setupdialog",
                           "createinport", "createoutport", "deleteinport", "deleteoutport", "free", "notify"}))
      return false;
    object_method_typed(driver, selector, argc, argv, nullptr);
    return true;
  }
  return false;
}

bool readFile(const char *name, short path, t_sysmididriver *driver) {
  t_ptr_uint size = 0;
  if (path_getfilesize(name, path, &size) != 0) return false;
  t_binbuf *b = binbuf_new();
  if (!b) return false;
  bool ok = binbuf_read(b, name, path, 0) == 0;
  if (ok)
    zel::files::textpreferences_each(b, name, [driver](t_symbol *receiver, t_symbol *selector, long argc, t_atom *argv) {
      return runMessage(receiver, selector, argc, argv, driver);
    });
  freeobject(reinterpret_cast<t_object *>(b));
  return ok;
}

}  // namespace

namespace zel::midi {

t_symbol *prefsFileName(t_sysmididriver *driver) {
  char name[MAX_FILENAME_CHARS];
  std::snprintf(name, sizeof name, kFilePattern, driver && driver->d_name ? driver->d_name->s_name : "");
  return gensym(name);
}

long readDriverPrefs(t_sysmididriver *driver) {
  short path = 0;
  if (!driver || preferences_path(nullptr, 1, &path) != 0) return -1;
  t_symbol *bound = ps_pound_MD;
  t_object *previous = bound->s_thing;
  bound->s_thing = &driver->d_ob;
  bool read = readFile(prefsFileName(driver)->s_name, path, driver);
  if (!read && driver->d_name && strcasecmp(driver->d_name->s_name, defaultDriverName()->s_name) == 0)
    read = readFile(kLegacyFile, path, driver);
  bound->s_thing = previous;
  return read ? 0 : -1;
}

}  // namespace zel::midi

extern "C" {

void sysmidi_savedriver_prefs_portlists(t_sysmididriver *driver, t_linklist *inputs, t_linklist *outputs,
                                        void *writer) {
  auto *b = static_cast<t_binbuf *>(writer);
  if (!driver || !b) return;
  addListLines(driver, inputs, 1, b);
  addListLines(driver, outputs, 0, b);
}

void sysmidi_savedriverprefs(t_sysmididriver *driver, t_object *x) {
  auto *m = reinterpret_cast<zel::midi::Sysmidi *>(x ? x : sysmidi_getinstance());
  short path = 0;
  if (!driver || !m || preferences_path(nullptr, 1, &path) != 0) return;
  t_binbuf *b = binbuf_new();
  if (!b) return;
  binbuf_vinsert(b, "ssss", ps_zel, ps_midi, ps_driverselect, ps_);
  sysmidi_savedriver_prefs_portlists(driver, m->inports, m->outports, b);
  sysmidi_savedriver_prefs_portlists(driver, m->missingin, m->missingout, b);
  if (method save = zgetfn(&driver->d_ob, ps_saveprefs)) zel::invoke(save, driver, ps_pound_MD, b);
  binbuf_write(b, zel::midi::prefsFileName(driver)->s_name, path, 0);
  freeobject(reinterpret_cast<t_object *>(b));
}

}  // extern "C"
