// The console tests' world: the kernel started once with the application's
// console table, a posting object whose "postname", "info" and
// "postreference" answers the test sets, a plain object without them, a
// client that records the model's notifications, stand-in patcher views
// (until the patcher views land) and a fixture that clears the global model
// and drives the main thread's queues.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "patcher/jpatcher_internal.h"
#include "tests/support/temp_folder.h"
#include "tools/console/reveal.h"
#include "tools/console/zelwindow.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/zel.h"


namespace zel::test {

using zel::console::Postrow;
using zel::console::t_zelwindow;

// ---- objects that post ----
struct Poster {
  t_object ob;
  t_symbol *postname;      // answered as is (null, empty or a name)
  t_object *infoObject;    // "info" answers these two
  t_atom_long infoBadge;
  t_object *reference;     // "postreference" (null: none)
};

inline t_class *posterClass() {
  static t_class *c = [] {
    t_class *k = class_new("testposter", nullptr, nullptr, sizeof(Poster), nullptr, 0);
    // The console calls "postname" as a function of a t_object *.
    class_addmethod(k, asMethod(+[](t_object *x) { return reinterpret_cast<Poster *>(x)->postname; }), "postname",
                    atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](Poster *x) -> void * { return x->reference; }), "postreference", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](Poster *x, t_object **o, t_atom_long *badge) {
                      *o = x->infoObject;
                      *badge = x->infoBadge;
                    }),
                    "info", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline t_class *plainClass() {
  static t_class *c = [] {
    t_class *k = class_new("testplain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a client of the model ----
struct Client {
  t_object ob;
  std::vector<std::pair<std::string, t_ptr_int>> *heard;
};

inline t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("testconsoleclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, asMethod(+[](Client *x, t_symbol *, t_symbol *msg, t_object *, void *data) {
                      if (x->heard) x->heard->emplace_back(msg->s_name, reinterpret_cast<t_ptr_int>(data));
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- stand-in patcher views ----
// Records what a view is asked; "getholder" answers holder; the class is
// also made by name as "patcherview" (a new window on its patcher).
struct View {
  t_object ob;
  std::vector<std::string> *heard;
  t_object *holder;
  t_object *sidebar;  // the "keepopenzelsidebar" answer
  t_atom_long locked;
  long selectedCount;
  t_atom selected[4];
};

inline std::string objectText(const t_atom *a) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%p", (void *)atom_getobj(a));
  return buffer;
}

inline void addViewMethods(t_class *k) {
  class_addmethod(k, asMethod(+[](View *x) { if (x->heard) x->heard->push_back("vis"); }), "vis", 0);
  class_addmethod(k, asMethod(+[](View *x, t_atom_long n, t_atom *objects, t_atom *text, t_atom_long scroll,
                                  t_atom_long animated, t_atom_long keep) -> void * {
                    std::string line = "tinge " + std::to_string(n);
                    for (t_atom_long i = 0; i < n; ++i) line += " " + objectText(&objects[i]);
                    line += text ? std::string(" \"") + atom_getsym(text)->s_name + "\"" : " null";
                    line += " " + std::to_string(scroll) + " " + std::to_string(animated) + " " + std::to_string(keep);
                    if (x->heard) x->heard->push_back(line);
                    return nullptr;
                  }),
                  "tinge", atomtype_cant, 0);
  class_addmethod(k, asMethod(+[](View *x) { if (x->heard) x->heard->push_back("fadetinge"); }), "fadetinge",
                  atomtype_cant, 0);
  class_addmethod(k, asMethod(+[](View *x, t_symbol *, long argc, t_atom *argv, t_atom *) -> t_zel_err {
                    std::string line = "inspector";
                    for (long i = 0; i < argc; ++i) line += " " + objectText(&argv[i]);
                    if (x->heard) x->heard->push_back(line);
                    return KERR_NONE;
                  }),
                  "inspector", atomtype_gimmeback, 0);
  class_addmethod(k, asMethod(+[](View *x) -> void * {
                    if (x->heard) x->heard->push_back("keepopenzelsidebar");
                    return x->sidebar;
                  }),
                  "keepopenzelsidebar", atomtype_cant, 0);
  class_addmethod(k, asMethod(+[](View *x, t_object **holder) { *holder = x->holder; }), "getholder",
                  atomtype_cant, 0);
  class_addattr(k, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr, offsetof(View, locked)));
  class_addattr(k, attr_offset_array_new("selectedboxes", gensym("atom"), 4, 0, nullptr, nullptr,
                                         offsetof(View, selectedCount), offsetof(View, selected)));
}

// Views made by name ("patcherview" with a patcher) note "new" here.
inline std::vector<std::string> &madeViews() {
  static std::vector<std::string> heard;
  return heard;
}

inline t_class *viewClass() {
  static t_class *c = [] {
    t_class *k = class_new("testview", nullptr, nullptr, sizeof(View), nullptr, 0);
    addViewMethods(k);
    class_register(gensym("nobox"), k);
    t_class *byName = class_new(
        "patcherview", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *v = static_cast<View *>(object_alloc(class_findbyname(gensym("nobox"), gensym("patcherview"))));
          v->heard = &madeViews();
          madeViews().push_back("new");
          if (argc > 0) jpatcher_linkview(static_cast<t_object *>(atom_getobj(argv)), &v->ob);
          return v;
        }),
        nullptr, sizeof(View), nullptr, atomtype_gimme, 0);
    addViewMethods(byName);
    class_register(gensym("nobox"), byName);
    return k;
  }();
  return c;
}

