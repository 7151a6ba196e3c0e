// The world of the drag-and-drop tests: a dragged item that names itself
// and has a role (and can stand in for an attribute editor of the
// inspector), a view that a drop can place boxes in (its "patcher",
// "locked" and "rect" are attributes; "dragactive", "begineditbox" and
// "insertboxtext" go to its log), and a fixture that fills the one shared
// drag and reads back its actions.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "patcheredit/jpatcher_drag.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "uikit/jdrag_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jdrag.h"

namespace zel::test {

// Filled in by DragTest::item, which does not set sendbox or values. Tests count on both being
// zero when they come from object_alloc.
struct DragItem {
  t_object ob;
  t_symbol *dragrole;
  t_symbol *name;
  t_symbol *msgname;
  long sendbox;
  long formatcount;  // "getformat" answers this many dollar atoms; -1 none
  // Borrowed from the test: the vector must stay alive for as long as the item may be asked for
  // its values.
  std::vector<t_atom> *values;  // "getcurrentvalue"
  // Points at the fixture's created_, so the boxes reported to all items of a test end up in one
  // list.
  std::vector<t_object *> *created;
};

// Both kinds share one struct and differ only in the methods they answer.
inline t_class *dragItemClass(bool editor) {
  static t_class *plain = nullptr, *attr = nullptr;
  // The reference picks the cache slot for the kind asked for, so the assignment below fills the
  // right static and a later call returns early.
  t_class *&c = editor ? attr : plain;
  if (c) return c;
  c = class_new(editor ? "dragtesteditor" : "dragtestitem", nullptr, nullptr, sizeof(DragItem), nullptr, 0);
  class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr, offsetof(DragItem, dragrole)));
  class_addmethod(c, zel::asMethod(+[](DragItem *x, t_symbol **out) { *out = x->name; }), "getname", atomtype_cant, 0);
  // Called with each box that a drop made for this item; the tests count these calls.
  class_addmethod(c, zel::asMethod(+[](DragItem *x, t_object *box) {
                    if (x->created) x->created->push_back(box);
                  }),
                  "dragobjectcreated", atomtype_cant, 0);
  // A plain item lacks these methods altogether, which is how a test gets the case of an attribute
  // without a format.
  if (editor) {
    class_addmethod(c, zel::asMethod(+[](DragItem *x) -> void * { return (void *)(t_ptr_int)x->sendbox; }),
                    "sendboxattr", atomtype_cant, 0);
    class_addmethod(c, zel::asMethod(+[](DragItem *x, t_symbol **out) { *out = x->msgname; }), "getmsgname",
                    atomtype_cant, 0);
    // On entry count is the room in the caller's array, on return the number of atoms written. The
    // atoms go straight into that array: with formatcount 2 they are $1 and $2.
    class_addmethod(c, zel::asMethod(+[](DragItem *x, long *count, t_atom **atoms) {
                      // Never writes past the room that the caller announced.
                      const long n = std::min(x->formatcount, *count);
                      for (long i = 0; i < n; ++i) {
                        (*atoms)[i].a_type = atomtype_dollar;
                        (*atoms)[i].a_w.w_long = i + 1;
                      }
                      *count = n;
                    }),
                    "getformat", atomtype_cant, 0);
    // Unlike "getformat" this allocates the array and hands it to the caller, who then owns it;
    // nothing here frees it.
    class_addmethod(c, zel::asMethod(+[](DragItem *x, long *count, t_atom **atoms) {
                      *count = 0;
                      *atoms = nullptr;
                      // Without values the caller gets a count of 0 and a null pointer, both set
                      // above.
                      if (!x->values || x->values->empty()) return;
                      *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(x->values->size() * sizeof(t_atom))));
                      std::copy(x->values->begin(), x->values->end(), *atoms);
                      *count = (long)x->values->size();
                    }),
                    "getcurrentvalue", atomtype_cant, 0);
  }
  class_register(gensym("nobox"), c);
  return c;
}

