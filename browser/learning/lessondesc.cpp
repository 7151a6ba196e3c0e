// See lessondesc.h. The panel is freed deferred whenever it is freed from
// its own mouse handling, so that no box is freed under its own click.
#include "browser/learning/lessondesc.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/boxtext_internal.h"
#include "browser/learning/uibox_internal.h"
#include "browser/learning/lessonwindow.h"
#include "dataview/uiboxes.h"
#include "patcherview/JPopupHolderComponent.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/jsvg.h"
#include "zel/jtextlayout.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/translation.h"

// Builds a small floating patcher that shows one stage of a lesson over the work patcher, and
// turns clicks and drags on it into actions. descNew finds the picture size, makes the patcher to
// fit its content, then opens a view of it in a popup holder. Button clicks come back through
// descNotify, which frees the panel or calls the lesson window. The background box paints the
// frame and moves the holder when dragged, storing the new offset in a global that makeView reads
// for later panels. The panel owns its patcher and view, but neither the owner view nor the
// window.
struct t_lessondesc {
  t_object ob;
  t_object *patcher, *view, *ownerview;
  // The owner's width left beside its drawer, as the lesson window's makePanel works it out: a
  // 1000 wide patcher with a 300 wide drawer gives 700. Placement uses this and not the width of
  // the owner's screen rectangle.
  t_atom_long ownerwidth;
  t_object *markup, *background;
  // -1 is the introduction and 1000 the completed panel; other values are the step counted from 1.
  // The lesson window reads it as the "step" attribute to see whether this panel already shows
  // what it wants.
  t_atom_long step;
  t_symbol *text;
  // Boxes of the panel's patcher. The first three are made for step 1000 only and are null
  // otherwise; objOf passes that null on, so no sender matches them in descNotify.
  t_object *save, *close, *replay, *closebutton;
  t_object *window;
  // Set at the start of descFree; descNotify and descInvis then do nothing, so taking the parts
  // down queues no second free.
  char freeing;
};

struct t_lessondescui {
  t_jbox box;
  t_atom_long stepnumber;
  t_object *parent;
  // Pointer and holder bounds at mouse down, both in screen coordinates; dragTo measures from
  // them.
  t_pt downscreen;
  t_rect downrect;
};

namespace {

using zel::asMethod;

t_class *g_class = nullptr, *g_ui = nullptr;
double g_picture[2] = {0, 0};
// Offset of a step panel's top right corner from the owner's: 20 to the right and 10 down until a
// drag changes it.
t_pt g_userorigin{20, 10};

using zel::learning::boxtext::format;
using zel::learning::boxtext::quoted;
using zel::uikit::themeRgba;

bool ok(t_object *o) { return o && !object_isnogood(o); }
t_object *objOf(t_object *box) { return ok(box) ? jbox_get_object(box) : nullptr; }

std::string fontName() {
  const char *sys = systemfontname();
  return quoted(sys && sys[0] ? sys : "Arial");
}

t_object *make(t_lessondesc *x, const std::string &text) {
  // The text is an argument of "%s", so a percent sign in a translated label or a font name is not
  // read as a format.
  t_object *b = newobject_sprintf(x->patcher, "%s", text.c_str());
  return ok(b) ? b : nullptr;
}

// Looks the picture up until a size is found, then returns at once. While the file can't be
// located the size stays 0 x 0, the introduction panel shrinks to its margins of 20 x 46, and the
// next panel tries again.
void findPicture() {
  if (g_picture[0] > 0 || g_picture[1] > 0) return;
  char name[MAX_PATH_CHARS] = "lessonintro.svg";
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
  if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
    jsvg_get_size(svg, &g_picture[0], &g_picture[1]);
    jsvg_destroy(svg);
  }
}

