// The patcher's side of styles: its style attributes (the default colour
// table, the background fill, fonts and justification), its inheritab, and
// the colour-attribute dump of a patcher's boxes.

#include <cstring>
#include <string>
#include <vector>

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/filekind.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/parameter.h"
#include "zel/path_file.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::styles {
namespace {

using zel::patcher::Patcher;
using zel::patcher::asPatcher;

constexpr t_fourcc kTextType = 0x54455854;  // "TEXT"

// The two backgrounds have fields of their own in Patcher; the other colours sit in stylecolors at
// their table index, so entry 3 lies 3 * sizeof(t_jrgba) bytes into it. The order of the table is
// therefore also the storage order, and reordering it moves the colours.
long offsetOf(int index) {
  const TableColour &t = colourTable()[index];
  if (!std::strcmp(t.name, "locked_bgcolor")) return offsetof(Patcher, locked_bgcolor);
  if (!std::strcmp(t.name, "editing_bgcolor")) return offsetof(Patcher, editing_bgcolor);
  return static_cast<long>(offsetof(Patcher, stylecolors) + index * sizeof(t_jrgba));
}

// The lines are updated after the store, and also when the store returns an error, which is then
// handed back to the caller.
t_zel_err setPatchlinecolor(t_object *x, t_object *attr, long count, t_atom *atoms) {
  const t_zel_err err = jgraphics_attr_setrgba(x, attr, count, atoms);
  jpatcher_updatelines(x);
  return err;
}

// The patcher's own setters fill missing parts and tell the views.
t_zel_err setLockedBackground(t_object *x, t_object *attr, long count, t_atom *atoms) {
  Patcher *p = asPatcher(x);
  // An object that is no Patcher gets the generic colour setter instead; the redraw notice below
  // goes out on both paths, whatever the result.
  const t_zel_err err =
      p ? zel::patcher::setLockedBgcolor(p, attr, count, atoms) : jgraphics_attr_setrgba(x, attr, count, atoms);
  jpatcher_patchernotify(x, ps_redraw);
  return err;
}

t_zel_err setEditingBackground(t_object *x, t_object *attr, long count, t_atom *atoms) {
  Patcher *p = asPatcher(x);
  const t_zel_err err =
      p ? zel::patcher::setEditingBgcolor(p, attr, count, atoms) : jgraphics_attr_setrgba(x, attr, count, atoms);
  jpatcher_patchernotify(x, ps_redraw);
  return err;
}

void symMeta(t_class *c, const char *attr, const char *which, const char *value) {
  class_attr_addattr_format(c, attr, which, ps_symbol, 0, "s", gensym(value));
}

// The t_atom_long parameter widens plain int literals before they reach the variadic call, where
// "l" expects the full width.
void longMeta(t_class *c, const char *attr, const char *which, t_atom_long value) {
  class_attr_addattr_format(c, attr, which, ps_long, 0, "l", value);
}

// Chosen once per attribute, at registration: three colours need follow-up work after a change,
// the rest are plain stores.
method setterFor(const char *name) {
  if (!std::strcmp(name, "patchlinecolor")) return zel::asMethod(setPatchlinecolor);
  if (!std::strcmp(name, "locked_bgcolor")) return zel::asMethod(setLockedBackground);
  if (!std::strcmp(name, "editing_bgcolor")) return zel::asMethod(setEditingBackground);
  return zel::asMethod(jgraphics_attr_setrgba);
}

// Registers four doubles at the given offset with no custom getter. The attribute has to exist
// before longMeta can hang anything on it.
void addColour(t_class *c, const char *name, long offset, long flags) {
  class_addattr(c, attr_offset_array_new(name, ps_float64, 4, flags, nullptr, setterFor(name), 0, offset));
  longMeta(c, name, "paint", 1);
}

// These two are kept out of the main loops of jpatcher_class_style_init and added later, with
// other flags and marked invisible.
bool isDarkOrLight(const char *name) { return !std::strcmp(name, "darkcolor") || !std::strcmp(name, "lightcolor"); }

void dynamicDefault(t_class *c, const char *attr, long entry) {
  symMeta(c, attr, "dynamiccolor_default", trelo_default_dynamic_color_string(entry));
  zelcore_class_attr_dynamiccolor_init(c, attr, 2);
}

// The colour attributes of one box, as the two dump lines.
void dumpBox(t_object *box, std::vector<std::string> &lines) {
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(box, &n, &names);
  // Sorting by name keeps the columns in a stable order, whatever order the attributes were
  // registered in.
  if (n > 1) symbolarray_sort(n, names);
  // Both lines open with the class name. A box "toggle" with bgcolor labelled "Background" and an
  // unlabelled color gives "toggle,bgcolor,color" and "toggle,Background,". A box without colour
  // attributes still adds two lines, each just the class name.
  std::string cls = object_classname(box)->s_name, attrs = cls, labels = cls;
  for (long i = 0; i < n; ++i) {
    t_object *a = object_attr_get(box, names[i]);
    // Symbols are interned, so comparing pointers is enough; an attribute with no style yields
    // null and is skipped too.
    if (attrAttrSym(a, "style") != ps_rgba) continue;
    t_symbol *label = attrAttrSym(a, "label");
    attrs += std::string(",") + names[i]->s_name;
    // A missing label still adds its comma, so the nth label stays under the nth name.
    labels += std::string(",") + (label ? label->s_name : "");
  }
  // Only the array is freed; the symbols in it belong to the symbol table.
  sysmem_freeptr(names);
  lines.push_back(attrs);
  lines.push_back(labels);
}

// Rejects an empty name, either kind of slash and any "..", so "a..b" is refused as well as
// "../a". What passes is a bare name for the default folder.
bool safeFileName(const char *name) {
  return *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

bool isPatcher(t_object *x) { return asPatcher(x) != nullptr; }

// Null both for an object that is no patcher and for a patcher without an override.
t_object *styleOverrideOf(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? x->styleoverride : nullptr;
}

void eachBoxOf(t_object *patcher, void (*fn)(t_object *box, void *arg), void *arg) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->boxes) return;
  struct Call {
    void (*fn)(t_object *, void *);
    void *arg;
  } call{fn, arg};
  // The lambda captures nothing, so it converts to a plain function pointer; fn and arg travel
  // through call, which lives on this stack frame and is valid only during the walk.
  zel::patcher::eachBox(
      x,
      [](zel::patcher::Box *b, void *a) -> long {
        auto *c = static_cast<Call *>(a);
        c->fn(&b->ob, c->arg);
        return 0;
      },
      &call);
}

}  // namespace zel::styles

