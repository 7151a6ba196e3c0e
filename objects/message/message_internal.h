// What the message objects share: the method cast, small atom readers, the
// assistance writer and each class's registering function, called from the
// tables in internals.cpp.
#pragma once

#include <cstdio>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::message {

using zel::asMethod;

// The size of the buffer assistance methods are handed.
constexpr size_t kAssistSize = 500;

template <typename... A>
inline void assistf(char *dst, const char *fmt, A... args) {
  if (dst) std::snprintf(dst, kAssistSize, fmt, args...);
}

// The message list a preset box storing a slot collects entries into (the
// thing of "_preset"), or null outside a store.
inline t_binbuf *presetCaptureBuffer() { return reinterpret_cast<t_binbuf *>(ps__preset->s_thing); }
inline void setPresetCaptureBuffer(t_binbuf *buffer) { ps__preset->s_thing = reinterpret_cast<t_object *>(buffer); }

inline bool isNumber(const t_atom *a) { return a->a_type == atomtype_long || a->a_type == atomtype_float; }

// A float truncated toward zero, saturated at the integer limits (NaN is 0).
t_atom_long truncated(double v);

// The integer or float an atom holds; 0 for anything else.
inline t_atom_long longOf(const t_atom *a) {
  if (a->a_type == atomtype_long) return a->a_w.w_long;
  if (a->a_type == atomtype_float) return truncated(a->a_w.w_float);
  return 0;
}
inline double floatOf(const t_atom *a) {
  if (a->a_type == atomtype_float) return a->a_w.w_float;
  if (a->a_type == atomtype_long) return (double)a->a_w.w_long;
  return 0.0;
}

// Sends one atom alone: a number as "int" or "float", a symbol as a
// selector without atoms; nothing for any other atom.
void outletAtom(void *outlet, const t_atom *a);
// Sends atoms as a message: a number first makes a "list", a symbol first
// the selector with the rest; nothing when the first is neither.
void outletAtoms(void *outlet, long count, t_atom *atoms);

// Adds a char attribute at offset with style "onoff" and its label.
void addOnOffAttr(t_class *c, const char *name, long offset, const char *label);
// Sends "int" n to an object, as a message by name would.
void intTo(t_object *target, t_atom_long n);
// A method that does nothing (placeholders the editor replaces).
void nothing(t_object *x);
// Sets an attribute's label (translated).
void setAttrLabel(t_class *c, const char *name, const char *label);

// The registering functions of the classes built here, by table row.
void gate_initclass();
void obj2_init();
void pack_initclass();
void random_initclass();
void route_initclass();
void select_initclass();
void switch_initclass();
void trigger_initclass();
void unpack_initclass();
// Built on the bus and the console relay.
void absval_initclass();
void accum_initclass();
void bag_initclass();
void bangbang_initclass();
// Lifecycle bangs (lifecycle.cpp).
void active_initclass();
void closebang_initclass();
void freebang_initclass();
void savebang_initclass();
void change_initclass();
void error_initclass();
void grab_initclass();
void integer_initclass();
void print_initclass();
void receive_initclass();
void send_initclass();
void stripnote_initclass();
void through_initclass();
void value_initclass();
void *stripnote_new();
// The least form of the outside box class "message" (the message box).
void messagebox_initclass();

// The legacy creators of "#N" that this folder makes.
void *real_new(double value);
void *swap_new(t_symbol *s, long count, t_atom *atoms);
void *fswap_new(t_symbol *s, long count, t_atom *atoms);
void *select_new(t_symbol *s, long count, t_atom *atoms);
void *unpack_new(t_symbol *s, long count, t_atom *atoms);

}  // namespace zel::message

namespace zel::message {

// The "fuzzy" setter shared by select and the fuzzy operators: a number is
// kept as the atom and becomes the tolerance, "epsilon" gives 1e-6; no atom
// or another symbol fails (-1) and changes nothing.
t_zel_err setFuzzy(t_atom *stored, double *tolerance, long argc, t_atom *argv);
// Adds the atom attribute "fuzzy" at offset with that setter and its label.
void addFuzzyAttr(t_class *c, long offset, method setter);

}  // namespace zel::message
