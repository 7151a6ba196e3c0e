// Least forms the box views need of parts not built yet; see
// patcherview_neighbours_internal.h.
#include <algorithm>
#include <unordered_map>

#include "zel/host/jgraphics.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PostCircularMenu.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/patcherview.h"
#include "zel/atom.h"
#include "zel/object_attr.h"
#include "zel/class.h"
#include "zel/object_register.h"
#include "uikit/keycodes.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::patcherview::neighbours {

// Any one of the three conditions is enough. A null box rules out only the second, so a locked
// canvas answers true for empty space as well.
bool canvas_mouse_operated(PatcherComponent &canvas, BoxComponent *box) {
  t_object *view = canvas.getView();
  return canvas.getLocked() || (box && canvas.getCurrentUseBox() == box) ||
         (view && object_attr_getchar(view, ps_unlockedinteraction));
}

// Answers true only when the object has the method and that method returns nonzero. A false
// therefore leaves the key free for the caller to use otherwise.
bool canvas_send_key(PatcherComponent &canvas, t_object *object, const juce::KeyPress &key, t_symbol *selector) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, long, long)>(object, selector, &self);
  if (!fn) return false;
  t_object *view = canvas.getView();
  // The begin and end notices bracket the call and name the object the key was meant for, not the
  // one whose method runs. The end notice follows whether or not the key was handled; without a
  // view neither is sent, and the method gets a null view.
  if (view) object_notify(view, ps_keymessage_begin, object);
  const long code = zel_keycode_from_juce_keycode(key.getKeyCode());
  const long mods = zel::uikit::zel_modifiers_from_keypress(key);
  const long character = zel::uikit::zel_character_from_juce_keypress(key);
  const bool handled = fn(self, view, code, mods, character) != 0;
  if (view) object_notify(view, ps_keymessage_end, object);
  return handled;
}

// Far edges are exclusive. In a box 100 wide, x of 0 up to but not including 3 and x of 97 up to
// 100 are on the frame, while 50 is not unless y is near an edge. A box 6 or less in either
// direction is all frame.
bool canvas_hover_on_frame(PatcherComponent &canvas, BoxComponent *box, const juce::MouseEvent &e) {
  if (!box) return false;
  const auto p = box->boxCoordinates(e);
  const t_rect r = box->getBoxRect();
  (void)canvas;
  const double zone = 3;
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < r.width && p.y < r.height;
  return inside && (p.x < zone || p.y < zone || p.x >= r.width - zone || p.y >= r.height - zone);
}

}  // namespace zel::patcherview::neighbours
