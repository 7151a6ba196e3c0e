/*
 * Checks how classes inherit from one another, using a chain of four small classes, ss_a to ss_d.
 * The chain's constructors, destructors and methods log their calls with record(), and the tests
 * read the log with calls(), which also empties it, so each check sees only what happened since
 * the last one. Construction runs from the root outwards and destruction the other way. Further
 * tests use classes of their own for super calls on several threads, for objects freed again while
 * being freed, and for transforms.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/kernel/core/dispatch_testing.h"

namespace {

using namespace zel::test;

// Each struct holds its superclass's struct as its first member, so one pointer is valid as any
// type in the chain, down to the t_object header. The root's field in a D is therefore
// d->base.base.base.a.
struct A {
  t_object ob;
  t_atom_long a;
};
struct B {
  A base;
  t_atom_long b;
};
struct C {
  B base;
  t_atom_long c;
};
struct D {
  C base;
  t_atom_long d;
};

// Declared ahead because each constructor needs its class, while the function that builds the
// class needs the constructor.
t_class *classA();
t_class *classB();
t_class *classC();
t_class *classD();

// Read by bNew alone. A test sets it just around one object_new call, so that other objects are
// built without the helper.
bool g_makeHelper = false;

void *aNew() {
  // This names ss_a, but when a subclass is being built the object that comes back is of the
  // outermost class. The class name logged below shows which, as in "A ctor makes ss_d".
  auto *x = static_cast<A *>(object_alloc(classA()));
  if (!x) return nullptr;
  x->a = 1;
  record(std::string("A ctor makes ") + object_classname(x)->s_name);
  return x;
}
void *bNew() {
  // Runs the superclass's constructor and returns an object already big enough for the outermost
  // class, so writing x->b stays within it. A null from below is passed up before any field is
  // touched.
  auto *x = static_cast<B *>(class_super_construct(classB()));
  if (!x) return nullptr;
  x->b = 2;
  record("B ctor");
  if (g_makeHelper) {
    // After its superclass was built, a constructor may make other objects.
    auto *helper = static_cast<t_object *>(object_alloc(classA()));
    // The helper must be a plain ss_a even while an ss_d is being built: the outermost class
    // applies to the object under construction, not to later allocations.
    record(std::string("helper is ") + object_classname(helper)->s_name);
    freeobject(helper);
  }
  return x;
}
void *cNew() {
  auto *x = static_cast<C *>(class_super_construct(classC()));
  if (!x) return nullptr;
  x->c = 3;
  record("C ctor");
  return x;
}
void *dNew() {
  auto *x = static_cast<D *>(class_super_construct(classD()));
  if (!x) return nullptr;
  x->d = 4;
  record("D ctor");
  return x;
}

// The destructors don't call each other. Freeing an object runs those of its class and its
// superclasses, the subclass's first, so each one only logs itself.
void *aFree(A *) {
  record("A dtor");
  return nullptr;
}
void *bFree(B *) {
  record("B dtor");
  return nullptr;
}
void *cFree(C *) {
  record("C dtor");
  return nullptr;
}

void *aDescribe(t_object *) {
  // The value 1 comes back through each super call, so the test can tell that the root's result
  // reaches the first caller.
  record("A describe");
  return (void *)1;
}
void *bDescribe(t_object *x) {
  record("B describe");
  // Looks from the class whose method is running, not from the object's class. On an ss_c object
  // this reaches B's name and not C's.
  object_this_method(x, gensym("name"));
  return object_super_method(x, gensym("describe"));
}
void *cDescribe(t_object *x) {
  record("C describe");
  return object_super_method(x, gensym("describe"));
}
void *aName(t_object *) {
  record("A name");
  return (void *)"A";
}
void *bName(t_object *) {
  record("B name");
  return (void *)"B";
}
void *cName(t_object *) {
  record("C name");
  return (void *)"C";
}
void *aWho(t_object *) {
  record("A who");
  return nullptr;
}
void *aHello(t_object *) {
  record("A hello");
  return nullptr;
}
void *bHello(t_object *) {
  record("B hello");
  return nullptr;
}

t_class *classA() {
  static t_class *c = [] {
    t_class *k = class_new("ss_a", zel::asMethod(aNew), fn(aFree), sizeof(A), nullptr, 0);
    class_addmethod(k, fn(aDescribe), "describe", atomtype_cant, 0);
    class_addmethod(k, fn(aName), "name", atomtype_cant, 0);
    class_addmethod(k, fn(aWho), "who", 0);
    class_addmethod(k, fn(aHello), "hello", 0);
    // Extra data for the test of what a subclass takes over. It is a function's address cast to an
    // object pointer, hence the flag marking it as data.
    class_extra_storeflags(k, gensym("originalfreefun"), reinterpret_cast<t_object *>(fn(aFree)), ownflag_data);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
t_class *classB() {
  static t_class *c = [] {
    t_class *k = class_new("ss_b", zel::asMethod(bNew), fn(bFree), sizeof(B), nullptr, 0);
    // Subclassing comes before the methods are added, so the ones below replace the records taken
    // from ss_a. "who" is not replaced and still leads to A's function.
    class_subclass(classA(), k);
    class_addmethod(k, fn(bDescribe), "describe", atomtype_cant, 0);
    class_addmethod(k, fn(bName), "name", atomtype_cant, 0);
    class_addmethod(k, fn(bHello), "hello", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
t_class *classC() {
  static t_class *c = [] {
    t_class *k = class_new("ss_c", zel::asMethod(cNew), fn(cFree), sizeof(C), nullptr, 0);
    class_subclass(classB(), k);
    class_addmethod(k, fn(cDescribe), "describe", atomtype_cant, 0);
    class_addmethod(k, fn(cName), "name", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}
t_class *classD() {
  static t_class *c = [] {
    // No destructor and no methods of its own, so all its behaviour is inherited. Freeing an ss_d
    // must log "C dtor" once, even though the class takes over that same destructor.
    t_class *k = class_new("ss_d", zel::asMethod(dNew), nullptr, sizeof(D), nullptr, 0);
    class_subclass(classC(), k);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Subclass : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    ASSERT_NE(classD(), nullptr);  // registers the whole chain
  }
};

TEST_F(Subclass, ASubclassIsBuiltThroughItsSuperclass) {
  auto *b = static_cast<B *>(object_new(gensym("nobox"), gensym("ss_b")));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_class(b), classB());
  // At least the struct's size, as the allocated block may be larger than what was asked for.
  EXPECT_GE(sysmem_ptrsize(b), (t_ptr_size)sizeof(B)) << "an instance of the subclass's size";
  EXPECT_EQ(b->base.a, 1);
  EXPECT_EQ(b->b, 2);
  EXPECT_EQ(calls(), (std::vector<std::string>{"A ctor makes ss_b", "B ctor"}));
  freeobject(&b->base.ob);
  EXPECT_EQ(calls(), (std::vector<std::string>{"B dtor", "A dtor"}));
  // Building an ss_b must leave nothing behind: an ss_a made afterwards is again of its own class.
  auto *a = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ss_a")));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(object_class(a), classA());
  freeobject(a);
  EXPECT_EQ(calls(), (std::vector<std::string>{"A ctor makes ss_a", "A dtor"}));
  EXPECT_EQ(class_super_construct(classA()), nullptr) << "no superclass";
  EXPECT_TRUE(lines().empty());
}

TEST_F(Subclass, LongerChainsBuildTheOutermostClass) {
  for (bool helper : {false, true}) {
    SCOPED_TRACE(helper ? "middle constructor makes a helper" : "plain");
    g_makeHelper = helper;
    auto *d = static_cast<D *>(object_new(gensym("nobox"), gensym("ss_d")));
    g_makeHelper = false;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(object_class(d), classD());
    EXPECT_EQ(d->base.base.base.a, 1);
    EXPECT_EQ(d->base.base.b, 2);
    EXPECT_EQ(d->base.c, 3);
    EXPECT_EQ(d->d, 4);
    std::vector<std::string> expected = {"A ctor makes ss_d", "B ctor"};
    // The helper is made after B's superclass part is built and freed before B returns, so its two
    // entries fall between "B ctor" and "C ctor".
    if (helper) expected.insert(expected.end(), {"helper is ss_a", "A dtor"});
    expected.insert(expected.end(), {"C ctor", "D ctor"});
    EXPECT_EQ(calls(), expected);
    freeobject(&d->base.base.base.ob);
    EXPECT_EQ(calls(), (std::vector<std::string>{"C dtor", "B dtor", "A dtor"}))
        << "each distinct destructor of the chain once";
    auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ss_c")));
    EXPECT_EQ(object_classname(c), gensym("ss_c"));
    freeobject(c);
    calls();
  }
}

TEST_F(Subclass, WhatASubclassTakesFromItsSuperclass) {
  t_class *base = classA();
  // The bit is set only while the subclass is made and cleared right after, because the other
  // tests share this class. Finding it in the subclass later shows that the flags were copied and
  // not looked up.
  base->flags |= 0x2;
  t_class *sub = class_new("ss_plain", nullptr, nullptr, sizeof(B), nullptr, 0);
  class_subclass(base, sub);
  base->flags &= ~(t_atom_ulong)0x2;
  EXPECT_EQ(sub->superclass, base);
  EXPECT_EQ(sub->constructor->function, fn(aNew));
  EXPECT_EQ(sub->destructor, fn(aFree));
  EXPECT_EQ(sub->instance_size, (t_atom_long)sizeof(B)) << "its own size";
  EXPECT_TRUE(sub->flags & 0x2);
  EXPECT_EQ(class_extra_lookup(sub, gensym("originalfreefun")), reinterpret_cast<void *>(fn(aFree)));
  for (const char *s : {"describe", "name", "who", "hello"}) {
    SCOPED_TRACE(s);
    t_messlist *m = class_mess(sub, gensym(s));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->function, class_mess(base, gensym(s))->function);
  }
  // With "hello" already inherited, adding it again must leave the count as it was and change only
  // the subclass's record.
  t_atom_long count = sub->method_count;
  class_addmethod(sub, fn(bHello), "hello", 0);
  EXPECT_EQ(sub->method_count, count) << "an override replaces the inherited record";
  EXPECT_EQ(class_mess(sub, gensym("hello"))->function, fn(bHello));
  EXPECT_EQ(class_mess(base, gensym("hello"))->function, fn(aHello)) << "the superclass keeps its own";
  EXPECT_EQ(class_subclass(nullptr, sub), KERR_BADPTR);
  class_free(sub);
}

TEST_F(Subclass, SuperCallsClimbOneClassEach) {
  auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ss_c")));
  calls();
  EXPECT_EQ(object_method(c, gensym("describe")), (void *)1);
  // C's method calls super and reaches B's; B's calls its own name and then super, which reaches
  // A's. If super were taken from the object's class each time, B's describe would call itself
  // without end.
  EXPECT_EQ(calls(), (std::vector<std::string>{"C describe", "B describe", "B name", "A describe"}))
      << "inside B's method, this-calls reach B's own";
  EXPECT_EQ(object_this_method(c, gensym("name")), (void *)"C") << "the stack is back at the object's class";
  typedmess(c, gensym("who"), 0, nullptr);
  typedmess(c, gensym("hello"), 0, nullptr);
  // ss_c has neither "who" nor "hello" of its own: the first comes from two classes up, the second
  // from one, where B's version hides A's.
  EXPECT_EQ(calls(), (std::vector<std::string>{"C name", "A who", "B hello"}));
  EXPECT_EQ(object_super_getmethod(c, gensym("describe")), fn(bDescribe));
  // A failed lookup returns method_false and not null, so the result can still be called, and it
  // posts an error to the console. A failed object_super_method call gives null instead.
  EXPECT_EQ(object_super_getmethod(c, gensym("zork")), fn(method_false));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{
                         errorLine(c, "object_super_method: no super class or method for zork")}));

  // Setting the current class by hand makes the object act as an ss_a: super calls find nothing
  // above it and this-calls reach A's name. A null class is accepted, a null object is not.
  EXPECT_EQ(object_class_stack_set(c, classA()), KERR_NONE);
  EXPECT_EQ(object_super_method(c, gensym("describe")), nullptr) << "A has no superclass";
  EXPECT_EQ(object_this_method(c, gensym("name")), (void *)"A");
  EXPECT_EQ(object_class_stack_set(c, nullptr), KERR_NONE);
  EXPECT_EQ(object_class_stack_set(nullptr, classA()), KERR_GENERIC);
  EXPECT_EQ(object_this_method(c, gensym("zork")), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"A name"}));
  EXPECT_EQ(lines(), (std::vector<ConsoleLine>{
                         errorLine(c, "object_super_method: no super class or method for describe"),
                         errorLine(c, "object_this_method: no method for zork")}));
  freeobject(c);
}

// Each thread's super calls on one object see their own current class.
void *bTagged(t_object *x) {
  // Lets other threads run between the super call that made ss_tb current and the this-call that
  // depends on it. If the current class were kept per object alone, another thread could change it
  // here.
  std::this_thread::yield();
  return object_this_method(x, gensym("tag"));
}
void *cTagged(t_object *x) { return object_super_method(x, gensym("tagged")); }
void *bTag(t_object *) { return (void *)"B"; }
void *cTag(t_object *) { return (void *)"C"; }

TEST_F(Subclass, CurrentClassesArePerThread) {
  t_class *b = class_new("ss_tb", nullptr, nullptr, sizeof(B), nullptr, 0);
  class_addmethod(b, fn(bTagged), "tagged", atomtype_cant, 0);
  class_addmethod(b, fn(bTag), "tag", atomtype_cant, 0);
  class_register(gensym("nobox"), b);
  t_class *c = class_new("ss_tc", nullptr, nullptr, sizeof(C), nullptr, 0);
  class_subclass(b, c);
  class_addmethod(c, fn(cTagged), "tagged", atomtype_cant, 0);
  class_addmethod(c, fn(cTag), "tag", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  // One object is shared by all the threads, so only the current class can tell their calls apart.
  auto *x = static_cast<t_object *>(object_alloc(c));
  constexpr int kThreads = 4;
  constexpr int kCalls = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Half the calls go straight to the object's own class.
        bool viaSuper = (i + t) % 2 == 0;
        void *tag = viaSuper ? object_method(x, gensym("tagged")) : object_this_method(x, gensym("tag"));
        if (tag != (viaSuper ? (void *)"B" : (void *)"C")) wrong.fetch_add(1);
      }
    });
  }
  // The joins come before the count is read and before the object is freed, as the threads use
  // both.
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  freeobject(x);
}

// ---- Destructors run once, also when an object is freed again meanwhile ----

struct Reentrant {
  t_object ob;
  // Selects how the destructor tries to free its own object again: 1 by freeobject, 2 by calling
  // the "free" method, 3 by sending a typed "free" message.
  int how;
};

void *reentrantFree(Reentrant *x) {
  // Logged before the second attempt, so a destructor entered twice would leave two entries.
  record("destructor");
  if (x->how == 1) freeobject(&x->ob);
  if (x->how == 2) object_method(x, gensym("free"));
  if (x->how == 3) typedmess(&x->ob, gensym("free"), 0, nullptr);
  return nullptr;
}

struct Freer {
  t_object ob;
  t_object *target;
};
t_zel_err freerNotify(Freer *f, t_symbol *, t_symbol *message, void *, void *) {
  record(std::string("client got ") + message->s_name);
  // At "willfree" the target is already on its way out, so this call lands in the middle of its
  // freeing. It must do nothing, and the "free" message and the destructor must still follow once
  // each.
  if (message == gensym("willfree")) freeobject(f->target);
  return 0;
}

TEST_F(Subclass, ADestructorNeverRunsTwice) {
  t_class *c = class_new("ss_reentrant", nullptr, fn(reentrantFree), sizeof(Reentrant), nullptr, 0);
  class_register(gensym("nobox"), c);
  t_class *tiny = class_new("ss_reentrant_short", nullptr, fn(reentrantFree), sizeof(Reentrant), nullptr, 0);
  // Set before registration. Objects with the short header go through the same three ways, so the
  // guard against a second run must work for both kinds of header.
  tiny->short_header = 1;
  class_register(gensym("nobox"), tiny);
  for (t_class *k : {c, tiny}) {
    for (int how : {1, 2, 3}) {
      SCOPED_TRACE(std::string(k->name->s_name) + " way " + std::to_string(how));
      auto *x = static_cast<Reentrant *>(object_alloc(k));
      x->how = how;
      freeobject(&x->ob);
      EXPECT_EQ(calls(), (std::vector<std::string>{"destructor"}));
    }
  }
  // Drops any console lines the attempts above posted, so the check at the end covers only the
  // part with the client.
  lines();

  t_class *fc = class_new("ss_freer", nullptr, nullptr, sizeof(Freer), nullptr, 0);
  class_addmethod(fc, fn(freerNotify), "notify", atomtype_cant, 0);
  class_register(gensym("nobox"), fc);
  auto *x = static_cast<Reentrant *>(object_alloc(c));
  auto *f = static_cast<Freer *>(object_alloc(fc));
  f->target = &x->ob;
  ASSERT_EQ(object_attach_byptr_register(f, x, gensym("nobox")), 0);
  freeobject(&x->ob);
  EXPECT_EQ(calls(), (std::vector<std::string>{"client got willfree", "client got free", "destructor"}))
      << "a client freeing the object it is told about does not free it again";
  EXPECT_TRUE(lines().empty());
  freeobject(&f->ob);
}

}  // namespace

namespace {

// A class given two transforms: one that parses its dictionary text, one
// with a function of its own.
t_class *transformClass() {
  static t_class *c = [] {
    // The constructor finds its class by name when it runs, since a lambda used as a plain
    // function can't capture the class. The plus sign turns it into a function pointer.
    t_class *k = class_new("ss_transformed", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("ss_transformed")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    // With no function given, the call is answered by parsing the text: "@size 3" becomes the key
    // size with the value 3. The transform below has a function and no text, so it fills the
    // dictionary itself.
    class_addtransform(k, nullptr, "transform_toslider", "transform_toslider_enable", "Make a Slider",
                       "@zelclass slider @size 3");
    class_addtransform(k, zel::asMethod(+[](t_object *, t_symbol *, t_dictionary **d) {
                         *d = dictionary_new();
                         dictionary_appendsym(*d, gensym("zelclass"), gensym("own"));
                       }),
                       "transform_own", nullptr, "Own", nullptr);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Subclass, ATransformCarriesItsLabelEnablerAndDictionaryText) {
  ASSERT_NE(transformClass(), nullptr);
  t_object *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ss_transformed")));
  ASSERT_NE(x, nullptr);
  t_object *mo = object_getmethod_object(x, gensym("transform_toslider"));
  ASSERT_NE(mo, nullptr);
  EXPECT_STREQ(object_attr_getsym(mo, gensym("transformlabel"))->s_name, "\"Make a Slider\"") << "quoted: it has spaces";
  EXPECT_STREQ(object_attr_getsym(mo, gensym("transformenabler"))->s_name, "transform_toslider_enable");
  EXPECT_STREQ(object_attr_getsym(mo, gensym("transform"))->s_name, "\"@zelclass slider @size 3\"");

  t_dictionary *d = nullptr;
  object_method(x, gensym("transform_toslider"), gensym("transform_toslider"), &d);
  ASSERT_NE(d, nullptr) << "the parsing transform made its dictionary";
  t_symbol *cls = nullptr;
  t_atom_long size = 0;
  dictionary_getsym(d, gensym("zelclass"), &cls);
  dictionary_getlong(d, gensym("size"), &size);
  EXPECT_EQ(cls, gensym("slider"));
  EXPECT_EQ(size, 3);
  // The dictionary came back through d and belongs to the caller, who frees it. The same holds for
  // the one made by the transform's own function.
  freeobject(reinterpret_cast<t_object *>(d));

  t_object *own = object_getmethod_object(x, gensym("transform_own"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(object_attr_get(own, gensym("transform")), nullptr) << "no text, no attribute";
  EXPECT_EQ(object_attr_get(own, gensym("transformenabler")), nullptr);
  EXPECT_STREQ(object_attr_getsym(own, gensym("transformlabel"))->s_name, "Own");
  // The old dictionary is gone, so d is cleared first. The next check would otherwise see the old
  // pointer and not whether the parse left d untouched.
  d = nullptr;
  object_transform_parse(x, gensym("transform_own"), &d);
  EXPECT_EQ(d, nullptr) << "a transform without text parses to nothing";
  object_method(x, gensym("transform_own"), gensym("transform_own"), &d);
  ASSERT_NE(d, nullptr);
  cls = nullptr;
  dictionary_getsym(d, gensym("zelclass"), &cls);
  EXPECT_EQ(cls, gensym("own"));
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(x);
}

}  // namespace
