/*
 * Checks bindings that tie an object to a name and a class, and the clients that refer to them. A
 * reference or a bind makes the binding if it is missing; binding, unbinding and notifying send
 * messages to the attached clients, which log them here. A binding goes when an unbind finds no
 * references, or when the last reference to an unbound one is dropped. Each test must therefore
 * balance its references and unbind what it leaves bound.
 */
#include "zel/globalsymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/core/globalsymbol_internal.h"
#include "tests/kernel/core/object_register_testing.h"

namespace {

using namespace zel::test;

// A client that records each notification and its data.
struct Listener {
  t_object ob;
  // A pointer, not the vector itself: the listener comes from object_alloc, which runs no C++
  // constructor for its members.
  std::vector<std::pair<std::string, void *>> *heard;
};

t_zel_err listenerNotify(Listener *x, t_symbol *, t_symbol *message, void *, void *data) {
  // The data pointer is kept as it came and compared only by identity.
  x->heard->emplace_back(message->s_name, data);
  return 0;
}

t_class *listenerClass() {
  // Being static, the class is made once per process and shared by the tests.
  static t_class *c = notifyClass("gstest_listener", sizeof(Listener), fn(listenerNotify));
  return c;
}

using Heard = std::vector<std::pair<std::string, void *>>;

class GlobalSymbol : public Registry {
 protected:
  void SetUp() override {
    Registry::SetUp();
    globalsymbol_initclass();
  }
  void TearDown() override {
    // The logs are locals of the test body and already gone by now, so no listener may be notified
    // any more; tests drop their clients' references before they return.
    for (Listener *l : listeners) freeobject(&l->ob);
    Registry::TearDown();
  }
  // A client that records into `into`; freed after the test.
  Listener *listenerWithLog(Heard &into) {
    auto *x = static_cast<Listener *>(object_alloc(listenerClass()));
    x->heard = &into;
    listeners.push_back(x);
    return x;
  }
  std::vector<Listener *> listeners;
};


TEST_F(GlobalSymbol, AReferenceBeforeTheBindHearsTheBinding) {
  Heard heardA;
  Listener *client = listenerWithLog(heardA);
  // Null means that nothing is bound yet, not that the call failed: the binding exists afterwards
  // with a count of 1.
  EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_x", "probe"), nullptr);
  t_globalsymbol *binding = globalsymbol_lookup("gs_x", "probe");
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->refcount, 1);
  EXPECT_EQ(globalsymbol_getname(binding), gensym("gs_x"));

  Probe *value = newProbe("value");
  // The bind is given no class name; it uses the class of the object, here probe, and so finds the
  // binding that the reference made.
  EXPECT_EQ(globalsymbol_bind(ob(value), "gs_x"), 0);
  EXPECT_EQ(heardA, (Heard{{"globalsymbol_binding", value}}));
  EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_x", "probe"), value) << "now bound";
  EXPECT_EQ(binding->refcount, 2);

  globalsymbol_notify(ob(value), "gs_x", gensym("changed"), value);
  EXPECT_EQ(heardA.back(), (std::pair<std::string, void *>{"changed", value}));
  // The two entries are the binding and the change. The second reference raised the count to 2 but
  // did not attach the client again, or the change would appear twice.
  EXPECT_EQ(heardA.size(), 2u) << "attached once although referenced twice";

  globalsymbol_unbind(ob(value), "gs_x");
  EXPECT_EQ(heardA.back(), (std::pair<std::string, void *>{"globalsymbol_unbinding", value}));
  EXPECT_EQ(globalsymbol_lookup("gs_x", "probe"), binding) << "references remain";
  EXPECT_EQ(binding->bound, nullptr);
  EXPECT_EQ(binding->refcount, 2);
  // Each reference needs its own dereference: the count goes from 2 to 1 here, and the next call
  // takes it to 0.
  globalsymbol_dereference(&client->ob, "gs_x", "probe");
  EXPECT_EQ(globalsymbol_lookup("gs_x", "probe"), binding);
  globalsymbol_dereference(&client->ob, "gs_x", "probe");
  EXPECT_EQ(globalsymbol_lookup("gs_x", "probe"), nullptr) << "the last reference frees it";
  freeobject(ob(value));
}

TEST_F(GlobalSymbol, ClientsOfAnotherClassHearNothing) {
  Heard heardB;
  Listener *client = listenerWithLog(heardB);
  globalsymbol_reference(&client->ob, "gs_y", "probe_other");
  Probe *value = newProbe("value");
  EXPECT_EQ(globalsymbol_bind(ob(value), "gs_y"), 0);
  t_globalsymbol *mine = globalsymbol_lookup("gs_y", "probe");
  t_globalsymbol *theirs = globalsymbol_lookup("gs_y", "probe_other");
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, theirs) << "a separate binding";
  // Binding an object does not count as a reference, so this binding lives only as long as
  // something is bound to it.
  EXPECT_EQ(mine->refcount, 0);
  EXPECT_EQ(mine->bound, ob(value));
  EXPECT_EQ(theirs->bound, nullptr);
  globalsymbol_notify(ob(value), "gs_y", gensym("changed"), nullptr);
  EXPECT_TRUE(heardB.empty());
  globalsymbol_unbind(ob(value), "gs_y");
  EXPECT_EQ(globalsymbol_lookup("gs_y", "probe"), nullptr) << "nothing referenced it";
  EXPECT_TRUE(heardB.empty());
  globalsymbol_dereference(&client->ob, "gs_y", "probe_other");
  EXPECT_EQ(globalsymbol_lookup("gs_y", "probe_other"), nullptr);
  freeobject(ob(value));
}

