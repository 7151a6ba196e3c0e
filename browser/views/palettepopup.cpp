// See palettepopup.h.
#include "browser/views/palettepopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "patcherview/JPopupHolderComponent.h"
#include "tools/toplevelpatcher.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface_keycommand.h"
#include "zel/jcolor.h"
#include "zel/jmenu.h"
#include "zel/objdata.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/refpage.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::asMethod;

namespace {

// Builds a floating palette of object icons, grouped into up to six categories, and inserts the
// class of a clicked icon into the owner view. palettepopup_show keeps one palette box per owner
// view, collects the categories and hands them to the box, which builds a patcher of comments,
// icons and click areas and shows it in a pop-up view or a plain window. From then on
// paletteNotify drives it: icon mouse messages fill the title line or insert, and the view's
// hiding queues the release of the window. Two smaller classes, objectsearch and webtest, are
// defined alongside and share no state with the palette.
t_class *g_palette = nullptr;
t_class *g_search = nullptr;
t_class *g_webtest = nullptr;
// Index of the category last clicked, shared by all palettes while the program runs. Zero needs no
// restoring, because a palette starts at category 0; open therefore tests for non-zero.
long g_remembered = 0;
constexpr double kCommentMargins = 12;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 2047 bytes is cut, since the result passes through a fixed buffer that
// vsnprintf terminates.
std::string format(const char *fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Wraps a text for the attribute strings parsed by newobject_sprintf and dictionary_sprintf, so
// that blanks, quotes and backslashes stay within one value: a"b becomes "a\"b". Null gives a pair
// of quotes with nothing between.
std::string quoted(const char *s) {
  std::string out = "\"";
  for (const char *p = s ? s : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}

bool ok(t_object *o) { return o && !object_isnogood(o); }

// Does nothing for a null or dead box, so layout can place parts that could not be made, such as
// the lines, without testing each one.
void place(t_object *box, double l, double t, double w, double h) {
  if (!ok(box)) return;
  const t_rect r{l, t, w, h};
  jbox_set_patching_rect(box, &r);
}

void setText(t_object *comment, const juce::String &text) {
  if (!ok(comment)) return;
  // An empty text is sent as "set" with no arguments, which clears the comment; other text travels
  // as a single symbol, blanks included.
  if (text.isEmpty()) {
    object_method_typed(comment, ps_set, 0, nullptr, nullptr);
    return;
  }
  t_atom a;
  atom_setsym(&a, gensym(text.toRawUTF8()));
  object_method_typed(comment, ps_set, 1, &a, nullptr);
}

// Tells an icon to draw one colour as another. The eight atoms are the source colour's four
// components followed by those of the theme colour, in that order.
void remap(t_object *icon, const char *message, t_jrgba from, const char *colour) {
  t_atom a[8];
  const t_jrgba to = zel::uikit::themeRgba(colour);
  jrgba_to_atoms(&from, a);
  jrgba_to_atoms(&to, a + 4);
  object_method_typed(icon, gensym(message), 8, a, nullptr);
}

std::string fontName() {
  const char *f = systemfontname();
  return quoted(f && f[0] ? f : "Arial");
}

// Looks the symbol's text up in the translations; null gives an empty string.
juce::String translated(t_symbol *s) {
  t_symbol *t = s ? gensym_tr(s->s_name) : nullptr;
  return juce::String::fromUTF8(t ? t->s_name : (s ? s->s_name : ""));
}

// Makes a box in the palette's patcher. The text is passed as an argument to "%s" and not as the
// format, so a percent sign in a class or file name stays literal.
t_object *make(t_palettepopup *x, const std::string &text) { return newobject_sprintf(x->patcher, "%s", text.c_str()); }

std::vector<t_object *> &iconsOf(t_palettepopup *x, long i) { return x->icons[(size_t)i]; }

// The categories of the dictionary, the first six.
std::vector<t_dictionary *> categoryList(t_dictionary *d) {
  // The dictionaries returned are borrowed from d and are not to be freed by the caller. Entries
  // that are not dictionaries are skipped, so an index counts the accepted ones; makeParts and
  // categoryName both use this list, which keeps icons and names on the same index.
  std::vector<t_dictionary *> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, gensym("categories"), &n, &atoms) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i) {
    t_object *o = atom_gettype(atoms + i) == atomtype_obj ? static_cast<t_object *>(atom_getobj(atoms + i)) : nullptr;
    if (o && object_classname(o) == ps_dictionary) out.push_back(reinterpret_cast<t_dictionary *>(o));
  }
  if ((long)out.size() > kPaletteCategories) {
    cpost("palettepopup: %ld categories, only the first %d are shown\n", (long)out.size(), kPaletteCategories);
    out.resize(kPaletteCategories);
  }
  return out;
}

// The symbols stored under key, in their order; a missing key gives an empty list, so a category
// may have primary classes alone.
std::vector<t_symbol *> classNames(t_dictionary *cat, const char *key) {
  std::vector<t_symbol *> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(cat, gensym(key), &n, &atoms) != KERR_NONE) return out;
  for (long i = 0; i < n; ++i)
    if (atom_gettype(atoms + i) == atomtype_sym) out.push_back(atom_getsym(atoms + i));
  return out;
}

