// See calendarstream.h. A category lists each entry once: an entry already
// listed under an earlier category (or recorded in the same second as one)
// is skipped, so "7daysago" keeps its day and "last2weeks" the rest.
#include "browser/learning/calendarstream.h"

#include <set>

#include "browser/learning/CalendarStreamComponent.h"
#include "dataview/uiboxes.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/localize.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// Shows the activity store as a grouped tree, using a box and a data model that the box owns. The
// model copies pointers to the store's entries into one list per category, and the tree items read
// those lists through the calendarstream_ functions. When the store reports "modified", the model
// refills its lists and then sends "refresh" to the box, which has its component rebuild the tree.
// Both objects find the store through the symbol ##calhack##, so whoever creates the box must set
// that symbol first.
t_class *g_boxClass = nullptr;
t_class *g_modelClass = nullptr;
// Shared by every stream; streamSize changes it and the components read it through
// calendarstream_rowheight.
double g_rowHeight = 24;

// Each name serves as the range asked of the store and as the lookup key for the header's text.
// The order counts: update fills the lists in this order, and the first range to deliver an entry
// keeps it.
const char *const kCategories[kCalendarCategories] = {"today",    "yesterday", "2daysago",  "3daysago",
                                                      "4daysago", "5daysago",  "6daysago",  "7daysago",
                                                      "last2weeks", "last30days", "morethan30days"};

// Symbols are unique per name, so comparing pointers is enough. The result is a valid index into
// lists for whatever symbol is passed.
long categoryIndex(t_calendarstream_datamodel *m, t_symbol *category) {
  for (int i = 0; i < kCalendarCategories; ++i)
    if (m->categories[i] == category) return i;
  return 0;  // an unknown category is taken as "today"
}

// One set of times spans all categories. If an entry with time T is already listed under
// "yesterday", inserting T again for "last2weeks" fails and the entry is left out there. Refilling
// shifts positions, so an index obtained before an update may mean another entry afterwards.
void update(t_calendarstream_datamodel *m) {
  std::set<uint64_t> times;
  auto *store = reinterpret_cast<t_calendar *>(m->store);
  for (int i = 0; i < kCalendarCategories; ++i) {
    std::vector<t_datedevent *> &list = m->lists[i];
    list.clear();
    const long count = calendar_numitemsinrange(store, m->categories[i]);
    for (long n = 0; n < count; ++n) {
      t_datedevent *e = nullptr;
      calendar_getnthiteminrange(store, m->categories[i], n, &e);
      // e stays null when the store has no entry for n, because the call then leaves its output
      // untouched.
      if (e && times.insert(e->time).second) list.push_back(e);
    }
  }
}

// ---- the data model ----

void *datamodelNew(t_object *owner) {
  // Without a usable store there is no model; the caller gets null.
  auto *store = static_cast<t_object *>(gensym("##calhack##")->s_thing);
  if (!store || object_isnogood(store)) return nullptr;
  auto *m = static_cast<t_calendarstream_datamodel *>(object_alloc(g_modelClass));
  if (!m) return nullptr;
  m->store = store;
  m->owner = owner;
  for (int i = 0; i < kCalendarCategories; ++i) m->categories[i] = gensym(kCategories[i]);
  m->lists = new std::vector<t_datedevent *>[kCalendarCategories];
  // Attaching makes the store's notifications arrive in datamodelNotify. The lists are allocated
  // before that, as update needs them.
  object_attach_byptr(m, store);
  update(m);
  return m;
}

// Detaches first, so that the store no longer notifies a model whose lists are gone. Deleting the
// lists drops pointers only; the entries belong to the store.
void datamodelFree(t_calendarstream_datamodel *m) {
  if (m->store) object_detach_byptr(m, m->store);
  delete[] m->lists;
}

// Reacts to the store's "modified" alone. The lists are refilled before the owner hears of it,
// because its refresh reads them straight away.
t_zel_err datamodelNotify(t_calendarstream_datamodel *m, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (sender != m->store || msg != ps_modified) return KERR_NONE;
  update(m);
  if (m->owner) object_method(m->owner, gensym("refresh"));
  return KERR_NONE;
}

long datamodelGetnumcategories(t_calendarstream_datamodel *) { return kCalendarCategories; }

t_symbol *datamodelGetcategoryreference(t_calendarstream_datamodel *m, long index) {
  return index >= 0 && index < kCalendarCategories ? m->categories[index] : nullptr;
}

// A drag would carry the data model's description; it describes none.
long datamodelGetdragdescription(t_calendarstream_datamodel *, t_symbol *, long, t_symbol **, t_symbol **) { return 0; }

// ---- the box ----

CalendarStreamComponent *componentOf(t_calendarstream *x) { return x->component ? x->component->getComponent() : nullptr; }

// Checks the store before allocating anything, so no stream box comes into being without one.
void *streamNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *store = static_cast<t_object *>(gensym("##calhack##")->s_thing);
  if (!store || object_isnogood(store)) return nullptr;
  auto *x = static_cast<t_calendarstream *>(object_alloc(g_boxClass));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->view = nullptr;
  // object_alloc runs no C++ constructors, so the SafePointer is created on the heap and the
  // struct holds a plain pointer to it.
  x->component = new juce::Component::SafePointer<CalendarStreamComponent>();
  x->dragrole = gensym("");
  x->name = gensym("");
  x->calendar = nullptr;
  // The box passes itself as the owner, which is how the model's "refresh" gets to streamRefresh.
  x->model = static_cast<t_calendarstream_datamodel *>(datamodelNew(&x->box.ob));
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// The model goes before the box, since it holds the box as its owner and would otherwise send
// "refresh" to a freed object. The final delete removes the SafePointer holder, not the component
// it refers to.
void streamFree(t_calendarstream *x) {
  if (x->view) object_detach_byptr(x, x->view);
  x->view = nullptr;
  if (x->model) freeobject(&x->model->ob);
  x->model = nullptr;
  jbox_free(&x->box.ob);
  delete x->component;
}