// A view reduced to what a drop reads from it and tells it. The object header is first because the
// tests pass &v->ob wherever a view is expected.
struct DragView {
  t_object ob;
  t_object *patcher;
  char locked;
  char presentation;
  // Left, top, width and height; the test of inserting without a drop takes the middle from the
  // last two.
  double rect[4];
  // All views of a test write to the same list, so the order of messages is kept across views, and
  // a test with two views has to clear it in between.
  std::vector<std::string> *log;
};

inline t_class *dragViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("dragtestview", nullptr, nullptr, sizeof(DragView), nullptr, 0);
    // The patcher code sees the view only through these attribute names, so they must match what
    // it asks for; the field names could be changed freely.
    class_addattr(k, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(DragView, patcher)));
    class_addattr(k, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(DragView, locked)));
    class_addattr(k, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(DragView, presentation)));
    class_addattr(k, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(DragView, rect)));
    // The flag arrives as a pointer-sized number and not as an atom, hence the cast.
    class_addmethod(k, zel::asMethod(+[](DragView *x, void *on) {
                      if (x->log) x->log->push_back("dragactive " + std::to_string((long)(t_ptr_int)on));
                    }),
                    "dragactive", atomtype_cant, 0);
    // The box comes as the first atom. A missing box or id is logged as "?" so that the message
    // still shows up in the log.
    class_addmethod(k, zel::asMethod(+[](DragView *x, t_symbol *, long ac, t_atom *av) {
                      t_object *box = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
                      t_symbol *id = box ? jbox_get_id(box) : nullptr;
                      if (x->log) x->log->push_back(std::string("begineditbox ") + (id ? id->s_name : "?"));
                    }),
                    "begineditbox", atomtype_gimme, 0);
    // Only logs the text and leaves the box as it is, so tests must look for typed text in the log
    // and not in the box.
    class_addmethod(k, zel::asMethod(+[](DragView *x, t_object *box, const char *text) {
                      t_symbol *id = box ? jbox_get_id(box) : nullptr;
                      if (x->log)
                        x->log->push_back(std::string("insertboxtext ") + (id ? id->s_name : "?") + " " + text);
                    }),
                    "insertboxtext", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Stands in for the attribute box that attribute drops make: a box of its
// own with one outlet and the attribute it shows ("attr").
struct AttrUi {
  // Has to be first: the object is used as a t_jbox and as a t_object through the same address.
  t_jbox box;
  void *out;
  t_symbol *attr;
};

inline t_class *attrUiClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "attrui", zel::asMethod(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<AttrUi *>(object_alloc(class_findbyname(gensym("box"), s)));
          // A box that cannot be set up is freed and null returned, so no half-built object gets
          // out.
          if (jbox_new(&x->box.ob, 0, argc, argv) != KERR_NONE) {
            freeobject(&x->box.ob);
            return nullptr;
          }
          // The box is its own object, as for user interface classes, so className reports
          // "attrui" and not a wrapper.
          x->box.object = &x->box.ob;
          x->out = outlet_new(x, nullptr);
          x->attr = gensym("");
          // Comes last, once the outlet and the attribute hold their starting values.
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](AttrUi *x) { jbox_free(&x->box.ob); }), sizeof(AttrUi), nullptr, atomtype_gimme, 0);
    jbox_initclass(k, boxflag_drawfirstin);
    class_addattr(k, attr_offset_new("attr", gensym("symbol"), 0, nullptr, nullptr, offsetof(AttrUi, attr)));
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// The stand-in is in the "box" name space only while a drag test runs, so
// that other tests of the program still meet a placeholder for "attrui".
inline void showAttrUi(bool shown) {
  // The first call also registers the class in "box", so the state has to be looked up after it
  // and not before.
  t_class *c = attrUiClass();
  t_hashtab *space = class_namespace_fromsym(gensym("box"));
  const bool there = class_findbyname(gensym("box"), gensym("attrui")) == c;
  if (shown && !there) hashtab_storeflags(space, gensym("attrui"), reinterpret_cast<t_object *>(c), 2);
  // Only the name is taken away; the class itself lives on and is listed again for the next test.
  if (!shown && there) hashtab_chuckkey(space, gensym("attrui"));
}

