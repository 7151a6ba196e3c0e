// The world of the patcher tests: the kernel started in-process once (under
// the flags each test program gives), a recording view class, a box class
// that holds a subpatcher, a probe box class that notes its freeing, and a
// fixture that frees what a test made and leaves "#P" unbound.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "kernel/files/loader_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

// Starts the kernel once per program with the given target flags.
class KernelEnvironment : public ::testing::Environment {
 public:
  explicit KernelEnvironment(uint32_t flags) : flags_(flags) {}
  void SetUp() override {
    // The home folders are redirected before the kernel starts, so paths it derives from them at
    // start-up land in the temporary folder and not in the user's own files.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    zel_core_init(flags_);
    // The application's start-up runs these in the program.
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
  }

 private:
  uint32_t flags_;
  TempFolder home_;
};

// ---- the recording view ----
struct RecView {
  t_object ob;
  // Borrowed from the test and may be null; the handlers that write to it check first.
  std::vector<std::string> *heard;
  t_atom_long locked;
  t_atom_long presentation;
  double rect[4];
  double zoomfactor;
  t_atom_long ownswindow;
};

inline std::string nameOfBox(t_object *x) {
  t_symbol *id = jbox_get_id(x);
  return id ? id->s_name : "?";
}

inline t_class *recViewClass() {
  static t_class *c = [] {
    t_class *k = class_new("testpatcherview", nullptr, nullptr, sizeof(RecView), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](RecView *x, t_symbol *msg, t_object *) {
                      if (x->heard) x->heard->push_back(std::string("patchernotify ") + msg->s_name);
                    }),
                    "patchernotify", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](RecView *x, t_symbol *msg, t_object *box) {
                      if (x->heard) x->heard->push_back(std::string("boxnotify ") + msg->s_name + " " + nameOfBox(box));
                    }),
                    "boxnotify", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](RecView *x, t_symbol *msg, t_object *) {
                      if (x->heard) x->heard->push_back(std::string("linenotify ") + msg->s_name);
                    }),
                    "linenotify", atomtype_cant, 0);
    // The view answers as its own root, so code asking for the root view gets this recorder back.
    class_addmethod(k, zel::asMethod(+[](RecView *x) -> void * { return x; }), "rootpatcherview", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](RecView *x, double *r) {
                      for (int i = 0; i < 4; ++i) r[i] = x->rect[i];
                    }),
                    "getsaverect", atomtype_cant, 0);
    // The number travels in the pointer return value, so the caller reads it back as an integer
    // and must not follow it.
    class_addmethod(k, zel::asMethod(+[](RecView *x) -> void * { return (void *)(t_ptr_int)x->ownswindow; }),
                    "viewownswindow", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](RecView *x, t_symbol *s, long, t_atom *, t_atom *result) -> t_zel_err {
                      if (x->heard) x->heard->push_back(std::string("message ") + s->s_name);
                      // Besides noting the message, the reply 1 is put in the result atom, so a
                      // test can check that an answer makes its way back.
                      atom_setlong(result, 1);
                      return KERR_NONE;
                    }),
                    "ping", atomtype_gimmeback, 0);
    class_addattr(k, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr, offsetof(RecView, locked)));
    class_addattr(
        k, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr, offsetof(RecView, presentation)));
    class_addattr(k, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(RecView, rect)));
    class_addattr(
        k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr, offsetof(RecView, zoomfactor)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// ---- a box object that holds a subpatcher ----
// "testsub [space]": a new subpatcher (in that class name space);
// "testsub shared": the one patcher every "shared" holder shows.
struct SubHolder {
  t_object ob;
  t_object *patcher;
  bool shared;
};

// The static sits in an inline function, so the source files of one test program share a single
// pointer. The holder count below works the same way.
inline t_object *&sharedSubpatcher() {
  static t_object *p = nullptr;
  return p;
}
inline long &sharedHolders() {
  static long n = 0;
  return n;
}

// Declared ahead because the constructor needs the class to allocate from, while the class needs
// the constructor to be built.
inline t_class *subHolderClass();

inline void *subHolderNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<SubHolder *>(object_alloc(subHolderClass()));
  t_symbol *arg = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(&argv[0]) : nullptr;
  // With no argument, or a first one that is not a symbol, arg is null and the holder is a private
  // one.
  x->shared = arg == gensym("shared");
  if (x->shared && sharedSubpatcher()) {
    x->patcher = sharedSubpatcher();
  } else {
    x->patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // A private holder passes its symbol on as the name space of the new patcher; "shared" is a
    // keyword here and is not passed on.
    if (arg && !x->shared) object_attr_setsym(x->patcher, gensym("classnamespace"), arg);
    if (x->shared) sharedSubpatcher() = x->patcher;
  }
  if (x->shared) ++sharedHolders();
  return x;
}