// Reads the name from the dictionary afresh, so x->categories must stay alive as long as labels
// can run. An index out of range or a category without a name gives the empty symbol.
t_symbol *categoryName(t_palettepopup *x, long i) {
  std::vector<t_dictionary *> cats = categoryList(x->categories);
  t_symbol *name = nullptr;
  if (i >= 0 && i < (long)cats.size()) dictionary_getsym(cats[(size_t)i], ps_name, &name);
  return name ? name : ps_;
}

// ---- layout ----

void labels(t_palettepopup *x) {
  const juce::Font font = zel::uikit::interfaceFont(11.6f, juce::Font::bold);
  double widths[kPaletteCategories] = {0};
  double sum = 0;
  for (long i = 0; i < x->count; ++i) {
    widths[i] = (double)font.getStringWidthFloat(translated(categoryName(x, i)));
    sum += widths[i] + 6;
  }
  const double W = x->width;
  const double Y = 32.0 * x->rows + 17 + (x->count >= 2 ? 33 : 0);
  const double y = x->count >= 2 ? 5 : Y;
  // Shares the spare width among the spaces between names. With W 240 and names 40 and 60 wide,
  // sum is 112 and gap is (240 - 16 - 112) / 1 + 3 = 115: the first name sits at 8, the second at
  // 8 + 43 + 115 = 166 and ends at 229.
  const double gap = x->count >= 2 ? (W - 16 - sum) / (double)(x->count - 1) + 3 : 3;
  double lx = 8;
  for (long i = 0; i < x->count; ++i) {
    const double w = widths[i] + 3;
    // The comment draws inside margins of its own: wider by them, the name
    // stays on one line.
    place(x->labels[i], lx, y, w + kCommentMargins, 30);
    place(x->clickareas[i], lx, y, w, 30);
    setText(x->labels[i], translated(categoryName(x, i)));
    x->labelx[i] = lx;
    x->labelw[i] = w;
    lx += w + gap;
  }
}

// Computes the grid and the window size, then places the icons of the shown category and the parts
// below them. It may be called before a view exists, in which case the sizes are just stored. With
// several categories, labels must have run once beforehand or in this call, since the underline
// takes its place from labelx and labelw.
void layout(t_palettepopup *x, bool withLabels) {
  const long shown = x->count < 2 ? 0 : x->current;
  const bool several = x->count >= 2;
  const long n = (long)iconsOf(x, shown).size();
  if (!several) {
    // A single category wraps at 17 columns. When the last row would hold 12 to 16 icons, the
    // columns are reduced to even out the rows: for 30 icons q is 1 and r is 13, so cols becomes
    // 17 - 4 / 2 = 15 and the icons fill two rows of 15.
    long cols = 17;
    const long q = n / 17, r = n % 17;
    if (n >= 17 && r >= 12) cols = 17 - (17 - r) / (q + 1);
    long rows = cols > 0 ? n / cols + (n % cols ? 1 : 0) : 0;
    // A lone row is as wide as its icons, so 9 icons give 9 columns and not 17.
    if (rows == 1) cols = n;
    x->columns = cols;
    x->rows = rows;
    x->height = 32.0 * rows + 49;
  } else {
    // The largest category sets the width, so the icons of whichever category is shown fit in one
    // row and the window keeps its size when the category changes.
    x->columns = x->most;
    x->rows = 1;
    x->height = 32 + 82;
  }
  // Below 8 columns the palette stays 240 wide, which leaves room for the title and digest. Seven
  // icons still fit, as the last one ends at 32 * 6 + 12 + 24 = 228.
  x->width = x->columns >= 8 ? 32.0 * x->columns + 16 : 240;
  if (ok(x->view)) {
    // The present rectangle is read first so that resizing keeps the view's position.
    t_rect r{0, 0, 0, 0};
    patcherview_get_rect(x->view, &r);
    r.width = x->width;
    r.height = x->height;
    patcherview_set_rect(x->view, &r);
  }
  // The tab row with the category names takes 33 pixels above the icons, which shifts everything
  // below it.
  const double lower = several ? 33 : 0;
  for (long k = 0; k < n; ++k) {
    const long c = x->columns > 0 ? k % x->columns : 0, r = x->columns > 0 ? k / x->columns : 0;
    place(iconsOf(x, shown)[(size_t)k], 32.0 * c + 12, 32.0 * r + 12 + lower, 24, 24);
  }
  const double Y = 32.0 * x->rows + 17 + lower;
  place(x->separator, 0, Y, x->width, 1);
  place(x->title, 8, Y, 100, 20);
  place(x->digest, 108, Y, x->width - 108, 20);
  if (withLabels) labels(x);
  if (several && x->current >= 0 && x->current < x->count)
    place(x->underline, x->labelx[x->current] + 2, 25, x->labelw[x->current], 3);
}

