// The box "themecolor": reads and sets theme colours from a patcher. Its
// left outlet sends a colour as "list" r g b a; its right outlet bangs when
// a colour of interest changes (any theme change for a box without a name).

#include <cstddef>
#include <cstdio>

#include "patcher/colours/jcolor_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/post.h"

namespace zel::colours {
namespace {

// Lets a patcher read, set and watch theme colours. Incoming messages end in report, which sends a
// colour's "on" value out, or in setOn, which writes that value into the shared colour record and
// announces it through the id table. The box is attached to the same table, so its own changes
// come back to themecolorNotify like those made elsewhere, and that is where the bang is sent.
struct ThemeColor {
  t_object ob;
  t_symbol *color;
  void *listout;
  void *bangout;
};

t_class *g_class = nullptr;

bool isNumber(const t_atom *a) { return atom_gettype(a) == atomtype_long || atom_gettype(a) == atomtype_float; }

// By id, then by label.
JColor *find(t_symbol *name) {
  if (!name || name == ps_) return nullptr;
  // The id wins when one colour's id is also another colour's label.
  if (JColor *c = asColour(jcolor_lookup(name))) return c;
  return asColour(jcolor_lookup_label(name));
}

void report(ThemeColor *x, t_symbol *name) {
  JColor *c = find(name);
  if (!c) {
    object_error(&x->ob, "unknown color name '%s'", name ? name->s_name : "");
    return;
  }
  t_atom a[4];
  jrgba_to_atoms(&c->on, a);
  outlet_list(x->listout, nullptr, 4, a);
}

void setOn(ThemeColor *x, t_symbol *name, long argc, t_atom *argv) {
  if (!name || name == ps_) return;
  JColor *c = find(name);
  if (!c) {
    object_error(&x->ob, "unknown color name '%s'", name->s_name);
    return;
  }
  // Reads four atoms whatever argc says, so callers must check the list with fourNumbers first.
  atoms_to_jrgba(4, argv, &c->on);
  // Announces the colour's id even when the name given was a label, because listeners file their
  // links by id.
  object_notify(idTable(), ps_color_modified, c->id);
  (void)argc;
}

bool fourNumbers(long argc, t_atom *argv) {
  if (argc != 4 || !argv) return false;
  // Integers and floats may be mixed: "1 0 0.5 1" passes, while three numbers or a symbol among
  // four are refused.
  for (long i = 0; i < 4; ++i)
    if (!isNumber(argv + i)) return false;
  return true;
}

void *themecolorNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<ThemeColor *>(object_alloc(g_class));
  if (!x) return nullptr;
  // A leading symbol counts as the colour name only if it stands before the first attribute. For
  // "bg @color fg" the offset is 1 and bg is taken at first; for "@color fg" the offset is 0, the
  // name starts empty and attr_args_process sets it.
  x->color = argc > 0 && argv && atom_gettype(argv) == atomtype_sym && attr_args_offset(argc, argv) > 0
                 ? atom_getsym(argv)
                 : ps_;
  // Outlets are made from right to left, so the bang outlet must be created first to be the right
  // one.
  x->bangout = outlet_new(x, "bang");
  x->listout = outlet_new(x, nullptr);
  attr_args_process(x, argc, argv);
  jcolor_initclass();
  if (idTable()) object_attach_byptr_register(x, idTable(), ps_nobox);
  return x;
}

void themecolorFree(ThemeColor *x) {
  // Ends the notifications before the box's memory goes away.
  if (idTable()) object_detach_byptr(x, idTable());
}

void themecolorBang(ThemeColor *x) {
  if (x->color && x->color != ps_) report(x, x->color);
}

void themecolorList(ThemeColor *x, t_symbol *, long argc, t_atom *argv) {
  if (fourNumbers(argc, argv)) setOn(x, x->color, argc, argv);
}

// The message name is the colour name: "bg 1 0 0 1" sets bg and "bg" alone reports it. Other
// arguments are ignored, and the box's own colour name does not change.
void themecolorAnything(ThemeColor *x, t_symbol *s, long argc, t_atom *argv) {
  if (fourNumbers(argc, argv))
    setOn(x, s, argc, argv);
  else if (argc == 0)
    report(x, s);
}

void *themecolorNotify(ThemeColor *x, t_symbol *, t_symbol *msg, void *, void *data) {
  // A colour a theme updates is announced twice: one bang per theme change.
  if (msg != ps_color_modified || !data || announcingAgain()) return nullptr;
  auto *id = static_cast<t_symbol *>(data);
  t_symbol *mine = x->color ? x->color : ps_;
  // A box without a name answers to this single id, so a theme that updates many colours does not
  // cause a bang for each.
  bool ours = id == mine || (mine == ps_ && id == ps_toolbar_background_active);
  if (!ours && mine != ps_) {
    JColor *c = asColour(jcolor_lookup(id));
    // The box may be named by label while the message carries an id, so the changed colour's label
    // is compared as well.
    ours = (c && c->label ? c->label : id) == mine;
  }
  if (!ours) return nullptr;
  // The bang goes out before the colour value.
  outlet_bang(x->bangout);
  if (mine != ps_) report(x, mine);
  return nullptr;
}

void themecolorAssist(ThemeColor *, void *, long msg, long arg, char *dst) {
  if (!dst) return;
  const char *text = msg == 1 ? "list Sets Color, bang Reports Color"
                     : arg == 0 ? "(list) Color Value"
                                : "bang When Color Changes";
  std::snprintf(dst, 500, "%s", text);
}

}  // namespace
}  // namespace zel::colours

using namespace zel::colours;

extern "C" {

void themecolor_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("themecolor", zel::asMethod(themecolorNew), zel::asMethod(themecolorFree),
                         sizeof(ThemeColor), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, zel::asMethod(themecolorBang), "bang", 0);
  class_addmethod(c, zel::asMethod(themecolorList), "list", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(themecolorAnything), "anything", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(themecolorNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(themecolorAssist), "assist", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("color", ps_symbol, 0, nullptr, nullptr, offsetof(ThemeColor, color)));
  class_attr_addattr_parse(c, "color", "label", ps_symbol, 0, "\"Color Name\"");
  class_attr_addattr_parse(c, "color", "basic", ps_long, 0, "1");
  class_register(ps_box, c);
  // Set only after registration; if class_new failed, it stays null and the next call tries again.
  g_class = c;
}

}  // extern "C"
