// The colour pop-up (see colorpopup.h). The busy, fill-update and tab-guard
// flags keep the notifications that the pop-up's own changes cause from
// being taken as the user's edits. The pop-up never outlives its owner: it
// listens for the owner's "free" and goes with it.
#include "tools/colour/colorpopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>

#include "tools/colour/colourtools_testing.h"

#include "uikit/theme.h"
#include "zel/host/jgraphics.h"
#include "tools/colour/colorpalettes.h"
#include "tools/console/clickscreen.h"
#include "tools/toplevelpatcher.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/dynamiccolor_menu.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics_color.h"
#include "zel/jmonitor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zel/jpopupmenu.h"
#include "zel/keystate.h"
#include "zel/localize.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::colour {

// The content is the component of the patcher view and is not owned here. The window declares
// itself opaque, which obliges paint to cover its whole area.
ColorPopupWindow::ColorPopupWindow(juce::Component *content) : content_(content) {
  setOpaque(true);
  if (content_) addAndMakeVisible(content_);
}

// Takes the content out without deleting it; popupFree deletes this window before it frees the
// patcher that the content's view shows.
ColorPopupWindow::~ColorPopupWindow() {
  if (content_) removeChildComponent(content_);
}

void ColorPopupWindow::resized() {
  if (content_) content_->setBounds(getLocalBounds());
}

// The theme colour may be translucent, so its alpha is forced to 1 to honour setOpaque.
void ColorPopupWindow::paint(juce::Graphics &g) {
  juce::Colour c;
  jcolor_getjucecolor(ps_formatpalette_background, c);
  g.fillAll(c.withAlpha(1.0f));
}

// Coordinates are rounded to whole pixels, so 10.6 becomes 11. The window joins the desktop on the
// first call only; later calls just move it.
void ColorPopupWindow::place(const t_rect &r) {
  setBounds((int)std::lround(r.x), (int)std::lround(r.y), (int)std::lround(r.width), (int)std::lround(r.height));
  if (!isOnDesktop()) addToDesktop(juce::ComponentPeer::windowIsTemporary);
  setVisible(true);
}

