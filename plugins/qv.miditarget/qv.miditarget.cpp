// "qv.miditarget": each "midievent" goes out as "setvalue <voice> midievent
// ...", the voice chosen by the event's MIDI channel (1 to 16, or 0 to 15
// with "mpemode" on); system messages and non-status bytes go to voice 0.

#include "zel/zel.h"

namespace {

constexpr long kFixedAtoms = 256;

struct MidiTarget {
  t_object ob;
  void *outlet;
  char mpemode;
};

t_class *g_class = nullptr;
t_symbol *s_midievent = nullptr;
t_symbol *s_setvalue = nullptr;

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void *qvmiditarget_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<MidiTarget *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->mpemode = 0;
  x->outlet = outlet_new(x, nullptr);
  attr_args_process(x, argc, argv);
  return x;
}

// A float status is truncated, as every integer read of an atom is.
long voiceOf(long status, bool mpe) {
  if (status < 128 || status > 239) return 0;
  return mpe ? (status & 15) : (status & 15) + 1;
}

void qvmiditarget_midievent(MidiTarget *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 32765) return;  // an outlet passes at most a short's count
  const long status = argc > 0 ? (long)atom_getlong(argv) : 0;
  t_atom fixed[kFixedAtoms];
  t_atom *out = atom_dynamic_start(fixed, kFixedAtoms, argc + 2);
  if (!out) return;
  atom_setlong(out, voiceOf(status, x->mpemode != 0));
  atom_setsym(out + 1, s_midievent);
  for (long i = 0; i < argc; ++i) out[i + 2] = argv[i];
  outlet_anything(x->outlet, s_setvalue, (short)(argc + 2), out);
  atom_dynamic_end(fixed, out);
}

// io is 1 for an inlet, 2 for an outlet.
void qvmiditarget_assist(MidiTarget *, void *, long io, long index, char *text) {
  if (index != 0) return;
  if (io == 1) strncpy_zero(text, "midievent Message", 512);
  if (io == 2) strncpy_zero(text, "setvalue Index Followed by midievent Message", 512);
}

}  // namespace

extern "C" ZEL_API void ext_main(void *) {
  if (g_class) return;
  common_symbols_gettable();
  s_midievent = gensym("midievent");
  s_setvalue = gensym("setvalue");
  t_class *c = class_new("qv.miditarget", fn(qvmiditarget_new), nullptr, sizeof(MidiTarget), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, fn(qvmiditarget_midievent), "midievent", atomtype_gimme, 0);
  class_addmethod(c, fn(qvmiditarget_assist), "assist", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("mpemode", gensym("char"), 0, nullptr, nullptr, offsetof(MidiTarget, mpemode)));
  class_attr_addattr_format(c, "mpemode", "style", gensym("symbol"), 0, "s", gensym("onoff"));
  class_attr_addattr_format(c, "mpemode", "label", gensym("symbol"), 0, "s", gensym_tr("MPE Mode"));
  class_attr_addattr_parse(c, "mpemode", "default", gensym("symbol"), 0, "0");
  class_register(gensym("box"), c);
  g_class = c;
}
