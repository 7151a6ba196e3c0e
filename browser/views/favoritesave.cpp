// "favoritesave": the client the save-by-name bar of a patcher window asks
// while it saves the view's selection as a named snippet. It proposes the
// name, answers the bar's texts, saves on return and frees itself on
// "cleanup", the one message every client hears last. A client asked for
// within a second of a bar disappearing is refused, so a bar never
// reopens under the fading one.
#include "browser/views/favoritesave.h"
#include "browser/views/favoritesave_testing.h"

#include <cstdio>

#include <juce_core/juce_core.h>

#include "patcherframe/PatcherFrameComponent.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jmenu.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/snippet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/external.h"

namespace {

using zel::asMethod;

// A new bar waits this long after the last one disappeared.
constexpr t_atom_long kReopenMs = 1000;
// "snippet-" + a class name + the serial.
constexpr size_t kNameBytes = 512;

struct t_favoritesave {
  t_object ob;
  t_object *view;
  t_symbol *command;
  long count;
  t_object *first;  // the first selected box
  t_atom_long snippetid;
  long saved;  // the last save's result, -1 before one
};

t_class *g_class = nullptr;
t_atom_long g_snipserial = 1;
t_atom_long g_disappeartime = 0;

t_atom_long systemMs() { return (t_atom_long)juce::Time::currentTimeMillis(); }
t_atom_long (*g_clock)() = systemMs;
t_atom_long nowMs() { return g_clock(); }

t_object *firstBox(long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_obj) return nullptr;
  return static_cast<t_object *>(atom_getobj(atoms));
}

void *favoritesaveNew(t_object *view, PatcherFrameComponent *frame, t_symbol *command, long count, t_atom *atoms) {
  if (nowMs() - g_disappeartime < kReopenMs) return nullptr;
  auto *x = static_cast<t_favoritesave *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->view = view;
  x->command = command;
  x->count = count;
  x->first = firstBox(count, atoms);
  x->snippetid = -1;
  x->saved = -1;
  if (frame) frame->showSaveByName(&x->ob);
  return x;
}

// A new block the bar frees.
void getText(t_favoritesave *x, char **text) {
  if (!text) return;
  t_symbol *name = ps_;
  if (x->first) {
    t_object *held = jbox_get_object(x->first);
    name = object_classname(held ? held : x->first);
  }
  *text = static_cast<char *>(sysmem_newptr((long)kNameBytes));
  if (*text) std::snprintf(*text, kNameBytes, "snippet-%s%.3ld", name->s_name, (long)g_snipserial);
}

void getCmd(t_favoritesave *x, t_symbol **command) {
  if (command) *command = x->command;
}

void getCount(t_favoritesave *x, long *count) {
  if (count) *count = x->count;
}

void returnKey(t_favoritesave *x, const char *text) {
  x->saved = patcherview_savesnippetwithname(x->view, gensym(text ? text : ""), &x->snippetid);
  ++g_snipserial;
}

void focusLost(t_favoritesave *, const char *) {}

const char *descriptionString(t_favoritesave *) { return str_tr("Save Snippet"); }
// A save that failed is not reported as one that worked: the bar then shows
// the text it uses for a cancel.
const char *successString(t_favoritesave *x) { return str_tr(x->saved == 0 ? "Snippet Saved!" : "Save cancelled"); }

void editClicked(t_favoritesave *x) {
  if (x->snippetid != -1) snippet_showbrowserforid(x->snippetid);
}

void disappearTime(t_favoritesave *, t_atom_long ms) { g_disappeartime = ms; }

void cleanup(t_favoritesave *x) {
  if (x->command) jmenu_command_setstate(x->command, 0);
  if (x->view && zgetfn(x->view, ps_commandupdate)) object_method(x->view, ps_commandupdate);
  freeobject(&x->ob);
}

void notify(t_favoritesave *) {}

}  // namespace

void favoritesave_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("favoritesave", asMethod(favoritesaveNew), nullptr, sizeof(t_favoritesave), nullptr,
                         atomtype_cant, 0);
  if (!c) return;
  const struct {
    method m;
    const char *name;
  } methods[] = {{asMethod(getText), "gettext"},
                 {asMethod(getCmd), "getcmd"},
                 {asMethod(getCount), "getcount"},
                 {asMethod(returnKey), "savebynamereturnkey"},
                 {asMethod(focusLost), "savebynamefocuslost"},
                 {asMethod(descriptionString), "savebynamedescriptionstring"},
                 {asMethod(successString), "savebynamesuccessstring"},
                 {asMethod(editClicked), "editclicked"},
                 {asMethod(disappearTime), "disappeartime"},
                 {asMethod(cleanup), "cleanup"},
                 {asMethod(notify), "notify"}};
  for (const auto &m : methods) class_addmethod(c, m.m, m.name, atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

void favoritesave_setclockfortests(t_atom_long (*now)()) { g_clock = now ? now : systemMs; }

void favoritesave_setserialfortests(t_atom_long serial, t_atom_long disappeartime) {
  g_snipserial = serial;
  g_disappeartime = disappeartime;
}
