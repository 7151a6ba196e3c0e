// A world for loader and loadbang tests, in a test program of their own
// (other kernel tests register stand-ins under the patcher's class name,
// and a class name is taken once per process): the path world with the
// patcher fixtures in a search-path folder "sp", the least patcher and the
// loadbang and pvar classes registered, and a "probe" box class that records
// what reaches it. Stand-ins for the application object (it records
// "showdoc" and "checkpatcherversion") and for the window class "jwind" (it iterates a fixed list).

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

inline std::vector<std::string> &probeLog() {
  static std::vector<std::string> log;
  return log;
}

// "probe <tag...>": three outlets; records "<tag> loadbang", "<tag> bang",
// "<tag> int N" and any other message; "send N" sends N out of outlet N.
struct Probe {
  t_object ob;
  std::string *tag;
};

inline void *probeNew(t_symbol *, long argc, t_atom *argv);

inline t_class *probeClass() {
  static t_class *c = [] {
    t_class *k = class_new("probe", zel::asMethod(probeNew), zel::asMethod(+[](Probe *x) { delete x->tag; }),
                           sizeof(Probe), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x) { probeLog().push_back(*x->tag + " loadbang"); }), "loadbang", 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x, t_atom_long v) {
                      probeLog().push_back(*x->tag + " int " + std::to_string((long long)v));
                    }),
                    "int", atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x, t_atom_long n) { outlet_int(outlet_nth(x, n), n); }), "send",
                    atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x) { probeLog().push_back(*x->tag + " bang"); }), "bang", 0);
    class_addmethod(k, zel::asMethod(+[](Probe *x, t_symbol *s, long argc, t_atom *argv) {
                      std::string line = *x->tag + " " + s->s_name;
                      for (long i = 0; i < argc; ++i)
                        line += std::string(" ") + (argv[i].a_type == atomtype_sym
                                                        ? atom_getsym(&argv[i])->s_name
                                                        : std::to_string((long long)atom_getlong(&argv[i])));
                      probeLog().push_back(line);
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

inline void *probeNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Probe *>(object_alloc(probeClass()));
  if (!x) return nullptr;
  std::string tag;
  for (long i = 0; i < argc; ++i) {
    if (i) tag += " ";
    tag += argv[i].a_type == atomtype_long ? std::to_string((long long)atom_getlong(&argv[i]))
                                           : std::string(atom_getsym(&argv[i])->s_name);
  }
  x->tag = new std::string(tag);
  for (int i = 0; i < 3; ++i) outlet_new(x, nullptr);
  return x;
}

// The application object: keeps the paths it was asked to show.
class AppStandIn {
 public:
  AppStandIn() {
    static t_class *c = [] {
      t_class *k = class_new("loadertest_app", nullptr, nullptr, sizeof(Rec), nullptr, 0);
      class_addmethod(k, zel::asMethod(+[](Rec *x, t_symbol *s) { x->owner->shown.push_back(s->s_name); }),
                      "showdoc", atomtype_sym, 0);
      class_addmethod(k,
                      zel::asMethod(+[](Rec *x, t_atom_long major, t_atom_long minor, t_atom_long revision) -> void * {
                        x->owner->versions.push_back({major, minor, revision});
                        return x->owner->refuseVersions ? (void *)1 : nullptr;
                      }),
                      "checkpatcherversion", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    rec_ = static_cast<Rec *>(object_alloc(c));
    rec_->owner = this;
    was_ = gensym("zel")->s_thing;
    gensym("zel")->s_thing = &rec_->ob;
  }
  ~AppStandIn() {
    gensym("zel")->s_thing = was_;
    freeobject(&rec_->ob);
  }
  std::vector<std::string> shown;
  // The patcher versions asked about ("checkpatcherversion"), refused when
  // refuseVersions is set.
  std::vector<std::vector<t_atom_long>> versions;
  bool refuseVersions = false;

 private:
  struct Rec {
    t_object ob;
    AppStandIn *owner;
  };
  Rec *rec_;
  t_object *was_;
};

// The window class: its "iterate" visits the given objects in order.
class Windows {
 public:
  explicit Windows(std::vector<t_object *> shown) {
    shown_() = std::move(shown);
    static bool made = [] {
      t_class *k = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(k, zel::asMethod(+[](zel::files::loader::PatcherVisit visit, void *arg) {
                        for (t_object *x : shown_())
                          if (visit(x, arg)) break;
                      }),
                      "iterate", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return true;
    }();
    (void)made;
  }
  ~Windows() { shown_().clear(); }

 private:
  static std::vector<t_object *> &shown_() {
    static std::vector<t_object *> list;
    return list;
  }
};

class LoaderWorld : public FormatWorld {
 protected:
  void SetUp() override {
    FormatWorld::SetUp();
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    probeClass();
    zel::files::loader::resetForTests();
    zel::files::loadbang::resetForTests();
    probeLog().clear();
    mkdirs("sp");
    for (const auto &entry : std::filesystem::directory_iterator(fixtures()))
      std::filesystem::copy_file(entry.path(), real("sp/" + entry.path().filename().string()));
    ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
    zel::files::locate::setSlowButCompleteSearching(true);
  }
  void TearDown() override {
    // Cords first, so that no outlet keeps a link to a freed object.
    for (t_object *x : cords_)
      for (t_atom_long i = 0; void *o = outlet_nth(x, i); ++i)
        while (void *r = outlet_get(o)) outlet_rm(o, r);
    cords_.clear();
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) freeobject(*it);
    owned_.clear();
    zel::outlet::reclaim();
    zel::files::locate::setSlowButCompleteSearching(false);
    zel::files::loader::resetForTests();
    zel::files::loadbang::resetForTests();
    FormatWorld::TearDown();
  }

  static std::string fixtures() { return std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/patchers"; }
  static std::string fixture(const std::string &name) { return fixtures() + "/" + name; }

  // The test plug-in bundle, in the search path.
  void installBundle() {
    std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo", real("sp/zeltestext.zlo"),
                          std::filesystem::copy_options::recursive);
  }

  template <typename T>
  t_object *own(T *x) {
    if (x) owned_.push_back(reinterpret_cast<t_object *>(x));
    return reinterpret_cast<t_object *>(x);
  }

  t_object *objectOf(t_object *patcher, const char *varname) {
    return jbox_get_object(jpatcher_getnamedbox(patcher, gensym(varname)));
  }

  // A probe outside any patcher, freed with the test.
  t_object *probe(const char *tag) {
    t_atom a;
    atom_setsym(&a, gensym(tag));
    return own(static_cast<t_object *>(object_new_typed(gensym("box"), gensym("probe"), 1, &a)));
  }

  // A patcher made from JSON text without loadbang.
  t_object *patcherFrom(const std::string &text) {
    return own(jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr));
  }

  std::string dump() { return dump(console.lines()); }
  static std::string dump(const std::vector<ConsoleLine> &lines) {
    std::string out;
    for (const ConsoleLine &l : lines) out += l.text + "\n";
    return out;
  }
  static std::string dump(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines) out += l + "\n";
    return out;
  }

  // Connects an outlet of the object to the receiver; undone at the end.
  void cord(t_object *from, long outlet, t_object *to) {
    outlet_add(outlet_nth(from, outlet), to);
    cords_.push_back(from);
  }

  TestConsole console;
  std::vector<t_object *> owned_;
  std::vector<t_object *> cords_;
};

}  // namespace zel::test