inline t_class *subHolderClass() {
  static t_class *c = [] {
    t_class *k = class_new("testsub", zel::asMethod(subHolderNew), zel::asMethod(+[](SubHolder *x) {
                             // The last shared holder frees the patcher. With two of them, the
                             // first free takes the count from 2 to 1 and returns, and the second
                             // reaches 0 and goes on. A private holder skips the count altogether.
                             if (x->shared && --sharedHolders() > 0) return;
                             // Cleared so that a later "shared" holder makes a new patcher and
                             // does not pick up the freed one.
                             if (x->shared) sharedSubpatcher() = nullptr;
                             freeobject(x->patcher);
                           }),
                           sizeof(SubHolder), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](SubHolder *x, t_atom_long index, void *) -> void * {
                      // There is a single subpatcher, so null for index 1 and up ends a caller's
                      // walk over them.
                      return index == 0 ? x->patcher : nullptr;
                    }),
                    "subpatcher", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// ---- a probe that notes what it sees when it is freed ----
inline std::vector<std::string> &freeLog() {
  static std::vector<std::string> log;
  return log;
}

struct FreeProbe {
  t_object ob;
  t_symbol *tag;
  t_object *patcher;
  t_object *box;
  long contexts;  // load contexts open while it was made
  t_atom_long code;
};

// Counts the loading contexts from the innermost outwards. The code is taken from the first one
// met, and is left untouched when none is open.
inline long loadContextsOpen(t_atom_long *code) {
  long n = 0;
  for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
    if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING) {
      if (!n && code) *code = ec->ec_code;
      ++n;
    }
  return n;
}

inline t_class *freeProbeClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "freeprobe", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          // Looked up by name because a lambda turned into a function pointer cannot capture the
          // class being built around it.
          t_class *self = class_findbyname(gensym("box"), gensym("freeprobe"));
          auto *x = static_cast<FreeProbe *>(object_alloc(self));
          x->tag = argc > 0 ? atom_getsym(&argv[0]) : gensym("");
          // "#P" and "#B" are bound only for the time of creation, so the patcher and box are
          // noted now for use when the probe is freed.
          x->patcher = gensym("#P")->s_thing;
          x->box = gensym("#B")->s_thing;
          x->contexts = loadContextsOpen(&x->code);
          return x;
        }),
        zel::asMethod(+[](FreeProbe *x) {
          auto *p = zel::patcher::asPatcher(x->patcher);
          std::string line = x->tag->s_name;
          if (p) {
            // Shows how far the patcher had got in taking itself apart. A probe tagged "x" freed
            // while cords and box list still stand logs "x cords-alive still-listed"; without a
            // patcher it logs the tag alone.
            line += p->lines ? " cords-alive" : " cords-gone";
            if (p->boxes && linklist_objptr2index(p->boxes, x->box) >= 0) line += " still-listed";
          }
          freeLog().push_back(line);
        }),
        sizeof(FreeProbe), nullptr, atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// ---- a "comment" box with a text field; the atoms it was made with after
// the patcher (a legacy creation gives them; a dictionary gives none) ----
struct CommentBox {
  t_jbox box;
};

inline std::vector<std::string> &commentArguments() {
  static std::vector<std::string> made;
  return made;
}

