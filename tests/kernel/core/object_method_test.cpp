#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/core/object_internal.h"
#include "kernel/core/objectlife_testing.h"
#include "kernel/core/oldstyle_internal.h"
#include "tests/kernel/core/dispatch_testing.h"

namespace {

using namespace zel::test;

struct Thing {
  t_object ob;
  const char *tag;
  t_atom_long hits;
};

t_object *ob(Thing *x) { return &x->ob; }
std::string tagOf(Thing *x) { return x->tag ? x->tag : "?"; }

void *thingPoke(Thing *x, void *a) {
  record(tagOf(x) + " poke " + std::to_string((t_atom_long)a));
  return (void *)(++x->hits);
}
void *thingFoo(Thing *x, t_atom_long v) {
  record(tagOf(x) + " foo " + std::to_string(v));
  return (void *)99;
}
void *thingList(Thing *x, t_symbol *s, long count, t_atom *atoms) {
  record(tagOf(x) + " list " + symText(s) + " " + atomsText(count, atoms));
  return nullptr;
}
void *thingBack(Thing *x, t_symbol *s, long count, t_atom *, t_atom *result) {
  record(tagOf(x) + " back " + symText(s) + " " + std::to_string(count));
  atom_setlong(result, 42);
  return (void *)17;
}
void *thingGimme(Thing *x, t_symbol *s, long count, t_atom *, t_atom *result) {
  record(tagOf(x) + " gimme " + symText(s) + " " + std::to_string(count) + (result ? " with result" : ""));
  return (void *)23;
}
void *thingFree(Thing *x) {
  record(tagOf(x) + " destructor");
  return nullptr;
}

t_class *thingClass() {
  static t_class *c = [] {
    t_class *k = class_new("om_thing", nullptr, fn(thingFree), sizeof(Thing), nullptr, 0);
    class_addmethod(k, fn(thingPoke), "poke", atomtype_cant, 0);
    class_addmethod(k, fn(thingFoo), "foo", atomtype_long, 0);
    class_addmethod(k, fn(thingList), "list", atomtype_gimme, 0);
    class_addmethod(k, fn(thingBack), "back", atomtype_gimmeback, 0);
    for (int code : {atomtype_defer, atomtype_usurp, atomtype_defer_low, atomtype_usurp_low})
      class_addmethod(k, fn(thingGimme), ("code" + std::to_string(code)).c_str(), code, 0);
    addClassAttr(k, "level");
    addClassAttr(k, "locked", false, false);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

Thing *newThing(const char *tag) {
  auto *x = static_cast<Thing *>(object_alloc(thingClass()));
  x->tag = tag;
  return x;
}

// An old-style class with the same "poke".
t_messlist *oldHandle() {
  static t_messlist *handle = [] {
    t_messlist *h = nullptr;
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("om_oldthing"), fn(thingFree), sizeof(Thing), 0, 0);
    c_addmess(fn(thingPoke), gensym("poke"), atomtype_cant, 0);
    c_install(&h);
    return h;
  }();
  return handle;
}

Thing *newOldThing(const char *tag) {
  auto *x = static_cast<Thing *>(c_newobject(oldHandle()));
  x->tag = tag;
  return x;
}

// A client that records the notifications it gets and their data.
struct Watcher {
  t_object ob;
  void *lastData;
};
t_zel_err watcherNotify(Watcher *w, t_symbol *, t_symbol *message, void *, void *data) {
  record(std::string("notified ") + message->s_name);
  w->lastData = data;
  return 0;
}
t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("om_watcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, fn(watcherNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class ObjectMethod : public DispatchTest {};

TEST_F(ObjectMethod, AttributeNamesCallTheAccessorAndASetterNotifies) {
  Thing *x = newThing("x");
  auto *w = static_cast<Watcher *>(object_alloc(watcherClass()));
  ASSERT_EQ(object_attach_byptr_register(w, x, gensym("nobox")), 0);
  t_object *level = nullptr;
  hashtab_lookup(thingClass()->attributes, gensym("level"), &level);

  t_atom three = L(3);
  EXPECT_EQ(object_method(x, gensym("level"), (void *)1, &three), (void *)7);
  EXPECT_EQ(calls(), (std::vector<std::string>{"setter level 3", "notified attr_modified"}));
  EXPECT_EQ(w->lastData, level);

  long count = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(object_method(x, gensym("getlevel"), &count, &atoms), (void *)8);
  EXPECT_EQ(calls(), (std::vector<std::string>{"getter level"})) << "reading notifies nothing";

  EXPECT_EQ(object_method(x, gensym("locked"), (void *)1, &three), (void *)7);
  EXPECT_EQ(calls(), (std::vector<std::string>{"setter locked 3", "notified attr_modified"}))
      << "direct calls do not ask whether the user may set";
  EXPECT_TRUE(lines().empty());
  freeobject(ob(x));
  freeobject(&w->ob);
}

struct Fragile {
  t_object ob;
};
void *fragileSetter(t_object *x, TestAttr *, long, t_atom *) {
  record("setter frees its object");
  freeobject(x);
  return nullptr;
}
method fragileGetmethod(TestAttr *, t_symbol *) { return fn(fragileSetter); }

TEST_F(ObjectMethod, ASetterThatFreesItsObjectIsNotFollowedByANotification) {
  t_class *attrs = class_new("om_fragileattr", nullptr, nullptr, sizeof(TestAttr), nullptr, 0);
  class_addmethod(attrs, fn(fragileGetmethod), "getmethod", atomtype_cant, 0);
  class_register(gensym("nobox"), attrs);
  t_class *c = class_new("om_fragile", nullptr, nullptr, sizeof(Fragile), nullptr, 0);
  c->attributes = hashtab_new(0);
  hashtab_store(c->attributes, gensym("doom"), static_cast<t_object *>(object_alloc(attrs)));
  class_register(gensym("nobox"), c);
  auto *x = static_cast<t_object *>(object_alloc(c));
  auto *w = static_cast<Watcher *>(object_alloc(watcherClass()));
  ASSERT_EQ(object_attach_byptr_register(w, x, gensym("nobox")), 0);
  // Under the address sanitizer a notification after the free fails here.
  object_method(x, gensym("doom"), (void *)0, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"setter frees its object", "notified willfree", "notified free"}));
  freeobject(&w->ob);
}

TEST_F(ObjectMethod, FreeFreesNewAndOldStyleObjects) {
  Thing *x = newThing("new");
  Thing *y = newOldThing("old");
  EXPECT_EQ(object_method(x, gensym("poke"), (void *)2), (void *)1);
  EXPECT_EQ(object_method(y, gensym("poke"), (void *)3), (void *)1);
  EXPECT_EQ(object_method(x, gensym("free")), nullptr);
  EXPECT_EQ(object_method(y, gensym("free")), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"new poke 2", "old poke 3", "new destructor", "old destructor"}));
  EXPECT_TRUE(lines().empty());
}

