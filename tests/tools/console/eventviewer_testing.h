// The event-viewer tests' world: a stand-in viewer box that answers the
// row colours and carries the attributes the model reads, recording the
// messages it is sent, and rows pushed straight into a private console
// model.
#pragma once

#include <string>
#include <vector>

#include "tests/support/ui_support.h"
#include "tests/tools/console/console_testing.h"
#include "tools/console/EventViewerModel.h"
#include "zel/atomarray.h"

namespace zel::test {

// The object header must stay the first member, since the kernel allocates the box by its class
// size and handles it as a t_object. The methods write through heard without a null check, so it
// has to be set before the box is sent anything it records.
struct OwnerBox {
  t_object ob;
  // Each colour attribute is a count and an array, registered together by their offsets. The count
  // says how many of the four values are in use.
  long selectionbgCount;
  double selectionbg[4];
  long bgcolorCount;
  double bgcolor[4];
  t_atom_long focused;
  t_symbol *fontname;
  double fontsize;
  std::vector<std::string> *heard;
};

// Fixed answers that tests can compare with. even() equals the white bgcolor given in SetUp, so
// only an odd row shows that the colour came from "background".
inline t_jrgba odd() { return {0.9, 0.9, 0.9, 1}; }
inline t_jrgba even() { return {1, 1, 1, 1}; }
inline t_jrgba nameColour() { return {0.8, 0, 0, 1}; }
inline t_jrgba hiliteColour() { return {0, 0.7, 0, 1}; }

inline t_class *ownerClass() {
  // The class is built and registered on the first call, and later calls return the same pointer,
  // so every test shares it.
  static t_class *c = [] {
    t_class *k = class_new("testviewerbox", nullptr, nullptr, sizeof(OwnerBox), nullptr, 0);
    // Index 0 gets white, 1 gets the 0.9 grey, 2 white again.
    class_addmethod(k, asMethod(+[](OwnerBox *, t_atom_long i, t_jrgba *c) { *c = i % 2 ? odd() : even(); }),
                    "background", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *, t_atom_long, t_jrgba *c) { *c = {0, 0, 0, 1}; }), "textcolor",
                    atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *, t_atom_long, t_jrgba *n, t_jrgba *h) {
                      *n = nameColour();
                      *h = hiliteColour();
                    }),
                    "name_textcolor", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *x) { x->heard->push_back("selectionchanged"); }), "selectionchanged",
                    atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *x, void *row, t_atom_long sx, t_atom_long sy) {
                      // The row is recorded by its address, so a test formats its expected line
                      // with %p as well. The casts make the coordinates fit %lld whatever type
                      // t_atom_long is. The longest line, with two 20-character numbers, stays
                      // below 96.
                      char b[96];
                      snprintf(b, sizeof b, "contextmenu %p %lld %lld", row, (long long)sx, (long long)sy);
                      x->heard->push_back(b);
                    }),
                    "contextmenu", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *x, t_atom_long i) {
                      x->heard->push_back("rowdoubleclicked " + std::to_string(i));
                    }),
                    "rowdoubleclicked", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](OwnerBox *x, void *o) {
                      char b[48];
                      snprintf(b, sizeof b, "tinge %p", o);
                      x->heard->push_back(b);
                    }),
                    "tinge", atomtype_cant, 0);
    class_addattr(k, attr_offset_array_new("selectionbg", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(OwnerBox, selectionbgCount), offsetof(OwnerBox, selectionbg)));
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(OwnerBox, bgcolorCount), offsetof(OwnerBox, bgcolor)));
    // The type named for an attribute must match its field, as the value is reached by offset
    // alone: long for t_atom_long, float64 for double, symbol for a t_symbol pointer.
    class_addattr(k, attr_offset_new("focused", gensym("long"), 0, nullptr, nullptr, offsetof(OwnerBox, focused)));
    class_addattr(k, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr, offsetof(OwnerBox, fontname)));
    class_addattr(k, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr, offsetof(OwnerBox, fontsize)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class EventViewerTest : public PrivateModelTest {
 protected:
  void SetUp() override {
    // The base comes first because it creates model_, which row() pushes into.
    PrivateModelTest::SetUp();
    zel::test::ui::startGui();
    // make() hands the box to the fixture's owned list. That list is freed after the private
    // model, so the owner outlives the model at teardown.
    owner_ = make<OwnerBox>(ownerClass());
    // said_ is a member of the fixture, which is destroyed only after TearDown, so the pointer
    // stays good for as long as the box exists.
    owner_->heard = &said_;
    owner_->selectionbgCount = owner_->bgcolorCount = 4;
    const double sel[4] = {0.2, 0.4, 0.8, 1}, bg[4] = {1, 1, 1, 1};
    std::copy(sel, sel + 4, owner_->selectionbg);
    std::copy(bg, bg + 4, owner_->bgcolor);
    owner_->focused = 1;
    owner_->fontname = gensym("Arial");
    owner_->fontsize = 12;
  }
  // A row of the poster's (null: no object) pushed into the private model.
  Postrow *row(Poster *p, long kind, const char *text, t_atom_long badge = 0) {
    // The row goes straight into the model's list, past the posting path and its queues. The push
    // itself notifies no client, so a test can't count on an "add" being heard for it. With a null
    // poster the row belongs to no object.
    Postrow *r = zel::console::postrow_new(p ? &p->ob : nullptr, kind, zel::console::postflag_endline, text, badge,
                                           nullptr);
    model_->state->rows.push_back(r);
    return r;
  }

  OwnerBox *owner_ = nullptr;
  std::vector<std::string> said_;
};

}  // namespace zel::test