namespace {

// A colorinfo list: four atoms of the base colour, four of the shown colour, the transform's name,
// an integer and a float.
constexpr long kInfoAtoms = 11;
constexpr size_t kFloatTextSize = 64;
const char *const kArrow = "  \xE2\x96\xBE";  // two blanks and a small down-pointing triangle

t_class *g_class = nullptr;
t_colorpopup *g_current = nullptr;
// One buffer shared by all calls of colorpopup_floattext, whose result is valid until the next
// call.
char g_floatText[kFloatTextSize] = "";
// When set, it answers in place of the real menus in runMenu.
ColorPopupMenuAnswer g_menuAnswer = nullptr;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 1023 characters is cut, so a box description must stay below that.
std::string format(const char *fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Makes one token for the box and dictionary descriptions. Arial stays bare, Courier New becomes
// "Courier New" in quotes, and an empty string becomes a pair of quotes so that the argument does
// not vanish.
std::string quoted(const char *s) {
  std::string t = s ? s : "";
  if (!t.empty() && t.find_first_of(" \t\";,\\") == std::string::npos) return t;
  std::string out = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool ok(t_object *o) { return o && !object_isnogood(o); }

// Six lowercase hexadecimal digits of the colour, without alpha.
std::string hexOf(const t_jrgba &c) {
  std::string hex = jgraphics_jrgba_tohexstring(&c, 0);
  for (char &ch : hex) ch = (char)std::tolower((unsigned char)ch);
  return hex;
}

// ---- boxes ----

t_object *make(t_colorpopup *x, const std::string &text) {
  // The finished text goes through "%s", so a percent sign in it is not taken for a format.
  return x->patcher ? newobject_sprintf(x->patcher, "%s", text.c_str()) : nullptr;
}

std::string rect4(double l, double t, double w, double h) { return format("%.2f %.2f %.2f %.2f", l, t, w, h); }

t_object *label(t_colorpopup *x, const std::string &text) {
  t_object *b = make(x, text);
  if (b) jcolor_linkcolor(b, ps_toolbar_enabled_off, ps_textcolor);
  return b;
}

// A click area lies over a label and reports to the pop-up as its listener; clickDown and clickUp
// tell the areas apart by pointer.
t_object *area(t_colorpopup *x, double l, double t, double w, double h) {
  t_object *b = make(x, "@zelclass clickscreen @patching_rect " + rect4(l, t, w, h));
  if (b) object_attr_setobj(b, ps_listener, x);
  return b;
}

// The whole text travels as one symbol, so blanks in it do not split it into several atoms.
void setText(t_object *box, const std::string &text) {
  if (!ok(box)) return;
  t_atom a;
  atom_setsym(&a, gensym(text.c_str()));
  object_method_typed(box, ps_set, 1, &a, nullptr);
}

// Touches the box only when the state really changes. Null boxes are skipped, which lets callers
// list boxes that this pop-up's flags never made.
void hide(t_object *box, bool hidden) {
  if (ok(box) && (jbox_get_hidden(box) != 0) != hidden) jbox_set_hidden(box, hidden ? 1 : 0);
}

void listenTo(t_colorpopup *x, t_object *box) {
  if (ok(box)) object_attach_byptr_register(x, box, ps_box);
}

// Eight atoms: the colour to replace, then its replacement, each as red, green, blue and alpha.
void sendRemap(t_object *icon, const char *message, const t_jrgba &from, const t_jrgba &to) {
  t_atom a[8];
  jrgba_to_atoms(&from, a);
  jrgba_to_atoms(&to, a + 4);
  object_method_typed(icon, gensym(message), 8, a, nullptr);
}

// "clear", then black to the colour and, when given, white to the second.
void remap(t_object *icon, const t_jrgba &black, const t_jrgba *white) {
  if (!ok(icon)) return;
  object_method_typed(icon, ps_clear, 0, nullptr, nullptr);
  sendRemap(icon, "remap_off", t_jrgba{0, 0, 0, 1}, black);
  if (white) sendRemap(icon, "remap_off", t_jrgba{1, 1, 1, 1}, *white);
  jbox_redraw(icon);
}

// ---- the owner ----

t_jrgba ownerColour(t_colorpopup *x, const char *name) {
  // Opaque black stands in when the owner is gone or the attribute cannot be read.
  t_jrgba c = {0, 0, 0, 1};
  if (ok(x->owner)) object_attr_getjrgba(x->owner, gensym(name), &c);
  return c;
}

void ownerSetColour(t_colorpopup *x, const char *name, const t_jrgba &c) {
  if (ok(x->owner)) object_attr_setjrgba(x->owner, gensym(name), &c);
}

void ownerUpdate(t_colorpopup *x, const t_jrgba &c) {
  if (!ok(x->owner)) return;
  t_jrgba copy = c;
  object_method(x->owner, ps_updatecolor, &copy, nullptr, nullptr, nullptr);
}

// The mode is passed by value in a pointer-sized argument: 1 after a click on the rainbow, 0 when
// the pop-up opens or the edited colour changes.
void ownerPicker(t_colorpopup *x, long mode, const t_jrgba &c) {
  if (!ok(x->owner)) return;
  t_jrgba copy = c;
  object_method(x->owner, ps_picker, reinterpret_cast<void *>((t_atom_long)mode), &copy, nullptr, nullptr);
}

void ownerNotify(t_colorpopup *x, const char *message) {
  if (ok(x->owner)) object_method(x->owner, ps_colornotify, gensym(message), nullptr, nullptr, nullptr);
}

// The colour of the target, by which the opacity and the float text are shown.
t_jrgba targetColour(const t_colorpopup *x) {
  if (x->filltype == 1) return x->target == 0 ? x->colour1 : x->colour2;
  return x->colour;
}

// ---- showing colours ----

void showAlpha(t_colorpopup *x, double alpha) {
  // The percentage is cut, not rounded: an alpha of 0.5 shows 50% and 0.999 shows 99%.
  const long percent = (long)(alpha * 100.0);
  if (ok(x->opacity)) {
    t_atom a;
    atom_setlong(&a, percent);
    object_method_typed(x->opacity, ps_set, 1, &a, nullptr);
  }
  setText(x->opacityvalue, format("%ld%%", percent));
}

// Falls back to ps_ and never returns null, so callers read s_name without a test.
t_symbol *transformOf(t_colorpopup *x) {
  t_symbol *t = ok(x->variation) ? object_attr_getsym(x->variation, ps_transform) : nullptr;
  return t ? t : ps_;
}

// Sends a colour to the boxes without telling the owner; takeColour does the other half. Nothing
// is sent while the gradient editor has the place of these boxes.
void showColour(t_colorpopup *x, const t_jrgba &c) {
  if (x->busy || (x->filltype == 1 && x->target == 2)) return;
  t_atom info[kInfoAtoms];
  jrgba_to_atoms(&c, info);
  jrgba_to_atoms(&c, info + 4);
  atom_setsym(info + 8, transformOf(x));
  atom_setlong(info + 9, 0);
  atom_setfloat(info + 10, 0.0);
  // While busy is up, popupNotify drops the "colorchosen", "coloredited" and "colorchanged"
  // messages these calls may cause; without it the grid's answer would come straight back here.
  // The flag can simply be set to 0 afterwards, because the function is not entered with it
  // raised.
  x->busy = 1;
  for (t_object *b : {x->brightness, x->field, x->variation})
    if (ok(b)) object_method_typed(b, ps_colorinfo, kInfoAtoms, info, nullptr);
  showAlpha(x, c.alpha);
  if (ok(x->grid)) {
    t_atom f;
    atom_setfloat(&f, c.alpha * 100.0);
    object_method_typed(x->grid, ps_float, 1, &f, nullptr);
    object_method_typed(x->grid, ps_colorinfo, kInfoAtoms, info, nullptr);
  }
  x->busy = 0;
}

void showEdited(t_colorpopup *x) { showColour(x, colorpopup_editedcolour(x)); }

// Stores a colour the user chose in the current target and hands it to the owner. With the
// gradient editor as target nothing is stored or sent, only the opacity display follows. Callers
// run showColour afterwards so that the boxes agree.
void takeColour(t_colorpopup *x, const t_jrgba &c) {
  setText(x->variationlabel, format("%s %s", transformOf(x)->s_name, kArrow));
  // The old value is put back instead of 0, so a call made while the flag is already up does not
  // lower it too early.
  const char was = x->busy;
  if (x->filltype == 1) {
    if (x->target == 0 || x->target == 1) {
      const bool first = x->target == 0;
      (first ? x->colour1 : x->colour2) = c;
      const t_jrgba unique = zel::uikit::themeRgba("toolbar_active_unique");
      remap(first ? x->colour1icon : x->colour2icon, c, &unique);
      x->busy = 1;
      ownerSetColour(x, first ? "color1" : "color2", c);
      ownerUpdate(x, c);
      x->busy = was;
    }
  } else {
    x->colour = c;
    x->busy = 1;
    ownerSetColour(x, "color", c);
    ownerUpdate(x, c);
    x->busy = was;
  }
  showAlpha(x, c.alpha);
}

// ---- visibility ----

void updatePaletteGroup(t_colorpopup *x) {
  // The palette boxes give way to the theme colour group or to the gradient editor, which use the
  // same area.
  const bool hidden = x->dynamic || (x->gradientallowed && x->filltype == 1 && x->target == 2);
  for (t_object *b : {x->brightness, x->field, x->variationlabel, x->variationarea, x->variation, x->hexlabel,
                      x->hexarea, x->opacitylabel, x->opacity, x->opacityvalue, x->grid, x->palettelabel,
                      x->palettearea, x->nextlabel, x->nextarea, x->previouslabel, x->previousarea})
    hide(b, hidden);
  showEdited(x);
}

// Without the gradient option these boxes were never built. The mode text shows in fixed colour
// mode, the three icons only when the fill is a gradient as well.
void updateToolbar(t_colorpopup *x) {
  if (!x->gradientallowed) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s %s", gensym_tr(x->filltype == 1 ? "Gradient" : "Color Fill")->s_name, kArrow);
  setText(x->modelabel, text);
  const bool iconsHidden = x->dynamic || x->filltype != 1;
  for (t_object *b : {x->colour1icon, x->colour2icon, x->editicon}) hide(b, iconsHidden);
  hide(x->modelabel, x->dynamic != 0);
  hide(x->modearea, x->dynamic != 0);
  if (x->filltype == 1 && !x->dynamic) {
    const t_jrgba unique = zel::uikit::themeRgba("toolbar_active_unique"),
                  off = zel::uikit::themeRgba("toolbar_enabled_off"),
                  back = zel::uikit::themeRgba("formatpalette_background");
    // In the two swatch icons black takes the gradient colour and white marks the target: with
    // target 1 the second icon gets the highlight and the first the plain colour. The pencil
    // differs: its black carries the highlight and its white the background.
    remap(x->colour1icon, x->colour1, x->target == 0 ? &unique : &off);
    remap(x->colour2icon, x->colour2, x->target == 1 ? &unique : &off);
    remap(x->editicon, x->target == 2 ? unique : off, &back);
  }
}

// The proportion runs as a fraction, so 0.25 reads 25.0%. The translated text is itself the format
// string, so a translation has to keep the one number and the doubled percent sign.
void setEditorLabels(t_colorpopup *x) {
  if (!ok(x->editor)) return;
  setText(x->anglelabel, format("Angle: %.1f%s", object_attr_getfloat(x->editor, ps_angle), "\xC2\xB0"));
  setText(x->blendlabel,
          format(gensym_tr("Blend Point: %.1f%%")->s_name, object_attr_getfloat(x->editor, ps_proportion) * 100.0));
}

// The editor is refilled from the owner whenever it is shown: the owner writes its fill into fs, a
// dictionary carries it to the editor's "bgcolor", and that dictionary is freed as soon as the
// attribute is set. A hidden editor is not refilled.
void updateEditor(t_colorpopup *x) {
  if (!x->gradientallowed) return;
  const bool shown = !x->dynamic && x->filltype == 1 && x->target == 2;
  for (t_object *b : {x->editor, x->anglelabel, x->blendlabel}) hide(b, !shown);
  if (!shown || !ok(x->editor) || !ok(x->owner)) return;
  t_fillspec fs{};
  object_method(x->owner, ps_get, &fs, nullptr, nullptr, nullptr);
  t_dictionary *d = dictionary_new();
  if (!d) return;
  fillspec_setdictionary(&fs, d);
  t_atom a;
  atom_setobj(&a, d);
  object_attr_setvalueof(x->editor, ps_bgcolor, 1, &a);
  freeobject(reinterpret_cast<t_object *>(d));
  setEditorLabels(x);
}

// The rainbow opens a picker for fixed colours, so it shows exactly when the theme colour group
// does not.
void updateDynamicGroup(t_colorpopup *x) {
  for (t_object *b : {x->picklabel, x->themepanel, x->themearea}) hide(b, !x->dynamic);
  hide(x->rainbow, x->dynamic != 0);
}

// The owner gets the fill type first, because updateEditor then asks it for its fill.
void refresh(t_colorpopup *x) {
  if (ok(x->owner)) object_attr_setlong(x->owner, ps_filltype, x->filltype);
  updateToolbar(x);
  updatePaletteGroup(x);
  updateEditor(x);
  updateDynamicGroup(x);
  ownerUpdate(x, x->colour);
}

// A theme colour by its name, its label or both.
void showTheme(t_colorpopup *x, t_symbol *name, t_symbol *label) {
  if (name && !name->s_name[0]) name = nullptr;
  if (label && !label->s_name[0]) label = nullptr;
  if (!name && label) name = dynamiccolor_humanname_to_colorname(label);
  if (!label && name) label = dynamiccolor_colorname_to_humanname(name);
  if (!name || !label || !name->s_name[0] || !label->s_name[0]) return;
  setText(x->picklabel, format("%s %s", label->s_name, kArrow));
  t_jrgba value = {0, 0, 0, 1};
  dynamiccolor_rgba_from_colorname(&value, name);
  if (ok(x->themepanel)) object_attr_setjrgba(x->themepanel, ps_bgcolor, &value);
  // Both owner calls run under busy, so an "update_dynamic" or "colorchanged" they cause is
  // ignored rather than applied again.
  const char was = x->busy;
  x->busy = 1;
  ownerSetColour(x, "color", value);
  if (ok(x->owner)) object_method(x->owner, ps_updatecolor_dynamic, name, nullptr, nullptr, nullptr);
  x->busy = was;
}

// Switches between fixed and theme colours. The new state is stored first, because the update
// functions below read it to decide what is visible.
void applyTab(t_colorpopup *x, bool dynamic) {
  const bool old = x->dynamic != 0;
  x->dynamic = dynamic ? 1 : 0;
  updateToolbar(x);
  updateEditor(x);
  updatePaletteGroup(x);
  updateDynamicGroup(x);
  showEdited(x);
  t_symbol *name = ok(x->owner) ? object_attr_getsym(x->owner, ps_dynamiccolor) : nullptr;
  if (dynamic && name && name->s_name[0]) showTheme(x, name, nullptr);
  // Only a real change from theme to fixed colours comes here. The gradient wish given at creation
  // is used once and then cleared; later changes take the owner's fill type.
  if (old && !dynamic) {
    x->filltype = x->gradientonleaving ? 1 : (char)(ok(x->owner) ? object_attr_getlong(x->owner, ps_filltype) : 0);
    x->gradientonleaving = 0;
    refresh(x);
  }
  // Moves the tab box only when the change did not start there: popupNotify raises the guard
  // before calling, and here it keeps the tab's own report from switching again.
  if (!x->tabguard && ok(x->tab)) {
    x->tabguard = 1;
    t_atom a;
    atom_setlong(&a, dynamic ? 1 : 0);
    object_method_typed(x->tab, ps_int, 1, &a, nullptr);
    x->tabguard = 0;
  }
}

// ---- palettes in the pop-up ----

void showPalette(t_colorpopup *x) {
  // To be called after each change of the current palette; it names the palette on the label and
  // hands its dictionary to the grid.
  setText(x->palettelabel, format("%s%s", colorpopup_currentname()->s_name, kArrow));
  if (t_dictionary *d = colorpopup_getpalette(colorpopup_currentindex()); d && ok(x->grid)) {
    t_atom a;
    atom_setobj(&a, d);
    object_method_typed(x->grid, ps_palette, 1, &a, nullptr);
  }
}

// ---- placement ----

void placeWindow(t_colorpopup *x, const t_rect &owner) {
  // The rectangle is kept even when there is no window, so placed holds the last computed
  // position.
  x->placed = colorpopup_placement(x, owner);
  if (x->window) x->window->place(x->placed);
}

// ---- building ----

double cOf(const t_colorpopup *x) { return x->captionrow ? 39 : 0; }
// With cOf and dOf this gives the height each optional row adds. Caption, toolbar and tabs
// together add 39 + 26 + 26 = 91, which moves the palette boxes down. colorpopup_height repeats
// these numbers, so they must change together.
double gOf(const t_colorpopup *x) { return x->gradientallowed ? 26 : 0; }
double dOf(const t_colorpopup *x) { return x->dynamicallowed ? 26 : 0; }

// Every vertical position is shifted by k: with a caption and a gradient row k is 65, and the
// field starts at 103 instead of 38. Without a caption the brightness strip starts at 30 rather
// than 3, leaving room for the rainbow at its left.
void buildPaletteGroup(t_colorpopup *x, const char *font) {
  const double k = cOf(x) + gOf(x) + dOf(x);
  const bool cap = x->captionrow != 0;
  x->brightness = make(x, format("@zelclass sw2 @patching_rect %s @brightness %.2f",
                                 rect4(cap ? 3 : 30, 4 + k, cap ? 198 : 171, 32).c_str(), 0.9));
  x->field = make(x, format("@zelclass sw3 @patching_rect %s @linewidth 1", rect4(3, 38 + k, 198, 54).c_str()));
  x->variationlabel = label(x, format("@zelclass comment @patching_rect %s @text \"mix with black %s\" @fontname %s "
                                      "@fontsize 12",
                                      rect4(3, 94 + k, 122, 14).c_str(), kArrow, font));
  x->variationarea = area(x, 3, 94 + k, 122, 14);
  x->variation = make(x, format("@zelclass sw4 @patching_rect %s @count 5 @max 0.6 @min 0.0",
                                rect4(3, 114 + k, 198, 30).c_str()));
  x->opacitylabel = label(x, format("@zelclass comment @patching_rect %s @text opacity @fontname %s @fontsize 12",
                                    rect4(3, 143 + k, 38, 14).c_str(), font));
  x->opacity = make(x, format("@zelclass slider @patching_rect %s @thickness 25 @size 101 @knobshape 3 @bgcolor 0 0 0 0 "
                              "@ @knobcolor 0.6 0.6 0.6 1.",
                              rect4(50, 148 + k, 105, 12).c_str()));
  x->opacityvalue = label(x, format("@zelclass comment @patching_rect %s @text 1 @fontname %s @fontsize 12",
                                    rect4(159, 143 + k, 41, 14).c_str(), font));
  x->hexlabel = label(x, format("@zelclass comment @patching_rect %s @text \"#%s\" @fontname %s @fontsize 12",
                                rect4(172, 92 + k, 26, 14).c_str(), kArrow, font));
  x->hexarea = area(x, 172, 92 + k, 26, 14);
  x->grid = make(x, format("@zelclass sw5 @patching_rect %s @rows 3 @columns 10", rect4(3, 164 + k, 198, 58).c_str()));
  x->nextlabel = label(x, format("@zelclass comment @text %s @patching_rect %s @fontname %s @fontsize 12",
                                 "\xE2\x96\xBC", rect4(20, 224 + k, 16, 14).c_str(), font));
  x->nextarea = area(x, 20, 224 + k, 16, 14);
  x->previouslabel = label(x, format("@zelclass comment @text %s @patching_rect %s @fontname %s @fontsize 12.5",
                                     "\xE2\x96\xB2", rect4(3, 224 + k, 16, 14).c_str(), font));
  x->previousarea = area(x, 3, 224 + k, 16, 14);
  x->palettelabel = label(x, format("@zelclass comment @text menu @patching_rect %s @fontname %s @fontsize 12",
                                    rect4(45, 224 + k, 118, 14).c_str(), font));
  x->palettearea = area(x, 45, 224 + k, 118, 14);
  t_object *p = x->patcher;
  // The cords let the boxes feed each other without the pop-up: the grid drives brightness, field
  // and variation, brightness drives the field, the field the variation, and the variation leads
  // back to the grid. Opacity and grid are joined both ways. A cord is left out when either box is
  // missing.
  auto cord = [p](t_object *from, long outlet, t_object *to) {
    if (from && to) jpatcher_connectobj(p, from, outlet, to, 0, 0, 0, 1);
  };
  cord(x->grid, 0, x->brightness);
  cord(x->grid, 0, x->field);
  cord(x->grid, 0, x->variation);
  cord(x->grid, 1, x->opacity);
  cord(x->brightness, 0, x->field);
  cord(x->field, 0, x->variation);
  cord(x->variation, 1, x->grid);
  cord(x->opacity, 0, x->grid);
}

void buildLegend(t_colorpopup *x, const char *font) {
  // The rainbow sits in the caption row when there is one, else beside the brightness strip; with
  // only a gradient row that is 14 + 26 = 40.
  const double y = x->captionrow ? 16 : 14 + gOf(x) + dOf(x);
  x->rainbow = make(x, format("@zelclass svgcolor @patching_rect %s @filename rainbow.svg @draggable 0 @togglemode 1",
                              rect4(7, y, 16, 16).c_str()));
  // The rainbow's mid-grey ring takes the same grey.
  if (x->rainbow) sendRemap(x->rainbow, "remap_on", t_jrgba{0.5, 0.5, 0.5, 1}, t_jrgba{0.5, 0.5, 0.5, 1});
  if (!x->captionrow) return;
  const std::string text = "@zelclass comment @patching_rect %s @fontname " + std::string(font) +
                           " @fontface 1 @fontsize 11 @textjustification 1";
  x->caption = label(x, format(text.c_str(), rect4(35, 2, 165, 18).c_str()));
  t_symbol *captiontext = ok(x->owner) ? object_attr_getsym(x->owner, ps_captiontext) : nullptr;
  setText(x->caption, captiontext ? captiontext->s_name : "");
  t_symbol *stylemap = ok(x->owner) ? object_attr_getsym(x->owner, ps_stylemapname) : nullptr;
  // Without a style name there is no second line. A name found here also proves that the owner is
  // usable, which the next reads rely on.
  if (!stylemap || !stylemap->s_name[0]) return;
  x->attrcaption = label(x, format(text.c_str(), rect4(35, 20, 165, 18).c_str()));
  t_symbol *attr = object_attr_getsym(x->owner, ps_colorattrname);
  if (!attr) attr = ps_;
  // When the attribute and its style name are the same symbol it is written once, otherwise as
  // "attribute (style name)".
  setText(x->attrcaption, attr == stylemap ? std::string(attr->s_name) : format("%s (%s)", attr->s_name, stylemap->s_name));
}

void buildToolbar(t_colorpopup *x, const char *font) {
  // The toolbar lies below the caption and the tabs, so its own 26 is not counted in.
  const double y = 7 + cOf(x) + dOf(x);
  x->modearea = area(x, 3, y, 93, 20);
  x->modelabel = label(x, format("@zelclass comment @patching_rect %s @fontname %s @fontface 1 @fontsize 11",
                                 rect4(3, y, 93, 20).c_str(), font));
  x->colour1icon = make(x, format("@zelclass svgcolor @patching_rect %s @filename cp_rect_fill_frame.svg @draggable 0",
                                  rect4(120, y, 16, 16).c_str()));
  x->colour2icon = make(x, format("@zelclass svgcolor @patching_rect %s @filename cp_rect_fill_frame.svg @draggable 0",
                                  rect4(154, y, 16, 16).c_str()));
  x->editicon = make(x, format("@zelclass svgcolor @patching_rect %s @filename pencil.svg @draggable 0",
                               rect4(178, y, 17, 17).c_str()));
  const t_jrgba back = zel::uikit::themeRgba("formatpalette_background");
  remap(x->editicon, zel::uikit::themeRgba("toolbar_enabled_off"), &back);
}

// The editor fills the space of the palette boxes, starting 29 down: the 26 of the toolbar and a
// margin of 3. It and its labels start hidden until updateEditor shows them.
void buildEditor(t_colorpopup *x, const char *font) {
  const double k = cOf(x) + dOf(x);
  x->editor = make(x, format("@zelclass filldemo @patching_rect %s @hidden 1 @editmode 1", rect4(3, 29 + k, 198, 198).c_str()));
  const std::string text = "@zelclass comment @patching_rect %s @fontname " + std::string(font) + " @fontsize 11 @hidden 1";
  x->anglelabel = label(x, format(text.c_str(), rect4(3, 229 + k, 98, 14).c_str()));
  x->blendlabel = label(x, format(text.c_str(), rect4(98, 229 + k, 100, 14).c_str()));
}

void buildDynamicGroup(t_colorpopup *x, const char *font) {
  const double y = x->captionrow ? 44 : 5;
  // Translated words may contain blanks, so each is quoted to remain one tab. The second must be
  // the text of dynamicword, because popupNotify recognises the tab by that symbol.
  const std::string tabs = quoted(gensym_tr("Fixed")->s_name) + " " + quoted(x->dynamicword->s_name);
  x->tab = make(x, format("@zelclass tab @tabs %s @fontsize 11.6 @fontname %s @fontface bold @valign 1 @segmented 1 "
                          "@colorselectedtext 1 @patching_rect %s",
                          tabs.c_str(), font, rect4(0, y, 204, 22).c_str()));
  if (x->tab) {
    jcolor_linkcolor(x->tab, ps_toolbar_enabled_off, ps_tabcolor);
    jcolor_linkcolor(x->tab, ps_inspector_tab, ps_htabcolor);
  }
  x->picklabel = label(x, format("@zelclass comment @patching_rect %s @text \"pick a color %s\" @fontname %s "
                                 "@fontsize 12 @hidden 1",
                                 rect4(5, y + 30, 194, 26).c_str(), kArrow, font));
  x->themepanel = make(x, format("@zelclass panel @patching_rect %s @hidden 1 @rounded 0", rect4(5, y + 52, 194, 100).c_str()));
  x->themearea = area(x, 5, y + 30, 194, 26);
}

// The dictionary only describes the new patcher and is freed here whether or not the patcher could
// be made.
t_object *makePatcher(const t_rect &r) {
  const t_jrgba bg = zel::uikit::themeRgba("formatpalette_background");
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 @noedit 1",
      r.x, r.y, r.width, r.height, quoted(gensym_tr("Palette")->s_name).c_str(), bg.red, bg.green, bg.blue, bg.alpha);
  t_object *p = zel::tools::toplevelpatcher_new(d);
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  return p;
}

// The view of the patcher. Its holder is a plain window of the pop-up's own.
t_object *makeView(t_colorpopup *x) {
  t_atom a[2];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, ps_);
  auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
  if (!view) return nullptr;
  object_attr_setobj(view, ps_owner, x);
  juce::Component *content = nullptr;
  object_method(view, ps_getcomponent, &content, nullptr, nullptr, nullptr);
  // The window is made from the view's component, so without a view there is no window either, and
  // users of x->window test for null.
  x->window = new ColorPopupWindow(content);
  return view;
}

// Builds everything for one "show". The placement comes first, since the patcher is created with
// that rectangle.
void build(t_colorpopup *x, const t_rect &owner) {
  x->placed = colorpopup_placement(x, owner);
  x->patcher = makePatcher(x->placed);
  if (!x->patcher) return;
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->view = makeView(x);
  const char *font = systemfontname();
  const std::string f = quoted(font && font[0] ? font : "Arial");
  buildPaletteGroup(x, f.c_str());
  buildLegend(x, f.c_str());
  if (x->gradientallowed) {
    buildToolbar(x, f.c_str());
    buildEditor(x, f.c_str());
  }
  if (x->dynamicallowed) buildDynamicGroup(x, f.c_str());
  // Listening starts after the boxes and cords exist, so messages from their creation do not reach
  // popupNotify through this registration. Boxes that the flags left out are null and are skipped.
  for (t_object *b : {x->brightness, x->field, x->variation, x->grid, x->opacity, x->rainbow, x->colour1icon,
                      x->colour2icon, x->editicon, x->editor, x->tab})
    listenTo(x, b);
  showPalette(x);
  updatePaletteGroup(x);
  updateToolbar(x);
  if (x->view) {
    object_attach_byptr_register(x, x->view, ps_nobox);
    object_method(x->view, ps_vis, nullptr, nullptr, nullptr, nullptr);
  }
  if (x->window) x->window->place(x->placed);
  // An owner that names a theme colour opens on the tab its "dynamiccolor_on" asks for, and no
  // picker call is made. Every other owner gets its picker set to the edited colour at the end.
  t_symbol *dyn = ok(x->owner) ? object_attr_getsym(x->owner, ps_dynamiccolor) : nullptr;
  if (x->dynamicallowed && dyn && dyn->s_name[0]) {
    if (object_attr_getlong(x->owner, ps_dynamiccolor_on))
      applyTab(x, true);
    else
      applyTab(x, x->dynamic != 0);
    return;
  }
  if (x->dynamicallowed) applyTab(x, x->dynamic != 0);
  ownerPicker(x, 0, colorpopup_editedcolour(x));
}

// ---- menus ----

long runMenu(const char *kind, t_jpopupmenu *menu, t_object *box, t_object *view) {
  if (!menu) return 0;
  if (g_menuAnswer) return g_menuAnswer(kind, menu);
  t_rect r = {0, 0, 0, 0}, vr = {0, 0, 0, 0};
  jbox_get_rect_for_view(box, view, &r);
  double vrect[4] = {0, 0, 0, 0};
  if (view) object_attr_getdouble_array(view, ps_rect, 4, vrect);
  vr = {vrect[0] + r.x, vrect[1] + r.y, r.width, r.height};
  // The view's own rectangle is not on the screen for a window of its own.
  juce::Component *c = nullptr;
  if (view) object_method(view, ps_getcomponent, &c, nullptr, nullptr, nullptr);
  // When the component is on the screen, its own position replaces the rectangle worked out from
  // the view's attribute, so the menu opens under the clicked label.
  if (c && c->isShowing()) {
    const auto p = c->localPointToGlobal(juce::Point<int>((int)r.x, (int)r.y));
    vr = {(double)p.x, (double)p.y, r.width, r.height};
  }
  return jpopupmenu_popup_belowrect(menu, vr, 0);
}

// Ids are the positions plus 1, so that 0 can mean no choice. The name array is freed before the
// menu runs; the handler asks for a new one.
void variationMenu(t_colorpopup *x, t_object *box, t_object *view) {
  if (!ok(x->variation)) return;
  long n = 0;
  t_symbol **names = nullptr;
  object_method(x->variation, ps_gettransforms, &n, &names, nullptr, nullptr);
  if (n <= 0 || !names) {
    sysmem_freeptr(names);
    return;
  }
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  t_symbol *current = transformOf(x);
  for (long i = 0; i < n; ++i)
    jpopupmenu_additem(menu, (int)(i + 1), names[i]->s_name, nullptr, names[i] == current ? 1 : 0, 0, nullptr);
  sysmem_freeptr(names);
  const long id = runMenu("variation", menu, box, view);
  jpopupmenu_destroy(menu);
  colorpopup_handlevariationmenu(x, id);
}

void modeMenu(t_colorpopup *x, t_object *box, t_object *view) {
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  jpopupmenu_additem(menu, 1, gensym_tr("Color Fill")->s_name, nullptr, x->filltype == 0, 0, nullptr);
  jpopupmenu_additem(menu, 2, gensym_tr("Gradient")->s_name, nullptr, x->filltype == 1, 0, nullptr);
  const long id = runMenu("mode", menu, box, view);
  jpopupmenu_destroy(menu);
  colorpopup_handlemodemenu(x, id);
}

// Shows the values in the menu text, so the user sees what would be copied. The translated texts
// are format strings and must keep their one "%s".
void hexMenu(t_colorpopup *x, t_object *box, t_object *view) {
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  const t_jrgba edited = colorpopup_editedcolour(x);
  char text[256];
  std::snprintf(text, sizeof text, gensym_tr("Copy Hex Value (%s)")->s_name, hexOf(edited).c_str());
  jpopupmenu_additem(menu, 1, text, nullptr, 0, 0, nullptr);
  std::snprintf(text, sizeof text, gensym_tr("Copy Float Values (%s)")->s_name, colorpopup_floattext(targetColour(x)));
  jpopupmenu_additem(menu, 2, text, nullptr, 0, 0, nullptr);
  jpopupmenu_addseparator(menu);
  jpopupmenu_additem(menu, 3, gensym_tr("Paste")->s_name, nullptr, 0, colorpopup_pasteenabled() ? 0 : 1, nullptr);
  const long id = runMenu("hex", menu, box, view);
  jpopupmenu_destroy(menu);
  colorpopup_handlehexmenu(x, id);
}

void paletteMenu(t_colorpopup *x, t_object *box, t_object *view) {
  t_jpopupmenu *menu = colorpopup_palettemenu();
  const long id = runMenu("palette", menu, box, view);
  jpopupmenu_destroy(menu);
  // The display is renewed only when the choice did something; a dismissed menu or a choice
  // without effect leaves it as it is.
  if (id > 0 && colorpopup_handlepalettemenu(id)) showPalette(x);
}

void themeMenu(t_colorpopup *x, t_object *box, t_object *view) {
  // The Option key is read before the menu opens, and the same flag goes to the handler, so the id
  // is resolved for the kind of menu it came from.
  const bool shortform = !OptionKeyDown();
  long index = -1, found = 0;
  t_jpopupmenu *menu = dynamiccolor_getmenu(&x->ob, nullptr, 0, &index, &found, shortform ? 1 : 0);
  const long id = runMenu("theme", menu, box, view);
  jpopupmenu_destroy(menu);
  colorpopup_handlethememenu(x, id, shortform);
}

// ---- clipboard ----

t_object *newClipboard() { return static_cast<t_object *>(object_new(ps_nobox, ps_clipboard)); }

// The length passed is that of the text alone, without the closing zero.
void putText(const char *text) {
  t_object *clip = newClipboard();
  if (!clip) return;
  object_method(clip, ps_setdata, reinterpret_cast<void *>((t_atom_long)std::strlen(text)),
                reinterpret_cast<void *>((t_atom_long)1), const_cast<char *>(text), nullptr);
  freeobject(clip);
}

std::string clipboardText() {
  t_object *clip = newClipboard();
  if (!clip) return {};
  std::string text;
  // The clipboard fills an empty handle. The text is closed with a zero before it is read as a C
  // string, and the handle is freed whether or not that worked.
  if (t_handle h = sysmem_newhandle(0)) {
    void *out = h;
    object_method(clip, ps_getdata, &out, reinterpret_cast<void *>((t_atom_long)1), nullptr, nullptr);
    if (sysmem_nullterminatehandle(h) == KERR_NONE && *h) text = *h;
    sysmem_freehandle(h);
  }
  freeobject(clip);
  return text;
}

// ---- the class ----

void popupFree(t_colorpopup *x);

// Menus open on the press, while the palette arrows act on the release in clickUp. The null test
// is needed because areas the flags left out are null pointers, which a null argument would match.
void clickDown(t_colorpopup *x, t_object *area, t_object *view, t_pt, long) {
  if (!area) return;
  if (area == x->variationarea)
    variationMenu(x, area, view);
  else if (area == x->modearea)
    modeMenu(x, area, view);
  else if (area == x->palettearea)
    paletteMenu(x, area, view);
  else if (area == x->hexarea)
    hexMenu(x, area, view);
  else if (area == x->themearea)
    themeMenu(x, area, view);
}

void clickUp(t_colorpopup *x, t_object *area, t_object *, t_pt, long) {
  if (!area) return;
  if (area == x->nextarea) {
    if (colorpopup_nextpalette()) showPalette(x);
  } else if (area == x->previousarea) {
    if (colorpopup_previouspalette()) showPalette(x);
  }
}

// The colour of a colorinfo list: its shown colour, atoms 5 to 8.
bool shownOf(void *data, t_jrgba *out) {
  // Refuses data that is not an atom array or has fewer than eight atoms, since the shown colour
  // ends at the eighth; the out colour is then left untouched.
  auto *o = static_cast<t_object *>(data);
  if (!o || object_classname(o) != ps_atomarray) return false;
  long n = 0;
  t_atom *a = nullptr;
  if (atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &a) != KERR_NONE || n < 8 || !a) return false;
  *out = t_jrgba{atom_getfloat(a + 4), atom_getfloat(a + 5), atom_getfloat(a + 6), atom_getfloat(a + 7)};
  return true;
}

