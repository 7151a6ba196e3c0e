/*
 * Builds the world the mapping tests run in and supplies the helpers they drive it with. Mapping
 * edits arrive at the controller, which applies them to its current patcher and keeps a closure
 * that reverses each one, grouped by wrapper. View messages end up as text lines in a list the
 * tests read. Events are fed straight to the mapping code on the calling thread. A test calls
 * patcherWith first, since that points the controller at the patcher and links the view, and
 * TearDown takes the view off again.
 */
#include "tests/parameters/mapping/mapping_testing.h"

#include <cmath>
#include <cstring>

#include "parameters/param_api_internal.h"

#include "tools/parameters/parameter_map_source_key_window.h"
#include "zel/class_registration.h"
#include "zel/jpatcher.h"
#include "zel/jsonwriter.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"

namespace zel::test {

namespace {

// The application stores the key source's hook at program load.
[[maybe_unused]] const bool g_hook = [] {
  // Runs during static initialisation, ahead of the parameter_map_init call in SetUp. The bool
  // exists only to give the lambda something to initialise.
  register_class_registration_hook("parameter_map_source_key", parameter_map_source_key_register_window);
  return true;
}();

t_dictionary *asDict(t_object *o) { return reinterpret_cast<t_dictionary *>(o); }

// Turns a message into one log line, such as "mappingenabled 1 key". For that message a is an
// integer carried in a pointer, b a symbol or null, and c four doubles or null; a null c leaves
// the last colour in place.
void *viewMessage(StandInView *v, const char *name, void *a, void *b, void *c) {
  std::string line = name;
  if (!std::strcmp(name, "mappingenabled")) {
    line += " " + std::to_string((long)(t_ptr_int)a) + " " + (b ? static_cast<t_symbol *>(b)->s_name : "(null)");
    if (c) std::memcpy(v->colour, c, sizeof v->colour);
  }
  if (!std::strcmp(name, "setlearningfocusbox")) v->focus = static_cast<t_object *>(a);
  if (v->heard) v->heard->push_back(line);
  return nullptr;
}

t_class *viewClass() {
  // The function static makes the class once, on the first call, so the name is registered a
  // single time.
  static t_class *c = [] {
    t_class *k = class_new("mappingtestview", nullptr, nullptr, sizeof(StandInView), nullptr, 0);
    class_addmethod(k, asMethod(+[](StandInView *v, void *a, void *b, void *c) {
                      return viewMessage(v, "mappingenabled", a, b, c);
                    }),
                    "mappingenabled", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](StandInView *v, void *a) { return viewMessage(v, "setlearningfocusbox", a, 0, 0); }),
                    "setlearningfocusbox", atomtype_cant, 0);
    // Answers from the field without going through viewMessage, so asking for the focus adds no
    // line to the log.
    class_addmethod(k, asMethod(+[](StandInView *v) -> void * { return v->focus; }), "getlearningfocusbox",
                    atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](StandInView *v) { return viewMessage(v, "repaintlearningfocusbox", 0, 0, 0); }),
                    "repaintlearningfocusbox", atomtype_cant, 0);
    class_addattr(k, attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(StandInView, nextview)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

// ---- the controller ----

MappingController::MappingController() { set_jpatchercontroller_interface(this); }
MappingController::~MappingController() { set_jpatchercontroller_interface(nullptr); }

// Inside a wrapper the closure joins the newest group; outside one it becomes a group of its own,
// which makes steps() count wrappers and single calls alike.
void MappingController::push(std::function<void()> f) {
  if (depth_ > 0 && !undo_.empty())
    undo_.back().push_back(std::move(f));
  else
    undo_.push_back({std::move(f)});
}

t_zel_err MappingController::jpatchercontroller_wrapper_begin(t_object *, const char *name) {
  calls.push_back(std::string("begin ") + name);
  if (depth_++ == 0) undo_.push_back({});
  return 0;
}

// Only the outermost end acts, since depth_ must come back to 0, so the discard of a nested
// wrapper has no effect by itself. A wrapper that recorded nothing is dropped and does not count
// as a step.
t_zel_err MappingController::jpatchercontroller_wrapper_end(t_object *, long discard) {
  calls.push_back("end " + std::to_string(discard));
  if (--depth_ == 0 && !undo_.empty() && (discard || undo_.back().empty())) {
    // A discarded wrapper takes its applied steps back.
    if (discard)
      for (auto it = undo_.back().rbegin(); it != undo_.back().rend(); ++it) (*it)();
    undo_.pop_back();
  }
  return 0;
}

t_zel_err MappingController::jpatchercontroller_mapping_create(t_object *, t_object *d, unsigned char apply) {
  calls.push_back("create");
  threads.push_back(std::this_thread::get_id());
  // The caller's dictionary may be gone when the undo runs, so the closure owns a clone and frees
  // it. It can therefore run only once.
  t_dictionary *copy = dictionary_clone(asDict(d));
  t_object *p = patcher;
  // With apply 0 the table is left alone but the undo is still recorded, which suits a mapping
  // that is filed already.
  long r = apply ? parameter_map_docreate_direct(p, asDict(d)) : 0;
  push([p, copy] {
    parameter_map_dodelete_direct(p, copy);
    object_free(copy);
  });
  return r;
}

t_zel_err MappingController::jpatchercontroller_mapping_delete(t_object *, t_object *d, unsigned char apply) {
  calls.push_back("delete");
  threads.push_back(std::this_thread::get_id());
  // Captured by value, so the undo goes to this patcher even if the controller has been pointed at
  // another one since.
  t_object *p = patcher;
  // The undo files the record as it was: its range and modes with it.
  t_dictionary *copy = nullptr;
  {
    t_symbol *type = nullptr, *name = nullptr;
    dictionary_getsym(asDict(d), gensym("srctype"), &type);
    dictionary_getsym(asDict(d), gensym("dstname"), &name);
    t_parameter_map *x = zel::mapping::parameter_map_get(p, false);
    t_parameter_mapinfo *r = nullptr;
    if (x) {
      // The record belongs to the table, so it is copied under the lock. The lock is released
      // before the delete below, and the copy has to be made before that delete.
      zel::mapping::ReadLock l(*x->lock);
      r = zel::mapping::mapinfo_copy(zel::mapping::parameter_map_lookup_dst(x, type, name));
    }
    copy = r ? zel::mapping::parameter_mapinfo_todictionary(r, true) : dictionary_clone(asDict(d));
    zel::mapping::mapinfo_free(r);
  }
  long r = apply ? parameter_map_dodelete_direct(p, asDict(d)) : 0;
  push([p, copy] {
    parameter_map_docreate_direct(p, copy);
    object_free(copy);
  });
  return r;
}

t_zel_err MappingController::jpatchercontroller_mapping_update(t_object *, t_object *before, t_object *after) {
  calls.push_back("update");
  t_object *p = patcher;
  t_dictionary *b = dictionary_clone(asDict(before)), *a = dictionary_clone(asDict(after));
  long r = parameter_map_doupdate_direct(p, asDict(before), asDict(after));
  // The reverse is the same update with the two records swapped: the later one is what to replace,
  // the earlier one what to put there.
  push([p, a, b] {
    parameter_map_doupdate_direct(p, a, b);
    object_free(a);
    object_free(b);
  });
  return r;
}

void MappingController::jpatchercontroller_mapping_state(t_object *, t_object *d) {
  calls.push_back("state");
  t_object *p = patcher;
  t_dictionary *old = dictionary_new();
  parameter_map_appendtodictionary(p, old);
  // If the snapshot has no such entry, an empty one is added, so the undo hands over an explicit
  // empty table.
  if (!dictionary_hasentry(old, gensym("parameter_map")))
    dictionary_appenddictionary(old, gensym("parameter_map"), reinterpret_cast<t_object *>(dictionary_new()));
  parameter_map_fromdictionary_direct(p, asDict(d), 1);
  push([p, old] {
    parameter_map_fromdictionary_direct(p, old, 1);
    object_free(old);
  });
}

// Runs the newest group backwards. If a wrapper deleted 7.ctrl and created 8.ctrl for one
// parameter, the 8.ctrl mapping goes before 7.ctrl is filed again. The group is taken off the list
// first, and with nothing recorded the call does nothing.
void MappingController::undo() {
  if (undo_.empty()) return;
  auto steps = std::move(undo_.back());
  undo_.pop_back();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
}

// ---- the fixture ----

void MappingTest::SetUp() {
  ParamByName::SetUp();
  parameter_map_init();
}

// Deferred work is run first, while the view is still linked. The view is freed last, after it has
// been unlinked from each patcher and the base class has finished.
void MappingTest::TearDown() {
  runQueue();
  for (t_parameter_mapinfo *c : copies_) zel::mapping::mapinfo_free(c);
  copies_.clear();
  for (t_object *p : patchers_)
    if (view_) jpatcher_unlinkview(p, &view_->ob);
  ParamByName::TearDown();
  if (view_) object_free(view_);
  view_ = nullptr;
}

t_object *MappingTest::patcherWith(const std::vector<std::string> &names) {
  std::string boxes;
  for (size_t i = 0; i < names.size(); ++i)
    boxes += (i ? "," : "") + box("obj-" + std::to_string(i + 1), names[i]);
  t_object *p = load(doc(boxes));
  if (!p) return nullptr;
  for (size_t i = 0; i < names.size(); ++i) setAttr(rec(p, ("obj-" + std::to_string(i + 1)).c_str()), "parameter_range", "0 127");
  gatherSwap(p);
  controller_.patcher = p;
  // One view serves all patchers of a test. Its log is attached before linking, so messages sent
  // from here on are recorded.
  if (!view_) {
    view_ = static_cast<StandInView *>(object_alloc(viewClass()));
    view_->heard = &viewHeard_;
  }
  jpatcher_linkview(p, &view_->ob);
  parameter_map_initpatcher(p);
  return p;
}

// The result is a snapshot that does not follow later edits, so tests call this again after each
// change. TearDown frees it; callers must not.
t_parameter_mapinfo *MappingTest::mapping(t_object *p, const char *type, const char *name) {
  t_parameter_map *x = table(p);
  if (!x) return nullptr;
  zel::mapping::ReadLock l(*x->lock);
  t_parameter_mapinfo *c = zel::mapping::mapinfo_copy(zel::mapping::parameter_map_lookup_dst(x, gensym(type), gensym(name)));
  if (c) copies_.push_back(c);
  return c;
}

// Goes round the controller, so filing adds neither an undo step nor an entry in calls.
void MappingTest::file(t_object *p, const char *type, const char *srcname, const char *name, double min, double max,
                       const std::string &more) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("srctype"), gensym(type));
  dictionary_appendsym(d, gensym("srcname"), gensym(srcname));
  dictionary_appendsym(d, gensym("dstname"), gensym(name));
  dictionary_appendfloat(d, gensym("min"), min);
  dictionary_appendfloat(d, gensym("max"), max);
  // "key value" pairs of integers.
  std::vector<t_atom> a = atoms(more);
  // Keys sit at even positions and a last key without a value is ignored. The atom's type picks
  // the entry: "scale 2.0" is stored as a float, "pickup 2" as a long.
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    if (atom_gettype(&a[i + 1]) == atomtype_float)
      dictionary_appendfloat(d, atom_getsym(&a[i]), atom_getfloat(&a[i + 1]));
    else
      dictionary_appendlong(d, atom_getsym(&a[i]), atom_getlong(&a[i + 1]));
  }
  EXPECT_EQ(parameter_map_docreate_direct(p, d), 0) << srcname << " " << name;
  object_free(d);
}