// Lines of the step text as the panel wraps it, and the font's line height.
void measure(const char *text, long &lines, double &lineheight) {
  lines = 0;
  lineheight = 0;
  t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
  if (!font) return;
  double w = 0;
  // The width of "foo" is overwritten below; the call is there for the line height.
  jfont_text_measure(font, "foo", &w, &lineheight);
  if (t_jtextlayout *layout = jtextlayout_create()) {
    // 204 is the 220 wide step panel less the markup box's border of 8 on each side. An empty text
    // is laid out as a space but counted as 0 lines below.
    jtextlayout_set(layout, text && text[0] ? text : " ", font, 0, 0, 204, 1000, 9, 0);
    double h = 0;
    t_atom_long n = 0;
    jtextlayout_measuretext(layout, 0, -1, 1, &w, &h, &n);
    lines = text && text[0] ? (long)n : 0;
    jtextlayout_destroy(layout);
  }
  jfont_destroy(font);
}

void place(t_object *box, double l, double t, double w, double h) {
  if (!ok(box)) return;
  const t_rect r{l, t, w, h};
  jbox_set_patching_rect(box, &r);
}

// Prefers the screen bounds of the view's component and falls back to the patcher view's own
// rectangle; an owner that is gone gives 0, 0, 0, 0.
t_rect ownerScreenRect(t_object *owner) {
  juce::Component *c = nullptr;
  if (ok(owner)) object_method(owner, ps_getcomponent, &c);
  if (c) {
    const juce::Rectangle<int> r = c->getScreenBounds();
    return {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
  }
  t_rect r{0, 0, 0, 0};
  if (ok(owner)) patcherview_get_rect(owner, &r);
  return r;
}

JPopupHolderComponent *holderOf(t_lessondesc *x) {
  if (!ok(x->view)) return nullptr;
  return zel::patcherview::jpopupholder_component(static_cast<t_object *>(object_method(x->view, gensym("getholder"))));
}

// Makes the patcher and its boxes at the size lessondesc_panelsize gives; makeView moves it to its
// place on the screen afterwards. If the patcher can't be made, x->patcher stays null, makeView
// returns early and the panel exists without a view.
void makePatcher(t_lessondesc *x) {
  t_dictionary *d = dictionary_sprintf(
      "@defrect 0 0 1000 1000 @bgcolor 1. 1. 1. 0. @presentation 0 @boxfadetime 0 @noedit 1 @toolbarid \"\"");
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  x->patcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!x->patcher) return;
  object_attr_setlong(x->patcher, ps_locked, 1);
  object_attr_setlong(x->patcher, gensym("enablehscroll"), 0);
  object_attr_setlong(x->patcher, gensym("enablevscroll"), 0);
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  const std::string font = fontName();
  t_object *picture = nullptr;
  long lines = 0;
  double lineheight = 0;
  // The introduction and the completed panel have fixed layouts, so only step text is measured.
  if (x->step != 1000 && x->step != -1) measure(x->text->s_name, lines, lineheight);
  const t_rect size = zel::learning::lessondesc_panelsize((long)x->step, lines, lineheight, g_picture[0], g_picture[1]);
  const double W = size.width, H = size.height;
  if (x->step == 1000) {
    struct Button {
      t_object **box;
      double left;
      const char *label;
    } buttons[] = {{&x->save, 26, "Save"}, {&x->close, 146, "Close"}, {&x->replay, 266, "Replay"}};
    for (const Button &b : buttons) {
      *b.box = make(x, format("@zelclass textbutton @patching_rect %.0f 42 99 26 @text %s @fontsize 13 @fontname %s",
                              b.left, quoted(gensym_tr(b.label)->s_name).c_str(), font.c_str()));
      // Attaching to the object inside the box is what brings its mouse down to descNotify.
      if (t_object *o = objOf(*b.box)) object_attach_byptr(x, o);
    }
    const struct {
      double left, width;
      const char *text;
    } notes[] = {{27, 97, "your work in a new file"}, {146, 99, "without saving your patcher"}, {281, 90, "the lesson video"}};
    for (const auto &n : notes)
      make(x, format("@zelclass comment @text %s @textjustification 1 @fontsize 13 @linecount 2 @patching_rect %.0f 75 "
                     "%.0f 38 @fontname %s @textcolor 1. 1. 1. 1.",
                     quoted(gensym_tr(n.text)->s_name).c_str(), n.left, n.width, font.c_str()));
  } else if (x->step == -1) {
    // The panel is 20 wider and 46 higher than the picture, so placing it at 10, 36 leaves a
    // margin of 10 at both sides and below.
    picture = make(x, format("@zelclass svgcolor @patching_rect %.2f %.2f %.2f %.2f @filename lessonintro.svg "
                             "@draggable 0",
                             10.0, 36.0, g_picture[0], g_picture[1]));
  }
  const double rect[4] = {0, 0, W, H};
  jpatcher_set_defrect(x->patcher, rect);
  x->closebutton = make(x, format("@zelclass closebutton @patching_rect %.2f %.2f %.2f %.2f", W - 19, 5.0, 13.0, 13.0));
  if (t_object *o = objOf(x->closebutton)) object_attach_byptr(x, o);
  x->background = make(x, format("@zelclass lessondescui @patching_rect %.2f %.2f %.2f %.2f @stepnumber %ld", 0.0, 0.0,
                                 W, H, (long)x->step));
  if (t_object *o = objOf(x->background)) object_attr_setobj(o, gensym("parent"), x);
  // The background goes behind everything made before it.
  if (x->background) object_method(x->background, ps_sendtoback);
  x->markup = make(x, format("@zelclass markup @patching_rect %.2f %.2f %.2f %.2f @border 8 @fontname %s @fontsize 12 "
                             "@textcolor 1 1 1 1",
                             0.0, 24.0, W, H - 16, font.c_str()));
  if (x->step == -1) {
    if (picture) object_method(picture, ps_bringtofront);
  } else if (x->step != 1000) {
    if (x->markup) object_method(x->markup, ps_bringtofront);
    // The step text is sent as a message and not built into the box text above, so quotes or @
    // signs in it are not parsed as attributes.
    if (t_object *m = objOf(x->markup)) object_method(m, gensym("prepend2"), x->text->s_name);
  }
  if (x->closebutton) object_method(x->closebutton, ps_bringtofront);
}