// Icons of a category not shown are moved out of sight to negative coordinates instead of being
// deleted; layout brings them back by placing them again.
void hideIcons(t_palettepopup *x, long category) {
  for (t_object *icon : iconsOf(x, category)) place(icon, -100, -100, 10, 10);
}

// ---- building ----

t_object *makePatcher() {
  t_dictionary *d =
      dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarvisible 0 @noedit 1", 200.0,
                         200.0, 600.0, 400.0, quoted(gensym_tr("Palette")->s_name).c_str());
  t_object *p = zel::tools::toplevelpatcher_new(d);
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, gensym("enablehscroll"), 0);
  object_attr_setlong(p, gensym("enablevscroll"), 0);
  jcolor_linkcolor(p, gensym("formatpalette_background"), gensym("locked_bgcolor"));
  return p;
}

// Creates the boxes the palette consists of, all outside the visible area until layout places
// them. It also sets count and most, so layout must come after it. Any part may come out null, and
// the later code allows for that.
void makeParts(t_palettepopup *x) {
  const std::string font = fontName();
  x->title = make(x, format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s @fontface bold "
                            "@text \"\"",
                            font.c_str()));
  x->digest =
      make(x, format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s @text \"\"", font.c_str()));
  for (t_object *c : {x->title, x->digest})
    if (c) jcolor_linkcolor(c, ps_zelwindow_posttext, ps_textcolor);
  // Without the line class the palette simply has no lines.
  x->separator = make(x, "@zelclass trelo.line @patching_rect -100 -100 1 1");
  x->underline = make(x, "@zelclass trelo.line @patching_rect -100 -100 1 1 @border 2");
  for (t_object *l : {x->separator, x->underline})
    if (l) jcolor_linkcolor(l, gensym("toolbar_disabled_active"), gensym("linecolor"));

  std::vector<t_dictionary *> cats = categoryList(x->categories);
  x->count = (long)cats.size();
  x->most = 0;
  const t_jrgba white{1, 1, 1, 1}, black{0, 0, 0, 1};
  for (long i = 0; i < x->count; ++i) {
    long here = 0;
    // Primary classes come before secondary ones, and icons keep this order in the grid.
    for (const char *key : {"primary_classes", "secondary_classes"}) {
      for (t_symbol *name : classNames(cats[(size_t)i], key)) {
        // The SVG is found through the search path by name only.
        t_object *icon = make(x, format("@zelclass svgcolor @patching_rect -100 -100 1 1 @filename %s @dataname %s "
                                        "@dataindex %ld",
                                        quoted((std::string(name->s_name) + ".svg").c_str()).c_str(),
                                        quoted(name->s_name).c_str(), i));
        // A class whose icon box cannot be made is left out and not counted, so the grid has no
        // hole.
        if (!icon) continue;
        remap(icon, "remap_global", white, "formatpalette_background");
        remap(icon, "remap_off", black, "toolbar_enabled_off");
        remap(icon, "remap_mouseover", black, "toolbar_active_unique");
        // Attaching makes the icon's mouse messages arrive in paletteNotify.
        object_attach_byptr_register(x, icon, ps_box);
        iconsOf(x, i).push_back(icon);
        ++here;
      }
    }
    if (here > x->most) x->most = here;
  }
  const t_jrgba off = zel::uikit::themeRgba("toolbar_enabled_off");
  for (long i = 0; i < x->count; ++i) {
    x->labels[i] = make(x, format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 11.6 @fontname %s "
                                  "@fontface bold @text \"\" @textcolor %.2f %.2f %.2f %.2f",
                                  font.c_str(), off.red, off.green, off.blue, off.alpha));
    if (x->count >= 2) {
      // Transparent areas over the names are needed only when there is something to switch
      // between; the palette is their listener and answers in clickscreenMousedown.
      x->clickareas[i] = make(x, "@zelclass clickscreen @patching_rect -100 -100 1 1");
      if (x->clickareas[i]) object_attr_setobj(x->clickareas[i], ps_listener, x);
    }
  }
}

