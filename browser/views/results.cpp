// See results.h.
#include "browser/views/results.h"

#include <cstdio>
#include <new>
#include <vector>

#include "browser/views/views_neighbours_internal.h"
#include "dataview/uiboxes.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Shows a list whose contents come from a separate controller object. The Results model turns each
// question of the list, such as the row count, a label or a click, into a controller method named
// by the box's prefix and a verb, and carries on with a default when that method is missing.
// ResultsRowComponent draws a row through the model and sends mouse input back to it for
// selection, submenus, context menus and drags. The quietSelection flag, shared by box, rows and
// model, keeps selection changes made by the code itself from reaching the controller.
t_class *g_class = nullptr;

using zel::asMethod;

juce::Colour toColour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

ResultsComponent *current(t_results *x) { return x->component ? x->component->getComponent() : nullptr; }

}  // namespace

// ---- the model ----

Results::Results(t_object *c, t_results *b, ResultsComponent *comp)
    : controller(c), box(b), component(comp), selectors_(hashtab_new(0)) {
  // The values are symbols cast to t_object, so the table must hold them as references and not
  // free them when the destructor frees the table.
  hashtab_flags(selectors_, ownflag_reference | ownflag_silent);
}

Results::~Results() { freeobject(reinterpret_cast<t_object *>(selectors_)); }

// Joins prefix and verb: prefix files and verb count give files_count. The result is cached under
// the verb, so a verb already looked up keeps its name for the life of this model even if prefix
// changes. Names are cut to 255 characters.
t_symbol *Results::selector(const char *verb) {
  t_symbol *key = gensym(verb);
  t_object *found = nullptr;
  if (hashtab_lookup(selectors_, key, &found) == KERR_NONE && found) return reinterpret_cast<t_symbol *>(found);
  char name[256];
  const t_symbol *prefix = box->prefix ? box->prefix : ps_results;
  std::snprintf(name, sizeof name, "%s_%s", prefix->s_name, verb);
  t_symbol *s = gensym(name);
  hashtab_store(selectors_, key, reinterpret_cast<t_object *>(s));
  return s;
}

// Null without a controller; callers test the result, so a controller may implement just some of
// the verbs.
method Results::controllerMethod(const char *verb) {
  if (!controller) return nullptr;
  return object_getmethod(controller, selector(verb));
}

int Results::getNumRows() {
  long n = 0;
  if (method m = controllerMethod("count")) zel::invoke(m, controller, &n);
  return n > 0 ? (int)n : 0;
}

long Results::submenuCount(int row) {
  long n = 0;
  if (method m = controllerMethod("itemsubmenucount")) zel::invoke(m, controller, (long)row, &n);
  return n;
}

