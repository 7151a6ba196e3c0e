// See helpover.h. The overlay's patcher is small and transparent, shown in
// a popup holder that dismisses itself on a click elsewhere; the overlay
// hears its box, its patcher and its button and frees itself deferred.
#include "browser/learning/helpover.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/boxtext_internal.h"
#include "browser/learning/uibox_internal.h"
#include "browser/learning/refpage.h"
#include "dataview/uiboxes.h"
#include "patcherview/JPopupHolderComponent.h"
#include "tools/inspector/outside_leastforms.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/jtextlayout.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/snippet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/xmltree.h"

// One overlay. It owns patcher and view and frees both; box and ownerview belong to others and are
// only referred to. markup, button, background and mark are boxes inside patcher, so these
// pointers are valid only as long as it lives. text is the caller's pointer, not a copy:
// makePatcher reads it during construction and nothing may read it later.
struct t_helpover {
  t_object ob;
  t_object *patcher, *view, *box, *ownerview;
  t_symbol *name, *helpname, *prefix, *module;
  t_object *markup, *button;
  const char *text;
  t_object *background, *mark;
  // Set once helpoverFree has begun; from then on notifications are ignored and no further free is
  // queued.
  char freeing;
};

struct t_helpoverui {
  t_jbox box;
};

namespace {

using zel::asMethod;
using zel::learning::boxtext::format;
using zel::learning::boxtext::quoted;

constexpr double kWidth = 200;
constexpr size_t kMarkupBytes = 4095;
constexpr size_t kHelpNameBytes = 2047;

t_class *g_class = nullptr, *g_ui = nullptr;

bool ok(t_object *o) { return o && !object_isnogood(o); }
t_object *objOf(t_object *box) { return ok(box) ? jbox_get_object(box) : nullptr; }

// Quoted because the name is pasted into an attribute string, where a font name with spaces would
// otherwise split into several values.
std::string fontName() {
  const char *sys = systemfontname();
  return quoted(sys && sys[0] ? sys : "Arial");
}

// The text goes through "%s", so a percent sign in a hint or font name is not taken for a format
// directive. An object that comes back as no good is reported as null, which lets callers test the
// pointer alone.
t_object *make(t_helpover *x, const std::string &text) {
  t_object *b = newobject_sprintf(x->patcher, "%s", text.c_str());
  return ok(b) ? b : nullptr;
}

// length goes in as the size of the input and comes back as the size of the converted text, which
// is why the string is built from it. The converted buffer is ours to release.
std::string escaped(const std::string &text) {
  long length = (long)text.size();
  char *out = xmltree_convert_entities(text.c_str(), &length);
  if (!out) return text;
  std::string s(out, (size_t)length);
  sysmem_freeptr(out);
  return s;
}

bool holdsDefinitions(const char *text) {
  return std::strstr(text, "<!DOCTYPE") || std::strstr(text, "<!ENTITY") || std::strstr(text, "<!doctype") ||
         std::strstr(text, "<!entity");
}

// Lays the text out at the markup's font size, 11, and a width of 183 to find how many lines it
// wraps to. Empty text is measured as one space but reported as 0 lines. Without a font both
// results stay 0, and helpover_popupheight then gives its smallest height, 36.
void measure(const char *text, long &lines, double &lineheight) {
  lines = 0;
  lineheight = 0;
  t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 11);
  if (!font) return;
  double w = 0;
  jfont_text_measure(font, "foo", &w, &lineheight);
  if (t_jtextlayout *layout = jtextlayout_create()) {
    jtextlayout_set(layout, text && text[0] ? text : " ", font, 0, 0, 183, 1000, 9, 0);
    double h = 0;
    t_atom_long n = 0;
    jtextlayout_measuretext(layout, 0, -1, 1, &w, &h, &n);
    lines = text && text[0] ? (long)n : 0;
    jtextlayout_destroy(layout);
  }
  jfont_destroy(font);
}

