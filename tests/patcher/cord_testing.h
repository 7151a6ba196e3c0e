// The world of the cord tests: a receiver class "cordtest_recv" made from a
// box's text ("cordtest_recv tag [inlets] [outlets]") that records what
// arrives at each inlet and every "patchlineupdate" it hears, a receiver
// "cordtest_refuse" whose "checkin" declines, documents with cords, and
// small helpers to read cords and console lines.
#pragma once

#include <string>
#include <vector>

#include "patcher/jpatchline_internal.h"
#include "tests/patcher/jbox_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_names.h"
#include "zel/jpatchline.h"
#include "zel/proxy.h"

namespace zel::test {

// Gives cord tests receivers that log what reaches them, builders for patcher documents in JSON,
// and shortcuts for finding cords and reading errors. A test usually joins obj() and line()
// entries, wraps them with docWith(), loads the result and then compares the logs. Both logs are
// static and shared by all receivers, so SetUp empties them before each test.
inline std::vector<std::string> &arrivals() {
  static std::vector<std::string> log;
  return log;
}
inline std::vector<std::string> &updates() {
  static std::vector<std::string> log;
  return log;
}

// The proxies are held through a pointer because object_alloc runs no C++ constructors;
// cordRecvMake creates the vector and cordRecvFree deletes it.
struct CordRecv {
  t_object ob;
  t_symbol *tag;
  t_atom_long inlet;  // written by the proxies
  std::vector<void *> *proxies;
};

// Logs tag, inlet and value: 5 arriving at inlet 1 of a receiver tagged "a" gives "a:1 5".
inline void cordRecvInt(CordRecv *x, t_atom_long v) {
  arrivals().push_back(std::string(x->tag->s_name) + ":" + std::to_string((long)proxy_getinlet(&x->ob)) + " " +
                       std::to_string((long)v));
}

inline void cordRecvUpdate(CordRecv *x, t_object *, long type, t_object *, long, t_object *, long) {
  updates().push_back(std::string(x->tag->s_name) + " " + std::to_string(type));
}

inline void *cordRecvMake(t_symbol *s, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = static_cast<CordRecv *>(object_alloc(c));
  x->tag = argc > 0 && argv[0].a_type == atomtype_sym ? atom_getsym(argv) : gensym("r");
  // Missing counts default to 1, so a bare tag gives one inlet and one outlet.
  const long inlets = argc > 1 ? (long)atom_getlong(argv + 1) : 1;
  const long outlets = argc > 2 ? (long)atom_getlong(argv + 2) : 1;
  x->proxies = new std::vector<void *>;
  // Inlet 0 belongs to the object itself, so proxies start at 1 and are made from the highest
  // down: 3 inlets give proxies 2 and then 1.
  for (long i = inlets - 1; i >= 1; --i) x->proxies->push_back(proxy_new(x, i, &x->inlet));
  for (long i = 0; i < outlets; ++i) intout(x);
  return x;
}

inline void cordRecvFree(CordRecv *x) {
  // The proxies are separate objects and must be freed before the vector that lists them goes.
  for (void *proxy : *x->proxies) freeobject(static_cast<t_object *>(proxy));
  delete x->proxies;
}

inline t_class *cordRecvClass(const char *name, bool refuse) {
  t_class *k = class_new(name, zel::asMethod(cordRecvMake), zel::asMethod(cordRecvFree), sizeof(CordRecv), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(k, zel::asMethod(cordRecvInt), "int", atomtype_long, 0);
  class_addmethod(k, zel::asMethod(cordRecvUpdate), "patchlineupdate", atomtype_cant, 0);
  // This is the one difference between the two classes: a "checkin" that answers non-zero whatever
  // it is asked.
  if (refuse)
    class_addmethod(k, zel::asMethod(+[](CordRecv *, t_symbol *) -> void * { return (void *)1; }), "checkin",
                    atomtype_cant, 0);
  class_register(gensym("box"), k);
  return k;
}

inline void cordClasses() {
  static bool done = [] {
    cordRecvClass("cordtest_recv", false);
    cordRecvClass("cordtest_refuse", true);
    return true;
  }();
  (void)done;
}

class CordTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    cordClasses();
    arrivals().clear();
    updates().clear();
  }
  void TearDown() override {
    BoxTest::TearDown();
    // Freed after the base teardown, so the dictionaries handed to cords by savedCord are still
    // alive while that runs.
    for (t_dictionary *d : dicts_) freeobject(reinterpret_cast<t_object *>(d));
  }


