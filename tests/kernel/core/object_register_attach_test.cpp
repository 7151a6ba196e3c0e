/*
 * Checks how clients attach to registered objects, hear their notifications, and subscribe to
 * names that are not registered yet. Probe clients write what they hear into events(), while Actor
 * clients count it and can change the client list in the middle of a walk, by detaching, freeing
 * or attaching. The Notification fixture attaches 40 actors to one registered server, and its
 * tests send "go" to set off the planned acts or "roll" to record the walk order. Some tests also
 * read the registration records, which they do under the registration lock.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/core/object_register_testing.h"

namespace {

using namespace zel::test;

using ObjectAttach = Registry;

// Attaching by name returns the server, or null when nothing is registered there or the client is
// null. A second attach of the same client returns the server too but adds no link, so one
// notification gives one event. Detaching returns 0 for a client that was not attached, and -1 for
// an unknown name or a null client.
TEST_F(ObjectAttach, AttachingAndDetaching) {
  Probe *server = newProbe("server"), *client = newProbe("client");
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), nullptr) << "nothing registered yet";
  object_register(nobox(), gensym("regtest_server"), server);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), nullptr), nullptr);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), server);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_server"), client), server);
  object_notify(server, gensym("hello"), nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{"client got hello"})) << "attached once";
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_server"), client), 0);
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_server"), client), 0) << "not attached: still 0";
  object_notify(server, gensym("again"), nullptr);
  EXPECT_EQ(events().size(), 1u);
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_nobody"), client), -1);
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_server"), nullptr), -1);

  Probe *loner = newProbe("loner");
  TestConsole console;
  // Attaching by pointer needs a server that is registered already, unlike
  // object_attach_byptr_register, which is given a name space to register it in.
  EXPECT_EQ(object_attach_byptr(client, loner), -1);
  EXPECT_TRUE(hasLine(console, "object_attach_byptr: probe is not registered. trying to attach probe"));
  EXPECT_EQ(object_detach_byptr(client, loner), -1);
  EXPECT_EQ(object_notify(nullptr, gensym("x"), nullptr), -1);
  EXPECT_EQ(object_notify(loner, gensym("x"), nullptr), 0) << "an unregistered sender tells nobody";
  for (Probe *p : {server, client, loner}) freeobject(ob(p));
}

TEST_F(ObjectAttach, AnObjectAttachedToItselfHearsItsOwnNotifications) {
  Probe *self = newProbe("self");
  object_register(nobox(), gensym("regtest_self"), self);
  EXPECT_EQ(object_attach(nobox(), gensym("regtest_self"), self), self);
  object_notify(self, gensym("echo"), nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{"self got echo"}));
  EXPECT_EQ(object_detach(nobox(), gensym("regtest_self"), self), 0);
  object_notify(self, gensym("quiet"), nullptr);
  EXPECT_EQ(events().size(), 1u);
  // With this set, the object hears its own notifications without being attached to itself:
  // "quiet" above went unheard after the detach, and the second "echo" arrives.
  EXPECT_EQ(object_obex_autostimulate_set(self, 1), 0);
  object_notify(self, gensym("echo"), nullptr);
  EXPECT_EQ(events().size(), 2u);
  freeobject(ob(self));
}

// Clients whose "notify" records the sender's name and acts on a plan:
// detach itself, detach or free another, or attach another.
struct Actor {
  // The header comes first, so an Actor pointer is also a valid object pointer. heard counts "go"
  // messages when actorNotify is the notify method.
  t_object ob;
  int id;
  int heard;
  t_symbol *senderName;
};

enum class Act { None, DetachSelf, DetachOther, FreeOther, AttachOther };
struct Plan {
  Act act = Act::None;
  Actor *other = nullptr;
};
// Plans are keyed by address, and looking one up with [] adds an empty plan for an actor that has
// none. The fixture clears the map for each test, since a new actor may get the address of a freed
// one.
std::map<Actor *, Plan> &plans() {
  static std::map<Actor *, Plan> p;
  return p;
}

// The clients in the order a walk reached them ("roll").
std::vector<Actor *> &order() {
  static std::vector<Actor *> list;
  return list;
}

// "roll" only records the order and "go" counts and acts; other messages, such as those sent when
// the server is freed, leave the actor unchanged. Symbols are unique for each name, so comparing
// pointers is enough.
t_zel_err actorNotify(Actor *x, t_symbol *name, t_symbol *message, void *sender, void *) {
  if (message == gensym("roll")) order().push_back(x);
  if (message != gensym("go")) return 0;
  ++x->heard;
  x->senderName = name;
  // The plan is copied before its act is reset, since the switch below still needs the act.
  // Resetting first also keeps a nested "go" from running it again.
  Plan plan = plans()[x];
  plans()[x].act = Act::None;  // each act once
  switch (plan.act) {
    case Act::DetachSelf:
      object_detach_byptr(x, sender);
      break;
    case Act::DetachOther:
      object_detach_byptr(plan.other, sender);
      break;
    case Act::FreeOther:
      freeobject(&plan.other->ob);
      break;
    case Act::AttachOther:
      object_attach_byptr(plan.other, sender);
      break;
    case Act::None:
      break;
  }
  return 0;
}

t_class *actorClass() {
  static t_class *c = notifyClass("regtest_actor", sizeof(Actor), fn(actorNotify));
  return c;
}

Actor *newActor(int id) {
  auto *x = static_cast<Actor *>(object_alloc(actorClass()));
  x->id = id;
  return x;
}

// The server is registered before the actors attach, as attaching by pointer would fail otherwise.
// TearDown frees what is left in actors and then the server, so a test that frees an actor has to
// clear its entry, and one that loses the server has to put another in its place.
class Notification : public Registry {
 protected:
  static constexpr int kClients = 40;
  void SetUp() override {
    Registry::SetUp();
    plans().clear();
    server = newProbe("server");
    object_register(nobox(), gensym("regtest_notifier"), server);
    for (int i = 0; i < kClients; ++i) {
      actors.push_back(newActor(i));
      ASSERT_EQ(object_attach_byptr(actors.back(), server), 0);
    }
  }
  void TearDown() override {
    for (Actor *a : actors)
      if (a) freeobject(&a->ob);
    freeobject(ob(server));
    Registry::TearDown();
  }
  Probe *server = nullptr;
  std::vector<Actor *> actors;
};

// Actors with an even id detach while they are being called, which must not make the walk skip or
// repeat a neighbour. In the second walk only the odd ones are left: actor 0 stays at 1 and actor
// 1 reaches 2.
TEST_F(Notification, EveryClientHearsOnceWhileClientsDetachThemselves) {
  for (int i = 0; i < kClients; i += 2) plans()[actors[i]].act = Act::DetachSelf;
  object_notify(server, gensym("go"), nullptr);
  for (Actor *a : actors) EXPECT_EQ(a->heard, 1) << a->id;
  for (Actor *a : actors) EXPECT_EQ(a->senderName, gensym("regtest_notifier"));
  object_notify(server, gensym("go"), nullptr);
  for (Actor *a : actors) EXPECT_EQ(a->heard, a->id % 2 ? 2 : 1) << a->id;
}

TEST_F(Notification, AClientDetachedByAnotherHearsAtMostOnce) {
  // Every client detaches the next one: whichever is walked first decides
  // who is still attached when its turn comes.
  for (int i = 0; i < kClients; ++i) plans()[actors[i]] = {Act::DetachOther, actors[(i + 1) % kClients]};
  object_notify(server, gensym("go"), nullptr);
  // The total is not fixed, as it depends on the order of the walk. In index order, actor 0 hears
  // and detaches 1, which then stays silent, actor 2 hears and detaches 3, and so on.
  int heard = 0;
  for (Actor *a : actors) {
    EXPECT_LE(a->heard, 1) << a->id;
    heard += a->heard;
  }
  EXPECT_GT(heard, 0);
  // A detached client was one another client detached before its turn.
  for (int i = 0; i < kClients; ++i) {
    // The plans form a ring, so the detacher is the previous index: for actor 0 it is (0 + 39) %
    // 40 = 39. A silent actor is only right if that one was called.
    Actor *detacher = actors[(i + kClients - 1) % kClients];
    if (actors[i]->heard == 0) {
      EXPECT_EQ(detacher->heard, 1) << i;
    }
  }
}

TEST_F(Notification, AClientFreedDuringTheWalkIsNotCalled) {
  // Learn the walk order, then let the first client free the last one
  // before its turn comes.
  order().clear();
  object_notify(server, gensym("roll"), nullptr);
  ASSERT_EQ(order().size(), (size_t)kClients);
  Actor *killer = order().front(), *victim = order().back();
  plans()[killer] = {Act::FreeOther, victim};
  object_notify(server, gensym("go"), nullptr);
  // Taken by reference, so that the null lands in the vector and TearDown does not free the victim
  // again. The victim's memory is gone, so its heard is not read.
  for (Actor *&a : actors) {
    if (a == victim) {
      a = nullptr;
      continue;
    }
    EXPECT_EQ(a->heard, 1) << a->id;
  }
}

TEST_F(Notification, ADetachThatCannotPublishStillStopsTheClient) {
  Actor *leaving = actors[3];
  // The failed allocation keeps the detach from publishing a new list, yet it must return 0 and
  // the client must hear nothing, even though its link is still in the list being walked.
  zel::sysmem::failNextAllocations(1);
  EXPECT_EQ(object_detach_byptr(leaving, server), 0);
  zel::sysmem::failNextAllocations(0);
  auto stale = [&] {
    std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
    return zel::registration::recordOf(server)->stale;
  };
  ASSERT_NE(stale(), nullptr) << "the old list, with the link, stays published";
  object_notify(server, gensym("go"), nullptr);
  EXPECT_EQ(leaving->heard, 0);
  for (Actor *a : actors) {
    if (a != leaving) {
      EXPECT_EQ(a->heard, 1) << a->id;
    }
  }
  // Once detached links outnumber attached ones, a fresh list is published
  // and the old links go; none of the detached clients hears meanwhile.
  size_t next = 4;
  // The increment runs before the condition is tested, so when the loop stops, next is the first
  // actor still attached. Those from 4 up to it heard only the first "go"; those from next onwards
  // hear both.
  for (; next < actors.size() && stale() != nullptr; ++next) {
    if (actors[next] == leaving) continue;
    object_detach_byptr(actors[next], server);
  }
  EXPECT_EQ(stale(), nullptr);
  EXPECT_LT(next, actors.size()) << "replaced before every client left";
  object_notify(server, gensym("go"), nullptr);
  EXPECT_EQ(leaving->heard, 0);
  for (size_t i = 4; i < next; ++i) EXPECT_EQ(actors[i]->heard, 1) << i;
  for (size_t i = next; i < actors.size(); ++i) EXPECT_EQ(actors[i]->heard, 2) << i;
  EXPECT_EQ(zel::registration::retiredCount(), 0) << "nothing waits once no walk runs";
}

TEST_F(Notification, AClientAttachedDuringTheWalkHearsAtMostOnce) {
  Actor *late = newActor(99);
  // The first and the last actor both plan to attach the same newcomer, so one attach comes early
  // in an index-order walk and one at its end. Neither may bring it into the running walk, and the
  // two together must give one call in the next.
  plans()[actors[0]] = {Act::AttachOther, late};
  plans()[actors[kClients - 1]] = {Act::AttachOther, late};
  object_notify(server, gensym("go"), nullptr);
  EXPECT_EQ(late->heard, 0) << "the walk goes through the clients it found when it began";
  for (Actor *a : actors) EXPECT_EQ(a->heard, 1) << a->id;
  object_notify(server, gensym("go"), nullptr);
  EXPECT_EQ(late->heard, 1);
  actors.push_back(late);
}

TEST_F(Notification, TheSenderFreedByAClientStopsTheWalk) {
  // "heard" counts every notification, "id" the "go" ones.
  struct Killer {
    static t_zel_err notify(Actor *x, t_symbol *, t_symbol *message, void *sender, void *) {
      // The server is freed inside its own notification, which sends two more messages to each
      // killer. Only "go" leads to the free; acting on the other messages would free the sender
      // again while it is already being freed. The total is 1 + 2 * 10 = 21.
      ++x->heard;
      if (message == gensym("go")) {
        ++x->id;
        freeobject(static_cast<t_object *>(sender));
      }
      return 0;
    }
  };
  t_class *c = notifyClass("regtest_killer", sizeof(Actor), fn(Killer::notify));
  for (Actor *a : actors) freeobject(&a->ob);
  actors.clear();
  constexpr int kKillers = 10;
  for (int i = 0; i < kKillers; ++i) {
    actors.push_back(static_cast<Actor *>(object_alloc(c)));
    object_attach_byptr(actors.back(), server);
  }
  object_notify(server, gensym("go"), nullptr);
  EXPECT_EQ(count(events(), "free server"), 1);
  server = newProbe("server");  // the old one is gone
  // The first killer frees the server: everyone hears "willfree" and
  // "free", and nobody hears "go" from the freed sender.
  int go = 0, heard = 0;
  for (Actor *k : actors) {
    go += k->id;
    heard += k->heard;
  }
  EXPECT_EQ(go, 1);
  EXPECT_EQ(heard, 1 + 2 * kKillers);
}

TEST_F(Notification, ManyClientsGrowTheTableAndEachHearsOnce) {
  for (Actor *a : actors) freeobject(&a->ob);
  actors.clear();
  for (int i = 0; i < 2500; ++i) {
    actors.push_back(newActor(i));
    ASSERT_EQ(object_attach_byptr(actors.back(), server), 0);
  }
  {
    std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
    t_reg_object *rec = zel::registration::recordOf(server);
    ASSERT_NE(rec, nullptr);
    // 2500 clients in 1381 slots make about 1.8 to a slot, so slots have to hold several clients
    // and the walk must still reach each one once.
    EXPECT_EQ(rec->clients->slotcount, 1381);
    EXPECT_EQ(rec->clientcount, 2500);
  }
  object_notify(server, gensym("go"), nullptr);
  for (Actor *a : actors) ASSERT_EQ(a->heard, 1) << a->id;
}

TEST_F(Notification, ManyAttachesAndDetachesReplaceTheListRarelyAndKeepTheOrder) {
  // Each replacement copies the list: replacing it at every change made a
  // patcher load quadratic in the patchers attached to the global defaults.
  for (Actor *a : actors) freeobject(&a->ob);
  actors.clear();
  auto published = [&] {
    std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
    return (void *)zel::registration::recordOf(server)->published.load();
  };
  constexpr int kMany = 4000;
  int replaced = 0;
  void *was = published();
  for (int i = 0; i < kMany; ++i) {
    actors.push_back(newActor(i));
    ASSERT_EQ(object_attach_byptr(actors.back(), server), 0);
    // A changed pointer means that the list was replaced. At most 16 replacements in 4000 attaches
    // fits a list that grows by a factor: doubling from 1 passes 4000 after 12 steps. Growing by a
    // fixed amount would go over the bound.
    if (published() != was) ++replaced;
    was = published();
  }
  EXPECT_LE(replaced, 16) << "attaching";
  replaced = 0;
  for (int i = 0; i < kMany; i += 2) {
    object_detach_byptr(actors[i], server);
    if (published() != was) ++replaced;
    was = published();
  }
  EXPECT_LE(replaced, 16) << "detaching";
  order().clear();
  object_notify(server, gensym("roll"), nullptr);
  ASSERT_EQ(order().size(), (size_t)kMany / 2);
  // The even indices were detached, so entry i of the walk has to be actor 2 * i + 1: entry 0 is
  // actor 1 and entry 1999 is actor 3999.
  for (size_t i = 0; i < order().size(); ++i) ASSERT_EQ(order()[i], actors[2 * i + 1]) << "in attach order";
}

TEST_F(Notification, AFailedAttachChangesNothing) {
  Actor *extra = newActor(100);
  // Each round makes the next n allocations fail and accepts either outcome, but nothing in
  // between: after a success the client hears once, after a failure it hears nothing and counts no
  // server. A success is undone, so each round starts detached and the record ends with 40
  // clients.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    zel::sysmem::failNextAllocations(n);
    void *result = object_attach_byptr(extra, server) == 0 ? server : nullptr;
    zel::sysmem::failNextAllocations(0);
    object_notify(server, gensym("go"), nullptr);
    if (result) {
      EXPECT_EQ(extra->heard, 1);
      object_detach_byptr(extra, server);
      extra->heard = 0;
    } else {
      EXPECT_EQ(extra->heard, 0);
      EXPECT_EQ(zel::obex::status(extra) ? zel::obex::status(extra)->servercount : 0, 0);
    }
    for (Actor *a : actors) a->heard = 0;
  }
  std::lock_guard<std::recursive_mutex> hold(zel::registration::lock());
  EXPECT_EQ(zel::registration::recordOf(server)->clientcount, kClients);
  actors.push_back(extra);
}

// The client is freed without detaching, so freeing it has to take it off both servers' lists. The
// events are cleared after that, which leaves only what the two notifications cause.
TEST_F(ObjectAttach, FreedClientsLeaveTheirServers) {
  Probe *server = newProbe("server"), *other = newProbe("other");
  Probe *client = newProbe("client");
  EXPECT_EQ(object_attach_byptr_register(client, server, nobox()), 0);
  EXPECT_EQ(object_attach_byptr_register(client, other, nobox()), 0);
  EXPECT_EQ(zel::obex::status(client)->servercount, 2);
  freeobject(ob(client));
  events().clear();
  object_notify(server, gensym("hello"), nullptr);
  object_notify(other, gensym("hello"), nullptr);
  EXPECT_TRUE(events().empty()) << "the freed client was detached from both";
  freeobject(ob(server));
  freeobject(ob(other));
}

TEST_F(ObjectAttach, ServerListsFollowAttachAndDetach) {
  Probe *s1 = newProbe("s1"), *s2 = newProbe("s2"), *s3 = newProbe("s3"), *client = newProbe("client");
  for (Probe *s : {s1, s2, s3}) object_attach_byptr_register(client, s, nobox());
  // The same status block is read throughout, while the count goes 3, 2, 1 and then 0 when the
  // last server is freed. With one server left, servers is that object itself, so code reading the
  // field has to look at servercount first.
  t_mobex *m = zel::obex::status(client);
  EXPECT_EQ(m->servercount, 3);
  object_detach_byptr(client, s2);
  EXPECT_EQ(m->servercount, 2);
  object_detach_byptr(client, s1);
  EXPECT_EQ(m->servercount, 1);
  EXPECT_EQ(m->servers, ob(s3)) << "one server is kept directly";
  freeobject(ob(s3));
  EXPECT_EQ(m->servercount, 0) << "an unregistered server leaves its clients' lists";
  EXPECT_EQ(count(events(), "client got free"), 1);
  for (Probe *p : {s1, s2, client}) freeobject(ob(p));
}

using Subscription = Registry;

// A plain attach to an unregistered name leaves nothing behind, while a subscription waits.
// Subscribing twice still gives one "subscribe_attach" for each matching registration, and the
// subscription goes on through the freeing of one object and the registration of the next until it
// is removed.
TEST_F(Subscription, AttachesWhenAnObjectOfTheClassRegisters) {
  Probe *client = newProbe("client");
  t_symbol *name = gensym("regtest_awaited");
  EXPECT_EQ(object_attach(nobox(), name, client), nullptr);
  EXPECT_EQ(object_subscribe(nobox(), name, gensym("probe"), client), nullptr) << "nothing there yet";
  EXPECT_EQ(object_subscribe(nobox(), name, gensym("probe"), client), nullptr) << "subscribed already";

  Probe *wrong = newOtherProbe("wrong");
  object_register(nobox(), name, wrong);
  object_notify(wrong, gensym("hello"), nullptr);
  EXPECT_EQ(count(events(), "client got hello"), 0) << "another class does not attach it";
  object_unregister(wrong);
  freeobject(ob(wrong));

  Probe *awaited = newProbe("awaited");
  object_register(nobox(), name, awaited);
  EXPECT_EQ(count(events(), "client got subscribe_attach"), 1);
  object_notify(awaited, gensym("hello"), nullptr);
  EXPECT_EQ(count(events(), "client got hello"), 1);

  // The subscription outlives the registration.
  freeobject(ob(awaited));
  EXPECT_EQ(count(events(), "client got free"), 1);
  Probe *again = newProbe("again");
  object_register(nobox(), name, again);
  EXPECT_EQ(count(events(), "client got subscribe_attach"), 2);

  EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, client), 0);
  object_notify(again, gensym("hello"), nullptr);
  EXPECT_EQ(count(events(), "client got hello"), 1) << "unsubscribing detaches";
  EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, client), -1);
  EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, nullptr), -1);
  freeobject(ob(again));
  Probe *later = newProbe("later");
  object_register(nobox(), name, later);
  EXPECT_EQ(count(events(), "client got subscribe_attach"), 2) << "no subscription is left";
  freeobject(ob(later));
  freeobject(ob(client));
}

TEST_F(Subscription, AnyClassWithoutAClassName) {
  Probe *client = newProbe("client");
  t_symbol *name = gensym("regtest_anyclass");
  object_subscribe(nobox(), name, gensym(""), client);
  // An object of this other class was passed over in the test above, where the subscription named
  // "probe"; here it attaches the client.
  Probe *x = newOtherProbe("x");
  object_register(nobox(), name, x);
  EXPECT_EQ(count(events(), "client got subscribe_attach"), 1);
  object_unsubscribe(nobox(), name, nullptr, client);
  freeobject(ob(x));
  freeobject(ob(client));
}

TEST_F(Subscription, AnObjectRegisteredAlreadyAttachesAtOnce) {
  Probe *there = newOtherProbe("there"), *client = newProbe("client");
  t_symbol *name = gensym("regtest_present");
  object_register(nobox(), name, there);
  // The class name is compared only when an object registers later. One that is already there is
  // attached and returned at once, even though it is not a "probe".
  EXPECT_EQ(object_subscribe(nobox(), name, gensym("probe"), client), there) << "no class test at once";
  EXPECT_EQ(events(), (std::vector<std::string>{"client got subscribe_attach"}));
  object_notify(there, gensym("hello"), nullptr);
  EXPECT_EQ(count(events(), "client got hello"), 1);
  EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, client), 0);
  freeobject(ob(there));
  freeobject(ob(client));
}

}  // namespace