// Null when there is no usable view, so callers must test the result.
JPopupHolderComponent *holderOf(t_helpover *x) {
  if (!ok(x->view)) return nullptr;
  return zel::patcherview::jpopupholder_component(static_cast<t_object *>(object_method(x->view, gensym("getholder"))));
}

// Builds the overlay's content at the origin; makeView later moves it to its place on screen. The
// text is measured first because the height of the background and of the markup depends on it.
void makePatcher(t_helpover *x) {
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
  // Lets helpoverNotify hear when the patcher is freed from elsewhere, so that the pointers into
  // it are dropped.
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  long lines = 0;
  double lineheight = 0;
  measure(x->text, lines, lineheight);
  const double H = zel::learning::helpover_popupheight(lines, lineheight);
  const double rect[4] = {0, 0, kWidth, H};
  jpatcher_set_defrect(x->patcher, rect);
  const std::string font = fontName();
  x->background = make(x, format("@zelclass helpoverui @patching_rect %.2f %.2f %.2f %.2f", 0.0, 0.0, kWidth, H));
  // Starts 16 down because uiPaint keeps the top 16 for the bubble's arrow and draws the body
  // below it.
  x->markup = make(x, format("@zelclass markup @patching_rect %.2f %.2f %.2f %.2f @border 8 @fontname %s @fontsize 11",
                             0.0, 16.0, kWidth, H - 16, font.c_str()));
  if (x->markup) object_method(x->markup, ps_bringtofront);
  if (t_object *m = objOf(x->markup)) {
    const std::string text = zel::learning::helpover_markuptext(x->name->s_name, x->text);
    object_method(m, ps_prepend2, text.c_str());
    // A click on the link in the markup thus reaches helpoverLinkaction, which opens the
    // documentation just as the button does.
    object_attr_setobj(m, ps_listener, x);
    object_attr_setsym(m, ps_listenermessage, gensym("linkaction"));
    object_attr_setparse(m, gensym("textcolor"), "1. 1. 1. 1.");
    object_attr_setparse(m, gensym("linkcolor"), ".43 .82 1. 1.");
    object_attr_setlong(m, gensym("linkunderline"), 0);
    object_attr_setlong(m, gensym("linkbold"), 1);
  }
  x->button = make(x, format("@zelclass trelo.button @patching_rect %.2f %.2f %.2f %.2f @hint %s @activebgcolor .62 .66 "
                             ".74 1.",
                             182.0, 20.0, 13.0, 13.0, quoted(str_tr("Open Kel Documentation")).c_str()));
  x->mark = make(x, format("@zelclass comment @patching_rect %.2f %.2f %.2f %.2f @fontname \"Times New Roman bold "
                           "italic\" @fontsize 10 @textcolor 1. 1. 1. 1. @text i",
                           183.0, 18.0, 13.0, 13.0));
  // Raised in this order, after the markup, so that the mark ends up above the button and both
  // above the text.
  for (t_object *b : {x->button, x->mark})
    if (b) object_method(b, ps_bringtofront);
  // The attachment is to the object inside the box, not to the box, and helpoverNotify compares
  // the sender with objOf(x->button) accordingly.
  if (t_object *o = objOf(x->button)) object_attach_byptr(x, o);
}