// Drops the pointers without freeing the boxes, which belong to the patcher and go with it. It
// needs x->icons to be allocated.
void forgetParts(t_palettepopup *x) {
  x->title = x->digest = x->separator = x->underline = nullptr;
  for (int i = 0; i < kPaletteCategories; ++i) {
    x->labels[i] = x->clickareas[i] = nullptr;
    iconsOf(x, i).clear();
  }
}

// Makes the pop-up view of the palette's patcher, anchored to the toolbar item of the owner view.
// The caller must have set toolbarcmd, which is read here without a test. Returns null on failure.
t_object *makePopupView(t_palettepopup *x) {
  t_dictionary *d = dictionary_sprintf(
      "@autodismiss 1 @followownerview 1 @borderthickness 1. @bordercolor 0.85 0.85 0.85 1.0 @bordercornersize 8. "
      "@candragbackground 0 @toolbaroffset 3 @positioninsidetoolbar 1 @drawarrow 1 @animationtime 150 "
      "@animationgrowpos 1 @toolbarcmd %s",
      x->toolbarcmd->s_name);
  if (!d) return nullptr;
  dictionary_appendobject_flags(d, gensym("ownerview"), x->ownerview, 1);
  t_atom a[3];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, gensym("jpopupholder"));
  atom_setobj(a + 2, d);
  auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 3, a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!view) return nullptr;
  // With the palette as its owner the view can be traced back to the box that opened it.
  object_attr_setobj(view, ps_owner, x);
  return view;
}

// Builds the window unless one is already there. With a toolbar command it becomes a pop-up in the
// last used category; without one it is an ordinary window. The parts are laid out before a view
// exists, because the default rectangle needs their size, and again afterwards so that the view
// takes that size.
void open(t_palettepopup *x, t_symbol *toolbarcmd) {
  if (x->patcher) return;
  x->patcher = makePatcher();
  if (!x->patcher) return;
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->toolbarcmd = toolbarcmd && toolbarcmd != ps_ ? toolbarcmd : nullptr;
  makeParts(x);
  layout(x, true);
  const double rect[4] = {0, 0, x->width, x->height};
  jpatcher_set_defrect(x->patcher, rect);
  if (x->toolbarcmd) {
    // The remembered index may come from a palette with more categories, so it is used only when
    // it fits this one. The icons of category 0 were already placed by the first layout and must
    // be moved away before current changes.
    if (x->count >= 2 && g_remembered != 0 && g_remembered < x->count && g_remembered != x->current) {
      hideIcons(x, x->current);
      x->current = g_remembered;
      layout(x, false);
    } else {
      layout(x, true);
    }
    x->view = makePopupView(x);
    if (x->view) {
      object_method(x->view, ps_vis, nullptr, nullptr, nullptr, nullptr);
      layout(x, false);
    }
    for (long i = 0; i < x->count; ++i) {
      if (x->labels[i]) jbox_set_hidden(x->labels[i], 0);
      if (x->clickareas[i]) jbox_set_hidden(x->clickareas[i], 0);
    }
  } else {
    layout(x, true);
    object_method(x->patcher, ps_vis);
    x->view = static_cast<t_object *>(object_attr_getobj(x->patcher, ps_firstview));
    if (x->view) layout(x, false);
  }
  // From here on paletteNotify learns when the view hides or is freed.
  if (x->view) object_attach_byptr_register(x, x->view, ps_nobox);
  if (x->toolbarcmd) jmenu_command_setstate(x->toolbarcmd, 1);
}