t_symbol *attrName(void *data) {
  auto *attr = static_cast<t_object *>(data);
  return attr && !object_isnogood(attr) ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
}

void readOwner(t_colorpopup *x) {
  if (!ok(x->owner)) return;
  x->filltype = (char)object_attr_getlong(x->owner, ps_filltype);
  x->colour = ownerColour(x, "color");
  // Only pop-ups with gradients read the two gradient colours, so the fill type has to stay 0 in
  // the others.
  if (x->gradientallowed) {
    x->colour1 = ownerColour(x, "color1");
    x->colour2 = ownerColour(x, "color2");
  }
}

void targetChanged(t_colorpopup *x, char target, bool picker) {
  // Set first, because all the updates below read the target. The pencil asks for no picker, as a
  // gradient has no single colour to pick.
  x->target = target;
  updateToolbar(x);
  updatePaletteGroup(x);
  updateEditor(x);
  updateDynamicGroup(x);
  if (picker) ownerPicker(x, 0, colorpopup_editedcolour(x));
}

t_zel_err popupNotify(t_colorpopup *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // popupFree tells the owner and frees the patcher, which may send messages back here; from that
  // point on they are all ignored.
  if (x->freeing) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  if (msg == ps_free) {
    if (from && from == x->owner) {
      // The owner goes: nothing of it may be called from here on.
      x->owner = nullptr;
      // The pop-up is gone after this call, so the code must leave without touching x again. With
      // the owner pointer cleared, popupFree sends the owner nothing.
      freeobject(&x->ob);
    } else if (from && from == x->view) {
      x->view = nullptr;
    } else if (from && from == x->patcher) {
      // The view goes with its patcher, so both pointers are dropped and popupFree will not free
      // the patcher a second time.
      x->patcher = nullptr;
      x->view = nullptr;
    }
    return KERR_NONE;
  }
  if (msg == ps_attr_modified) {
    t_symbol *name = attrName(data);
    if (from && from == x->view && name == ps_visible) {
      // A view that is no longer visible means the pop-up was closed, and the object follows.
      if (!object_attr_getlong(x->view, ps_visible)) {
        // The patcher goes with its view's window; it is not freed here.
        if (x->patcher) object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        freeobject(&x->ob);
      }
    } else if (from && from == x->owner) {
      if (name == ps_pickercolor) {
        const t_jrgba c = ownerColour(x, "pickercolor");
        // The picker's colour is first stored and sent to the owner, then shown in the boxes.
        takeColour(x, c);
        showColour(x, c);
      } else if (name == ps_color) {
        showAlpha(x, targetColour(x).alpha);
      }
    } else if (from && from == x->tab && name == ps_activetab) {
      t_symbol *active = object_attr_getsym(x->tab, ps_activetabname);
      // The guard is down when the user clicked the tab. When applyTab moved the tab itself it is
      // up, and the message is dropped.
      if (!x->tabguard) {
        x->tabguard = 1;
        applyTab(x, active == x->dynamicword);
        x->tabguard = 0;
      }
    }
    return KERR_NONE;
  }
  if (msg == ps_mouseup) {
    if (from == x->rainbow)
      ownerPicker(x, 1, colorpopup_editedcolour(x));
    else if (from == x->colour1icon || from == x->colour2icon)
      targetChanged(x, from == x->colour1icon ? 0 : 1, true);
    else if (from == x->editicon)
      targetChanged(x, 2, false);
    return KERR_NONE;
  }
  if (msg == ps_fill_dictionary_changed && from == x->editor) {
    // Setting the owner's fill can come back as "colorchanged". The flag makes that branch return,
    // which would otherwise reload the editor in the middle of the user's edit.
    x->fillupdate = 1;
    t_fillspec fs{};
    if (object_attr_getfillspec(x->editor, ps_bgcolor, &fs) == KERR_NONE && ok(x->owner)) {
      object_method(x->owner, ps_set, &fs, reinterpret_cast<void *>((t_atom_long)1), nullptr, nullptr);
      ownerUpdate(x, colorpopup_editedcolour(x));
    }
    setEditorLabels(x);
    x->fillupdate = 0;
    return KERR_NONE;
  }
  if (msg == ps_drag_start || msg == ps_slider_mousedown) {
    // The owner is told where a drag begins and ends, so that it can group the changes between.
    // Slider messages count only from the opacity slider.
    if (msg == ps_drag_start || from == x->opacity) ownerNotify(x, "colorwell_begintransaction");
    return KERR_NONE;
  }
  if (msg == ps_drag_end || msg == ps_slider_mouseup) {
    if (msg == ps_drag_end || from == x->opacity) ownerNotify(x, "colorwell_endtransaction");
    return KERR_NONE;
  }
  if (msg == ps_colorchanged) {
    // Changes the pop-up caused are dropped. Any other one comes from outside, so the owner is
    // read again before the boxes are updated.
    if (x->fillupdate || x->busy) return KERR_NONE;
    readOwner(x);
    updateToolbar(x);
    updateEditor(x);
    updateDynamicGroup(x);
    showEdited(x);
    return KERR_NONE;
  }
  // Renews only the text beside the slider; the value itself runs to the grid through the patch
  // cord.
  if (msg == ps_modified && from == x->opacity) {
    long n = 0;
    t_atom *a = nullptr;
    if (object_method(x->opacity, ps_getvalueof, &n, &a, nullptr, nullptr) == nullptr && n > 0 && a)
      setText(x->opacityvalue, format("%ld%%", (long)atom_getlong(a)));
    sysmem_freeptr(a);
    return KERR_NONE;
  }
  if ((msg == ps_colorchosen || msg == ps_coloredited) && from == x->grid) {
    t_jrgba c;
    // A busy pop-up is just sending the grid a colour, so this message is its echo and not a
    // choice by the user.
    if (x->busy || !shownOf(data, &c)) return KERR_NONE;
    takeColour(x, c);
    showColour(x, c);
    return KERR_NONE;
  }
  if (msg == ps_colorstored && from == x->grid) {
    // The cell number itself travels in the data pointer, which must not be dereferenced.
    t_atom_long cell = (t_atom_long)(t_ptr_int)data;
    long n = 0;
    t_atom *info = nullptr;
    // Marks the palettes as changed only if the store succeeded; a read-only palette refuses it.
    // The preferences are then written once, when the pop-up is freed.
    if (object_method(x->grid, ps_getcolorinfo, reinterpret_cast<void *>(cell), &n, &info, nullptr) == nullptr &&
        colorpopup_storecolorinfo((long)cell, n, info))
      x->paletteschanged = 1;
    sysmem_freeptr(info);
    return KERR_NONE;
  }
  // Only the display follows the variation here; this branch does not write to the owner.
  if (msg == ps_coloredited && from == x->variation) {
    t_jrgba c;
    if (shownOf(data, &c)) showColour(x, c);
  }
  return KERR_NONE;
}