// Opens the panel at its place, replacing a view it already has; "vis" comes here too, so showing
// the panel again puts it back at the kept offset. Step panels hang by their right edge, whatever
// their width: an owner at 100 with width 700, offset 20 and a panel 220 wide give left 600 and a
// right edge at 820.
void makeView(t_lessondesc *x) {
  if (!x->patcher) return;
  if (t_object *old = x->view) {
    // Cleared and detached before the free, so descNotify hears nothing of a view that is being
    // replaced.
    x->view = nullptr;
    object_detach_byptr(x, old);
    freeobject(old);
  }
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(x->patcher, r);
  const double W = r[2], H = r[3];
  const t_rect o = ownerScreenRect(x->ownerview);
  double left, top;
  if (x->step == -1) {
    // The introduction ignores the kept offset and is centred on the owner's right edge.
    left = o.x + x->ownerwidth - W / 2;
    top = o.y + 30;
  } else {
    left = o.x + x->ownerwidth + g_userorigin.x - W;
    top = o.y + g_userorigin.y;
  }
  const double moved[4] = {left, top, W, H};
  jpatcher_set_defrect(x->patcher, moved);
  t_dictionary *d = dictionary_sprintf(
      "@autodismiss 0 @followownerview 1 @borderthickness 0. @bordercornersize 2. @candragbackground 1");
  if (!d) return;
  if (ok(x->ownerview)) dictionary_appendobject_flags(d, gensym("ownerview"), x->ownerview, 1);
  t_atom a[3];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, gensym("jpopupholder"));
  atom_setobj(a + 2, d);
  auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 3, a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!view) return;
  x->view = view;
  object_attr_setobj(view, ps_owner, x);
  object_attach_byptr_register(x, view, ps_nobox);
  if (JPopupHolderComponent *h = holderOf(x)) {
    h->setRect(left, top, W, H);
    h->deleteFollower();
    h->makeFollower();
  }
  object_method(view, ps_vis, nullptr, nullptr, nullptr, nullptr);
}

