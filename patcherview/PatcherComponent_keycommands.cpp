// Two kinds of key the canvas hands on rather than edits with: keys while
// parameter mapping is on (tab walks the parameter boxes in reading order,
// Escape ends mapping, the rest go to the kernel's key objects), and the
// single-key commands of the application's table, found by asking the
// application object "lookupcommand". Message thread only.
#include <algorithm>
#include <cmath>
#include <vector>

#include "parameters/mapping/parameter_map.h"
#include "zel/host/param_api.h"
#include "patcheredit/jbox_hittest.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "uikit/keycodes.h"
#include "zel/parameter.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/host/symbols.h"
#include "zel/interface_keycommand.h"
#include "zel/jpatcher.h"
#include "zel/keyobjects.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/host/method.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// A sorting entry: the view and its box, with the box's rectangle in the
// canvas's view.
struct SortBoxesInfo {
  BoxComponent *view;
  t_object *box;
  t_rect rect;
};

// Reading order: top to bottom, equal tops left to right.
bool sortBoxes(const SortBoxesInfo &a, const SortBoxesInfo &b) {
  if (a.rect.y != b.rect.y) return a.rect.y < b.rect.y;
  return a.rect.x < b.rect.x;
}

std::vector<SortBoxesInfo> parameterBoxes(PatcherComponent &canvas) {
  std::vector<SortBoxesInfo> out;
  for (auto &v : canvas.getBoxViews()) {
    t_object *box = v->getObject();
    t_rect r{0, 0, 0, 0};
    if (!box || !zel::parameters::parameter_api_objectisparameter(canvas.getPatcher(), box)) continue;
    jbox_get_rect_for_view(box, canvas.getView(), &r);
    out.push_back({v.get(), box, r});
  }
  std::stable_sort(out.begin(), out.end(), sortBoxes);
  return out;
}

// The atoms of the command record the application has for the key's
// character in the "patcher" context (an atom array), or null.
t_atom *lookupCommand(t_object *app, juce::juce_wchar ch, t_object **recordObject) {
  if (!app || ch <= 0) return nullptr;
  const juce::String text = juce::String::charToString(ch);
  t_atom args[2], answer;
  atom_setsym(&args[0], ps_patcher);
  atom_setsym(&args[1], gensym(text.toRawUTF8()));
  atom_setsym(&answer, ps_);
  if (object_method_typed(app, ps_lookupcommand, 2, args, &answer) != KERR_NONE) return nullptr;
  if (atom_gettype(&answer) != atomtype_obj) return nullptr;
  auto *object = static_cast<t_object *>(atom_getobj(&answer));
  if (!object || object_classname(object) != ps_atomarray) return nullptr;
  long count = 0;
  t_atom *record = nullptr;
  if (atomarray_getatoms(reinterpret_cast<t_atomarray *>(object), &count, &record) != KERR_NONE || count < 3)
    return nullptr;
  // A record without a kind counts as none.
  if (atom_gettype(&record[2]) != atomtype_sym || atom_getsym(&record[2]) == ps_) return nullptr;
  *recordObject = object;
  return record;
}

juce::juce_wchar otherCase(juce::juce_wchar ch) {
  const juce::juce_wchar up = juce::CharacterFunctions::toUpperCase(ch);
  return up != ch ? up : juce::CharacterFunctions::toLowerCase(ch);
}


}  // namespace

bool PatcherComponent::mappingKeyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  const bool shift = key.getModifiers().isShiftDown();
  if (code == juce::KeyPress::escapeKey) {
    ::parameter_map_mappingenabled(patcher_, nullptr, 0);
    return true;
  }
  if (code != juce::KeyPress::tabKey) {
    zel_unicodekeydown_flags(zel::uikit::zel_character_from_juce_keypress(key), key.getNativeKeyCode(),
                             zel::uikit::zel_modifiers_from_keypress(key),
                             zel_keycode_from_juce_keycode(code), 1);
    return true;
  }
  const auto boxes = parameterBoxes(*this);
  if (boxes.empty()) return true;
  const SortBoxesInfo *chosen = nullptr;
  if (!learningFocus_) {
    chosen = shift ? &boxes.back() : &boxes.front();
  } else {
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const SortBoxesInfo &e) { return e.view == learningFocus_; });
    // A learning focus that is no parameter box stays.
    if (it == boxes.end()) return true;
    if (shift)
      chosen = it == boxes.begin() ? &boxes.back() : &*(it - 1);
    else
      chosen = it + 1 == boxes.end() ? &boxes.front() : &*(it + 1);
  }
  setLearningFocusBox(chosen->view, true);
  return true;
}

bool PatcherComponent::runKeyCommand(const juce::KeyPress &key) {
  if (key.isRepeat()) return false;
  const juce::juce_wchar ch = key.getTextCharacter();
  t_object *app = ps_zel->s_thing;
  t_object *recordObject = nullptr;
  t_atom *record = lookupCommand(app, ch, &recordObject);
  if (!record && otherCase(ch) != ch) record = lookupCommand(app, otherCase(ch), &recordObject);
  if (!record) return false;
  t_symbol *kind = atom_getsym(&record[2]);
  if (kind == ps_nothing) return false;
  auto p = contentToPatcher(content_->getMouseXYRelative());
  double x = p.x, y = p.y;
  if (view_ && object_attr_getchar(view_, ps_gridsnap)) jpatcher_snappointtogrid(patcher_, &x, &y);
  if (object_attr_getchar(patcher_, ps_integercoordinates)) {
    x = std::round(x);
    y = std::round(y);
  }
  // A command that may not run here, or that the view cannot carry out,
  // leaves the key to the delegate.
  if (!interface_keycommand_enabled(recordObject, object_attr_getsym(patcher_, ps_classnamespace))) return false;
  method m = view_ ? object_getmethod(view_, kind) : nullptr;
  if (!m || m == zel::asMethod(method_false)) return false;
  zel::invoke<void>(m, view_, (long)atom_getlong(&record[0]), record + 3, x, y);
  return true;
}
