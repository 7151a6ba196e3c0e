// What the canvas takes from the built parts around it; see
// patcherview_links_internal.h.
#include "patcherview/patcherview_links_internal.h"

#include "patcherview/patcherview_testing.h"
#include "zel/host/jgraphics.h"
#include "zel/host/patcher_access.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/linklist.h"
#include "zel/simpleprefs.h"

namespace zel::patcherview::links {

namespace {
// Can only add to the real state: true makes every canvas count as moving, while false leaves the
// answer to the canvas itself.
bool g_moving = false;
}  // namespace

bool canvas_moving_or_sizing(PatcherComponent &canvas) {
  return g_moving || canvas.isMovingBoxes() || canvas.isSizingBoxes();
}
void set_canvas_moving_for_testing(bool moving) { g_moving = moving; }

// Answers a copy of the list, so a caller may reorder or delete boxes while going through it. The
// pointers are not owned and go stale when a box is freed.
std::vector<t_object *> patcher_boxes(t_object *patcher) {
  std::vector<t_object *> out;
  t_linklist *boxes = zel::patcher::boxesOf(patcher);
  if (!boxes) return out;
  // The plus turns the lambda into a plain function pointer, which asMethod can then cast; this
  // works only as long as the lambda captures nothing. The list hands the vector's address to each
  // call.
  linklist_funall(
      boxes, zel::asMethod(+[](t_object *box, std::vector<t_object *> *v) { v->push_back(box); }), &out);
  return out;
}

// A snapshot like that of patcher_boxes: cords deleted during a caller's walk leave stale pointers
// in it.
std::vector<t_object *> patcher_lines(t_object *patcher) {
  std::vector<t_object *> out;
  t_linklist *lines = zel::patcher::linesOf(patcher);
  if (!lines) return out;
  linklist_funall(
      lines, zel::asMethod(+[](t_object *cord, std::vector<t_object *> *v) { v->push_back(cord); }), &out);
  return out;
}

// The patcher's look-up by atom, with scripting names first: the canvas's
// callers name boxes by scripting name as well as by id.
t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom) {
  if (!patcher || !atom) return nullptr;
  // When a symbol is one box's scripting name and another box's id, the scripting name wins.
  if (atom->a_type == atomtype_sym)
    if (t_object *named = jpatcher_getnamedbox(patcher, atom_getsym(atom))) return named;
  // The leading colons are needed: without them this function would call itself without end.
  return ::jpatcher_boxfromatom(patcher, atom);
}

// Takes only red, green and blue from the table; the alpha is fixed at 100 of 255, about 39
// percent, whatever the entry holds.
juce::Colour freeze_colour() {
  const t_jrgba c = trelo_default_color_rgba(42);
  // Clamped before scaling so that an out-of-range component cannot wrap around in a byte: 0.2
  // gives 51, and 1.3 gives 255.
  auto byte = [](double v) { return (juce::uint8)juce::roundToInt(juce::jlimit(0.0, 1.0, v) * 255.0); };
  return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), (juce::uint8)100);
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *category,
                             method get, method set) {
  return interface_preferences_define(name, type, label, "", category, 0, get, set, 0);
}

// The canvas argument is not used. The frame comes from a plain new, so the caller has to see to
// its deletion.
PatcherFrameComponent *frame_new(t_object *view, PatcherComponent *) { return new PatcherFrameComponent(view); }

// Null also when the active component is of another class, hence the dynamic cast.
PatcherComponent *frame_getActivePatcherComponent(PatcherFrameComponent *frame) {
  return frame ? dynamic_cast<PatcherComponent *>(frame->getActivePatcherComponent()) : nullptr;
}

void frame_updateTabs(PatcherFrameComponent *frame) {
  if (frame) frame->updateTabs();
}

void frame_updateObtrusiveErrors(PatcherFrameComponent *frame) {
  if (frame) frame->updateObtrusiveErrors();
}

void frame_setToolbarMode(PatcherFrameComponent *frame, int mode) {
  if (frame) frame->setToolbarMode(mode, true);
}

void frame_toolbarsChanged(PatcherFrameComponent *frame) {
  if (!frame) return;
  for (PatcherToolbarComponent *t :
       {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar()})
    t->toolbarChanged();
}