void *descNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 5) return nullptr;
  auto *x = static_cast<t_lessondesc *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->ownerview = static_cast<t_object *>(atom_getobj(argv));
  x->window = static_cast<t_object *>(atom_getobj(argv + 1));
  x->step = atom_getlong(argv + 2);
  x->text = atom_gettype(argv + 3) == atomtype_sym ? atom_getsym(argv + 3) : ps_;
  x->ownerwidth = atom_getlong(argv + 4);
  object_register(ps_nobox, symbol_unique(), x);
  findPicture();
  makePatcher(x);
  makeView(x);
  return x;
}

// Buttons are detached while their boxes still exist, the view goes before the patcher it shows,
// and the view and patcher pointers are cleared before their objects are freed.
void descFree(t_lessondesc *x) {
  x->freeing = 1;
  for (t_object *b : {x->save, x->close, x->replay, x->closebutton})
    if (t_object *o = objOf(b)) object_detach_byptr(x, o);
  if (t_object *v = x->view) {
    x->view = nullptr;
    object_detach_byptr(x, v);
    freeobject(v);
  }
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  object_unregister(x);
}

void freeDeferred(t_lessondesc *x, t_symbol *, long, t_atom *) { freeobject(&x->ob); }
// Closing the work patcher can free the lesson window and, through windowFree, this panel, so
// nothing of x may be touched after the call. It is deferred because the click that asks for it is
// still being handled by a box of the panel.
void closeDeferred(t_lessondesc *x, t_symbol *, long, t_atom *) {
  t_object *window = x->window;
  lessonwindow_closeworkpatcher(window);
}

void descVis(t_lessondesc *x) { makeView(x); }
// Hiding the view ends the panel. The free is queued and not done here, since the view is still in
// the middle of its call.
void descInvis(t_lessondesc *x, t_object *) {
  if (!x->freeing) defer_low(x, asMethod(freeDeferred), nullptr, 0, nullptr);
}
t_atom_long descIsvisible(t_lessondesc *x) {
  return ok(x->view) ? (t_atom_long)object_attr_getlong(x->view, ps_visible) : 0;
}

// A freed patcher ends the panel, while a freed view only clears the pointer. What remains of
// interest is a mouse down from an attached box, told apart by comparing the sender with the
// object in each box.
t_zel_err descNotify(t_lessondesc *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (x->freeing) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  if (msg == ps_free && from == x->patcher) {
    object_detach_byptr(x, from);
    x->patcher = nullptr;
    defer_low(x, asMethod(freeDeferred), nullptr, 0, nullptr);
    return KERR_NONE;
  }
  if (msg == ps_free && from == x->view) {
    x->view = nullptr;
    return KERR_NONE;
  }
  if (msg != ps_mousedown) return KERR_NONE;
  if (from == objOf(x->closebutton))
    defer_low(x, asMethod(freeDeferred), nullptr, 0, nullptr);
  else if (from == objOf(x->close))
    defer_low(x, asMethod(closeDeferred), nullptr, 0, nullptr);
  else if (from == objOf(x->save))
    lessonwindow_saveworkpatcher(x->window);
  else if (from == objOf(x->replay))
    lessonwindow_replaylessonvideo(x->window);
  return KERR_NONE;
}

// ---- the background

void *uiNew(t_symbol *, long argc, t_atom *argv) { return zel::learning::uibox::make<t_lessondescui>(g_ui, argc, argv); }

void uiFree(t_lessondescui *x) { jbox_free(&x->box.ob); }

