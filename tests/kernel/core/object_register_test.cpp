#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/kernel/core/objcore_testing.h"

namespace {

using namespace zel::test;

class ObjectRegister : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    events().clear();
  }
};

t_symbol *nobox() { return gensym("nobox"); }

TEST_F(ObjectRegister, ASecondObjectOfTheClassGetsTheHolder) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  EXPECT_EQ(object_register(nobox(), gensym("regtest_x"), a), a);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_x"), b), a);
  EXPECT_EQ(count(events(), "free b"), 1) << "the newcomer is freed";
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), a);
  Probe *client = newProbe("client");
  object_attach(nobox(), gensym("regtest_x"), client);

  EXPECT_EQ(object_unregister(a), -1) << "still shared";
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), a);
  EXPECT_EQ(count(events(), "client got free"), 0);
  EXPECT_EQ(object_unregister(a), 0);
  EXPECT_EQ(count(events(), "client got free"), 1);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_x")), nullptr);
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 1);
  freeobject(ob(client));
}

TEST_F(ObjectRegister, SharedRegistrationSurvivesUntilTheLastHolderFrees) {
  Probe *a = newProbe("a"), *b = newProbe("b");
  object_register(nobox(), gensym("regtest_shared"), a);
  object_register(nobox(), gensym("regtest_shared"), b);
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 0);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_shared")), a);
  freeobject(ob(a));
  EXPECT_EQ(count(events(), "free a"), 1);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_shared")), nullptr);
}

TEST_F(ObjectRegister, AnotherClassCannotTakeTheName) {
  Probe *a = newProbe("a");
  object_register(nobox(), gensym("regtest_class"), a);
  t_object *mo = method_object_new(nullptr, nullptr);
  EXPECT_EQ(object_register(nobox(), gensym("regtest_class"), mo), nullptr);
  EXPECT_EQ(object_findregistered(nobox(), gensym("regtest_class")), a);
  freeobject(ob(a));
}

TEST_F(ObjectRegister, SpecialNames) {
  Probe *a = newProbe("a");
  EXPECT_EQ(object_register(nobox(), nullptr, a), a);
  t_symbol *space = nullptr, *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(&space, &name, a), 0);
  EXPECT_EQ(space, nobox());
  EXPECT_EQ(name->s_name[0], 'u') << "a fresh unique name";
  EXPECT_EQ(std::strlen(name->s_name), 10u);
  EXPECT_EQ(object_register(nobox(), gensym(""), a), a);
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, a), -1) << "the empty name unregisters";
  {
    ConsoleCapture console;
    EXPECT_EQ(object_register(nobox(), gensym("obj:nobox:x"), a), a);
    EXPECT_TRUE(console.contains("object_register: trying to register object using single symbol registered object syntax obj:nobox:x"));
  }
  EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:x")), nullptr);
  EXPECT_EQ(object_findregistered(nobox(), nullptr), nullptr);
  object_register(nobox(), gensym("regtest_first"), a);
  ConsoleCapture console;
  EXPECT_EQ(object_register(gensym("regtest_other"), gensym("regtest_first"), a), nullptr);
  EXPECT_TRUE(console.contains("object_register: object already registered in nobox, cannot reregister in regtest_other"));
  freeobject(ob(a));
}

TEST_F(ObjectRegister, AttachingAndDetaching) {
  Probe *server = newProbe("server"), *client = newProbe("client");
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), nullptr) << "nothing registered yet";
  object_register(nobox(), gensym("regtest_server"), server);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), server);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), server);
  object_notify(server, gensym("hello"), nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{"client got hello"})) << "attached once";
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_server"), client), 0);
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_server"), client), 0) << "not attached: still 0";
  object_notify(server, gensym("again"), nullptr);
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_nobody"), client), -1);

  Probe *loner = newProbe("loner");
  ConsoleCapture console;
  EXPECT_EQ(object_attach_byptr(client, loner), -1);
  EXPECT_TRUE(console.contains("object_attach_byptr: probe is not registered. trying to attach probe"));
  EXPECT_EQ(object_detach_byptr(client, loner), -1);
  for (Probe *p : {server, client, loner}) freeobject(ob(p));
}

TEST_F(ObjectRegister, AnObjectAttachedToItselfHearsItsOwnNotifications) {
  Probe *self = newProbe("self");
  object_register(nobox(), gensym("regtest_self"), self);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_self"), self), self);
  object_notify(self, gensym("echo"), nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{"self got echo"}));
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_self"), self), 0);
  object_notify(self, gensym("quiet"), nullptr);
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(object_obex_autostimulate_set(self, 1), 0);
  object_notify(self, gensym("echo"), nullptr);
  EXPECT_EQ(events().size(), 2u);
  freeobject(ob(self));
}

// A client that detaches itself while being notified, with others waiting.
t_zel_err detachingNotify(Probe *x, t_symbol *, t_symbol *message, void *sender, void *) {
  events().push_back(std::string(x->tag) + " got " + message->s_name);
  object_detach_byptr(x, sender);
  return 0;
}

TEST_F(ObjectRegister, ClientsMayDetachWhileNotified) {
  t_class *c = class_new("regtest_detacher", nullptr, fn(probeFree), sizeof(Probe), nullptr, 0);
  class_addmethod(c, fn(detachingNotify), "notify", atomtype_cant, 0);
  class_register(nobox(), c);
  Probe *server = newProbe("server");
  std::vector<Probe *> clients;
  for (int i = 0; i < 20; ++i) {
    auto *p = static_cast<Probe *>(object_alloc(c));
    p->tag = "d";
    clients.push_back(p);
    object_attach_byptr_register(p, server, nobox());
  }
  object_notify(server, gensym("once"), nullptr);
  EXPECT_EQ(count(events(), "d got once"), 20);
  object_notify(server, gensym("twice"), nullptr);
  EXPECT_EQ(count(events(), "d got twice"), 0) << "every client detached itself";
  for (Probe *p : clients) freeobject(ob(p));
  freeobject(ob(server));
}

TEST_F(ObjectRegister, FreedClientsLeaveTheirServers) {
  Probe *server = newProbe("server"), *other = newProbe("other");
  Probe *client = newProbe("client");
  object_attach_byptr_register(client, server, nobox());
  object_attach_byptr_register(client, other, nobox());
  freeobject(ob(client));
  events().clear();
  object_notify(server, gensym("hello"), nullptr);
  object_notify(other, gensym("hello"), nullptr);
  EXPECT_TRUE(events().empty()) << "the freed client was detached from both";
  freeobject(ob(server));
  freeobject(ob(other));
}

}  // namespace