// Unchecks the toolbar command and has the owner view update its commands. It leaves toolbarcmd
// set; a caller that is done with the command clears it afterwards.
void toolbarOff(t_palettepopup *x) {
  if (!x->toolbarcmd) return;
  jmenu_command_setstate(x->toolbarcmd, 0);
  if (ok(x->ownerview)) object_method(x->ownerview, gensym("commandupdate"));
}

// ---- messages ----

void dblclick(t_palettepopup *x) {
  open(x, nullptr);
  if (ok(x->view)) object_method(x->view, ps_vis, nullptr, nullptr, nullptr, nullptr);
}

// Switches to the category whose click area was hit. A click on the current category or an unknown
// area changes nothing.
void clickscreenMousedown(t_palettepopup *x, t_object *area) {
  long i = -1;
  for (long k = 0; k < x->count; ++k)
    if (x->clickareas[k] == area) i = k;
  if (i < 0 || i == x->current) return;
  // Must precede the change of current, or the old icons would stay on top of the new ones.
  hideIcons(x, x->current);
  x->current = i;
  g_remembered = i;
  layout(x, false);
}

t_symbol *datanameOf(t_object *icon) { return object_attr_getsym(icon, ps_dataname); }

// Shows the name, shortcut key and description of the class under the mouse.
void pointed(t_palettepopup *x, t_object *icon) {
  // A single category's label stands in the same row as the title, so it is hidden before the
  // title is written.
  if (x->count == 1 && x->labels[0]) jbox_set_hidden(x->labels[0], 1);
  t_symbol *data = datanameOf(icon);
  char name[256] = "";
  if (data) {
    std::strncpy(name, data->s_name, 255);
    name[255] = 0;
    // Only the first word names the class: a dataname of "button 1" is looked up as "button". The
    // insertion on mouse up still sends the whole dataname.
    if (char *blank = std::strchr(name, ' ')) *blank = 0;
  }
  juce::String title = juce::String::fromUTF8(name);
  if (t_symbol *key = interface_lookupinsertobj(gensym(name))) {
    const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
    title << "  (" << thin << juce::String::fromUTF8(key->s_name) << thin << ")";
  }
  setText(x->title, title);
  // In this system no class carries a description.
  juce::String digest;
  if (t_object *info = object_refpage_get_class_info_fromclassname(gensym(name))) {
    t_symbol *d = nullptr;
    if (object_classname(info) == ps_dictionary &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(info), gensym("digest"), &d) == KERR_NONE && d)
      digest = juce::String::fromUTF8(d->s_name);
  }
  setText(x->digest, digest);
  place(x->digest, 108, 32.0 * x->rows + 17 + (x->count >= 2 ? 33 : 0), x->width - 108, 20);
}

// Compares pointers without touching the object, so a sender of any kind may be tested.
bool isIcon(t_palettepopup *x, t_object *o) {
  for (long i = 0; i < kPaletteCategories; ++i)
    for (t_object *icon : iconsOf(x, i))
      if (icon == o) return true;
  return false;
}

t_symbol *attrName(void *data) {
  return data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
}

// Frees the palette's patcher and with it its boxes. The pointers are cleared and the attachments
// dropped first, so the messages sent while the patcher goes away are not taken for a close by the
// user. Calling it again does nothing.
void releaseWindow(t_palettepopup *x) {
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    object_detach_byptr(x, p);
    forgetParts(x);
    freeobject(p);
  }
}