void streamVis(t_calendarstream *x, t_object *view) {
  object_attach_byptr_register(x, view, ps_nobox);
  x->view = view;
}

// Forgets the stored view only if it is the one going away, so a view that replaced it meanwhile
// stays recorded.
void streamInvis(t_calendarstream *x, t_object *view) {
  object_detach_byptr(x, view);
  if (x->view == view) x->view = nullptr;
}

void streamNewpatcherview(t_calendarstream *x, t_object *view) {
  auto *c = new CalendarStreamComponent(&x->box.ob, view, x->model);
  c->setVisible(true);
  // The view receives the component as the box's content. The SafePointer assigned next does not
  // own it and turns null when the component is deleted, which componentOf passes on as null.
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  *x->component = c;
}

void streamFreepatcherview(t_calendarstream *, t_object *) {}

// Every stream's rows change height: each component's tree is told.
void streamSize(t_calendarstream *x, double height) {
  g_rowHeight = height;
  CalendarStreamComponent::rowHeightChanged();
  jbox_redraw(&x->box.ob);
}

// Before a view exists, or after its component has gone, there is no tree to rebuild and only the
// redraw is requested.
void streamRefresh(t_calendarstream *x) {
  if (CalendarStreamComponent *c = componentOf(x)) c->regenerateTree();
  jbox_redraw(&x->box.ob);
}

void streamGetname(t_calendarstream *x, t_symbol **out) {
  if (out) *out = x->name;
}
void streamSetname(t_calendarstream *x, t_symbol *s) { x->name = s; }

}  // namespace

double calendarstream_rowheight() { return g_rowHeight; }

// A null model counts as empty. An unknown category answers with the count for "today", in line
// with calendarstream_item.
long calendarstream_numitems(t_calendarstream_datamodel *m, t_symbol *category) {
  return m ? long(m->lists[categoryIndex(m, category)].size()) : 0;
}

// Null for a missing model or an index out of range. The entry is borrowed from the store.
const t_datedevent *calendarstream_item(t_calendarstream_datamodel *m, t_symbol *category, long index) {
  if (!m) return nullptr;
  const std::vector<t_datedevent *> &list = m->lists[categoryIndex(m, category)];
  return index >= 0 && index < long(list.size()) ? list[size_t(index)] : nullptr;
}

// Falls back to the category's raw name, such as "2daysago", when no localized text is found.
const char *calendarstream_headername(t_symbol *category) {
  const char *text = nullptr;
  if (localize_lookupstring(gensym("datenames"), category, &text) == 0 && text) return text;
  return category ? category->s_name : nullptr;
}

void calendarstream_open(t_calendarstream_datamodel *m, t_symbol *category, long index) {
  zel::learning::calendar_openentry(calendarstream_item(m, category, index));
}

// The two classes have separate guards, so a call that could not make the box class can be
// repeated without registering the model class again. The model class comes first because each box
// creates a model in streamNew.
extern "C" void calendarstream_initclass(void) {
  if (!g_modelClass) {
    t_class *m = class_new("calendarstream_datamodel", asMethod(datamodelNew), asMethod(datamodelFree),
                           sizeof(t_calendarstream_datamodel), nullptr, atomtype_cant, 0);
    // atomtype_cant marks methods that receive their C arguments unconverted, so callers must
    // match the signatures exactly.
    auto cant = [m](auto f, const char *name) { class_addmethod(m, asMethod(f), name, atomtype_cant, 0); };
    cant(datamodelNotify, "notify");
    cant(datamodelGetnumcategories, "getnumcategories");
    cant(datamodelGetcategoryreference, "getcategoryreference");
    cant(datamodelGetdragdescription, "getdragdescription");
    cant(calendarstream_numitems, "getnumitemsforcategory");
    cant(calendarstream_open, "categoryitemdoubleclicked");
    class_register(ps_nobox, m);
    g_modelClass = m;
  }
  if (g_boxClass) return;
  t_class *c = class_new("calendarstream", asMethod(streamNew), asMethod(streamFree), sizeof(t_calendarstream), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(jbox_notify, "notify");
  cant(streamVis, "patcherview_vis");
  cant(streamInvis, "patcherview_invis");
  cant(streamNewpatcherview, "newpatcherview");
  cant(streamFreepatcherview, "freepatcherview");
  cant(streamGetname, "getname");
  cant(streamSetname, "setname");
  class_addmethod(c, asMethod(streamSize), "size", atomtype_float, 0);
  class_addmethod(c, asMethod(streamRefresh), "refresh", 0);
  class_addattr(c, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_calendarstream, dragrole)));
  class_addattr(c, attr_offset_new("calendar", ps_object, 0, nullptr, nullptr, (long)offsetof(t_calendarstream, calendar)));
  uibox_setdefaultsize(c, 200, 200);
  class_register(ps_box, c);
  g_boxClass = c;
}
