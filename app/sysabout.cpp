// The about window. Its patcher is made each time it is asked for after the
// last one was closed; the holder hears the patcher's "free" and forgets it.
// A box whose class is not built is left out (a placeholder would post an
// error and show a missing class); while the text box class is missing the
// program's name and version are shown by a label over the canvas.

#include "app/sysabout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "app/leastforms.h"
#include "uikit/contrast.h"
#include "zel/host/owner_methods.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_script.h"
#include "zel/zel.h"
#include "zel_version.h"

namespace {

using zel::asMethod;

struct t_sysabout {
  t_object ob;
  t_object *patcher;
  juce::Label *versionLabel;  // owned; only while "comment" is not built
};

// Where the version text stands: the version comment's rectangle.
constexpr int kVersionX = 8, kVersionY = 0, kVersionWidth = 476, kVersionHeight = 20;

t_class *g_class = nullptr;
t_sysabout *g_holder = nullptr;

const char *systemFont() {
  t_symbol *font = interface_preferences_getsystemfontname();
  return font && font->s_name[0] ? font->s_name : "Arial";
}

void sendWords(t_object *patcher, const char *message, const char *word) {
  t_atom a;
  atom_setsym(&a, gensym(word));
  object_method_typed(patcher, gensym(message), 1, &a, nullptr);
}

// Hidden cord from the button to the message box, through the patcher's
// scripting.
void connectHidden(t_object *patcher) {
  t_atom a[6];
  atom_setsym(&a[0], ps_hidden);
  atom_setsym(&a[1], ps_connect);
  atom_setsym(&a[2], ps_about_tb);
  atom_setlong(&a[3], 0);
  atom_setsym(&a[4], ps_about_mm);
  atom_setlong(&a[5], 0);
  object_method_typed(patcher, ps_script, 6, a, nullptr);
}

bool classBuilt(const char *name) { return class_findbyname(ps_box, gensym(name)) != nullptr; }

void addBoxes(t_object *p) {
  const char *font = systemFont();
  if (classBuilt("comment"))
    newobject_sprintf(p,
                    "@zelclass comment @patching_rect 8 0 220 12 @fixwidth 1 @text \"%s\" "
                    "@textcolor .8 .8 .8 1. @fontsize 11 @bgcolor 1. 1. 1. 0. @fontname %s",
                    ZEL_VERSION_TEXT, font);
  if (classBuilt("textbutton"))
    newobject_sprintf(p,
                    "@zelclass textbutton @varname about_tb @patching_rect 257. 0. 227. 20. "
                    "@text \"Copy support information to clipboard\" @bgcolor 1. 1. 1. 0. "
                    "@textoncolor 0.8 0.89 0.9 1 @fontname %s",
                    font);
  if (classBuilt("message"))
    newobject_sprintf(p,
                    "@zelclass message @varname about_mm @hidden 1 @patching_rect 301. 239. 180. 32. "
                    "@text \";zel copysupportinfotoclipboard\"");
  if (jpatcher_getnamedbox(p, ps_about_tb) && jpatcher_getnamedbox(p, ps_about_mm)) connectHidden(p);
  if (classBuilt("comment"))
    newobject_sprintf(p,
                    "@zelclass comment @patching_rect 24 364 464 60 @fontsize 11 @textcolor .8 .8 .8 1. "
                    "@text \"Zel: a visual programming environment for music, audio, video and "
                    "interactive media. Build programs by joining boxes with patch cords.\"");
  if (classBuilt("svgcolor"))
    newobject_sprintf(p,
                    "@zelclass svgcolor @patching_rect 0. 0. 492. 444. @filename aboutbox.svg @draggable 0 "
                    "@freesize 1");
}

t_object *makePatcher(t_sysabout *holder) {
  t_rect display{0, 0, 0, 0};
  jmonitor_getdisplayrect(0, 0, &display);
  t_dictionary *d = dictionary_sprintf("%s", zel::app::about::patcherText(display).c_str());
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setsym(p, ps_title, ps_);
  object_attr_setlong(p, ps_noedit, 1);
  t_atom flags[2];
  atom_setsym(&flags[0], ps_flags);
  for (const char *flag : {"nozoom", "nominimize", "nogrow"}) {
    atom_setsym(&flags[1], gensym(flag));
    object_method_typed(p, ps_window, 2, flags, nullptr);
  }
  sendWords(p, "window", "exec");
  if (object_attach_byptr(holder, p) != KERR_NONE) {
    object_register(ps_nobox, symbol_unique(), p);
    object_attach_byptr(holder, p);
  }
  addBoxes(p);
  return p;
}

// The program's name and version over the canvas, when no text box can
// show them.
void showVersionLabel(t_sysabout *x, t_object *p) {
  if (classBuilt("comment") || x->versionLabel) return;
  t_object *view = jpatcher_get_firstview(p);
  juce::Component *content = nullptr;
  if (view && zgetfn(view, ps_patchercontentcomponent)) object_method(view, ps_patchercontentcomponent, &content);
  if (!content) return;
  auto *label = new juce::Label("version", "Zel " + juce::String::fromUTF8(ZEL_VERSION_TEXT));
  label->setFont(juce::Font(13.f));
  label->setBounds(kVersionX, kVersionY, kVersionWidth, kVersionHeight);
  label->setInterceptsMouseClicks(false, false);
  content->addAndMakeVisible(label);
  // The comment's light grey was made for the dark picture behind it.
  label->setColour(juce::Label::textColourId,
                   zel::uikit::readableOn(juce::Colour(0xffcccccc), zel::uikit::backdropOf(*label)));
  x->versionLabel = label;
}

void dropVersionLabel(t_sysabout *x) {
  delete x->versionLabel;
  x->versionLabel = nullptr;
}

void *sysabout_new(void) {
  auto *x = static_cast<t_sysabout *>(object_alloc(g_class));
  if (x) {
    x->patcher = nullptr;
    x->versionLabel = nullptr;
  }
  return x;
}

void sysabout_free(t_sysabout *x) {
  dropVersionLabel(x);
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  if (g_holder == x) g_holder = nullptr;
}

t_zel_err sysabout_notify(t_sysabout *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == ps_free && sender == x->patcher) {
    dropVersionLabel(x);
    x->patcher = nullptr;
  }
  return KERR_NONE;
}