 public:
  // An object box "obj-<n>"-style id with its text and patching rectangle.
  static std::string obj(const std::string &id, const std::string &text, double x, double y, double w = 60,
                         double h = 22) {
    return PatcherTest::box("newobj", text, id,
               ",\"patching_rect\":[" + num(x) + "," + num(y) + "," + num(w) + "," + num(h) + "]");
  }
  static std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  // A saved cord entry.
  static std::string line(const std::string &src, long o, const std::string &dst, long i,
                          const std::string &extra = "") {
    // line("a", 0, "b", 1) gives {"patchline":{"source":["a",0],"destination":["b",1]}}. The extra
    // text is pasted in as it is, so it must bring its own leading comma.
    return R"({"patchline":{"source":[")" + src + "\"," + std::to_string(o) + R"(],"destination":[")" + dst +
           "\"," + std::to_string(i) + "]" + extra + "}}";
  }
  static std::string docWith(const std::string &boxes, const std::string &lines) {
    return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
  }
  static std::string join(const std::vector<std::string> &parts) {
    std::string out;
    for (const std::string &p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
  }

 protected:
  static t_object *B(t_object *p, const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
  // A patcher may have no list of cords at all, which counts as 0.
  static long lineCount(t_object *p) { return rec(p)->lines ? (long)linklist_getsize(rec(p)->lines) : 0; }
  static t_object *cord(t_object *p, const char *src, long o, const char *dst, long i) {
    return jpatcher_getpatchline(p, B(p, src), o, B(p, dst), i);
  }
  static zel::patcher::Patchline *L(t_object *cord) { return zel::patcher::asPatchline(cord); }

  // A saved cord made from JSON in patcher p, as the reader makes it.
  t_object *savedCord(t_object *p, const std::string &json) {
    t_dictionary *d = dictFrom(json);
    // Recorded before the cord is made, so the dictionary is freed in TearDown even if making the
    // cord fails.
    dicts_.push_back(d);
    t_atom a[2];
    atom_setobj(a, p);
    atom_setobj(a + 1, d);
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, a));
  }
  // A cord from atoms (patcher, then ends given as atoms).
  static t_object *atomCord(std::vector<t_atom> atoms) {
    return static_cast<t_object *>(
        object_new_typed(gensym("nobox"), gensym("jpatchline"), (long)atoms.size(), atoms.data()));
  }
  static t_atom O(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
  }
  static t_atom Lg(long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }
  static t_atom S(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }

  // The error lines posted so far, as "source-id: text".
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    // Reads the lines without taking them, so posted() can be asked repeatedly about the same
    // console output.
    for (const ConsoleLine &l : console_.lines())
      if (l.kind == postkind_error) out.push_back(whose(l.source) + ": " + l.text);
    return out;
  }
  // The order of the checks matters: a null source gives "-", a box its own name, and the cast to
  // CordRecv is reached only after the class name has shown that the object is one.
  static std::string whose(t_object *source) {
    if (!source) return "-";
    if (zel::patcher::asBox(source)) return nameOfBox(source);
    t_symbol *cls = object_classname(source);
    if (cls == gensym("cordtest_recv") || cls == gensym("cordtest_refuse"))
      return reinterpret_cast<CordRecv *>(source)->tag->s_name;
    return cls->s_name;
  }
  bool posted(const std::string &line) {
    for (const std::string &e : errors())
      if (e == line) return true;
    return false;
  }

  // Dictionaries made by savedCord, owned by the fixture until TearDown.
  std::vector<t_dictionary *> dicts_;
};

}  // namespace zel::test
