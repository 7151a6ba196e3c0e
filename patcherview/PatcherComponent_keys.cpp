// Keys typed into the canvas: selecting, moving and deleting boxes,
// starting text editing, Escape, the view's key delegate, and the keys held
// down that the kernel's key objects hear about (once per window: only the
// outermost canvas reports them). Also beginning and ending the text edit of
// a box. Message thread only.
#include <algorithm>
#include <vector>

#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/patcherview_internal.h"
#include "uikit/keycodes.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/keyobjects.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/jpatcher_names.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

namespace {

class ContentKeyForwarder : public juce::KeyListener {
 public:
  explicit ContentKeyForwarder(PatcherComponent &canvas) : canvas_(canvas) {}
  bool keyPressed(const juce::KeyPress &key, juce::Component *) override {
    return canvas_.keyPressedFromContentComponent(key);
  }
  bool keyStateChanged(bool isDown, juce::Component *) override {
    return canvas_.keyStateChangedFromContentComponent(isDown);
  }

 private:
  PatcherComponent &canvas_;
};

// A key reported to the kernel as down and not yet as up, with the canvas
// that reported it.
struct HeldKey {
  juce::KeyPress key;
  PatcherComponent *canvas;
};

std::vector<HeldKey> &held() {
  static std::vector<HeldKey> keys;
  return keys;
}

long kernelCode(const juce::KeyPress &k) { return zel_keycode_from_juce_keycode(k.getKeyCode()); }
long kernelMods(const juce::KeyPress &k) { return zel::uikit::zel_modifiers_from_keypress(k); }
long kernelChar(const juce::KeyPress &k) { return zel::uikit::zel_character_from_juce_keypress(k); }

void reportUp(const juce::KeyPress &k) {
  zel_unicodekeyup(kernelChar(k), k.getNativeKeyCode(), kernelMods(k), kernelCode(k));
}

bool isArrow(int code) {
  return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ||
         code == juce::KeyPress::rightKey;
}

// The patcher's order of cords by extent, leftmost end first.
void sortCords(t_object *patcher, std::vector<t_object *> &cords) {
  std::vector<t_atom> atoms(cords.size());
  for (size_t i = 0; i < cords.size(); ++i) atom_setobj(&atoms[i], cords[i]);
  jpatcher_sortlines(patcher, (long)atoms.size(), atoms.data());
  for (size_t i = 0; i < cords.size(); ++i) cords[i] = static_cast<t_object *>(atom_getobj(&atoms[i]));
}

bool isOutermost(PatcherComponent &c) {
  return c.findParentComponentOfClass<PatcherComponent>() == nullptr;
}

}  // namespace

// Option with an arrow walks from a box to its cords and along them.
bool PatcherComponent::walkCords(int code) {
  const bool up = code == juce::KeyPress::upKey, down = code == juce::KeyPress::downKey;
  auto cordsOf = [&](t_object *box, bool outlets) {
    std::vector<t_object *> out;
    t_atom a;
    atom_setobj(&a, box);
    long n = 0;
    t_atom *av = nullptr;
    if ((outlets ? jpatcher_getoutletlines : jpatcher_getinletlines)(patcher_, 1, &a, &n, &av) == KERR_NONE)
      for (long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(&av[i])));
    sysmem_freeptr(av);
    return out;
  };
  auto selectCord = [&](t_object *cord) {
    t_atom a;
    atom_setobj(&a, cord);
    selectedBoxes_.deselectAll();
    setSelectedLines(1, &a);
  };
  auto selectBox = [&](t_object *box) {
    t_atom a;
    atom_setobj(&a, box);
    selectedLines_.deselectAll();
    setSelectedBoxes(1, &a);
  };
  if (selectedBoxes_.getNumSelected() == 1) {
    if (up || down) {
      auto cords = cordsOf(selectedBoxes_.getSelectedItem(0)->getObject(), down);
      if (!cords.empty()) {
        sortCords(patcher_, cords);
        selectCord(cords.front());
      }
    }
    return true;
  }
  if (selectedLines_.getNumSelected() != 1) return false;
  t_object *cord = selectedLines_.getSelectedItem(0)->getObject();
  t_object *from = jpatchline_get_box1(cord), *to = jpatchline_get_box2(cord);
  if (up || down) {
    if (t_object *b = up ? from : to) selectBox(b);
    return true;
  }
  std::vector<t_object *> around = from ? cordsOf(from, true) : std::vector<t_object *>{};
  if (to)
    for (t_object *c : cordsOf(to, false))
      if (std::find(around.begin(), around.end(), c) == around.end()) around.push_back(c);
  sortCords(patcher_, around);
  auto it = std::find(around.begin(), around.end(), cord);
  if (it == around.end()) return true;
  if (code == juce::KeyPress::leftKey && it != around.begin()) selectCord(*(it - 1));
  if (code == juce::KeyPress::rightKey && it + 1 != around.end()) selectCord(*(it + 1));
  return true;
}