// Handles the patcher, the view and the icons, in that order; other senders go on to the box's
// standard handling.
t_zel_err paletteNotify(t_palettepopup *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  // The patcher is being freed by someone else, so its parts are just forgotten. The toolbar item
  // is turned off before the command is cleared, as toolbarOff needs it.
  if (from && from == x->patcher && msg == ps_free) {
    x->patcher = nullptr;
    x->view = nullptr;
    forgetParts(x);
    toolbarOff(x);
    x->toolbarcmd = nullptr;
    return KERR_NONE;
  }
  if (from && from == x->view) {
    if (msg == ps_free) {
      x->view = nullptr;
    } else if (msg == ps_attr_modified && attrName(data) == ps_visible && x->toolbarcmd &&
               !patcherview_get_visible(x->view)) {
      toolbarOff(x);
      // The release is queued, because the view is still sending this message and freeing the
      // patcher now would pull it away underneath. A window opened without a toolbar command does
      // not reach this point.
      if (x->release) sysqelem_set(x->release);
    }
    return KERR_NONE;
  }
  if (from && isIcon(x, from)) {
    if (msg == ps_mouseenter) {
      pointed(x, from);
    } else if (msg == ps_mouseleave) {
      setText(x->title, {});
      setText(x->digest, {});
    } else if (msg == ps_mouseup) {
      t_symbol *text = datanameOf(from);
      if (ok(x->ownerview) && text) object_method(x->ownerview, gensym("insertincenter"), text);
    }
    return KERR_NONE;
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

void *paletteNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_palettepopup *>(object_alloc(g_palette));
  if (!x) return nullptr;
  // The icon lists and the other fields are set before jbox_new, because a failure there frees the
  // object through paletteFree, which reads them.
  x->icons = new std::vector<t_object *>[kPaletteCategories];
  x->patcher = x->view = x->ownerview = nullptr;
  forgetParts(x);
  x->categories = nullptr;
  x->count = x->current = x->most = x->rows = x->columns = 0;
  x->width = x->height = 0;
  x->toolbarcmd = nullptr;
  // The hidden pop-up's window goes; its command was turned off when it hid.
  x->release = sysqelem_new(x, asMethod(+[](t_palettepopup *p, t_sysqelem *) {
                              releaseWindow(p);
                              p->toolbarcmd = nullptr;
                            }),
                            nullptr, nullptr);
  if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void paletteFree(t_palettepopup *x) {
  if (x->release) {
    // The queue element goes first, so that a pending release cannot run on a half freed palette.
    sysqelem_unset(x->release);
    object_free(reinterpret_cast<t_object *>(x->release));
    x->release = nullptr;
  }
  // A pop-up freed while it shows turns its toolbar item off.
  if (x->patcher) toolbarOff(x);
  x->toolbarcmd = nullptr;
  // Needs x->icons, which forgetParts clears, so the lists are deleted after this.
  releaseWindow(x);
  jbox_free(&x->box.ob);
  delete[] x->icons;
  x->icons = nullptr;
}

// ---- objectsearch ----

const char *const kPlaceholders[] = {"object", "message", "abstraction"};

// One buffer serves all rows: a text handed out by searchGetitem holds until the next row is asked
// for.
char *searchBuffer() {
  static char buffer[512];
  return buffer;
}

void searchRowheight(t_objectsearch *, long *h) {
  if (h) *h = 22;
}
void searchCount(t_objectsearch *, long *n) {
  if (n) *n = 3;
}
// Composes a row from its placeholder word and the search text: with "foo" row 1 reads
// "message_foo". A row outside 0 to 2 has no word and reads "_foo". The caller must not free the
// strings, which are static, and mustFree says so.
void searchGetitem(t_objectsearch *x, long row, long, char **text, char **second, char **third, char *mustFree) {
  const char *word = row >= 0 && row < 3 ? kPlaceholders[row] : "";
  std::snprintf(searchBuffer(), 512, "%s_%s", word, x->text ? x->text->s_name : "");
  if (text) *text = searchBuffer();
  static char empty[1] = "";
  if (second) *second = empty;
  if (third) *third = empty;
  if (mustFree) *mustFree = 0;
}
void searchItemcolors(t_objectsearch *, long row, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text) {
  if (bg)
    *bg = zel::uikit::themeRgba(row % 2 == 0 ? "objectsearch_results_lightrowbg" : "objectsearch_results_darkrowbg");
  // An unselected row gets a fully transparent selection colour.
  if (sel) *sel = selected ? zel::uikit::themeRgba("patcher_box_selection") : t_jrgba{0, 0, 0, 0};
  if (text) *text = zel::uikit::themeRgba("objectsearch_results_textcolor");
}
void searchNull(t_objectsearch *, long, t_object **out) {
  if (out) *out = nullptr;
}
void searchRowfilename(t_objectsearch *, long, char **name) {
  static char empty[1] = "";
  if (name) *name = empty;
}
void searchNothing(t_objectsearch *, long) {}

// Takes over a new search text and has the results list redraw, and forgets the patcher when it is
// freed elsewhere so that searchFree does not free it again.
t_zel_err searchNotify(t_objectsearch *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == gensym("searchtext") && data) {
    x->text = static_cast<t_symbol *>(data);
    if (ok(x->results)) object_method(x->results, gensym("refresh"));
  } else if (msg == ps_free && sender && sender == x->patcher) {
    x->patcher = nullptr;
    x->view = nullptr;
  }
  return KERR_NONE;
}

void *searchNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<t_objectsearch *>(object_alloc(g_search));
  if (!x) return nullptr;
  x->patcher = x->view = x->results = nullptr;
  x->text = ps_;
  return x;
}