// Expects at least six atoms: the second is the owner's view, the third to sixth are the owner's
// rectangle, below which the pop-up is placed.
void popupShow(t_colorpopup *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 6 || !argv) return;
  const t_rect r = {atom_getfloat(argv + 2), atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5)};
  // A second "show" of the open pop-up places it again: freeing it here
  // would free the object running this method.
  if (g_current == x && x->patcher) {
    placeWindow(x, r);
    return;
  }
  // At most one pop-up is current. The old one is freed before the new one is built, so its
  // "popuphiding" and its palette save come first.
  if (g_current && g_current != x) freeobject(&g_current->ob);
  g_current = nullptr;
  x->ownerview = atom_gettype(argv + 1) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
  build(x, r);
  g_current = x;
}

// Four atoms give the owner's new rectangle, and the open pop-up is placed again for it.
void popupUpdateviewrect(t_colorpopup *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return;
  placeWindow(x, t_rect{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)});
}

void popupClickinscreen(t_colorpopup *x) { freeobject(&x->ob); }

// While showTheme is talking to the owner, busy is up and the owner's echo is ignored.
void popupUpdateDynamic(t_colorpopup *x) {
  if (!x->busy) applyTab(x, x->dynamic != 0);
}

// Makes the object only; the patcher and window wait for "show". The flags decide which optional
// rows build will make and cannot change later.
void *popupNew(t_object *owner, t_atom_long offset, t_atom_long flags) {
  if (!owner || object_isnogood(owner)) return nullptr;
  auto *x = static_cast<t_colorpopup *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->owner = owner;
  x->offset = offset;
  x->captionrow = (flags & kPopupCaption) ? 1 : 0;
  x->gradientallowed = (flags & kPopupGradient) ? 1 : 0;
  x->dynamicallowed = (flags & kPopupDynamic) ? 1 : 0;
  x->gradientonleaving = (flags & kPopupGradientOnLeaving) ? 1 : 0;
  x->dynamicword = gensym_tr("Dynamic");
  x->target = 0;
  readOwner(x);
  // readOwner has just taken the owner's fill type. Without gradients it must be 0, or the edited
  // colour would come from the gradient colours, which were not read.
  if (!x->gradientallowed) x->filltype = 0;
  object_register(ps_nobox, symbol_unique(), x);
  // The two are attached to each other: the owner hears "popuphiding", and the pop-up hears the
  // owner's "free" and attribute changes.
  object_attach_byptr(owner, x);
  object_attach_byptr_register(x, owner, ps_box);
  // The chosen palette outlives the pop-ups; the first one of a run shows
  // palette 0.
  if (!colorpopup_getpalette(colorpopup_currentindex())) colorpopup_selectpalette(0);
  return x;
}