t_object *frame_shownview(PatcherFrameComponent *frame) { return frame ? frame->getCurrentTabPatcherView() : nullptr; }

// Takes the first text that is not empty. With no title, a file name "one" and a name "two", the
// answer is "one" and not explicit. Anything that is not a patcher gives an empty text.
WindowTitle patcher_windowtitle(t_object *patcher) {
  if (!zel::patcher::isPatcher(patcher)) return {"", false};
  // Makes a null symbol and an empty one look alike, so each step needs only one test.
  auto text = [](t_symbol *s) { return s && s->s_name[0] ? std::string(s->s_name) : std::string(); };
  if (!text(jpatcher_get_title(patcher)).empty()) return {text(jpatcher_get_title(patcher)), true};
  if (!text(zel::patcher::fileNameOf(patcher)).empty()) return {text(zel::patcher::fileNameOf(patcher)), false};
  return {text(jpatcher_get_name(patcher)), false};
}

t_object *jpatcher_getassoc(t_object *patcher) {
  return zel::patcher::assocOf(patcher);
}

// The delta is signed: each view counted in has to be counted out again with the opposite sign, or
// the count drifts.
void patcher_visibleviews_add(t_object *patcher, int delta) {
  zel::patcher::addVisibleViews(patcher, delta);
}

long patcher_visibleviews(t_object *patcher) {
  return zel::patcher::visibleViews(patcher);
}

// Null has three causes: the patcher has no list, the view is not in it, or the view is the last
// one and the index after it is past the end.
t_object *next_view(t_object *patcher, t_object *view) {
  t_linklist *views = zel::patcher::viewsOf(patcher);
  if (!views) return nullptr;
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(views, i)); ++i)
    if (v == view) return static_cast<t_object *>(linklist_getindex(views, i + 1));
  return nullptr;
}

t_atom_long simplepref_long(const char *name, t_atom_long fallback) {
  t_dictionary *d = simpleprefs_dictionary();
  t_atom_long v = fallback;
  // The fallback is put back on failure, so the answer does not depend on what a failed look-up
  // leaves in v.
  if (d && dictionary_getlong(d, gensym(name), &v) != KERR_NONE) v = fallback;
  return v;
}

// Callers walk a copy, so a listener may remove itself from within its own call without upsetting
// the walk.
std::vector<t_object *> jpatcher_boxlisteners(t_object *patcher) {
  std::vector<t_object *> out;
  t_linklist *listeners = zel::patcher::boxListenersOf(patcher);
  if (!listeners) return out;
  for (long i = 0, n = (long)linklist_getsize(listeners); i < n; ++i)
    out.push_back(static_cast<t_object *>(linklist_getindex(listeners, i)));
  return out;
}

// Hands out the variable itself, so assigning to the result changes the limit for the whole
// process: max_buffer_to_image_size() = 8192 is how it is set.
int &max_buffer_to_image_size() {
  static int limit = 4096;
  return limit;
}

// The calls below accept a null controller, so a caller can pass on the result untested.
t_object *drawercontroller_new(t_object *view) {
  return static_cast<t_object *>(object_new(ps_nobox, gensym("drawercontroller"), view));
}

namespace {
// Asks for the method first, so a controller that lacks the message is left alone.
void sendController(t_object *controller, t_symbol *message) {
  if (controller && zgetfn(controller, message)) object_method(controller, message);
}
}  // namespace

// Null means that no tab is named, be it for want of a controller, of the method or of an answer.
t_symbol *drawercontroller_defaulttab(t_object *controller) {
  if (!controller || !zgetfn(controller, ps_defaulttab)) return nullptr;
  return static_cast<t_symbol *>(object_method(controller, ps_defaulttab));
}

void drawercontroller_clicked(t_object *controller, t_symbol *title) {
  if (controller && title && zgetfn(controller, ps_clicked)) object_method(controller, ps_clicked, title);
}

void drawercontroller_reference(t_object *controller) { sendController(controller, ps_reference); }
void drawercontroller_mappings(t_object *controller) { sendController(controller, ps_mappings); }
void drawercontroller_search(t_object *controller) { sendController(controller, gensym("search")); }

}  // namespace zel::patcherview::links
