// Boxes made at a drop point through the editing controller: the drag
// object lives in the toolkit, the controller above it, so these are here.
#include <cmath>
#include <cstring>
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "zel/host/jdrag.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace {

// Halves away from zero, as the patcher's integer coordinates want.
double roundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Returns false when there is no app object or when it lacks the attribute, so callers need no
// checks of their own.
bool autoWidths() {
  t_object *app = ps_zel->s_thing;
  return app && object_attr_get(app, ps_autofixwidth) && object_attr_getlong(app, ps_autofixwidth);
}

// Only the class name goes through the "@key value" format. The text is appended as a string
// afterwards, so an "@" inside it can't be read as another key. The caller frees the result.
t_dictionary *textDictionary(const char *classname, const std::string &text) {
  t_dictionary *d = dictionary_sprintf("@zelclass %s", classname);
  if (d) dictionary_appendstring(d, ps_text, text.c_str());
  return d;
}

}  // namespace

extern "C" {

// Adds a position to the caller's dictionary but doesn't free it; jdrag_createnewobj and
// jdrag_createmessage free theirs after the call.
t_object *jdrag_createobject_flags(_jdrag *drag, t_object *view, t_dictionary *d, long index, long flags) {
  if (!drag || !view || !d) return nullptr;
  t_object *patcher = patcherview_get_patcher(view);
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (!controller) return nullptr;
  // Staggers the objects of one drop so they don't cover each other: index 2 lands 50 to the right
  // and 50 down.
  const double offset = 25.0 * (double)index;
  double x = drag->location[0] + offset, y = drag->location[1] + offset;
  t_rect r = {0, 0, 0, 0};
  if (drag->boxlocation && jbox_get_rect_for_view(drag->boxlocation, view, &r) == KERR_NONE) {
    // Above the box the drop concerns.
    x = r.x + offset;
    y = r.y + offset - 40.0;
    flags |= 0x21;
  } else {
    flags |= 0x1;
  }
  // The box location counts for one call. Later calls on this drag place their objects from the
  // drop location unless it is set again.
  drag->boxlocation = nullptr;
  jpatchercontroller_setpatcherview(controller, view);
  // A dictionary that brings its own rectangle keeps it, and the position worked out above goes
  // unused.
  if (!dictionary_hasentry(d, ps_patching_rect)) {
    if (object_attr_getlong(patcher, ps_integercoordinates)) {
      x = roundAway(x);
      y = roundAway(y);
    }
    t_atom pos[2];
    atom_setfloat(pos, x);
    atom_setfloat(pos + 1, y);
    dictionary_appendatoms(d, ps_patching_position, 2, pos);
  }
  if (drag->selectdropped) flags |= 0x810;
  // The transaction stays open until the drag item has been told of the new object, so changes it
  // makes in response belong to the same step as the creation.
  jpatchercontroller_begintransaction_localized(controller, ps_insertobject);
  t_object *made = jpatchercontroller_createobject(controller, d, flags);
  // Clears the view set above, whether or not the creation worked, so the controller doesn't hold
  // on to it.
  jpatchercontroller_setpatcherview(controller, nullptr);
  if (made)
    if (t_object *item = jdrag_getobject(drag, index))
      if (object_getmethod(item, ps_dragobjectcreated)) object_method(item, ps_dragobjectcreated, made);
  jpatchercontroller_endtransaction(controller);
  return made;
}

t_object *jdrag_createobject(_jdrag *drag, t_object *view, t_dictionary *d, long index) {
  return jdrag_createobject_flags(drag, view, d, index, 0);
}

t_object *jdrag_createnewobj(_jdrag *drag, t_object *view, const char *classname, const char *args, long index) {
  if (!classname) return nullptr;
  std::string text = classname;
  text += " ";
  text += args ? args : "";
  t_dictionary *d = textDictionary("newobj", text);
  if (!d) return nullptr;
  long flags = autoWidths() ? 8 : 0;
  // A registered class with a "defaultvisibility" method drops the automatic width flag, even when
  // the app setting is on.
  if (t_class *c = class_findbyname(ps_box, gensym(classname)))
    if (class_method(c, ps_defaultvisibility)) flags = 0;
  t_object *made = jdrag_createobject_flags(drag, view, d, index, flags);
  freeobject(reinterpret_cast<t_object *>(d));
  return made;
}

t_object *jdrag_createmessage(_jdrag *drag, t_object *view, t_symbol *selector, long argc, t_atom *argv,
                              long index) {
  if (!selector) return nullptr;
  std::string text = selector->s_name;
  text += " ";
  char *rest = nullptr;
  long size = 0;
  // With no arguments, or when they can't be turned into text, the message is the selector and a
  // blank. Selector "set" with 1 and 2 gives "set 1 2".
  if (argc > 0 && argv && atom_gettext(argc, argv, &size, &rest, 64) == KERR_NONE && rest) text += rest;
  sysmem_freeptr(rest);
  t_dictionary *d = textDictionary("message", text);
  if (!d) return nullptr;
  t_object *made = jdrag_createobject_flags(drag, view, d, index, 0);
  freeobject(reinterpret_cast<t_object *>(d));
  return made;
}

}  // extern "C"