// Holders of views: in a window of its own, or inside an embedded patcher.
inline t_object *newHolder(const char *cls) {
  t_class *k = class_findbyname(gensym("nobox"), gensym(cls));
  if (!k) {
    k = class_new(cls, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
  }
  return static_cast<t_object *>(object_alloc(k));
}

// The patcher's n-th view, until the patcher answers "getnthview" itself.
inline void addGetnthview(t_object *anyPatcher) {
  if (zgetfn(anyPatcher, gensym("getnthview"))) return;
  class_addmethod(object_class(anyPatcher), asMethod(+[](t_object *p, t_atom_long n) -> void * {
                    return linklist_getindex(zel::patcher::asPatcher(p)->views, (long)n);
                  }),
                  "getnthview", atomtype_cant, 0);
}

// ---- error bars ----
// What the patcher's list of obtrusive errors holds: the text and the
// object each entry is for, oldest first.
struct ErrorBar {
  std::string text;
  t_object *object;
  bool operator==(const ErrorBar &o) const { return text == o.text && object == o.object; }
};

inline std::ostream &operator<<(std::ostream &out, const ErrorBar &b) {
  return out << "{\"" << b.text << "\", " << (void *)b.object << "}";
}

inline std::vector<ErrorBar> errorBars(t_object *patcher) {
  std::vector<ErrorBar> bars;
  const long n = jpatcher_obtrusiveerror_count(patcher);
  for (long i = 0; i < n; ++i) {
    t_object *object = nullptr;
    const char *message = nullptr;
    if (jpatcher_get_obtrusiveerror(patcher, i, &object, &message, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
      continue;
    bars.push_back({message ? message : "", object});
  }
  return bars;
}

// A box of a patcher: what a box answers to the console ("patcher").
// ---- the kernel, once ----
class ConsoleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    zel_core_init(0x21);
    jpatcher_initclass();
    zelcore_set_interface(&zelapp::zelcore);
    // The application keeps obtrusive errors in their patcher's list.
    set_jpatcher_interface(&zelapp::jpatcher);
    zel::console::zelwindow_initclass();
  }

 private:
  TempFolder home_;
};

// Runs the main thread's queues until nothing is asked of them.
inline void drainMain() {
  for (int i = 0; i < 10000 && zel::sched::runMainHandlers(0); ++i) {
  }
}

inline t_zelwindow *globalModel() { return reinterpret_cast<t_zelwindow *>(zel::console::zelwindow_global()); }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    posterClass();
    plainClass();
    clientClass();
    viewClass();
    drainMain();
    zel::console::zelwindow_clear(globalModel());
    gensym("#P")->s_thing = nullptr;
  }
  void TearDown() override {
    drainMain();
    // An object may already be gone with another (a patcher frees what its
    // extension store holds), so each is watched rather than probed.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
      if (!objectdeletionwatcher_wasobjectdeleted(it->second)) freeobject(it->first);
      objectdeletionwatcher_free(it->second);
    }
    owned_.clear();
    // The patchers have let their views go by now.
    for (t_object *v : views_) freeobject(v);
    drainMain();
  }
  template <typename T>
  T *make(t_class *c) {
    auto *x = static_cast<T *>(object_alloc(c));
    own(&x->ob);
    return x;
  }
  Poster *poster(t_symbol *name = nullptr) {
    auto *p = make<Poster>(posterClass());
    p->postname = name;
    return p;
  }
  t_object *plain() {
    auto *x = static_cast<t_object *>(object_alloc(plainClass()));
    own(x);
    return x;
  }
  // Puts the object in a box of the patcher ("#P", "#B").
  // A real box of the patcher (a placeholder: no class is named) stands for
  // the object's box; the placeholder's own error line is drained here.
  t_object *inBox(t_object *object, t_object *patcher) {
    t_object *b = newobject_fromboxtext(patcher, "testconsolenoclass");
    drainMain();
    object_obex_store(object, gensym("#P"), patcher);
    object_obex_store(object, gensym("#B"), b);
    return b;
  }
  Client *client(t_object *model, std::vector<std::pair<std::string, t_ptr_int>> *heard) {
    auto *c = make<Client>(clientClass());
    c->heard = heard;
    object_attach_byptr(c, model);
    return c;
  }
  View *view(t_object *patcher, std::vector<std::string> *heard) {
    auto *v = static_cast<View *>(object_alloc(viewClass()));
    views_.push_back(&v->ob);
    v->heard = heard;
    if (patcher) jpatcher_linkview(patcher, &v->ob);
    return v;
  }
  t_object *patcher() {
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    own(p);
    addGetnthview(p);
    return p;
  }
  // Rows of a model: "name|text|kind".
  static std::vector<std::string> rowsOf(t_zelwindow *model) {
    std::vector<std::string> out;
    for (Postrow *r : model->state->rows) out.push_back(std::string(r->name->s_name) + "|" + r->text + "|" + std::to_string(r->kind));
    return out;
  }
  static Postrow *lastRow(t_zelwindow *model) {
    return model->state->rows.empty() ? nullptr : model->state->rows.back();
  }

  void own(t_object *x) { owned_.emplace_back(x, objectdeletionwatcher_new(x)); }
  std::vector<std::pair<t_object *, t_object *>> owned_;
  std::vector<t_object *> views_;
};

// A fixture with a private model of its own and a client recording what it
// tells.
using Heard = std::vector<std::pair<std::string, t_ptr_int>>;

class PrivateModelTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    model_ = zel::console::zelwindow_new();
    ASSERT_NE(model_, nullptr);
    client(&model_->ob, &heard_);
  }
  void TearDown() override {
    freeobject(&model_->ob);
    ConsoleTest::TearDown();
  }
  long adds() const {
    long n = 0;
    for (const auto &h : heard_) n += h.first == "add";
    return n;
  }

  t_zelwindow *model_ = nullptr;
  Heard heard_;
};

}  // namespace zel::test