// Paints the title bar and the body as one gradient in a rounded frame, then a rounded tab with
// the title. stepnumber has the same special values -1 and 1000 as the panel's step.
void uiPaint(t_lessondescui *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = zel::learning::uibox::rectIn(&x->box.ob, view);
  const double W = r.width, H = r.height;
  std::string title;
  if (x->stepnumber == 1000)
    title = gensym_tr("Lesson Completed")->s_name;
  else if (x->stepnumber == -1)
    title = gensym_tr("How to Use Lessons")->s_name;
  else
    title = format("%s %ld", gensym_tr("Step")->s_name, (long)x->stepnumber);
  t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
  double tw = 0, th = 0;
  if (font) jfont_text_measure(font, title.c_str(), &tw, &th);
  // The title bar is the text height plus 8, as a fraction of the box: text 15 high in a box 92
  // high gives 23 / 92 = 0.25. A box without height gives 0 and no division.
  const double split = H > 0 ? (th + 8) / H : 0;
  const t_jrgba bar = themeRgba("lesson_step_titlebar"), top = themeRgba("lesson_step_topgradient"),
                bottom = themeRgba("lesson_step_bottomgradient"), border = themeRgba("lesson_step_border"),
                circle = themeRgba("lesson_step_circle");
  if (t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, H)) {
    jgraphics_pattern_add_color_stop_rgba(p, 0, bar.red, bar.green, bar.blue, bar.alpha);
    jgraphics_pattern_add_color_stop_rgba(p, split, bar.red, bar.green, bar.blue, bar.alpha);
    // A second stop at the same offset makes a hard edge, with the flat bar colour above it and
    // the body gradient below.
    jgraphics_pattern_add_color_stop_rgba(p, split, top.red, top.green, top.blue, top.alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
    jgraphics_rectangle_rounded(g, 0, 0, W, H, 20, 20);
    jgraphics_set_source(g, p);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
  }
  jgraphics_rectangle_rounded(g, 0, 0, W, H, 20, 20);
  jgraphics_set_source_jrgba(g, &border);
  jgraphics_set_line_width(g, 1);
  jgraphics_stroke(g);
  // The tab leaves 8 on each side of the text and is as high as the bar. It is painted after the
  // border and so covers the border's top left corner.
  jgraphics_rectangle_rounded(g, 0, 0, tw + 16, th + 8, 20, 20);
  jgraphics_set_source_jrgba(g, &circle);
  jgraphics_fill(g);
  if (font) {
    const t_jrgba white{1, 1, 1, 1};
    jgraphics_set_source_jrgba(g, &white);
    jgraphics_select_jfont(g, font);
    jgraphics_move_to(g, 8, th + 2);
    jgraphics_show_text(g, title.c_str());
    jfont_destroy(font);
  }
}

// The parent arrives through an attribute, so its class is checked before the cast. Null means
// that the box can't be dragged.
t_lessondesc *parentOf(t_lessondescui *x) {
  return x->parent && !object_isnogood(x->parent) && object_classname(x->parent) == gensym("lessondesc")
             ? reinterpret_cast<t_lessondesc *>(x->parent)
             : nullptr;
}

// Moves the holder by the pointer's whole way since mouse down and not from event to event, so
// rounding to whole pixels does not add up. Screen coordinates are needed because the box moves
// along with the holder.
void dragTo(t_lessondescui *x) {
  t_lessondesc *p = parentOf(x);
  JPopupHolderComponent *h = p ? holderOf(p) : nullptr;
  if (!h) return;
  const juce::Point<float> now = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
  const double left = x->downrect.x + (now.x - x->downscreen.x), top = x->downrect.y + (now.y - x->downscreen.y);
  h->setTopLeftPosition((int)std::lround(left), (int)std::lround(top));
  const t_rect o = ownerScreenRect(p->ownerview);
  // The inverse of makeView's sum: a panel 220 wide dragged to left 570, over an owner at 100 with
  // width 700, has its right edge at 790 and stores -10. Dragging the introduction stores an
  // offset too, which the step panels after it use.
  zel::learning::lessondesc_setuserorigin(
      {(left + x->downrect.width) - (o.x + (double)p->ownerwidth), top - o.y});
}