// Every menu command stays available while the about window is in front.
long sysabout_updatecommand(t_sysabout *x, t_symbol *command, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(x, command);
}

void registerClass() {
  if (g_class) return;
  t_class *c = class_new("sysabout", asMethod(sysabout_new), asMethod(sysabout_free), sizeof(t_sysabout), nullptr, 0);
  class_addmethod(c, asMethod(sysabout_notify), "notify", atomtype_cant, 0);
  zel::class_addupdatecommand(c, sysabout_updatecommand);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace

namespace zel::app::about {

t_rect windowRect(const t_rect &display) {
  return t_rect{display.x + display.width / 2 - 246, display.y + display.height / 2 - 222, 492, 444};
}

std::string patcherText(const t_rect &display) {
  const t_rect r = windowRect(display);
  char text[256];
  std::snprintf(text, sizeof text, "@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"", r.x, r.y,
                r.width, r.height);
  return text;
}

t_object *heldPatcher() { return g_holder ? g_holder->patcher : nullptr; }

juce::Label *versionLabel() { return g_holder ? g_holder->versionLabel : nullptr; }

void release() {
  if (g_holder) freeobject(&g_holder->ob);
  g_holder = nullptr;
}

}  // namespace zel::app::about

extern "C" t_object *sysabout_show(void) {
  if (!g_holder) {
    registerClass();
    g_holder = static_cast<t_sysabout *>(object_new(ps_nobox, ps_sysabout));
    if (!g_holder) return nullptr;
  }
  if (!g_holder->patcher) g_holder->patcher = makePatcher(g_holder);
  if (t_object *p = g_holder->patcher) {
    object_method(p, ps_vis);
    if (t_object *view = jpatcher_get_firstview(p)) object_attr_setobj(view, ps_owner, &g_holder->ob);
    showVersionLabel(g_holder, p);
  }
  return &g_holder->ob;
}