void popupFree(t_colorpopup *x) {
  // Raised before anything else, so that messages caused by the steps below find popupNotify
  // closed.
  x->freeing = 1;
  if (g_current == x) g_current = nullptr;
  if (x->paletteschanged) colorpopup_saveuserpalettes();
  if (ok(x->owner)) {
    object_notify(x->owner, ps_popuphiding, nullptr);
    object_detach_byptr(x, x->owner);
  }
  x->owner = nullptr;
  // The window goes before the patcher, because it still holds the component of the patcher's view
  // as its child.
  delete x->window;
  x->window = nullptr;
  if (t_object *p = x->patcher) {
    // The pointer is cleared and the pop-up detached before the patcher is freed, so its "free"
    // does not come back and nothing can free it twice.
    x->patcher = nullptr;
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  object_unregister(x);
}

}  // namespace

// ---- the interface ----

double colorpopup_height(long flags) {
  // The height for given flags, known before a pop-up exists: with caption and gradient it is 247
  // + 39 + 26 = 312.
  return 247 + ((flags & kPopupCaption) ? 39 : 0) + ((flags & kPopupGradient) ? 26 : 0) + ((flags & kPopupDynamic) ? 26 : 0);
}

// Centres the pop-up below the owner. An owner at (300, 50) sized 40 by 20 with offset 4 gives
// left 300 + 20 - 102 = 218 and top 50 + 20 + 4 = 74.
t_rect colorpopup_placement(const t_colorpopup *x, const t_rect &o) {
  const double height = 247 + cOf(x) + gOf(x) + dOf(x), width = 204;
  double left = o.x + o.width / 2 - 102, top = o.y + o.height + (double)x->offset;
  t_rect area = {0, 0, 0, 0};
  // The display is the one that holds the owner's top left corner, even if the owner reaches into
  // another.
  jmonitor_getdisplayrect_forpoint(1, &area, o.x, o.y);
  // If the bottom would leave the display, the pop-up goes directly above the owner, without the
  // offset. On a display 900 high, an owner at 800 with a pop-up of 247 gives 553.
  if (top + height > area.y + area.height) top = o.y - height;
  if (left < area.x) left = area.x;
  // Moves left by the overhang: at left 1300 on a display 1440 wide the excess is 64, which gives
  // 1236.
  if (left + width > area.x + area.width) left -= left + width - (area.x + area.width);
  return {left, top, width, height};
}

