// What the code editor tests share: the kernel and JUCE's GUI with the
// program's theme colours and the clipboard class, and a test owner object
// that stands for a text editor or a code box: it has the "syntax" and
// "dirty" attributes, answers "getsyntax" and "geterrorstatus" as told,
// and records "paste" (pasting as an owner does), "finddoneclicked" and
// "selectline".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcheredit/clipboard.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "texteditor/editor/JedCodeEditorComponent.h"
#include "zel/host/method.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace zel::test::jed {

namespace ui = zel::test::ui;

struct Owner {
  t_object ob;
  t_symbol *syntax;
  t_atom_long dirty;
  t_symbol *answer;  // what "getsyntax" answers; null: no answer
  const char *status;
  std::vector<std::string> *heard;
  void *pasted;
  t_atom_long selected;
};

inline void heard(Owner *o, const std::string &what) {
  if (o->heard) o->heard->push_back(what);
}

inline t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("jed_test_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addattr(k, attr_offset_new("syntax", gensym("symbol"), 0, nullptr, nullptr, offsetof(Owner, syntax)));
    class_addattr(k, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, dirty)));
    class_addmethod(k, zel::asMethod(+[](Owner *o, t_symbol **out, t_object *) {
                      if (o->answer) *out = o->answer;
                    }),
                    "getsyntax", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o, const char **out) { *out = o->status; }), "geterrorstatus",
                    atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o, t_symbol *, long argc, t_atom *argv) {
                      heard(o, "paste");
                      o->pasted = argc == 1 ? atom_getobj(argv) : nullptr;
                      if (o->pasted) static_cast<JedCodeEditorComponent *>(o->pasted)->handlePaste();
                    }),
                    "paste", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o) { heard(o, "finddoneclicked"); }), "finddoneclicked", 0);
    class_addmethod(k, zel::asMethod(+[](Owner *o, t_atom_long line) {
                      heard(o, "selectline");
                      o->selected = line;
                    }),
                    "selectline", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline void setColour(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// The kernel, the GUI and the colours; an owner per test.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    ASSERT_TRUE(zel::test::loadProgramColours());
    zel::patcheredit::clipboard_initclass();
    owner = static_cast<Owner *>(object_alloc(ownerClass()));
    owner->heard = &messages;
  }
  void TearDown() override {
    window.removeAllChildren();
    window.removeFromDesktop();
    if (owner) freeobject(&owner->ob);
    ui::pump(20);
  }
  void setSyntax(const char *syntax) { owner->syntax = gensym(syntax); }
  // The component alone in a shown window of that size, focused.
  void show(juce::Component &c, int w, int h) {
    c.setBounds(0, 0, w, h);
    window.addAndMakeVisible(c);
    ui::showOnDesktop(window, {100, 100, w, h});
    ui::setInputFocus(ui::xWindowOf(window));
    ui::pumpUntil([this] { return window.getPeer() && window.getPeer()->isFocused(); });
  }

  juce::Component window;
  Owner *owner = nullptr;
  std::vector<std::string> messages;
};

}  // namespace zel::test::jed