void PatcherComponent::installKeyForwarding() {
  keyForwarder_ = std::make_unique<ContentKeyForwarder>(*this);
  content_->addKeyListener(keyForwarder_.get());
}

void PatcherComponent::releaseHeldKeys() {
  auto &h = held();
  for (size_t i = h.size(); i-- > 0;)
    if (h[i].canvas == this) {
      const juce::KeyPress k = h[i].key;
      h.erase(h.begin() + (long)i);
      reportUp(k);
    }
}

bool PatcherComponent::sendKeyMessageToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector) {
  return object && nb::canvas_send_key(*this, object, key, selector);
}

namespace {

// Command with an arrow selects the next box that way, or the first box
// when none is selected; false when there is none.
bool selectBoxToward(PatcherComponent &c, int code) {
  const long direction = code == juce::KeyPress::upKey     ? 1
                         : code == juce::KeyPress::downKey ? 2
                         : code == juce::KeyPress::leftKey ? 3
                                                           : 4;
  auto &boxes = c.getSelectedBoxSet();
  t_object *found = nullptr;
  if (boxes.getNumSelected() > 0)
    jpatcher_findnextbox(c.getPatcher(), c.getView(), boxes.getSelectedItem(0)->getObject(), direction, 0, nullptr,
                         &found);
  else
    found = jpatcher_get_firstobject(c.getPatcher());
  if (!found) return false;
  t_atom a;
  atom_setobj(&a, found);
  c.getSelectedLineSet().deselectAll();
  c.setSelectedBoxes(1, &a);
  c.scrollSelectedObjectsIntoView(true);
  return true;
}

// An arrow moves the selected boxes by a pixel, or by the grid when
// snapping to it (Shift swaps the two), as one step.
void nudgeSelectedBoxes(PatcherComponent &c, int code, bool shift) {
  t_object *view = c.getView();
  const bool snap = view && object_attr_getchar(view, ps_gridsnap) != 0;
  double sx = 1, sy = 1;
  if (snap != shift) jpatcher_get_gridsize(c.getPatcher(), &sx, &sy);
  if (c.getSelectedBoxSet().getNumSelected() == 0 || c.isMovingBoxes()) return;
  c.beginMoveSelectedBoxes(false);
  if (code == juce::KeyPress::upKey) c.moveBoxes(0, -sy);
  if (code == juce::KeyPress::downKey) c.moveBoxes(0, sy);
  if (code == juce::KeyPress::leftKey) c.moveBoxes(-sx, 0);
  if (code == juce::KeyPress::rightKey) c.moveBoxes(sx, 0);
  c.endMoveBoxes(false);
}

// With one box and no cord selected, Return (or any key, when the
// preference "autoboxedit_patching" asks) starts editing the box's text.
bool editSelectedBox(PatcherComponent &c, const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  auto &boxes = c.getSelectedBoxSet();
  if (boxes.getNumSelected() != 1 || c.getSelectedLineSet().getNumSelected() != 0 ||
      code == juce::KeyPress::escapeKey || key.getModifiers().isAltDown() || pvlinks::debugger_holding_execution())
    return false;
  if (code != juce::KeyPress::returnKey && preferences_getlong("autoboxedit_patching") == 0) return false;
  auto *box = dynamic_cast<BoxComponent *>(boxes.getSelectedItem(0));
  const juce::KeyPress *given = code == juce::KeyPress::returnKey ? nullptr : &key;
  if (!box || !box->canEdit() || !box->beginEdit(given)) return false;
  boxes.deselectAll();
  c.clearGroupIndividualSelection();
  return true;
}

// Tab drops the selection and gives the canvas itself the focus.
void leaveSelection(PatcherComponent &c) {
  c.getSelectedBoxSet().deselectAll();
  c.getSelectedLineSet().deselectAll();
  c.clearGroupIndividualSelection();
  c.grabKeyboardFocus();
}

// The keys of an unlocked canvas that edit it: arrows, Delete and the start
// of a text edit; true when the key was one of them.
bool editingKeyPressed(PatcherComponent &c, const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (isArrow(code)) {
    nudgeSelectedBoxes(c, code, key.getModifiers().isShiftDown());
    return true;
  }
  if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) {
    if (!pvlinks::debugger_holding_execution()) c.deleteSelection();
    return true;
  }
  return editSelectedBox(c, key);
}

// The view's key delegate, when it has one, hears what nothing else took.
bool sendToKeyDelegate(PatcherComponent &c, const juce::KeyPress &key) {
  t_object *view = c.getView();
  auto *d = view ? static_cast<t_object *>(object_attr_getobj(view, ps_keydelegate)) : nullptr;
  return d && c.sendKeyMessageToObject(d, key, ps_key);
}