TEST_F(ObjectMethod, InvalidObjectsAndSelectorsAreRefused) {
  EXPECT_EQ(object_method(nullptr, gensym("poke")), nullptr);
  EXPECT_EQ(object_method(nullptr, nullptr), nullptr);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(nullptr, "method poke called on invalid object"),
                                               warnLine(nullptr, "trying to call NULL method")}));
  zel::object::holdFreedBlocks(true);
  Thing *x = newThing("x");
  Thing *y = newOldThing("y");
  freeobject(ob(x));
  freeobject(ob(y));
  calls();
  EXPECT_EQ(object_method(x, gensym("poke"), (void *)1), nullptr);
  EXPECT_EQ(object_method(y, gensym("poke"), (void *)1), nullptr);
  EXPECT_EQ(object_getmethod(x, gensym("poke")), fn(method_false));
  EXPECT_EQ(object_getmethod(y, gensym("poke")), fn(nullfn));
  EXPECT_EQ(object_method_direct_getmethod(y, gensym("poke")), fn(nullfn));
  EXPECT_TRUE(calls().empty()) << "nothing runs on a freed object";
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(nullptr, "method poke called on invalid object"),
                                               bugLine("zgetfn (poke): corrupt object"),
                                               bugLine("zgetfn (poke): corrupt object"),
                                               bugLine("egetfn (poke): corrupt object")}));
  zel::object::holdFreedBlocks(false);
  zel::object::releaseHeldBlocks();
}

TEST_F(ObjectMethod, TypedCallsTakeTheSelectorFromTheAtomsWhenNoneIsGiven) {
  Thing *x = newThing("x");
  t_atom fooOne[2] = {S("foo"), L(1)};
  EXPECT_EQ(object_method_typed(x, nullptr, 2, fooOne, nullptr), KERR_NONE);
  t_atom numbers[2] = {L(1), L(2)};
  EXPECT_EQ(object_method_typed(x, nullptr, 2, numbers, nullptr), KERR_NONE);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x foo 1", "x list list 1 2"}));
  EXPECT_EQ(object_method_typed(x, nullptr, 0, nullptr, nullptr), KERR_GENERIC);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(nullptr, "trying to call NULL method")}));
  freeobject(ob(x));
}