// Opens the pop-up centred under the box. It can run again for the same overlay: an earlier view
// is dropped first, with x->view cleared before the free so that a notification from the old view
// no longer matches.
void makeView(t_helpover *x) {
  if (!x->patcher) return;
  if (t_object *old = x->view) {
    x->view = nullptr;
    object_detach_byptr(x, old);
    freeobject(old);
  }
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(x->patcher, r);
  const double W = r[2], H = r[3];
  t_rect b{0, 0, 0, 0};
  // The box's rectangle in the owner's view is preferred, with its patching rectangle as the
  // fallback. If the box or the owner view is unusable, b stays all zero.
  if (ok(x->box) && ok(x->ownerview) && jbox_get_rect_for_view(x->box, x->ownerview, &b) != KERR_NONE)
    jbox_get_patching_rect(x->box, &b);
  long left = 0, top = 0;
  // Half the pop-up's width is taken from the box's centre, with a gap of 4 below the box. A box
  // at 100, 50 of size 60 x 20 gives x = 100 + 30 - 100 = 30 and y = 50 + 20 + 4 = 74 in canvas
  // coordinates for the 200 wide pop-up.
  if (ok(x->ownerview))
    patcherview_canvas_to_screen(x->ownerview, b.x + b.width / 2 - W / 2, b.y + b.height + 4, &left, &top);
  const double moved[4] = {(double)left, (double)top, W, H};
  jpatcher_set_defrect(x->patcher, moved);
  t_dictionary *d = dictionary_sprintf(
      "@autodismiss 1 @followownerview 1 @borderthickness 0. @bordercornersize 2. @candragbackground 0");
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
  // Makes the overlay the view's owner; the attachment on the next line is what brings the view's
  // notifications to helpoverNotify.
  object_attr_setobj(view, ps_owner, x);
  object_attach_byptr_register(x, view, ps_nobox);
  if (JPopupHolderComponent *h = holderOf(x)) {
    h->setRect((double)left, (double)top, W, H);
    h->deleteFollower();
    h->makeFollower();
  }
  // Shown last, when the owner and the holder's rectangle are already set.
  object_method(view, ps_vis, nullptr, nullptr, nullptr, nullptr);
}

// Looks for a help patcher named after prefix and name: "kel" and "foo" give "kel-foo.zelhelp".
// Null means the name is too long or no such file is found, and the caller then makes an overlay
// instead.
void *openHelpPatcher(t_symbol *prefix, t_symbol *name) {
  t_symbol *safe = map_objectname_to_filename(name);
  const std::string file = std::string(prefix ? prefix->s_name : "") + "-" + (safe ? safe->s_name : "") + ".zelhelp";
  if (file.size() > kHelpNameBytes) return nullptr;
  char found[MAX_PATH_CHARS];
  // The search gets its own writable copy; nameload below is given the original name.
  std::snprintf(found, sizeof found, "%s", file.c_str());
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return nullptr;
  // Every "#1" to "#9" of the patcher stands for itself.
  t_atom args[9];
  for (int i = 0; i < 9; ++i) atom_setsym(args + i, gensym(("#" + std::to_string(i + 1)).c_str()));
  return nameload(file.c_str(), 9, args, 1);
}

// Returns either a loaded help patcher or a new overlay, so a caller must not assume the type. The
// help patcher is tried before anything is allocated, which leaves nothing to undo when it is
// found. Only the patcher is built here; the view waits for "vis".
void *helpoverNew(t_object *ownerview, t_symbol *prefix, t_object *box, t_symbol *name, const char *text) {
  if (!name) return nullptr;
  t_symbol *module = ps_;
  // The class information decides the module, which later selects the document. Missing
  // information, or an entry that is not a symbol, ends as "common".
  if (t_object *info = object_refpage_get_class_info_fromclassname_ex(prefix, name)) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(info), gensym("module"), &n, &atoms) == KERR_NONE &&
        n > 0 && atom_gettype(atoms) == atomtype_sym)
      module = atom_getsym(atoms);
  }
  if (!module || module == ps_) module = gensym("common");
  if (void *patcher = openHelpPatcher(prefix, name)) return patcher;
  t_symbol *helpname = ps_;
  // The box's object may supply a help name of its own through an optional method. The last byte
  // is forced to zero, so the buffer ends within its 512 bytes when it is turned into a symbol.
  if (t_object *o = objOf(box))
    if (method m = zgetfn(o, ps_helpname)) {
      char buf[512] = {0};
      zel::invoke<void>(m, o, buf);
      buf[sizeof buf - 1] = 0;
      if (buf[0]) helpname = gensym(buf);
    }
  auto *x = static_cast<t_helpover *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->ownerview = ownerview;
  x->prefix = prefix ? prefix : ps_;
  x->box = box;
  x->name = name;
  x->text = text ? text : "";
  x->helpname = helpname;
  x->module = module;
  // A unique name keeps overlays that are open at the same time apart in the registry.
  object_register(ps_nobox, symbol_unique(), x);
  if (ok(box)) object_attach_byptr(x, box);
  makePatcher(x);
  return x;
}