void Results::paintRow(juce::Graphics &g, int row, int width, int height, bool selected, int previewWidth) {
  // All three colours start fully transparent, so itemcolors has to supply a text colour for the
  // label to show. A selection colour with alpha 0 means no frame.
  t_jrgba bg{0, 0, 0, 0}, sel{0, 0, 0, 0}, text{0, 0, 0, 0};
  if (method m = controllerMethod("itemcolors")) zel::invoke(m, controller, (long)row, (long)selected, &bg, &sel, &text);
  juce::String label;
  if (method m = controllerMethod("getitem")) {
    char *s = nullptr;
    char mustFree = 0;
    zel::invoke(m, controller, (long)row, (long)selected, &s, (void *)nullptr, (void *)nullptr, &mustFree);
    if (s) {
      label = juce::String::fromUTF8(s);
      // Only a text handed over to the list is freed; one the controller
      // keeps stays its own.
      if (mustFree) sysmem_freeptr(s);
    }
  }
  g.setColour(toColour(bg));
  g.fillRect(0, 0, width, height);
  if (sel.alpha != 0) {
    g.setColour(toColour(sel));
    g.drawRect(0, 0, width, height, 2);
  }
  g.setColour(toColour(text));
  int indent = 5;
  // Rows with a submenu get an up and a down triangle. At height 20 the middle is 10, so the tips
  // lie at y 4 and 16 and the bases at 8 and 12. They reach x 13, hence the wider indent of 20.
  if (submenuCount(row) != 0) {
    const float c = height / 2.0f;
    juce::Path p;
    p.addTriangle(10, c - 6, 7, c - 2, 13, c - 2);
    p.addTriangle(10, c + 6, 7, c + 2, 13, c + 2);
    g.fillPath(p);
    indent = 20;
  }
  t_symbol *fontname = jbox_get_fontname(&box->box.ob);
  juce::Font font(fontname && *fontname->s_name ? juce::String::fromUTF8(fontname->s_name) : juce::String("Arial"),
                  14.0f, juce::Font::plain);
  const double size = jbox_get_fontsize(&box->box.ob);
  if (size > 0) font = font.withPointHeight((float)size);
  g.setFont(font);
  const int x = indent + previewWidth;
  g.drawText(label, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void Results::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  lastWidth = width;
  paintRow(g, row, width, height, selected, 0);
}

// The list hands over ownership of existing, so it is either returned again or deleted. On reuse
// setRow moves the component to its new row; the controller is asked for a preview only when a new
// component is made.
juce::Component *Results::refreshComponentForRow(int row, bool selected, juce::Component *existing) {
  if (auto *r = dynamic_cast<ResultsRowComponent *>(existing)) {
    r->setRow(row, selected);
    return r;
  }
  delete existing;
  if (row < 0 || row >= getNumRows()) return nullptr;
  juce::Component *preview = nullptr;
  if (method m = controllerMethod("previewcomponent")) zel::invoke(m, controller, (long)row, &preview);
  auto *r = new ResultsRowComponent(controller, box, component, this, preview);
  r->setRow(row, selected);
  return r;
}

// The list calls this during the selection change itself, so setting quietSelection around such a
// call is enough to keep it from the controller. A row of -1 means nothing is selected.
void Results::selectedRowsChanged(int lastRowSelected) {
  if (lastRowSelected == -1 || quietSelection) return;
  if (method m = controllerMethod("itemselected")) zel::invoke(m, controller, (long)lastRowSelected);
}

// Clicks up to x 14 cover the triangles that paintRow draws. The request goes through the box's
// popup method, which adds the row's place on screen.
bool Results::checkSubmenu(int row, int x) {
  if (x > 14 || submenuCount(row) == 0) return false;
  object_method(&box->box.ob, ps_popup, selector("itemsubmenupopup"), (void *)(t_atom_long)row);
  return true;
}

void Results::listBoxItemClicked(int row, const juce::MouseEvent &e) { checkSubmenu(row, e.x); }

void Results::listBoxItemDoubleClicked(int row, const juce::MouseEvent &) {
  if (method m = controllerMethod("itemdblclick")) zel::invoke(m, controller, (long)row);
}

void Results::contextMenu(int row, juce::Point<int> screen) {
  method m = controllerMethod("getcontextmenu");
  if (!m) return;
  long count = 0;
  t_symbol **entries = nullptr;
  zel::invoke(m, controller, (long)row, &count, &entries);
  if (count <= 0 || !entries) return;
  DarkStylePopupMenu menu;
  // Ids start at 1 because 0 means the menu was dismissed: the first entry reports 1, and the
  // controller gets this one-based id. A null entry keeps its place with an empty text.
  for (long i = 0; i < count; ++i)
    menu.addItem((int)i + 1, entries[i] ? juce::String::fromUTF8(entries[i]->s_name) : juce::String());
  // The choice may arrive after the view is gone, so the callback captures the controller and a
  // ready selector instead of this model, and does nothing once the component is deleted.
  juce::Component::SafePointer<ResultsComponent> alive(component);
  t_object *c = controller;
  t_symbol *chosenSel = selector("contextmenu");
  zel::views::showMenu(menu, screen, [alive, c, chosenSel, row](int id) {
    if (id <= 0 || !alive) return;
    if (method cm = object_getmethod(c, chosenSel)) zel::invoke(cm, c, (long)row, (long)id);
  });
}

juce::String Results::dragDescription(const juce::SparseSet<int> &rows) {
  std::vector<t_object *> sources;
  method m = controllerMethod("getdrag");
  for (int i = 0; m && i < rows.size(); ++i) {
    t_object *o = nullptr;
    zel::invoke(m, controller, (long)rows[i], &o);
    if (o) sources.push_back(o);
  }
  return zel::views::dragDescription(sources);
}

// ---- the component ----

ResultsComponent::ResultsComponent(t_object *controller, t_results *box)
    : resultsModel_(std::make_unique<Results>(controller, box, this)),
      listBox(std::make_unique<juce::ListBox>("results", resultsModel_.get())) {
  listBox->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  // multiselect is read when the view is made; changing it later does not alter this list.
  listBox->setMultipleSelectionEnabled(box->multiselect != 0);
  addAndMakeVisible(*listBox);
}

// Detaches the model so that the list cannot call it while the members are destroyed.
ResultsComponent::~ResultsComponent() { listBox->setModel(nullptr); }

void ResultsComponent::resized() { listBox->setBounds(getLocalBounds()); }

// ---- rows ----

ResultsRowComponent::ResultsRowComponent(t_object *c, t_results *b, ResultsComponent *o, Results *m,
                                         juce::Component *p)
    : controller(c), box(b), owner(o), model_(m), preview_(p) {
  if (preview_) addAndMakeVisible(*preview_);
}

void ResultsRowComponent::setRow(int r, bool sel) {
  row_ = r;
  selected_ = sel;
  char *name = nullptr;
  // The name is read and not freed here, unlike a getitem text that comes with its mustFree flag
  // set.
  if (method m = model_->controllerMethod("rowfilename")) zel::invoke(m, controller, (long)row_, &name);
  // The preview knows its row by the file name (a play button sends it).
  if (preview_) {
    preview_->setComponentID(name ? juce::String::fromUTF8(name) : juce::String());
    preview_->setName(preview_->getComponentID());
  }
  repaint();
}

void ResultsRowComponent::paint(juce::Graphics &g) {
  model_->paintRow(g, row_, getWidth(), getHeight(), selected_, preview_ ? preview_->getWidth() : 0);
}

// The preview is a square inside a one-pixel margin: a row 50 high gives 48 by 48, and paint then
// starts the label 48 further right.
void ResultsRowComponent::resized() {
  if (preview_) preview_->setBounds(1, 1, getHeight() - 2, getHeight() - 2);
}

void ResultsRowComponent::mouseEnter(const juce::MouseEvent &) {
  if (method m = model_->controllerMethod("displayinfo")) zel::invoke(m, controller, (long)row_);
}

// The order decides what a press means: a repeated click counts as a double click, then Ctrl or
// the right button opens the context menu, and both leave the selection alone. Only then come
// submenu and selection.
void ResultsRowComponent::mouseDown(const juce::MouseEvent &e) {
  dragStarted_ = false;
  if (e.getNumberOfClicks() > 1) {
    model_->listBoxItemDoubleClicked(row_, e);
    return;
  }
  if (e.mods.isCtrlDown() || e.mods.isRightButtonDown()) {
    model_->contextMenu(row_, e.getScreenPosition());
    return;
  }
  const bool shown = model_->checkSubmenu(row_, e.x);
  juce::ListBox &list = owner->list();
  // A press that opened the submenu still selects the row, but the controller is not told of it.
  model_->quietSelection = shown;
  // Passing false marks this as a press, for which JUCE keeps a multiple selection when the row
  // already belongs to it, so several rows can be dragged together.
  if (row_ == -1)
    list.deselectAllRows();
  else
    list.selectRowsBasedOnModifierKeys(row_, e.mods, false);
  model_->quietSelection = false;
}

void ResultsRowComponent::mouseDrag(const juce::MouseEvent &e) {
  // One press starts at most one drag, which carries the whole selection and not just this row.
  if (dragStarted_ || !e.mouseWasDraggedSinceMouseDown()) return;
  juce::ListBox &list = owner->list();
  const juce::SparseSet<int> rows = list.getSelectedRows();
  if (rows.isEmpty()) return;
  const juce::String description = model_->dragDescription(rows);
  if (description.isEmpty()) return;
  if (auto *container = juce::DragAndDropContainer::findParentDragContainerFor(&list)) {
    container->startDragging(description, &list, juce::ScaledImage(), true);
    dragStarted_ = true;
  }
}

void ResultsRowComponent::mouseUp(const juce::MouseEvent &) { dragStarted_ = false; }

// ---- the box ----

namespace {

void *resultsNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_results *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->component = new juce::Component::SafePointer<ResultsComponent>();
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->prefix = ps_results;
  x->kind = ps_;
  x->controllername = ps_;
  x->multiselect = 0;
  x->controller = nullptr;
  attr_dictionary_process(x, d);
  // The controller is whatever object the name symbol is bound to at this moment. It is looked up
  // once, so it must be bound before the box is created.
  if (x->controllername && *x->controllername->s_name) x->controller = static_cast<t_object *>(x->controllername->s_thing);
  jbox_ready(&x->box.ob);
  return x;
}

void resultsFree(t_results *x) {
  jbox_free(&x->box.ob);
  delete x->component;
  x->component = nullptr;
}

// Clears the selection quietly, since the old row numbers may mean other items now, then rereads
// the row count and returns to the top. The notification goes out even when there is no view.
void refresh(t_results *x) {
  if (ResultsComponent *c = current(x)) {
    juce::ListBox &list = c->list();
    c->model().quietSelection = true;
    list.deselectAllRows();
    c->model().quietSelection = false;
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen(0);
    list.repaint();
  }
  object_notify(x, ps_results_refreshed, nullptr);
}

void repaintrow(t_results *x, t_atom_long row) {
  if (ResultsComponent *c = current(x)) c->list().repaintRow((int)row);
}

void popup(t_results *x, t_symbol *sel, t_atom_long row) {
  ResultsComponent *c = current(x);
  if (!c || !x->controller || !sel) return;
  juce::ListBox &list = c->list();
  // The position is taken relative to the list so that it can be converted to the screen. A list
  // at 100, 200 with unscrolled rows 20 high places row 3 at 100, 260.
  const juce::Rectangle<int> r = list.getRowPosition((int)row, true);
  const juce::Rectangle<int> s = list.localAreaToGlobal(r);
  double rect[4] = {(double)s.getX(), (double)s.getY(), (double)s.getWidth(), (double)s.getHeight()};
  if (method m = object_getmethod(x->controller, sel)) zel::invoke(m, x->controller, (long)row, rect);
}

void newpatcherview(t_results *x, t_object *view) {
  auto *c = new ResultsComponent(x->controller, x);
  c->setVisible(true);
  *x->component = c;
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
}

void nothing(t_results *, t_object *) {}

t_zel_err selectedGet(t_results *x, t_object *, long *argc, t_atom **argv) {
  std::vector<int> rows;
  if (ResultsComponent *c = current(x)) {
    const juce::SparseSet<int> s = c->list().getSelectedRows();
    for (int i = 0; i < s.size(); ++i) rows.push_back(s[i]);
  }
  char made = 0;
  // Asks for at least one atom even when nothing is selected; the count set below is then 0.
  if (atom_alloc_array((long)std::max<size_t>(rows.size(), 1), argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  for (size_t i = 0; i < rows.size(); ++i) atom_setlong(*argv + i, rows[i]);
  *argc = (long)rows.size();
  return KERR_NONE;
}

// Each row r becomes the half-open range r to r + 1, so 3 selects row 3 alone; negative rows are
// skipped and duplicates merge. An empty list clears the selection. Without a view the call
// succeeds but nothing is remembered.
t_zel_err selectedSet(t_results *x, t_object *, long argc, t_atom *argv) {
  ResultsComponent *c = current(x);
  if (!c) return KERR_NONE;
  juce::SparseSet<int> set;
  for (long i = 0; i < argc; ++i) {
    const t_atom_long r = atom_getlong(argv + i);
    if (r >= 0) set.addRange({(int)r, (int)r + 1});
  }
  c->list().setSelectedRows(set, juce::sendNotification);
  return KERR_NONE;
}

}  // namespace

extern "C" void results_initclass(void) {
  if (g_class) return;
  t_class *c =
      class_new("results", asMethod(resultsNew), asMethod(resultsFree), sizeof(t_results), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  // paintRow reads the font name and size from the box, so the class needs the font attributes.
  jbox_initclass(c, boxflag_fontattr);
  class_addmethod(c, asMethod(refresh), "refresh", 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(repaintrow, "repaintrow");
  cant(popup, "popup");
  cant(newpatcherview, "newpatcherview");
  cant(nothing, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  class_addattr(c, attr_offset_new("prefix", ps_symbol, 0, nullptr, nullptr, offsetof(t_results, prefix)));
  class_addattr(c, attr_offset_new("kind", ps_symbol, 0, nullptr, nullptr, offsetof(t_results, kind)));
  class_addattr(c,
                attr_offset_new("controllername", ps_symbol, 0, nullptr, nullptr, offsetof(t_results, controllername)));
  class_addattr(c, attr_offset_new("multiselect", ps_char, 0, nullptr, nullptr, offsetof(t_results, multiselect)));
  class_addattr(c, attribute_new("selected", ps_long, 0, asMethod(selectedGet), asMethod(selectedSet)));
  uibox_setdefaultsize(c, 100, 100);
  class_register(ps_box, c);
  g_class = c;
}