TEST_F(ObjectMethod, TypedCallsByCallingConvention) {
  Thing *x = newThing("x");
  t_atom one = L(1);
  t_atom result = L(5);
  struct Case {
    const char *selector;
    bool withResult;
    t_zel_err expected;
    std::vector<std::string> calls;
    short resultType;
  };
  const std::vector<Case> cases = {
      {"back", false, KERR_GENERIC, {}, atomtype_long},
      {"back", true, 17, {"x back back 1"}, atomtype_long},
      {"poke", true, KERR_GENERIC, {}, atomtype_nothing},
      {"list", true, KERR_NONE, {"x list list 1"}, atomtype_nothing},
      {"foo", true, KERR_NONE, {"x foo 1"}, atomtype_nothing},
      {"code65", true, KERR_NONE, {"x gimme code65 1 with result"}, atomtype_nothing},
      {"code66", false, KERR_NONE, {"x gimme code66 1"}, atomtype_long},
      {"code67", true, KERR_NONE, {"x gimme code67 1 with result"}, atomtype_nothing},
      {"code68", true, KERR_NONE, {"x gimme code68 1 with result"}, atomtype_nothing},
      {"zork", true, KERR_GENERIC, {}, atomtype_nothing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.selector) + (c.withResult ? " with result" : ""));
    result = L(5);
    EXPECT_EQ(object_method_typed(x, gensym(c.selector), 1, &one, c.withResult ? &result : nullptr), c.expected);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(result.a_type, c.resultType) << "the result atom is cleared before any call";
  }
  EXPECT_EQ(result.a_w.w_long, 0);
  result = L(5);
  object_method_typed(x, gensym("back"), 0, nullptr, &result);
  EXPECT_EQ(result.a_w.w_long, 42) << "the method answers through the result atom";
  calls();
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(ob(x), "doesn't understand \"zork\"")}));

  EXPECT_EQ(object_method_typed(nullptr, gensym("foo"), 1, &one, nullptr), KERR_GENERIC);
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{warnLine(nullptr, "method foo called on invalid object")}));
  result = L(5);
  EXPECT_EQ(object_method_typedfun(x, nullptr, gensym("foo"), 1, &one, &result), KERR_GENERIC);
  EXPECT_EQ(result.a_type, atomtype_nothing);
  t_messlist *foo = typedmess_lookup(ob(x), gensym("foo"), 0);
  EXPECT_EQ(object_method_typedfun(x, foo, gensym("foo"), 1, &one, nullptr), KERR_NONE);
  EXPECT_EQ(object_method_typedfun(nullptr, foo, gensym("foo"), 1, &one, nullptr), KERR_GENERIC)
      << "a null receiver is no constructor call";
  EXPECT_EQ(calls(), (std::vector<std::string>{"x foo 1"}));
  freeobject(ob(x));
}

TEST_F(ObjectMethod, GetmethodFindsMethodsAttributesAndForwarding) {
  Thing *x = newThing("x");
  Thing *y = newOldThing("y");
  t_object *ref = object_reference_new(ob(x));
  EXPECT_EQ(object_getmethod(x, gensym("poke")), fn(thingPoke));
  EXPECT_EQ(object_getmethod(x, gensym("free")), fn(object_free));
  EXPECT_EQ(object_getmethod(x, gensym("level")), fn(testAttrSetter));
  EXPECT_EQ(object_getmethod(x, gensym("getlevel")), fn(testAttrGetter));
  EXPECT_EQ(object_getmethod(x, gensym("zork")), fn(method_false));
  EXPECT_EQ(my_object_getmethod(x, gensym("zork")), nullptr);
  EXPECT_EQ(my_object_getmethod(x, gensym("poke")), fn(thingPoke));
  EXPECT_EQ(object_getmethod(nullptr, gensym("poke")), fn(method_false));
  EXPECT_EQ(object_getmethod(y, gensym("poke")), fn(thingPoke));
  EXPECT_EQ(object_getmethod(y, gensym("zork")), nullptr) << "an old-style object gives null";
  EXPECT_EQ(object_getmethod(y, gensym("free")), fn(freeobject));
  EXPECT_EQ(object_getmethod(ref, gensym("poke")), fn(thingPoke)) << "forwarded by the decorator";
  EXPECT_EQ(object_getmethod(ref, gensym("zork")), fn(nullfn));
  EXPECT_TRUE(lines().empty());
  freeobject(ref);
  freeobject(ob(x));
  freeobject(ob(y));
}