// NAN compares unequal to everything, so a parameter that cannot be read fails the caller's
// expectation.
double MappingTest::valueOf(t_object *p, const char *name) {
  long n = 0;
  t_atom *a = nullptr;
  if (zel::parameters::parameter_api_getvalue(p, gensym(name), &n, &a) != 0 || n < 1) return NAN;
  double v = atom_getfloat(a);
  sysmem_freeptr(a);
  return v;
}

void MappingTest::setValue(t_object *p, const char *name, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  EXPECT_EQ(zel::parameters::parameter_api_setvalue(p, gensym(name), 1, &a), 0);
}

void MappingTest::midi(unsigned kind, unsigned d1, unsigned d2, long channel, t_midiportinfo *port, int16_t portnumber) {
  t_midi_eventnotification e{(unsigned char)kind, (unsigned char)d1, (unsigned char)d2, channel, port, portnumber};
  parameter_map_global_midievent(&e);
}

// Takes the route through the notifier bound to the symbol. The event lives on this stack frame,
// and a failed ASSERT leaves only this helper, not the test.
void MappingTest::key(bool down, long character, long keycode, long modifiers, long programkey) {
  t_parameter_map_keyevent k{character, keycode, modifiers, programkey};
  t_object *notifier = gensym("##eventnotifier##")->s_thing;
  ASSERT_NE(notifier, nullptr);
  object_notify(notifier, down ? gensym("key") : gensym("keyup"), &k);
}

t_object *MappingTest::boxOf(t_object *p, const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }

std::string MappingTest::json(t_dictionary *d) {
  if (!d) return "";
  t_jsonwriter *w = jsonwriter_new();
  object_attr_setlong(w, gensym("format"), 0);
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string s = h && *h ? *h : "";
  object_free(w);
  // Compact: the texts compared hold no spaces of their own.
  std::string out;
  // Spaces inside strings are dropped as well, so expected texts have to be written without them.
  for (char c : s)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

}  // namespace zel::test