inline t_class *commentClass() {
  static t_class *c = [] {
    t_class *k = class_new(
        "comment", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *x = static_cast<CommentBox *>(object_alloc(class_findbyname(gensym("box"), gensym("comment"))));
          std::string args;
          // Starts at 1 to pass over the patcher. Object atoms are skipped too, so a box made from
          // a dictionary logs an empty string.
          for (long i = 1; i < argc; ++i) {
            if (argv[i].a_type == atomtype_obj) continue;
            char *text = nullptr;
            long size = 0;
            if (atom_gettext(1, argv + i, &size, &text, 0) == KERR_NONE && text)
              args += (args.empty() ? "" : " ") + std::string(text);
            sysmem_freeptr(text);
          }
          // A box that cannot be set up returns before the log is written, so commentArguments
          // lists only boxes that were made.
          if (jbox_new(&x->box.ob, boxflag_textfield, argc, argv) != KERR_NONE) return nullptr;
          commentArguments().push_back(args);
          jbox_ready(&x->box.ob);
          return x;
        }),
        zel::asMethod(+[](CommentBox *x) { jbox_free(&x->box.ob); }), sizeof(CommentBox), nullptr, atomtype_gimme,
        0);
    jbox_initclass(k, boxflag_textfield);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class PatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These classes must be registered before a patcher text names them. commentClass is not among
    // them, so a test that loads "comment" boxes has to have it registered separately.
    recViewClass();
    subHolderClass();
    freeProbeClass();
    freeLog().clear();
    gensym("#P")->s_thing = nullptr;
  }
  void TearDown() override {
    // The logs the views write to belong to the test body, gone by now.
    for (t_object *v : views_) reinterpret_cast<RecView *>(v)->heard = nullptr;
    // Newest first, so later patchers go before the ones they may depend on. Those a test has
    // already freed are skipped by the object check.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
      if (!object_isnogood(*it)) freeobject(*it);
    // Views outlive the patchers, so notifications sent while a patcher is being freed still reach
    // a live object, which stays silent because its log is null.
    for (t_object *v : views_) freeobject(v);
    gensym("#P")->s_thing = nullptr;
    gensym("#PD")->s_thing = nullptr;
    // Comes last so that work queued by the freeing runs here and not in the next test.
    drain();
  }
  // Runs the main queue until it is empty.
  static void drain() {
    // The limit of 100 rounds keeps a task that queues itself again from hanging the test.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  }
  // A patcher from a "patcher" dictionary in JSON text, made at the top.
  t_object *make(const std::string &json) {
    // With no parent bound the patcher loads as a top-level one. The second clearing makes sure
    // that loading leaves no binding for whatever is created next.
    gensym("#P")->s_thing = nullptr;
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    // A failed load gives null, which is handed to the test but not kept for freeing.
    if (p) owned_.push_back(p);
    return p;
  }
  t_object *empty() { return make(""); }
  // The parts are pasted in unescaped, so quotes in them must already be escaped, and extra has to
  // begin with a comma. box("comment", "hi", "a") gives
  // {"box":{"zelclass":"comment","text":"hi","id":"a"}}.
  static std::string box(const std::string &cls, const std::string &text, const std::string &id,
                         const std::string &extra = "") {
    return R"({"box":{"zelclass":")" + cls + R"(","text":")" + text + R"(","id":")" + id + "\"" + extra + "}}";
  }
  // Several boxes have to be joined with commas by the caller.
  static std::string doc(const std::string &boxes) { return R"({"patcher":{"boxes":[)" + boxes + "]}}"; }
  // TearDown frees the view, so the test must not. A null patcher gives a view that is linked to
  // nothing.
  RecView *view(t_object *patcher, std::vector<std::string> *heard) {
    auto *v = static_cast<RecView *>(object_alloc(recViewClass()));
    v->heard = heard;
    v->zoomfactor = 1;
    views_.push_back(&v->ob);
    if (patcher) jpatcher_linkview(patcher, &v->ob);
    return v;
  }
  static zel::patcher::Patcher *rec(t_object *p) { return zel::patcher::asPatcher(p); }
  static std::vector<double> doubles(t_object *x, const char *attr, long n) {
    // Filled with zeros first, so numbers the attribute does not supply read as 0.
    std::vector<double> v((size_t)n);
    object_attr_getdouble_array(x, gensym(attr), n, v.data());
    return v;
  }
  // Sets an attribute from atoms parsed from text.
  static t_zel_err setAtoms(t_object *x, const char *attr, const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    // The parser allocates the atom array, which is freed once the attribute has been set.
    atom_setparse(&n, &atoms, text.c_str());
    t_zel_err err = object_attr_setvalueof(x, gensym(attr), n, atoms);
    sysmem_freeptr(atoms);
    return err;
  }
  static t_object *objectOf(t_object *patcher, const char *id) {
    return jbox_get_object(jpatcher_getboxfromid(patcher, gensym(id)));
  }

  std::vector<t_object *> owned_;
  std::vector<t_object *> views_;
  TestConsole console_;
};

}  // namespace zel::test