TEST_F(ObjectMethod, DirectMethodAndObjectForRepeatedCalls) {
  Thing *x = newThing("x");
  Thing *y = newOldThing("y");
  t_object *ref = object_reference_new(ob(x));
  EXPECT_EQ(object_method_direct_getmethod(x, gensym("poke")), fn(thingPoke));
  EXPECT_EQ(object_method_direct_getobject(x, gensym("poke")), x);
  method f = object_method_direct_getmethod(ref, gensym("poke"));
  void *target = object_method_direct_getobject(ref, gensym("poke"));
  EXPECT_EQ(f, fn(thingPoke));
  EXPECT_EQ(target, x);
  for (int i = 0; i < 3; ++i) zel::invoke(f, target, (void *)(t_ptr_int)i);
  EXPECT_EQ(x->hits, 3);
  EXPECT_EQ(object_method_direct_getobject(ref, gensym("decorator")), ref) << "its own method";
  EXPECT_EQ(object_method_direct_getmethod(y, gensym("poke")), fn(thingPoke));
  EXPECT_EQ(object_method_direct_getmethod(y, gensym("zork")), fn(nullfn));
  EXPECT_EQ(object_method_direct_getmethod(x, gensym("zork")), fn(nullfn));
  EXPECT_TRUE(lines().empty());

  EXPECT_EQ(object_method_direct_getmethod(x, gensym("level")), fn(nullfn));
  EXPECT_EQ(object_method_direct_getmethod(x, gensym("getvalueof")), fn(nullfn));
  EXPECT_EQ(object_method_direct_getmethod(x, nullptr), fn(nullfn));
  EXPECT_EQ(object_method_direct_getmethod(nullptr, gensym("poke")), fn(nullfn));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{
                         warnLine(nullptr, "not allowed to get attr method level with object_method_get"),
                         warnLine(nullptr, "not allowed to get getvalueof method getvalueof with object_method_get"),
                         warnLine(nullptr, "trying to call NULL method"),
                         warnLine(nullptr, "method poke called on invalid object"),
                     }));
  EXPECT_EQ(calls(), (std::vector<std::string>{"x poke 0", "x poke 1", "x poke 2"}));
  freeobject(ref);
  freeobject(ob(x));
  freeobject(ob(y));
}

// ---- Generic object boxes ----

class BoxConsole : public TestConsole {
 public:
  t_object *box = nullptr;
  t_object *held = nullptr;
  bool isnewex(t_object *x) override { return x && x == box; }
  t_object *jbox_get_object(t_object *b) override { return b == box ? held : nullptr; }
};

void *boxOwn(Thing *x) {
  record(tagOf(x) + " own");
  return (void *)5;
}

TEST_F(ObjectMethod, AGenericObjectBoxAnswersForTheObjectItHolds) {
  static t_messlist *handle = [] {
    t_messlist *h = nullptr;
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("om_objectbox"), nullptr, sizeof(Thing), 0, 0);
    c_addmess(fn(boxOwn), gensym("own"), atomtype_cant, 0);
    c_install(&h);
    return h;
  }();
  auto *box = static_cast<Thing *>(c_newobject(handle));
  box->tag = "box";
  Thing *held = newThing("held");
  BoxConsole boxes;
  boxes.box = ob(box);
  boxes.held = ob(held);
  EXPECT_EQ(object_method(box, gensym("own")), (void *)5);
  EXPECT_EQ(object_method(box, gensym("poke"), (void *)4), (void *)1);
  EXPECT_EQ(object_method(box, gensym("level"), (void *)0, nullptr), (void *)7) << "the held object's attribute";
  boxes.held = ob(box);
  EXPECT_EQ(object_method(box, gensym("poke"), (void *)4), nullptr) << "a box holding itself ends";
  boxes.held = nullptr;
  EXPECT_EQ(object_method(box, gensym("poke"), (void *)4), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"box own", "held poke 4", "setter level "}));
  EXPECT_TRUE(boxes.take().empty());
  freeobject(ob(box));
  freeobject(ob(held));
}

// ---- The typed call's shapes ----

std::string argText(t_atom_long v) { return " i" + std::to_string(v); }
std::string argText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, " f%g", v);
  return text;
}