using namespace zel::styles;

extern "C" {

void jpatcher_class_style_init(t_class *c) {
  if (!c) return;
  const TableColour *table = colourTable();
  // Attributes are added first and described in the second loop, since metadata can only be
  // attached to an attribute the class already has.
  for (int i = 0; i < kTableColours; ++i)
    if (!isDarkOrLight(table[i].name)) addColour(c, table[i].name, offsetOf(i), 0);
  class_addattr(c, attr_offset_new("enabletransparentbgwithtitlebar", ps_char, 0, nullptr, nullptr,
                                   offsetof(zel::patcher::Patcher, enabletransparentbgwithtitlebar)));
  symMeta(c, "enabletransparentbgwithtitlebar", "category", "Color");
  symMeta(c, "enabletransparentbgwithtitlebar", "style", "onoff");
  symMeta(c, "enabletransparentbgwithtitlebar", "label", "Enable Transparent Patcher With Title Bar");
  longMeta(c, "enabletransparentbgwithtitlebar", "selfsave", 1);
  for (int i = 0; i < kTableColours; ++i) {
    const TableColour &t = table[i];
    if (isDarkOrLight(t.name)) continue;
    symMeta(c, t.name, "style", "rgba");
    symMeta(c, t.name, "label", t.label);
    symMeta(c, t.name, "category", "Color");
    // A null preview means the attribute gets no preview entry at all.
    if (t.preview) symMeta(c, t.name, "preview", t.preview);
    class_attr_setstyle(c, t.name);
  }
  class_addattr(c, attr_offset_array_new("bgfillcolor", ps_float64, 4, 0, nullptr,
                                         zel::asMethod(jgraphics_attr_setrgba), 0,
                                         offsetof(zel::patcher::Patcher, bgfillcolor)));
  longMeta(c, "bgfillcolor", "paint", 1);
  symMeta(c, "bgfillcolor", "style", "rgba");
  symMeta(c, "bgfillcolor", "label", "Object Background Gradient");
  symMeta(c, "bgfillcolor", "category", "Color");
  symMeta(c, "bgfillcolor", "preview", "rect_fill");
  class_attr_setstyle(c, "bgfillcolor");
  class_attr_setfill(c, "bgfillcolor", 0);
  for (int i = 0; i < kTableColours; ++i) {
    if (!isDarkOrLight(table[i].name)) continue;
    addColour(c, table[i].name, offsetOf(i), 512);
    class_attr_setstyle(c, table[i].name);
    longMeta(c, table[i].name, "invisible", 1);
  }
  dynamicDefault(c, "locked_bgcolor", 0);
  dynamicDefault(c, "editing_bgcolor", 0);
  dynamicDefault(c, "patchlinecolor", 28);
  // The char holds an index into the enumvals below: 0 is left, 1 center, 2 right. Reordering
  // those words changes the meaning of stored values.
  class_addattr(c, attr_offset_new("textjustification", ps_char, 0, nullptr, nullptr,
                                   offsetof(zel::patcher::Patcher, textjustification)));
  symMeta(c, "textjustification", "style", "enumindex");
  class_attr_addattr_parse(c, "textjustification", "enumvals", ps_atom, 0, "left center right");
  symMeta(c, "textjustification", "label", "Text Justification");
  symMeta(c, "textjustification", "category", "Font");
  class_attr_setstyle(c, "textjustification");
  // The font attributes are only marked here, not added, so the class must have them before this
  // function runs.
  for (const char *n : {"fontname", "fontface", "fontsize"}) class_attr_setstyle(c, n);
}

// The returned table is not needed here; the call is made so that it exists from the start. Other
// objects are ignored.
void jpatcher_initstyle(t_object *patcher) {
  if (isPatcher(patcher)) inheritabOf(patcher, true);
}

t_zel_err style_dumpcolors(t_object *x, t_symbol *filename) {
  // An object that is no patcher is dumped through its style context. If that gives no patcher,
  // eachBoxOf does nothing and lines stays empty.
  t_object *patcher = isPatcher(x) ? x : style_context(x);
  std::vector<std::string> lines;
  eachBoxOf(
      patcher, [](t_object *b, void *arg) { dumpBox(b, *static_cast<std::vector<std::string> *>(arg)); }, &lines);
  if (!filename || filename == empty()) {
    // The text goes through "%s" so that a percent sign in a label is not taken as a format.
    for (const std::string &l : lines) post("%s", l.c_str());
    return KERR_NONE;
  }
  if (!safeFileName(filename->s_name)) {
    error("dumpcolors: refusing the file name %s", filename->s_name);
    return KERR_GENERIC;
  }
  t_filehandle f = nullptr;
  if (path_createsysfile(filename->s_name, path_getdefault(), kTextType, &f) != 0 || !f) return KERR_GENERIC;
  t_zel_err err = KERR_NONE;
  for (const std::string &l : lines) {
    const std::string line = l + "\n";
    // The count is passed by pointer and may be overwritten by the write, so it is set afresh for
    // each line.
    t_ptr_size n = line.size();
    // A failed write is remembered but does not end the loop, so later lines are still tried and
    // the file is closed on every path.
    if (sysfile_write(f, &n, line.data()) != KERR_NONE) err = KERR_GENERIC;
  }
  sysfile_close(f);
  return err;
}

}  // extern "C"