// The order matters: freeing is set first so that notifications caused by the teardown are
// ignored, the button's object is detached while its box still exists, and the view goes before
// the patcher it shows. Each pointer is cleared before its object is freed.
void helpoverFree(t_helpover *x) {
  x->freeing = 1;
  if (ok(x->box)) object_detach_byptr(x, x->box);
  if (t_object *o = objOf(x->button)) object_detach_byptr(x, o);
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

void freeDeferred(t_helpover *x, t_symbol *, long, t_atom *) { freeobject(&x->ob); }
// Deferred because callers are often inside a notification from the box, the patcher or the view,
// and freeing the overlay there would pull it out from under the running call.
void freeLater(t_helpover *x) {
  if (!x->freeing) defer_low(x, asMethod(freeDeferred), nullptr, 0, nullptr);
}

// Runs from the queue with the application as its target and passes the message on under the same
// name and arguments.
void showdocDeferred(t_object *app, t_symbol *s, long argc, t_atom *argv) {
  object_method_typed(app, s, argc, argv, nullptr);
}

// Closes the overlay and asks the application for the module's document. Both steps are deferred,
// so x is still valid for the rest of this method although its free is requested first. Without an
// application the overlay just closes.
void openDoc(t_helpover *x) {
  freeLater(x);
  t_object *app = ps_zel->s_thing;
  if (!app) return;
  t_atom a[3];
  atom_setsym(a, gensym(zel::learning::helpover_document(x->module)));
  long n = 1;
  // A help name adds two atoms. Module "dsp" with help name "foo" sends
  // "kel~_operators.zelvig.xml", ps_ and foo; without a help name the document is sent alone.
  if (x->helpname && x->helpname != ps_) {
    atom_setsym(a + 1, ps_);
    atom_setsym(a + 2, x->helpname);
    n = 3;
  }
  defer_low(app, asMethod(showdocDeferred), ps_showdoc, (short)n, a);
}

void helpoverVis(t_helpover *x) { makeView(x); }
// The overlay does not outlive its pop-up: once the view is hidden, its free is queued.
void helpoverInvis(t_helpover *x, t_object *) { freeLater(x); }
t_atom_long helpoverIsvisible(t_helpover *x) {
  return ok(x->view) ? (t_atom_long)object_attr_getlong(x->view, ps_visible) : 0;
}
void helpoverLinkaction(t_helpover *x, void *, void *) { openDoc(x); }

// Drops the pointer to whatever is going away, so that neither makeView nor helpoverFree touches
// it afterwards. Losing the box or the patcher also ends the overlay.
t_zel_err helpoverNotify(t_helpover *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (x->freeing) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  if (msg == ps_free && from == x->box) {
    object_detach_byptr(x, from);
    x->box = nullptr;
    freeLater(x);
  } else if (msg == ps_free && from == x->patcher) {
    object_detach_byptr(x, from);
    // Has to precede the clearing below, since the button's object is reached through x->button.
    if (t_object *o = objOf(x->button)) object_detach_byptr(x, o);
    x->patcher = nullptr;
    x->button = x->markup = x->background = x->mark = nullptr;
    freeLater(x);
  } else if (msg == ps_free && from == x->view) {
    x->view = nullptr;
  } else if (msg == ps_modified && from && from == objOf(x->button)) {
    // Reached when the button's object reports a change. The test of from keeps a null sender from
    // matching the null that objOf gives when there is no button.
    openDoc(x);
  }
  return KERR_NONE;
}

// ---- the bubble

void *uiNew(t_symbol *, long argc, t_atom *argv) { return zel::learning::uibox::make<t_helpoverui>(g_ui, argc, argv); }

void uiFree(t_helpoverui *x) { jbox_free(&x->box.ob); }

// Fills the bubble with a vertical grey gradient, then outlines it. If the pattern cannot be
// created, only the outline is drawn.
void uiPaint(t_helpoverui *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = zel::learning::uibox::rectIn(&x->box.ob, view);
  const double W = r.width, H = r.height;
  // The path is built by a function because it is needed twice: filling uses it up, so the outline
  // needs a new one. The body begins at y = 16 and the arrow points up at the middle of the width.
  auto bubble = [&] {
    jgraphics_bubble(g, 0, 16, W, H - 16, 7, W / 2, 0, JGRAPHICS_BUBBLE_SIDE_TOP, 0.5, 16);
  };
  if (t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, H)) {
    // Pairs of position and grey level, from lighter at the top to darker at the bottom.
    const double stops[][2] = {{0, 0.42}, {0.5, 0.36}, {0.65, 0.26}, {1, 0.16}};
    for (const auto &s : stops) jgraphics_pattern_add_color_stop_rgba(p, s[0], s[1], s[1], s[1], 1);
    bubble();
    jgraphics_set_source(g, p);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
  }
  bubble();
  jgraphics_set_source_rgba(g, 0.25, 0.25, 0.25, 1);
  jgraphics_set_line_width(g, 1);
  jgraphics_stroke(g);
}

}  // namespace

