// The shared pieces of the outside box classes and their registration.
#include "tools/inspector/outside.h"

#include <algorithm>
#include <cmath>

#include "dataview/uiboxes.h"
#include "tools/inspector/outside_internal.h"
#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jfont.h"
#include "zel/jgraphics_color.h"
#include "zel/jtextlayout.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::inspector {

t_rect rectIn(t_object *box, t_object *view) {
  t_rect r{0, 0, 0, 0};
  // A view for which the lookup fails is treated like no view at all: the patching rectangle is
  // used.
  if (!view || jbox_get_rect_for_view(box, view, &r) != KERR_NONE) jbox_get_patching_rect(box, &r);
  return r;
}

t_jgraphics *graphicsOf(t_object *view) { return view ? patcherview_get_jgraphics(view) : nullptr; }

void addColour(t_class *c, const char *name, size_t offset) {
  // The offset has to be that of a t_jrgba: the attribute covers four doubles in a row from there.
  class_addattr(c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         static_cast<long>(offset)));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
  class_attr_addattr_parse(c, name, "style", ps_symbol, 0, "rgba");
}

void addLong(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_long, 0, nullptr, nullptr, static_cast<long>(offset)));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

void addDouble(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_float64, 0, nullptr, nullptr, static_cast<long>(offset)));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

void addSymbol(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
  class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
}

t_class *boxClass(const char *name, method make, method free, long size, long boxflags) {
  t_class *c = class_new(name, make, free, size, nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  // With this flag the constructor's atoms carry a dictionary, which makeBox takes out again with
  // object_dictionaryarg.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflags);
  class_addmethod(c, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  return c;
}

void *makeBox(t_class *c, long boxflags, long argc, t_atom *argv, void (*defaults)(t_object *)) {
  // Both checks come before the allocation, so nothing has to be undone here. The class is null
  // until its registration has stored it, and no box is made before then.
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d || !c) return nullptr;
  auto *x = static_cast<t_jbox *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->ob, boxflags, argc, argv) != KERR_NONE) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->object = &x->ob;
  // Defaults go in before the dictionary so that saved attributes win: a panel saved with
  // "rounded" 0 ends at 0, not at its default 8. The box is declared ready last, when its fields
  // have their final values.
  if (defaults) defaults(&x->ob);
  attr_dictionary_process(x, d);
  jbox_ready(&x->ob);
  return x;
}

void freeBox(t_object *x) { jbox_free(x); }

void registerBox(t_class *c, double width, double height) {
  uibox_setdefaultsize(c, width, height);
  class_register(ps_box, c);
}

void drawText(t_jgraphics *g, t_object *box, const char *text, const t_jrgba &colour, const t_rect &area,
              long justification, bool fit) {
  if (!g || !text || !*text) return;
  t_jfont *font = jbox_createfont(box);
  if (font && fit && area.width > 0) {
    double width = 0, height = 0;
    jfont_text_measure(font, text, &width, &height);
    const double size = jfont_get_font_size(font);
    // The size shrinks in proportion and is rounded down to a tenth, so rounding can't widen the
    // text again: size 12, text 70 wide, area 50 gives 8.57, so 8.5. Text 100 wide would give 6
    // and gets 7, which may still be wider than the area. A font already at 7 or less is left
    // alone.
    if (width > area.width && size > kSmallestFittedSize)
      jfont_set_font_size(font, std::max(kSmallestFittedSize, std::floor(size * area.width / width * 10) / 10));
  }
  t_jtextlayout *layout = font ? jtextlayout_create() : nullptr;
  if (layout) {
    jtextlayout_set(layout, text, font, area.x, area.y, std::max(1.0, area.width), std::max(1.0, area.height),
                    justification, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  if (font) jfont_destroy(font);
}

t_zel_err giveAtoms(long *count, t_atom **atoms, const t_atom *values, long n) {
  if (!count || !atoms) return KERR_GENERIC;
  // The caller's block is reused when it holds at least n atoms; otherwise *atoms is pointed at a
  // new block, which is the caller's to free. If that allocation fails, *count keeps its old
  // value.
  if (!*atoms || *count < n) *atoms = static_cast<t_atom *>(sysmem_newptr(n * static_cast<long>(sizeof(t_atom))));
  if (!*atoms) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) (*atoms)[i] = values[i];
  *count = n;
  return KERR_NONE;
}

}  // namespace zel::inspector

extern "C" void outside_initclass(void) {
  using namespace zel::inspector;
  comment_initclass();
  panel_initclass();
  line_initclass();
  tab_initclass();
  slider_initclass();
  swatches_initclass();
  textbutton_initclass();
}