void searchFree(t_objectsearch *x) {
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    x->view = nullptr;
    // Detached first, so the patcher's own free message does not come back to the object being
    // freed.
    object_detach_byptr(x, p);
    freeobject(p);
  }
}

// A plain box with no state beyond t_jbox; it follows the same steps as paletteNew.
void *webtestNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_jbox *>(object_alloc(g_webtest));
  if (!x) return nullptr;
  if (jbox_new(&x->ob, 0, argc, argv) != KERR_NONE) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->object = &x->ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->ob);
  return x;
}

void webtestFree(t_jbox *x) { jbox_free(&x->ob); }

}  // namespace

namespace zel::views {
long paletteRememberedCategory() { return g_remembered; }
}  // namespace zel::views

namespace {

// The palettes opened from toolbar buttons, by owner view, with the
// categories dictionary each one shows.
struct Opened {
  t_object *host;
  t_object *palette;
  // The palette box only borrows this dictionary, so the entry owns it and it must outlive the
  // box.
  t_dictionary *categories;
};
std::map<t_object *, Opened> &opened() {
  static std::map<t_object *, Opened> table;
  return table;
}

void closeOpened(t_object *owner) {
  auto it = opened().find(owner);
  if (it == opened().end()) return;
  const Opened o = it->second;
  // The entry is copied and erased before anything is freed, so a lookup made during the freeing
  // no longer finds the dying palette. The dictionary goes last, after the box that reads it.
  opened().erase(it);
  freeobject(o.host);  // with the palette box
  if (o.categories) freeobject(reinterpret_cast<t_object *>(o.categories));
}

// Filter for objdata_performfilter that accepts the entries flagged for the palette.
long takeAll(void *, t_symbol *, t_symbol *, long flags, t_symbol *) { return (flags & OBJDATA_FLAG_PALETTE) != 0; }

// The categories of the object table's palette entries: at most six, in
// their display order, each with its classes as primary classes.
t_dictionary *tableCategories() {
  t_dictionary *d = dictionary_new();
  t_hashtab *table = objdata_performfilter(takeAll, nullptr, 0, 0, nullptr);
  std::vector<t_object *> records;
  if (table) {
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &n, &keys) == KERR_NONE && keys) {
      for (long i = 0; i < n; ++i) {
        t_object *r = nullptr;
        if (hashtab_lookup(table, keys[i], &r) == KERR_NONE && r) records.push_back(r);
      }
      sysmem_freeptr(keys);
    }
    // The hash table yields its keys in no useful order; sorting must come before the cut to six,
    // which would otherwise drop arbitrary categories.
    std::sort(records.begin(), records.end(),
              [](t_object *a, t_object *b) { return objdata_categoryname_sort(a, b) < 0; });
  }
  if (records.size() > (size_t)kPaletteCategories) records.resize((size_t)kPaletteCategories);
  std::vector<t_atom> cats;
  for (t_object *r : records) {
    t_dictionary *c = dictionary_new();
    dictionary_appendsym(c, ps_name, objdata_category_getname(r));
    std::vector<t_atom> names;
    for (long i = 0; i < objdata_category_getcount(r); ++i) {
      t_symbol *name = nullptr;
      // Entries without a name are passed over, so a category can end up with fewer classes than
      // its count.
      if (t_dictionary *e = objdata_category_getentry(r, i); e && dictionary_getsym(e, ps_name, &name) == KERR_NONE) {
        t_atom a;
        atom_setsym(&a, name);
        names.push_back(a);
      }
    }
    dictionary_appendatoms(c, gensym("primary_classes"), (long)names.size(), names.data());
    dictionary_appendatoms(c, gensym("secondary_classes"), 0, nullptr);
    t_atom a;
    atom_setobj(&a, c);
    cats.push_back(a);
  }
  dictionary_appendatoms(d, gensym("categories"), (long)cats.size(), cats.data());
  // The table is released only now, after its records have been read.
  if (table) object_free(table);
  return d;
}

}  // namespace