namespace zel::learning {

// Counts at least two lines of description, adds one for the name above it, rounds to whole pixels
// and adds a fixed 36. With a line height of 13.25, 4 lines give 5 x 13.25 = 66.25, rounded to 66,
// so 102; 1 line counts as 2 and gives 40 + 36 = 76.
double helpover_popupheight(long lines, double lineheight) {
  if (lines < 2) lines = 2;
  return std::floor((double)(lines + 1) * lineheight + 0.5) + 36;
}

// Reduces a description to its character data by parsing it as XML: "a <b>bold</b> word" becomes
// "a bold word". Text without '<' or '&' skips the parser, and text that cannot be parsed comes
// back unchanged, so a caller must still escape the result before putting it into markup.
std::string helpover_strip_tags(const char *description) {
  const std::string text = description ? description : "";
  if (text.find('<') == std::string::npos && text.find('&') == std::string::npos) return text;
  // A document type could define entities that expand without bound.
  if (holdsDefinitions(text.c_str())) return text;
  auto *doc = static_cast<t_object *>(object_new(ps_nobox, gensym("xmltree_document")));
  if (!doc) return text;
  // XML allows a single root element, while a description may be bare text or several elements
  // side by side.
  const std::string wrapped = "<desc>" + text + "</desc>";
  std::string out = text;
  const auto err = (t_zel_err)(intptr_t)object_method(doc, gensym("readbuffer"), (void *)wrapped.c_str(),
                                                      (void *)(intptr_t)wrapped.size());
  if (err == KERR_NONE) {
    out.clear();
    if (auto *nodes = static_cast<t_linklist *>(object_method(doc, gensym("getelementsbytagname"), gensym("text")))) {
      const long n = (long)linklist_getsize(nodes);
      for (long i = 0; i < n; ++i) {
        auto *node = static_cast<t_xmltree_charnode *>(linklist_getindex(nodes, i));
        if (node && node->data) out += node->data;
      }
      // Discards only the list; its nodes belong to the document, which is freed below after their
      // text has been appended to out.
      linklist_chuck(nodes);
    }
  }
  freeobject(doc);
  return out;
}

// Puts the name as a link above the description. Both are escaped, so characters in them cannot be
// read as markup, and the result is held to kMarkupBytes.
std::string helpover_markuptext(const char *name, const char *description) {
  std::string s = "<a href=\"doc\" title=\"" + escaped(str_tr("Open Operator Documentation")) + "\">" +
                  escaped(name ? name : "") + "</a><br /><br />" + escaped(helpover_strip_tags(description)) +
                  "<br />";
  if (s.size() <= kMarkupBytes) return s;
  // s[end] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves back: a
  // three-byte character at 4094 to 4096 moves it from 4095 to 4094, and the character is dropped
  // whole.
  size_t end = kMarkupBytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  // Never inside an entity or a tag.
  const size_t amp = s.rfind('&', end - 1), semi = s.rfind(';', end - 1);
  // An '&' with no ';' after it in the kept part is an entity cut short, so a tail such as "&am"
  // goes entirely.
  if (amp != std::string::npos && (semi == std::string::npos || semi < amp)) end = amp;
  const size_t open = s.rfind('<', end - 1), close = s.rfind('>', end - 1);
  // The same for a tag: a '<' that has no later '>' is removed together with what follows it.
  if (open != std::string::npos && (close == std::string::npos || close < open)) end = open;
  s.resize(end);
  return s;
}

// Symbols are unique per name, so comparing pointers is enough. Any other module, "common"
// included, gets the common document.
const char *helpover_document(t_symbol *module) {
  if (module == gensym("rvx")) return "kel_ruvex_operators.zelvig.xml";
  if (module == gensym("dsp")) return "kel~_operators.zelvig.xml";
  return "kel_common_operators.zelvig.xml";
}

// The class name is checked before the cast because helpoverNew can also hand out a help patcher,
// which has a different layout.
t_object *helpover_view(t_object *overlay) {
  return overlay && object_classname(overlay) == gensym("helpover") ? reinterpret_cast<t_helpover *>(overlay)->view
                                                                    : nullptr;
}

// Finds a piece of the overlay by name. Null stands for an unknown name as well as for a piece
// that does not exist at the moment.
t_object *helpover_part(t_object *overlay, const char *part) {
  if (!overlay || object_classname(overlay) != gensym("helpover") || !part) return nullptr;
  auto *x = reinterpret_cast<t_helpover *>(overlay);
  const std::pair<const char *, t_object *> parts[] = {{"patcher", x->patcher},       {"markup", x->markup},
                                                       {"button", x->button},         {"background", x->background},
                                                       {"mark", x->mark}};
  for (auto &p : parts)
    if (!std::strcmp(p.first, part)) return p.second;
  return nullptr;
}

}  // namespace zel::learning

