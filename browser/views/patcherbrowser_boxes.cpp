// Two small boxes of the file browser panel: "browsersearchfield", a
// one-line text box that shows its text, takes "set" and notifies
// "searchtext" (the text as a symbol) on every change the user makes; and
// "browserarea", a rectangle filled with its colour that tells its target
// "clickscreen_mousedown" (itself) when pressed (the separator and the view
// switch's click areas).

#include <cstddef>

#include "browser/views/patcherbrowser_internal.h"
#include "dataview/uiboxes.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/patcherview.h"

namespace zel::views {

namespace {

using zel::asMethod;

struct t_searchfield;

// Each editor belongs to one box and reaches it through box_. Its onTextChange handler, set in
// searchfieldNewView, reports typing back to that box.
class SearchFieldComponent : public juce::TextEditor {
 public:
  explicit SearchFieldComponent(t_searchfield *b) : box_(b) {
    setMultiLine(false);
    setReturnKeyStartsNewLine(false);
    setTextToShowWhenEmpty("Search", juce::Colours::grey);
    setFont(juce::Font(12.0f));
    setIndents(4, 3);
  }
  // Not owned. The change handler follows it on every edit, so the box must outlive the editor's
  // last edit.
  t_searchfield *box_;
};

struct t_searchfield {
  t_jbox box;
  t_symbol *text;
  // Held by pointer: made in searchfieldNew, deleted in searchfieldFree. It turns null by itself
  // when the editor is deleted, so a "set" without an editor updates text alone.
  juce::Component::SafePointer<SearchFieldComponent> *component;
};

t_class *s_searchfield = nullptr;

void notifyText(t_searchfield *x) { object_notify(x, ps_searchtext, x->text); }

void *searchfieldNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_searchfield *>(object_alloc(s_searchfield));
  if (!x) return nullptr;
  x->component = new juce::Component::SafePointer<SearchFieldComponent>();
  if (jbox_new(&x->box.ob, boxflag_nodrawbox | boxflag_drawfirstin, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Set before the attributes are processed, so a "text" entry in the dictionary wins, and
  // text->s_name can be read without a null test.
  x->text = ps_;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void searchfieldFree(t_searchfield *x) {
  jbox_free(&x->box.ob);
  delete x->component;
  x->component = nullptr;
}

// Turns the whole argument list into one symbol. No arguments, or a failed conversion, clears the
// text. The editor is updated without a notification, so setting the text from code does not come
// back as a "searchtext" change.
void searchfieldSet(t_searchfield *x, t_symbol *, long argc, t_atom *argv) {
  long size = 0;
  char *text = nullptr;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) {
    x->text = gensym(text);
    // gensym keeps its own copy of the characters, so the buffer can go at once.
    sysmem_freeptr(text);
  } else {
    x->text = ps_;
  }
  if (SearchFieldComponent *c = x->component ? x->component->getComponent() : nullptr)
    c->setText(juce::String::fromUTF8(x->text->s_name), juce::dontSendNotification);
}

// Makes an editor that starts with the box's current text and becomes the one that "set" updates.
// The text goes in before the change handler exists and without a notification, so opening a view
// reports no change.
void searchfieldNewView(t_searchfield *x, t_object *view) {
  auto *c = new SearchFieldComponent(x);
  c->setText(juce::String::fromUTF8(x->text->s_name), juce::dontSendNotification);
  // The handler is stored inside c itself, so the captured pointer cannot outlive the editor. The
  // text is stored before notifying, because notifyText sends x->text.
  c->onTextChange = [c] {
    t_searchfield *b = c->box_;
    b->text = gensym(c->getText().toRawUTF8());
    notifyText(b);
  };
  c->setVisible(true);
  *x->component = c;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
}

// Answers the view messages that need no work here, for which the class still registers a method.
void nothing(t_object *, t_object *) {}

// ---- the area

struct t_browserarea {
  t_jbox box;
  t_jrgba bgcolor;
  // Neither attached nor retained, so whoever sets it must keep it valid while the area can be
  // pressed.
  t_object *target;
};

t_class *s_browserarea = nullptr;

void *areaNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_browserarea *>(object_alloc(s_browserarea));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, boxflag_nodrawbox | boxflag_drawfirstin, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Fully transparent until a "bgcolor" arrives. areaPaint skips alpha 0, so the switch's click
  // areas are invisible yet still take presses.
  jrgba_set(&x->bgcolor, 0, 0, 0, 0);
  x->target = nullptr;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void areaFree(t_browserarea *x) { jbox_free(&x->box.ob); }

// The rectangle is read for its size alone; drawing starts at 0, 0, in the box's own coordinates.
// If the view cannot give one, the patching rectangle's size is used.
void areaPaint(t_browserarea *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g || x->bgcolor.alpha == 0) return;
  t_rect r{0, 0, 0, 0};
  if (jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) jbox_get_patching_rect(&x->box.ob, &r);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
}

// Passes the box itself along, so one target can tell several areas apart. Without a target, as
// for the separator, it returns 0 and does nothing.
t_atom_long areaMousedown(t_browserarea *x, t_object *, long, double, double) {
  if (!x->target) return 0;
  object_method(x->target, ps_clickscreen_mousedown, &x->box.ob);
  return 1;
}

}  // namespace

void searchfield_initclass() {
  if (s_searchfield) return;
  t_class *c = class_new("browsersearchfield", asMethod(searchfieldNew), asMethod(searchfieldFree),
                         sizeof(t_searchfield), nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(searchfieldSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(searchfieldNewView), "newpatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "freepatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "patcherview_vis", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "patcherview_invis", atomtype_cant, 0);
  // There is no setter, so writing this attribute changes the field and leaves an open editor as
  // it is; "set" updates both.
  class_addattr(c, attr_offset_new("text", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_searchfield, text)));
  uibox_setdefaultsize(c, 120, 22);
  class_register(ps_box, c);
  s_searchfield = c;
}

void browserarea_initclass() {
  if (s_browserarea) return;
  t_class *c = class_new("browserarea", asMethod(areaNew), asMethod(areaFree), sizeof(t_browserarea), nullptr,
                         atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, asMethod(areaPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(areaMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addattr(c, attr_offset_array_new("bgcolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_browserarea, bgcolor)));
  // Marks the colour as one that affects drawing, so a change redraws the box.
  class_attr_addattr_parse(c, "bgcolor", "paint", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("target", ps_object, 0, nullptr, nullptr, (long)offsetof(t_browserarea, target)));
  uibox_setdefaultsize(c, 20, 20);
  class_register(ps_box, c);
  s_browserarea = c;
}

}  // namespace zel::views