t_colorpopup *colorpopup_current() { return g_current; }

t_jrgba colorpopup_editedcolour(const t_colorpopup *x) {
  if (x->filltype == 1) return x->target == 0 ? x->colour1 : x->colour2;
  return x->colour;
}

// Tries three or four decimal numbers first, then one hexadecimal number. When neither fits it
// returns false and leaves the out colour alone.
bool colorpopup_parsecolour(const char *text, t_jrgba *out) {
  if (!text || !text[0] || !out) return false;
  double v[4] = {0, 0, 0, 1};
  const int n = std::sscanf(text, "%lf %lf %lf %lf", v, v + 1, v + 2, v + 3);
  if (n >= 3) {
    // Limits each part to 0 to 1; a value that is not a number fails the comparison and becomes 0.
    // "1.5 0.25 -1" gives 1, 0.25, 0 and an alpha of 1.
    for (double &c : v) c = c > 0 ? std::min(c, 1.0) : 0.0;
    *out = t_jrgba{v[0], v[1], v[2], n == 4 ? v[3] : 1.0};
    return true;
  }
  unsigned int hex = 0;
  // Six plain digits also arrive here, because they read as a single decimal number: "336699"
  // gives 0.2, 0.4 and 0.6. Bits above the lowest 24 are ignored and alpha is 1.
  if (std::sscanf(text, "%x", &hex) == 1) {
    *out = t_jrgba{((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1.0};
    return true;
  }
  return false;
}

const char *colorpopup_floattext(const t_jrgba &c) {
  std::snprintf(g_floatText, sizeof g_floatText, "%.3f %.3f %.3f %.3f", c.red, c.green, c.blue, c.alpha);
  return g_floatText;
}

bool colorpopup_pasteenabled() {
  const long types = (long)(t_ptr_int)jclipboard_datatypes();
  // Bit 1 must be set and bit 4 clear, so a value of 3 enables pasting and 5 does not.
  return (types & 1) && !(types & 4);
}

// Text that is no colour changes nothing. A valid colour takes the same path as one from the
// picker.
void colorpopup_paste(t_colorpopup *x) {
  const std::string text = clipboardText();
  t_jrgba c;
  if (text.empty() || !colorpopup_parsecolour(text.c_str(), &c)) return;
  takeColour(x, c);
  showColour(x, c);
}

// The ids are those hexMenu gave its items; 0, a dismissed menu, matches none of them.
void colorpopup_handlehexmenu(t_colorpopup *x, long id) {
  if (id == 1) {
    const t_jrgba edited = colorpopup_editedcolour(x);
    putText(hexOf(edited).c_str());
  } else if (id == 2) {
    putText(colorpopup_floattext(targetColour(x)));
  } else if (id == 3) {
    colorpopup_paste(x);
  }
}

void colorpopup_handlevariationmenu(t_colorpopup *x, long id) {
  if (id <= 0 || !ok(x->variation)) return;
  long n = 0;
  t_symbol **names = nullptr;
  object_method(x->variation, ps_gettransforms, &n, &names, nullptr, nullptr);
  // The id is checked against the array just fetched, because the one the menu was built from is
  // already freed. Id 1 is the first name.
  if (names && id <= n) {
    object_attr_setsym(x->variation, ps_transform, names[id - 1]);
    setText(x->variationlabel, format("%s %s", names[id - 1]->s_name, kArrow));
  }
  sysmem_freeptr(names);
}

void colorpopup_handlemodemenu(t_colorpopup *x, long id) {
  // Other ids are refused before the subtraction, so the fill type can only become 0 or 1; refresh
  // then passes it to the owner.
  if (id != 1 && id != 2) return;
  x->filltype = (char)(id - 1);
  refresh(x);
}

// The menu handler yields only the readable label; showTheme looks up the colour name for it.
void colorpopup_handlethememenu(t_colorpopup *x, long id, bool shortform) {
  if (id <= 0) return;
  t_symbol *label = nullptr;
  dynamiccolor_handlemenu(&x->ob, id, &label, shortform ? 1 : 0);
  if (label && label->s_name[0]) showTheme(x, nullptr, label);
}

// Null brings the real menus back.
void colorpopup_setmenuanswer_for_testing(ColorPopupMenuAnswer answer) { g_menuAnswer = answer; }

}  // namespace zel::colour

extern "C" void colorpopup_initclass(void) {
  using namespace zel::colour;
  // The click areas of every pop-up are boxes of this class, so it is registered before a pop-up
  // can be made.
  zel::console::clickscreen_initclass();
  if (!g_class) {
    // Raw arguments, because popupNew takes the owner's pointer and two integers rather than
    // atoms.
    t_class *c = class_new("colorpopup", zel::asMethod(popupNew), zel::asMethod(popupFree), sizeof(t_colorpopup),
                           nullptr, atomtype_cant, 0);
    if (!c) return;
    class_addmethod(c, zel::asMethod(popupNotify), "notify", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(clickDown), "clickscreen_mousedown", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(clickUp), "clickscreen_mouseup", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(popupShow), "show", atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(popupUpdateviewrect), "updateviewrect", atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(popupClickinscreen), "clickinscreen", 0);
    class_addmethod(c, zel::asMethod(popupUpdateDynamic), "update_dynamic", atomtype_cant, 0);
    class_register(ps_nobox, c);
    g_class = c;
  }
  for (const char *s : {"colorinfo", "listener", "colorchosen", "coloredited", "picker", "pickercolor", "transform",
                        "colorstored", "colors", "usercolors"})
    gensym(s);
  colorpopup_initpalettes();
}
