// The console's preferences on "zel": the stand-alone window's place, the
// font, the queue sizes and the two options. Values below their limits
// are refused with -1 and change nothing; a font size is held to the
// sizes the font menu offers.

#include <algorithm>

#include "tools/console/consoleview.h"
#include "tools/font/fontpanel.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindowcontroller_internal.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/preferences.h"
#include "zel/symbol.h"

namespace zel::console::controller {

namespace {

// Offers the console's settings to the preferences system as pairs of getters and setters over
// g_settings. Getters share one helper that fills the caller's atom array; setters check the
// argument count and types before storing. The font setters then notify the console model, while
// the queue size is applied to the model before it is stored. The two on/off options are
// registered by the address of their fields instead.
constexpr double kSmallestSide = 100;
constexpr t_atom_long kSmallestQueue = 10000;
constexpr t_atom_long kSmallestDequeue = 128;

using zel::asMethod;

t_zel_err answer(long *argc, t_atom **argv, long count, const t_atom *values) {
  char made = 0;
  // Missing out-pointers and a failed allocation give the same error, and no values are copied in
  // either case.
  if (!argc || !argv || atom_alloc_array(count, argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  for (long i = 0; i < count; ++i) (*argv)[i] = values[i];
  *argc = count;
  return KERR_NONE;
}

// Both number types are accepted, since a whole number may arrive as either an integer or a float.
bool isNumber(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

// A null name or a size of -1 marks the part that did not change. The notice lives on the stack,
// so a receiver must not keep the pointer after the call.
void tellFont(t_symbol *name, double size) {
  ConsoleFontNotice notice{name, size};
  if (t_object *model = zelwindow_global()) object_notify(model, ps_font, &notice);
}

// ---- "zelwindow_rect" ----

t_zel_err rectGet(t_object *, t_object *, long *argc, t_atom **argv) {
  double r[4];
  zelwindowcontroller_savedrect(r);
  // The saved place is read first and replaced by the live one when the stand-alone window has a
  // view.
  if (g_standalone && g_standalone->patcherview) view::rect(g_standalone->patcherview, r);
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
  return answer(argc, argv, 4, a);
}

t_zel_err rectSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return KERR_GENERIC;
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv + i)) return KERR_GENERIC;
  // Storing starts only after all four atoms have passed the check, so a bad last value leaves the
  // old rectangle whole.
  for (int i = 0; i < 4; ++i) g_settings.rect[i] = atom_getfloat(argv + i);
  // Only the last two values, the sides, are raised to the minimum: 730 100 50 480 is stored as
  // 730 100 100 480.
  for (int i = 2; i < 4; ++i)
    if (g_settings.rect[i] < kSmallestSide) g_settings.rect[i] = kSmallestSide;
  return KERR_NONE;
}

// ---- font ----

t_zel_err fontnameGet(t_object *, t_object *, long *argc, t_atom **argv) {
  t_atom a;
  atom_setsym(&a, zelwindowcontroller_fontname());
  return answer(argc, argv, 1, &a);
}

t_zel_err fontnameSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return KERR_GENERIC;
  g_settings.fontname = atom_getsym(argv);
  tellFont(g_settings.fontname, -1);
  return KERR_NONE;
}

t_zel_err fontsizeGet(t_object *, t_object *, long *argc, t_atom **argv) {
  t_atom a;
  atom_setfloat(&a, zelwindowcontroller_fontsize());
  return answer(argc, argv, 1, &a);
}

t_zel_err fontsizeSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || !isNumber(argv)) return KERR_GENERIC;
  // A saved or typed size may be anything: none, or one the font menu offers.
  const double given = atom_getfloat(argv);
  // Written this way round so that NaN is refused along with zero and negative sizes; NaN fails
  // every comparison.
  if (!(given > 0)) return KERR_GENERIC;
  // Sizes beyond either limit are pulled to it; one between the limits is kept as given, without
  // rounding to a menu entry.
  const double size = std::clamp(given, zel::font::kSmallestMenuSize, zel::font::kLargestMenuSize);
  g_settings.fontsize = size;
  tellFont(nullptr, size);
  return KERR_NONE;
}

// ---- queue sizes ----

t_zel_err longAnswer(long *argc, t_atom **argv, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return answer(argc, argv, 1, &a);
}

t_zel_err dequeueGet(t_object *, t_object *, long *argc, t_atom **argv) {
  return longAnswer(argc, argv, g_settings.dequeuesize);
}

t_zel_err dequeueSet(t_object *, t_object *, long argc, t_atom *argv) {
  // The limit itself is allowed. A float is cut to a whole number before the test, so 128.9 passes
  // as 128 and 127.9 fails as 127.
  if (argc < 1 || !argv || !isNumber(argv) || atom_getlong(argv) < kSmallestDequeue) return KERR_GENERIC;
  g_settings.dequeuesize = atom_getlong(argv);
  return KERR_NONE;
}

t_zel_err queueGet(t_object *, t_object *, long *argc, t_atom **argv) {
  return longAnswer(argc, argv, g_settings.queuesize);
}

// The waiting rows reach the model before the queue changes size.
t_zel_err queueSet(t_object *, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || !isNumber(argv) || atom_getlong(argv) < kSmallestQueue) return KERR_GENERIC;
  const t_atom_long size = atom_getlong(argv);
  auto *model = reinterpret_cast<t_zelwindow *>(zelwindow_global());
  // The model is resized only when its capacity differs. If resizing fails, the setting keeps its
  // old value; if there is no model yet, the size is just stored.
  if (model && model->state && model->state->queue.getCapacity() != (int)size &&
      !zelwindow_setqueuesize(model, (long)size))
    return KERR_GENERIC;
  g_settings.queuesize = size;
  return KERR_NONE;
}

// One table row per preference; a false shown becomes PREFERENCES_HIDDEN when the row is
// registered.
struct Preference {
  const char *key;
  const char *type;
  const char *label;
  const char *style;
  bool shown;
  t_zel_err (*get)(t_object *, t_object *, long *, t_atom **);
  t_zel_err (*set)(t_object *, t_object *, long, t_atom *);
};

const Preference kPreferences[] = {
    {"zelwindow_rect", "atom", "Zel Console Location", "rect", false, rectGet, rectSet},
    {"zelwindow_fontname", "symbol", "Zel Console Font Name", "font", true, fontnameGet, fontnameSet},
    {"zelwindow_fontsize", "long", "Zel Console Font Size", nullptr, true, fontsizeGet, fontsizeSet},
    {"zelwindow_dequeuesize", "long", "Zel Console Dequeue Chunk Size", nullptr, true, dequeueGet, dequeueSet},
    {"zelwindow_queuesize", "long", "Zel Console Queue Size", nullptr, true, queueGet, queueSet},
};

}  // namespace

void definePreferences() {
  for (const Preference &p : kPreferences)
    preferences_define(p.key, p.type, p.label, p.style, "Console", 0, asMethod(p.get), asMethod(p.set),
                       p.shown ? 0 : PREFERENCES_HIDDEN);
  // The options are tied directly to their g_settings fields, the same ones the stand-alone
  // controller's toggle commands write.
  preferences_defineoption("zelwindow_showtime", "Zel Console Show Message Time", "Console", &g_settings.showtime,
                           nullptr, PREFERENCES_HIDDEN);
  preferences_defineoption("zelwindow_showonlyerrors", "Zel Console Show Only Errors", "Console",
                           &g_settings.onlyerrors, nullptr, PREFERENCES_HIDDEN);
}

}  // namespace zel::console::controller