// Records where a drag starts. Without a parent or a holder it returns 0 and keeps the earlier
// start values.
t_atom_long uiMousedown(t_lessondescui *x, t_object *, long, double, double) {
  t_lessondesc *p = parentOf(x);
  JPopupHolderComponent *h = p ? holderOf(p) : nullptr;
  if (!h) return 0;
  const juce::Point<float> now = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
  x->downscreen = {now.x, now.y};
  const juce::Rectangle<int> b = h->getScreenBounds();
  x->downrect = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
  return 1;
}

t_atom_long uiMousedrag(t_lessondescui *x, t_object *, long, double, double) {
  dragTo(x);
  return 1;
}

t_atom_long uiMouseup(t_lessondescui *x, t_object *, long, double, double) {
  dragTo(x);
  return 1;
}

}  // namespace

namespace zel::learning {

// A step panel gets one spare line and 32 more: 3 lines at a line height of 14.6 give 4 * 15 + 32
// = 92. The line height is rounded before it is multiplied.
t_rect lessondesc_panelsize(long step, long lines, double lineheight, double picturewidth, double pictureheight) {
  if (step == 1000) return {0, 0, 385, 142};
  if (step == -1) return {0, 0, picturewidth + 20, pictureheight + 46};
  return {0, 0, 220, (double)(lines + 1) * std::round(lineheight) + 32};
}

t_pt lessondesc_userorigin() { return g_userorigin; }
void lessondesc_setuserorigin(t_pt origin) { g_userorigin = origin; }

t_object *lessondesc_view(t_object *panel) {
  return panel && object_classname(panel) == gensym("lessondesc") ? reinterpret_cast<t_lessondesc *>(panel)->view
                                                                   : nullptr;
}

// Null for another kind of object, for an unknown name and for a box that this panel doesn't have,
// such as "save" on a step.
t_object *lessondesc_box(t_object *panel, const char *part) {
  if (!panel || object_classname(panel) != gensym("lessondesc") || !part) return nullptr;
  auto *x = reinterpret_cast<t_lessondesc *>(panel);
  const std::pair<const char *, t_object *> parts[] = {{"save", x->save},         {"close", x->close},
                                                       {"replay", x->replay},     {"closebutton", x->closebutton},
                                                       {"markup", x->markup},     {"background", x->background}};
  for (auto &p : parts)
    if (!std::strcmp(p.first, part)) return p.second;
  return nullptr;
}

}  // namespace zel::learning

// g_class guards both classes, so a second call returns before either is made again.
extern "C" void lessondesc_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("lessondesc", asMethod(descNew), asMethod(descFree), sizeof(t_lessondesc), nullptr,
                         atomtype_gimme, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  class_addmethod(c, asMethod(descVis), "vis", 0);
  cant(descInvis, "patcherview_invis");
  cant(descIsvisible, "isvisible");
  cant(descNotify, "notify");
  class_addattr(c, attr_offset_new("step", ps_long, 0, nullptr, nullptr, (long)offsetof(t_lessondesc, step)));
  class_register(ps_nobox, c);
  g_class = c;

  t_class *u = class_new("lessondescui", asMethod(uiNew), asMethod(uiFree), sizeof(t_lessondescui), nullptr,
                         atomtype_gimme, 0);
  u->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(u, 0);
  auto ucant = [u](auto f, const char *name) { class_addmethod(u, asMethod(f), name, atomtype_cant, 0); };
  ucant(uiPaint, "paint");
  ucant(uiMousedown, "mousedown");
  ucant(uiMousedrag, "mousedrag");
  ucant(uiMouseup, "mouseup");
  ucant(jbox_notify, "notify");
  class_addattr(u, attr_offset_new("stepnumber", ps_long, 0, nullptr, nullptr,
                                   (long)offsetof(t_lessondescui, stepnumber)));
  // makePatcher sets this once the box exists; until then parentOf gives null and a mouse down is
  // refused.
  class_addattr(u, attr_offset_new("parent", ps_object, 0, nullptr, nullptr, (long)offsetof(t_lessondescui, parent)));
  uibox_setdefaultsize(u, 220, 92);
  class_register(ps_box, u);
  g_ui = u;
}
