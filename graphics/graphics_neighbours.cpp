// Least forms of the patcher's fill descriptions and theme colours, taken
// only while the patcher library does not define the real ones.

#include "graphics/graphics_neighbours_internal.h"

#include <cstring>

#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

extern "C" {
t_zel_err object_attr_getfillspec(t_object *o, t_symbol *attr, t_fillspec *out) __attribute__((weak));
t_zel_err jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off) __attribute__((weak));
long object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv)
    __attribute__((weak));
t_symbol *jbox_get_fontname(t_object *box) __attribute__((weak));
double jbox_get_fontsize(t_object *box) __attribute__((weak));
t_symbol *fontinfo_getname(short number) __attribute__((weak));
void set_jrgba_from_boxcolor_index(long index, t_jrgba *out) __attribute__((weak));
void fillspec_fromdictionary(t_dictionary *d, t_fillspec *out) __attribute__((weak));
}

namespace zel::graphics::neighbours {

void object_attr_getfillspec(t_object *o, t_symbol *attr, t_fillspec *out) {
  if (::object_attr_getfillspec) {
    if (::object_attr_getfillspec(o, attr, out) == KERR_NONE) return;
  }
  std::memset(out, 0, sizeof *out);
  out->proportion = 0.5;
  out->angle = 270;
  t_jrgba c = {0, 0, 0, 1};
  object_attr_getjrgba(o, attr, &c);
  out->color = out->color1 = out->color2 = c;
}

bool jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off) {
  return ::jcolor_getcolor && ::jcolor_getcolor(name, on, off) == KERR_NONE;
}

bool object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv) {
  if (::object_attr_dynamiccolor_setsym_setup) return ::object_attr_dynamiccolor_setsym_setup(o, attr, argc, argv);
  return false;
}

t_symbol *jbox_get_fontname(t_object *box) {
  if (::jbox_get_fontname) return ::jbox_get_fontname(box);
  return object_attr_getsym(box, ps_fontname);
}

double jbox_get_fontsize(t_object *box) {
  if (::jbox_get_fontsize) return ::jbox_get_fontsize(box);
  return object_attr_getfloat(box, ps_fontsize);
}

t_symbol *fontinfo_getname(short number) {
  if (::fontinfo_getname) return ::fontinfo_getname(number);
  return ps_;
}

void set_jrgba_from_boxcolor_index(long index, t_jrgba *out) {
  if (::set_jrgba_from_boxcolor_index) return ::set_jrgba_from_boxcolor_index(index, out);
  *out = {0, 0, 0, 1};
}

void fillspec_fromdictionary(t_dictionary *d, t_fillspec *out) {
  if (::fillspec_fromdictionary) return ::fillspec_fromdictionary(d, out);
  std::memset(out, 0, sizeof *out);
  out->proportion = 0.5;
  out->angle = 270;
  const t_jrgba black = {0, 0, 0, 1};
  dictionary_getdefjrgba(d, ps_color, &out->color, &black);
  out->color1 = out->color2 = out->color;
}

}  // namespace zel::graphics::neighbours