TEST_F(GlobalSymbol, RebindingReplacesAndTellsTheClients) {
  Heard log1;
  Listener *client = listenerWithLog(log1);
  Probe *first = newProbe("first"), *second = newProbe("second");
  EXPECT_EQ(globalsymbol_bind(ob(first), "gs_z"), 0);
  // The client learns the object from the return value, so no message about the binding is needed.
  EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_z", "probe"), first);
  EXPECT_TRUE(log1.empty()) << "a binding made by the bind tells nobody";
  EXPECT_EQ(globalsymbol_bind(ob(second), "gs_z"), 0);
  // A replacement sends one message carrying the new object; no unbinding of the first is
  // announced.
  EXPECT_EQ(log1, (Heard{{"globalsymbol_binding", second}}));
  EXPECT_EQ(globalsymbol_lookup("gs_z", "probe")->bound, ob(second));
  // The binding does not watch its object: unbinding by an object of the
  // class clears whatever is bound.
  globalsymbol_unbind(ob(first), "gs_z");
  EXPECT_EQ(globalsymbol_lookup("gs_z", "probe")->bound, nullptr);
  globalsymbol_dereference(&client->ob, "gs_z", "probe");
  EXPECT_EQ(globalsymbol_lookup("gs_z", "probe"), nullptr);
  freeobject(ob(first));
  freeobject(ob(second));
}

TEST_F(GlobalSymbol, DereferencingTellsRemainingClientsWhenTheBindingGoes) {
  Heard log1, log2;
  Listener *one = listenerWithLog(log1), *two = listenerWithLog(log2);
  globalsymbol_reference(&one->ob, "gs_w", "probe");
  globalsymbol_reference(&two->ob, "gs_w", "probe");
  // Takes the count from 2 to 1 and detaches this client, which is why its log stays empty when
  // the binding goes.
  globalsymbol_dereference(&one->ob, "gs_w", "probe");
  EXPECT_TRUE(log1.empty());
  globalsymbol_dereference(&two->ob, "gs_w", "probe");
  EXPECT_EQ(log2, (Heard{{"willfree", nullptr}, {"free", nullptr}})) << "still attached when the binding went";
  EXPECT_TRUE(log1.empty()) << "detached before";
  // The freed binding has also left the client's own list of servers, so nothing there points at
  // it.
  EXPECT_EQ(zel::obex::status(&two->ob)->servercount, 0);
}

TEST_F(GlobalSymbol, RefusalsAndNoOps) {
  Probe *value = newProbe("value");
  EXPECT_EQ(globalsymbol_bind(ob(value), ""), -1);
  EXPECT_EQ(globalsymbol_bind(ob(value), nullptr), -1);
  // A null client is accepted by reference and dereference: the reference is counted, but nobody
  // is attached to hear messages.
  EXPECT_EQ(globalsymbol_reference(nullptr, "", "probe"), nullptr);
  globalsymbol_unbind(ob(value), "");
  globalsymbol_notify(ob(value), "", gensym("x"), nullptr);
  globalsymbol_dereference(nullptr, "gs_never", "probe");
  EXPECT_EQ(globalsymbol_lookup("gs_never", "probe"), nullptr) << "dereferencing made nothing";

  // The keys of (name "gs_k_x", class "probe") and (name "gs_k", class
  // "x_probe") are the same text.
  EXPECT_EQ(globalsymbol_reference(nullptr, "gs_k", "x_probe"), nullptr);
  TestConsole console;
  // Name and class are joined with an underscore, so gs_k with x_probe and gs_k_x with probe both
  // give gs_k_x_probe. The binding found belongs to the other class, and the bind is refused
  // instead of taking it over.
  EXPECT_EQ(globalsymbol_bind(ob(value), "gs_k_x"), -1);
  EXPECT_TRUE(hasLine(console, "gs_k_x: already bound to a x_probe"));
  EXPECT_EQ(console.lines().back().source, ob(value));
  globalsymbol_dereference(nullptr, "gs_k", "x_probe");
  // The single reference was all that held it, so the refused bind left neither an object nor a
  // count behind.
  EXPECT_EQ(globalsymbol_lookup("gs_k", "x_probe"), nullptr);

  std::string longName(1100, 'g');
  // Refused, not cut short: cut keys of two long names with the same start would end up as one
  // binding.
  EXPECT_EQ(globalsymbol_bind(ob(value), longName.c_str()), -1) << "the key would not fit";
  EXPECT_EQ(globalsymbol_reference(nullptr, longName.c_str(), "probe"), nullptr);
  freeobject(ob(value));
}

TEST_F(GlobalSymbol, ABindingIsRegisteredUnderAUniqueName) {
  Probe *value = newProbe("value");
  globalsymbol_bind(ob(value), "gs_u");
  t_globalsymbol *binding = globalsymbol_lookup("gs_u", "probe");
  t_symbol *space = nullptr, *name = nullptr;
  // The binding is itself a registered object, looked up here by its pointer; its registered name
  // is a generated one, so user names cannot clash in that namespace.
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, binding), 0);
  EXPECT_EQ(space, nobox());
  EXPECT_TRUE(symbol_is_unique(name));
  EXPECT_EQ(object_findregistered(nobox(), name), binding);
  // With no references this frees the binding, so from here on only its name may be used, not the
  // pointer.
  globalsymbol_unbind(ob(value), "gs_u");
  EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
  freeobject(ob(value));
}

}  // namespace