// Registers both classes once; later calls return at the first line. helpoverui must be registered
// before an overlay is made, since makePatcher creates its background by that class name.
extern "C" void helpover_initclass(void) {
  if (g_class) return;
  // The documentation button and the "i" mark.
  outside_leastforms_initclass();
  t_class *c = class_new("helpover", asMethod(helpoverNew), asMethod(helpoverFree), sizeof(t_helpover), nullptr,
                         atomtype_cant, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  class_addmethod(c, asMethod(helpoverVis), "vis", 0);
  cant(helpoverInvis, "patcherview_invis");
  cant(helpoverIsvisible, "isvisible");
  cant(helpoverNotify, "notify");
  // Must keep the name that makePatcher sets as the markup's listener message, or link clicks no
  // longer arrive.
  cant(helpoverLinkaction, "linkaction");
  class_register(ps_nobox, c);
  g_class = c;

  t_class *u = class_new("helpoverui", asMethod(uiNew), asMethod(uiFree), sizeof(t_helpoverui), nullptr,
                         atomtype_gimme, 0);
  u->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(u, 0);
  auto ucant = [u](auto f, const char *name) { class_addmethod(u, asMethod(f), name, atomtype_cant, 0); };
  ucant(uiPaint, "paint");
  ucant(jbox_notify, "notify");
  uibox_setdefaultsize(u, 200, 100);
  // Registered among the boxes, unlike the overlay itself, because it is created as a box inside a
  // patcher.
  class_register(ps_box, u);
  g_ui = u;
}