// One drop action of the drag as the menu would list it.
struct Action {
  // The strings are copies and stay good after the drag is cleared. The receiver and data are the
  // raw pointers of the action and own nothing.
  std::string selector, label, extra;
  bool iterated;
  t_object *receiver;
  void *data;
};

class DragTest : public EditTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, and the drag class must exist before the shared drag is asked
    // for.
    EditTest::SetUp();
    jdrag_initclass();
    showAttrUi(true);
    drag_ = jdrag_new();
    // The menu of several actions answers menuAnswer and keeps its labels.
    setDarkStyleMenuChooser([this](const juce::PopupMenu &menu, juce::Point<int>) {
      // Counting the calls lets a test prove that no menu was opened at all.
      ++menus;
      menuLabels.clear();
      for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) menuLabels.push_back(it.getItem().text.toStdString());
      return menuAnswer;
    });
  }
  void TearDown() override {
    // The chooser holds a pointer to this fixture, so it must be gone before the fixture is.
    setDarkStyleMenuChooser(nullptr);
    // Starts an empty shared drag, so that it no longer refers to the items freed below.
    jdrag_new();
    // Views go before the base fixture is taken down and items after it, so items can still be
    // reached while the base cleans up.
    for (DragView *v : dragViews_) freeobject(&v->ob);
    EditTest::TearDown();
    for (DragItem *i : items_) freeobject(&i->ob);
    showAttrUi(false);
  }
  // The view sits at the origin and is 400 by 300 unless a test changes rect. The fixture frees
  // it, so tests must not.
  DragView *dragView(t_object *patcher, bool locked = false) {
    auto *v = static_cast<DragView *>(object_alloc(dragViewClass()));
    v->patcher = patcher;
    v->locked = locked ? 1 : 0;
    v->rect[2] = 400;
    v->rect[3] = 300;
    v->log = &viewLog_;
    dragViews_.push_back(v);
    return v;
  }
  DragItem *item(const char *role, const std::string &name, bool editor = false) {
    auto *i = static_cast<DragItem *>(object_alloc(dragItemClass(editor)));
    i->dragrole = gensym(role);
    i->name = gensym(name.c_str());
    i->msgname = i->name;
    // One dollar argument by default, so an editor item gives "$1" unless the test asks for more.
    i->formatcount = 1;
    i->created = &created_;
    items_.push_back(i);
    return i;
  }
  // A fresh shared drag of items of one role.
  _jdrag *drag(const char *role, const std::vector<std::string> &names) {
    // Since there is one shared drag, starting a new one ends the previous one; a pointer from an
    // earlier call should not be used as if it still held its old items.
    drag_ = jdrag_new();
    for (const std::string &n : names) jdrag_addsource(drag_, &item(role, n)->ob, 0);
    return drag_;
  }
  _jdrag *dragOf(const std::vector<DragItem *> &items) {
    drag_ = jdrag_new();
    for (DragItem *i : items) jdrag_addsource(drag_, &i->ob, 0);
    return drag_;
  }
  static zel::patcher::Patcher *pat(t_object *p) { return zel::patcher::asPatcher(p); }
  static std::vector<Action> actions(_jdrag *d) {
    std::vector<Action> out;
    for (long i = 0, n = jdrag_actioncount(d); i < n; ++i) {
      // Reads the list in the order in which the rows were added, which is also the order of the
      // menu.
      auto *a = static_cast<_dropaction *>(linklist_getindex(d->actions, i));
      // A patcher's actions carry their extra word as the data.
      const bool hasExtra = a->data && a->receiver && jpatcher_is_patcher(a->receiver);
      // A row without a description gives an empty label. The data is read as a symbol only for
      // patcher receivers, because other receivers may keep anything there.
      out.push_back({a->message->s_name, a->description ? a->description : "",
                     hasExtra ? static_cast<t_symbol *>(a->data)->s_name : "", a->iterate != 0, a->receiver, a->data});
    }
    return out;
  }
  static std::vector<std::string> selectors(_jdrag *d) {
    std::vector<std::string> out;
    for (const Action &a : actions(d)) out.push_back(a.selector);
    return out;
  }
  static long accepts(t_object *receiver, _jdrag *d, t_object *view) {
    // Tests ask about the same drag several times. Without clearing, rows of an earlier answer
    // would stay beside the new ones and spoil the counts.
    zel::uikit::drag::clearActions(d);
    return (long)(t_ptr_int)object_method(receiver, gensym("acceptsdrag"), d, view);
  }
  // Drops at (x, y) as the canvas does: accept, then "dragdrop".
  void drop(t_object *receiver, _jdrag *d, DragView *v, long x, long y) {
    // The answer is ignored on purpose of simplicity for callers: the drop message is sent even
    // for a refused drag, and a test of refusal then looks at the boxes.
    accepts(receiver, d, &v->ob);
    object_method(receiver, gensym("dragdrop"), d, &v->ob, nullptr, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
  }
  // The saved dictionary of a box (the caller frees it).
  static t_dictionary *boxDictionary(t_object *box) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(box, d);
    t_object *inner = nullptr;
    // The saved form nests the box under "box". The inner dictionary belongs to the outer one, so
    // it is copied before the outer one is freed; without nesting the outer one is returned.
    // Either way the caller gets one dictionary to free.
    if (dictionary_getdictionary(d, gensym("box"), &inner) == KERR_NONE && inner) {
      t_dictionary *copy = dictionary_new();
      dictionary_copyunique(copy, reinterpret_cast<t_dictionary *>(inner));
      freeobject(reinterpret_cast<t_object *>(d));
      return copy;
    }
    return d;
  }
  static std::string entryText(t_dictionary *d, const char *key) {
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, gensym(key), &n, &atoms) != KERR_NONE || n < 1) return "";
    // Longer texts may be stored as a string object, which is read through the dictionary and not
    // from the atom.
    if (atom_gettype(atoms) == atomtype_obj) {
      const char *text = nullptr;
      dictionary_getstring(d, gensym(key), &text);
      return text ? text : "";
    }
    // A lone symbol is returned as it stands. Going through atom_gettext could add quotes or
    // backslashes, and names could then no longer be compared exactly.
    if (n == 1 && atom_gettype(atoms) == atomtype_sym) return atom_getsym(atoms)->s_name;
    char *text = nullptr;
    long size = 0;
    atom_gettext(n, atoms, &size, &text, 0);
    std::string out = text ? text : "";
    // atom_gettext allocated the text because it was given a null pointer, so it is copied into
    // the string and then freed.
    sysmem_freeptr(text);
    return out;
  }
  // The saved text of a box ("text" of its dictionary).
  static std::string boxText(t_object *box) {
    t_dictionary *d = boxDictionary(box);
    std::string out = entryText(d, "text");
    freeobject(reinterpret_cast<t_object *>(d));
    return out;
  }
  static std::string className(t_object *box) {
    t_object *o = jbox_get_object(box);
    // A box without an object of its own is asked for its own class instead.
    t_symbol *s = object_classname(o ? o : box);
    return s ? s->s_name : "";
  }

  _jdrag *drag_ = nullptr;
  std::vector<DragItem *> items_;
  std::vector<DragView *> dragViews_;
  std::vector<std::string> viewLog_;
  std::vector<t_object *> created_;
  // Menu answers count from 1, so the default picks the first row.
  int menus = 0, menuAnswer = 1;
  std::vector<std::string> menuLabels;
};

}  // namespace zel::test