extern "C" {

// Toggles the palette of an owner view and returns 1 when a new one was opened, 0 when one was
// closed or none could be made.
long palettepopup_show(t_object *ownerview, t_symbol *command) {
  if (!ownerview || !command) return 0;
  auto it = opened().find(ownerview);
  if (it != opened().end()) {
    auto *x = reinterpret_cast<t_palettepopup *>(it->second.palette);
    // Must be read before closeOpened frees the box. The patcher also remains set between the
    // pop-up's hiding and the queued release, so a press in that interval counts as a close. After
    // the release the old box is merely cleared away and a new one opens.
    const bool showing = x->patcher != nullptr;
    closeOpened(ownerview);
    // A second press closes the palette it opened.
    if (showing) return 0;
  }
  palettepopup_initclass();
  // The palette box lives in a patcher of its own that no window shows.
  t_dictionary *hd = dictionary_new();
  t_object *host = hd ? zel::tools::toplevelpatcher_new(hd) : nullptr;
  if (hd) freeobject(reinterpret_cast<t_object *>(hd));
  t_object *palette = host ? newobject_sprintf(host, "@zelclass palettepopup @patching_rect 0 0 20 20") : nullptr;
  if (!palette) {
    if (host) freeobject(host);
    return 0;
  }
  t_dictionary *cats = tableCategories();
  // Recorded before opening, so palettepopup_find already knows the palette while its window is
  // being built.
  opened()[ownerview] = {host, palette, cats};
  palettepopup_open(palette, ownerview, cats, command);
  return 1;
}

t_object *palettepopup_find(t_object *ownerview) {
  auto it = opened().find(ownerview);
  return it == opened().end() ? nullptr : it->second.palette;
}

// Gives a palette box its owner view and categories and opens it. Neither is taken over: the
// caller keeps both alive while the box uses them. Boxes of another class are refused, since the
// cast relies on the layout of t_palettepopup, and an open palette keeps what it has.
void palettepopup_open(t_object *palette, t_object *ownerview, t_dictionary *categories, t_symbol *toolbarcmd) {
  if (!palette || object_classname(palette) != gensym("palettepopup")) return;
  auto *x = reinterpret_cast<t_palettepopup *>(palette);
  if (x->patcher) return;
  x->ownerview = ownerview;
  x->categories = categories;
  x->current = 0;
  open(x, toolbarcmd);
}

void palettepopup_initclass(void) {
  // Repeated calls return here, which lets palettepopup_show call this each time.
  if (g_palette) return;
  t_class *c = class_new("palettepopup", asMethod(paletteNew), asMethod(paletteFree), sizeof(t_palettepopup), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // The flag makes the constructor receive its arguments as a dictionary, which paletteNew
  // requires.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(dblclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(clickscreenMousedown), "clickscreen_mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(paletteNotify), "notify", atomtype_cant, 0);
  class_register(ps_box, c);
  g_palette = c;
  // The patcher view's toolbar command reaches the palette through this.
  gensym("palettepopup_show")->s_thing = reinterpret_cast<t_object *>(palettepopup_show);

  t_class *w = class_new("webtest", asMethod(webtestNew), asMethod(webtestFree), sizeof(t_jbox), nullptr,
                         atomtype_gimme, 0);
  if (w) {
    w->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(w, 0);
    class_register(ps_box, w);
    g_webtest = w;
  }
}

void objectsearch_initclass(void) {
  if (g_search) return;
  t_class *c = class_new("objectsearch", asMethod(searchNew), asMethod(searchFree), sizeof(t_objectsearch), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // These handlers take native C arguments and not atoms, so they are registered as "cant"
  // methods, out of reach of typed messages.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(searchRowheight, "results_getrowheight");
  cant(searchCount, "results_count");
  cant(searchGetitem, "results_getitem");
  cant(searchItemcolors, "results_itemcolors");
  cant(searchNull, "results_getdrag");
  cant(searchNull, "results_previewcomponent");
  cant(searchRowfilename, "results_rowfilename");
  cant(searchNothing, "results_itemselected");
  cant(searchNothing, "results_itemdblclick");
  cant(searchNotify, "notify");
  class_register(ps_nobox, c);
  g_search = c;
}

}  // extern "C"
