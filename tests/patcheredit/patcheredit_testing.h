// The world of the editing tests: the kernel started once with the editor
// flags 0x21 (patchers editable and writable), the editing classes, a box
// class with one inlet and one outlet ("edcell"), and a fixture that makes
// patchers from JSON and reaches their controllers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "tests/patcher/patcher_testing.h"
#include "zel/host/method.h"
#include "zel/objdata.h"

namespace zel::test {

inline bool heardLine(const std::vector<std::string> &log, const std::string &line) {
  for (const std::string &l : log)
    if (l == line) return true;
  return false;
}

// The "recent" list of the object box's collection in the "box" name space,
// newest first.
inline std::vector<std::string> recentObjects() {
  long n = 0;
  t_atom *atoms = nullptr;
  objectcollection_getlist(objectcollection_lookup(gensym("box"), gensym("newobj")), gensym("recent"), &n, &atoms);
  std::vector<std::string> out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
  return out;
}

class EditEnvironment : public KernelEnvironment {
 public:
  EditEnvironment() : KernelEnvironment(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2) {}
  void SetUp() override {
    KernelEnvironment::SetUp();
    jpatchercontroller_initclass();
  }
};

struct EdCell {
  t_object ob;
  void *out;
};

inline t_class *edCellClass() {
  static t_class *c = [] {
    t_class *k = class_new("edcell", zel::asMethod(+[]() -> void * {
                             auto *x = static_cast<EdCell *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("edcell"))));
                             x->out = intout(x);
                             return x;
                           }),
                           nullptr, sizeof(EdCell), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](EdCell *, t_atom_long) {}), "int", atomtype_long, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

class EditTest : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    edCellClass();
  }
  // A box entry of an "edcell" object box at a rectangle.
  static std::string cell(const std::string &id, double x, double y, double w = 50, double h = 20,
                          const std::string &extra = "") {
    char rect[128];
    std::snprintf(rect, sizeof rect, R"(,"patching_rect":[%g,%g,%g,%g])", x, y, w, h);
    return box("newobj", "edcell", id, rect + extra);
  }
  t_object *patcherOf(const std::vector<std::string> &boxes) {
    std::string joined;
    for (const std::string &b : boxes) joined += (joined.empty() ? "" : ",") + b;
    return make(doc(joined));
  }
  static t_object *ctl(t_object *p) { return jpatcher_get_controller(p); }
  static zel::patcheredit::Controller *rec(t_object *p) { return zel::patcheredit::asController(ctl(p)); }
  static zel::patcheredit::UndoManager *mgr(t_object *p) { return rec(p)->undomanager; }
  static long undoCount(t_object *p) { return (long)linklist_getsize(mgr(p)->undostack); }
  static long redoCount(t_object *p) { return (long)linklist_getsize(mgr(p)->redostack); }
  static t_atom_long serialAt(t_linklist *stack, long i) {
    auto *c = static_cast<zel::patcheredit::Command *>(linklist_getindex(stack, i));
    return c ? c->serialnumber : -1;
  }
  static t_object *boxOf(t_object *p, const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
  static std::vector<double> rectOf(t_object *p, const char *id, const char *which = "patching_rect") {
    return doubles(boxOf(p, id), which, 4);
  }
  static t_atom idAtom(const char *id) {
    t_atom a;
    atom_setsym(&a, gensym(id));
    return a;
  }
  static long setrect(t_object *p, const char *id, double x, double y, double w, double h, long flags = 1) {
    t_atom a = idAtom(id);
    const double r[4] = {x, y, w, h};
    return jpatchercontroller_setboxrect(ctl(p), flags, &a, gensym("patching_rect"), r);
  }
  // A recorded edit that does nothing to the model, for stack tests.
  static void push(t_object *p, const char *name) {
    jpatchercontroller_begintransaction(ctl(p), name);
    auto *c = rec(p)->opencommand;
    linklist_append(c->do_invocations, invocation_new(nullptr, gensym("none"), 0, nullptr));
    jpatchercontroller_endtransaction(ctl(p));
  }
  // Sends a list message to the controller, as replay does.
  static long send(t_object *p, const char *message, const std::string &text) {
    long n = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&n, &atoms, text.c_str());
    method m = zgetfn(ctl(p), gensym(message));
    // A stored method is called as the kernel calls it.
    long r = m ? zel::invoke<long>(m, ctl(p), gensym(message), n, atoms) : -99;
    sysmem_freeptr(atoms);
    return r;
  }
};

}  // namespace zel::test