template <typename... A>
void *shapeProbe(void *x, A... a) {
  std::string out = x ? "x" : "-";
  ((out += argText(a)), ...);
  record(out);
  return (void *)(t_ptr_int)sizeof...(A);
}
template <typename... A>
void *shapeProbeBare(A... a) {
  std::string out = "bare";
  ((out += argText(a)), ...);
  record(out);
  return (void *)(t_ptr_int)sizeof...(A);
}

struct Shape {
  std::vector<bool> floats;
  method withObject;
  method bare;
};

template <int Left, typename... A>
void addShapes(std::vector<Shape> &out) {
  if constexpr (sizeof...(A) > 0)
    out.push_back({{std::is_same_v<A, double>...}, fn(shapeProbe<A...>), fn(shapeProbeBare<A...>)});
  if constexpr (Left > 0) {
    addShapes<Left - 1, A..., t_atom_long>(out);
    addShapes<Left - 1, A..., double>(out);
  }
}

TEST_F(ObjectMethod, TypedCallShapes) {
  std::vector<Shape> shapes;
  addShapes<4>(shapes);
  ASSERT_EQ(shapes.size(), 30u) << "every mix of one to four arguments";
  using I = t_atom_long;
  shapes.push_back({{0, 0, 0, 0, 0}, fn(shapeProbe<I, I, I, I, I>), fn(shapeProbeBare<I, I, I, I, I>)});
  shapes.push_back({{0, 0, 0, 0, 0, 0}, fn(shapeProbe<I, I, I, I, I, I>), fn(shapeProbeBare<I, I, I, I, I, I>)});
  shapes.push_back(
      {{0, 0, 0, 0, 0, 0, 0}, fn(shapeProbe<I, I, I, I, I, I, I>), fn(shapeProbeBare<I, I, I, I, I, I, I>)});
  int x = 0;
  for (const Shape &s : shapes) {
    std::vector<t_atom> atoms;
    std::string expected;
    for (size_t i = 0; i < s.floats.size(); ++i) {
      atoms.push_back(s.floats[i] ? F((double)i + 0.5) : L((t_atom_long)i + 1));
      expected += s.floats[i] ? argText((double)i + 0.5) : argText((t_atom_long)i + 1);
    }
    SCOPED_TRACE(expected);
    long n = (long)atoms.size();
    EXPECT_EQ(ob_funcall(s.withObject, &x, gensym("shape"), n, atoms.data()), (void *)(t_ptr_int)n);
    EXPECT_EQ(funcall(s.bare, gensym("shape"), n, atoms.data()), (void *)(t_ptr_int)n);
    EXPECT_EQ(calls(), (std::vector<std::string>{"x" + expected, "bare" + expected}));
  }
  EXPECT_EQ(ob_funcall(fn(shapeProbe<>), &x, gensym("shape"), 0, nullptr), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x"}));
  t_atom sym = S("word");
  ob_funcall(fn(shapeProbe<t_atom_long>), &x, gensym("shape"), 1, &sym);
  EXPECT_EQ(calls(), (std::vector<std::string>{"x" + argText((t_atom_long)gensym("word"))}))
      << "a symbol travels as its pointer";
  EXPECT_TRUE(lines().empty());

  struct Refused {
    std::vector<t_atom> atoms;
    long count;
    int pattern;
  };
  const std::vector<Refused> refused = {
      {{L(1), L(2), L(3), L(4), F(5)}, 5, 0x21111},
      {{F(1), F(2), F(3), F(4), F(5)}, 5, 0x22222},
      {{F(1), L(2), L(3), L(4), L(5), L(6), L(7)}, 7, 0x1111112},
      {{L(1), L(2), L(3), L(4), L(5), L(6), L(7), L(8)}, 8, 0x11111111},
      {{L(1)}, -1, 0},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.pattern);
    EXPECT_EQ(ob_funcall(fn(shapeProbe<>), &x, gensym("shape"), r.count, r.atoms.data()), nullptr);
    EXPECT_EQ(funcall(fn(shapeProbeBare<>), gensym("shape"), r.count, r.atoms.data()), nullptr);
    std::string line = "shape: " + std::to_string(r.pattern) + ": unknown argument combination";
    EXPECT_EQ(lines(), (std::vector<ConsoleLine>{errorLine(nullptr, line), errorLine(nullptr, line)}));
  }
  EXPECT_TRUE(calls().empty());
}

}  // namespace