// The kernel's key objects hear of the key once per window (from the
// outermost canvas); a key pressed again without a release is reported up
// first, and a repeat is not reported.
void reportKeyDown(PatcherComponent &c, const juce::KeyPress &key) {
  if (pvlinks::debugger_holding_execution()) return;
  const int code = key.getKeyCode();
  auto &h = held();
  auto it = std::find_if(h.begin(), h.end(), [&](const HeldKey &k) { return k.key.getKeyCode() == code; });
  if (it != h.end()) {
    if (key.isRepeat()) return;
    const juce::KeyPress old = it->key;
    h.erase(it);
    reportUp(old);
  }
  if (!isOutermost(c)) return;
  zel_unicodekeydown(kernelChar(key), key.getNativeKeyCode(), kernelMods(key), kernelCode(key));
  h.push_back({key, &c});
}

bool isZoomKey(juce::juce_wchar ch) { return ch == 'h' || ch == 'z' || ch == 'H' || ch == 'Z'; }

}  // namespace

bool PatcherComponent::keyPressedFromContentComponent(const juce::KeyPress &key) {
  const auto mods = key.getModifiers();
  const int code = key.getKeyCode();
  const bool escape = code == juce::KeyPress::escapeKey;

  // While parameters are mapped keys pick the box to learn, end mapping or
  // go to the kernel; command keys are left to the menus.
  if (view_ && object_attr_getchar(view_, ps_ismappingenabled)) return !mods.isCommandDown() && mappingKeyPressed(key);

  // Cords being drawn take every key but the ones that zoom; Escape drops them.
  if (hasPendingLines()) {
    if (escape) {
      abandonPendingLine(true);
      return true;
    }
    if (!isZoomKey(key.getTextCharacter())) return true;
  }

  bool handled = false;
  if (!getLocked() && !press_.active) {
    if (mods.isCommandDown()) return isArrow(code) && selectBoxToward(*this, code);
    if (mods.isAltDown() && !getPresentation() && isArrow(code) && walkCords(code)) return true;
    if (code == juce::KeyPress::tabKey) {
      leaveSelection(*this);
      return true;
    }
    handled = editingKeyPressed(*this, key);
    if (!handled && escape && hover_.inspectorButton) {
      hover_.inspectorButton.reset();
      handled = true;
    }
    if (!handled) handled = runKeyCommand(key);
  }
  if (!handled) handled = sendToKeyDelegate(*this, key);
  reportKeyDown(*this, key);
  if (!handled && escape && view_) object_method(view_, ps_finddoneclicked);
  return handled;
}

bool PatcherComponent::keyStateChangedFromContentComponent(bool) {
  auto &h = held();
  for (size_t i = h.size(); i-- > 0;) {
    const juce::KeyPress k = h[i].key;
    if (juce::KeyPress::isKeyCurrentlyDown(k.getKeyCode()) || k.isCurrentlyDown()) continue;
    h.erase(h.begin() + (long)i);
    reportUp(k);
    if (view_)
      if (auto *d = static_cast<t_object *>(object_attr_getobj(view_, ps_keydelegate))) sendKeyMessageToObject(d, k, ps_keyup);
  }
  return false;
}

// ---- text editing

void PatcherComponent::beginEditBox(t_object *box, const char *text) {
  if (pvlinks::debugger_holding_execution()) return;
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) return;
  selectedBoxes_.deselectAll();
  selectedLines_.deselectAll();
  clearGroupIndividualSelection();
  v->beginEdit(nullptr);
  if (text && *text) v->insertText(text);
}

BoxComponent *PatcherComponent::endEditBox() {
  auto *x = zel::patcherview::asView(view_);
  PatcherComponent *outer = x ? zel::patcherview::outermostCanvas(x) : nullptr;
  if (!outer) outer = this;
  BoxComponent *edited = outer->getCurrentEditBox();
  if (!edited) return nullptr;
  t_object *moniker = jpatcher_monikerforobject(patcher_, edited->getObject());
  edited->endEdit();
  t_object *box = moniker ? jpatcher_objectformoniker(patcher_, moniker) : nullptr;
  if (moniker) freeobject(moniker);
  return box ? boxComponentFromBox(box) : nullptr;
}

void PatcherComponent::setCurrentEditBox(BoxComponent *b) {
  auto *x = zel::patcherview::asView(view_);
  PatcherComponent *outer = x ? zel::patcherview::outermostCanvas(x) : nullptr;
  if (outer && outer != this) {
    outer->setCurrentEditBox(b);
    return;
  }
  BoxComponent *previous = editBox_;
  if (previous && previous != b) {
    previous->invalidateFrame();
    previous->repaint();
  }
  editBox_ = b;
  if (destroying_) return;
  if (view_)
    if (t_object *attr = object_attr_get(view_, ps_editbox)) object_notify(view_, ps_attr_modified, attr);
}
