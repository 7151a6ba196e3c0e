// The client lists: which list a client joins, moves between and leaves,
// the implicit parents of framebuffer textures, the errors of leaving, and
// a client leaving during a walk.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "tests/engine/scene/scenegraph_testing.h"

namespace {

using scenetest::events;
using scenetest::heardBy;
using scenetest::newProp;
using scenetest::Prop;
using scenetest::Rect;
using scenetest::rec;
using scenetest::setText;

bool in(t_linklist *l, void *o) { return linklist_objptr2index(l, o) >= 0; }

class ScenegraphClients : public scenetest::Frame {};

TEST_F(ScenegraphClients, EachClientJoinsTheListsOfWhatItIs) {
  Rect *plain = rect("plain");
  Rect *capturing = rect("capturing");
  setText(capturing, "capture", "clients_target");
  auto *node = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_node"), gensym(name_.c_str())));
  owned_.push_back(node);
  scenegraph_clients *c = scene()->clients;
  struct Case {
    const char *what;
    void *o;
    bool draw, capture, nodes;
  } cases[] = {{"plain", plain, true, false, false},
               {"capturing", capturing, false, true, false},
               {"node", node, true, false, true}};
  for (const auto &k : cases) {
    EXPECT_EQ(in(c->draw_list, k.o), k.draw) << k.what;
    EXPECT_EQ(in(c->capture_list, k.o), k.capture) << k.what;
    EXPECT_EQ(in(c->nodes, k.o), k.nodes) << k.what;
  }
  // A capture change moves it, and back.
  setText(capturing, "capture", "");
  EXPECT_TRUE(in(c->draw_list, capturing));
  EXPECT_FALSE(in(c->capture_list, capturing));
  setText(plain, "capture", "clients_target");
  EXPECT_TRUE(in(c->capture_list, plain));
  EXPECT_FALSE(in(c->draw_list, plain));
  EXPECT_EQ(linklist_getsize(c->capture_list), 1);
  // A client with the UI flag is also a mouse client.
  rec(plain)->has_ui = 1;
  t_rvx_gl_scenegraph *sg = scene();
  rvx_gl_scenegraph_enter(rec(plain), &sg);
  EXPECT_TRUE(in(c->ui_list, plain));
  rvx_gl_scenegraph_leave(rec(plain), &sg);
  EXPECT_FALSE(in(c->ui_list, plain));
  EXPECT_FALSE(in(c->capture_list, plain));
  rec(plain)->has_ui = 0;
}

TEST_F(ScenegraphClients, AFramebufferTexturesParentIsAnImplicitParentOnce) {
  Prop *parent = newProp("parent");
  scenetest::g_making = scenetest::rectClass("rvx_gl_fbo_texture");
  for (const char *label : {"one", "two"}) {
    auto *t = static_cast<Rect *>(rvx_object_alloc(scenetest::g_making));
    ASSERT_NE(t, nullptr);
    t->parent = &parent->ob;
    std::snprintf(t->label, sizeof t->label, "%s", label);
    t->geometry = nullptr;
    t->ob3d = nullptr;
    rvx_ob3d_new(&t->ob, gensym(name_.c_str()));
    owned_.push_back(&t->ob);
  }
  scenegraph_clients *c = scene()->clients;
  EXPECT_EQ(linklist_getsize(c->implicit_list), 1);
  EXPECT_TRUE(in(c->implicit_list, parent));
  EXPECT_EQ(object_attr_getlong(parent, gensym("automatic_implicit")), 1);
  // The first texture leaving takes the parent out and tells it.
  object_free(owned_.back());
  owned_.pop_back();
  EXPECT_FALSE(in(c->implicit_list, parent));
  EXPECT_EQ(heardBy("parent"), std::vector<std::string>{"implicit_automatic 0"});
  object_free(owned_.back());
  owned_.pop_back();
  EXPECT_EQ(heardBy("parent"), std::vector<std::string>{"implicit_automatic 0"});
  freeobject(&parent->ob);
}

TEST_F(ScenegraphClients, LeavingEmptyOrWithoutAClientRecordIsAnError) {
  Rect *a = rect("a");
  zel::test::TestConsole console;
  t_rvx_gl_scenegraph *none = nullptr;
  EXPECT_EQ(rvx_gl_scenegraph_leave(rec(a), &none), vekCode("EROR"));
  EXPECT_EQ(rvx_gl_scenegraph_leave(rec(a), nullptr), vekCode("EROR"));
  EXPECT_EQ(ob3d_leave_client_list(rec(a), nullptr), -1);
  std::vector<std::string> texts;
  for (const auto &l : console.lines()) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"rvx_gl_scenegraph: client remove from empty list!",
                                             "rvx_gl_scenegraph: client remove from empty list!",
                                             "rvx_ob3d_leave_client_list: client remove from empty list!"}));
  EXPECT_TRUE(vek::scene::hasClient(scene(), &a->ob));
}

TEST_F(ScenegraphClients, AClientLeavingDuringAWalkFreesTheSceneGraphOnlyOnceTheWalkEnds) {
  // A scene graph drawn by a node owner that goes ownerless after its walk.
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("clients_walk"));
  Rect *killer = scenetest::newRect("clients_walk", "killer");
  Rect *victim = scenetest::newRect("clients_walk", "victim");
  scenetest::g_killer = killer;
  scenetest::g_victim = &victim->ob;
  Prop *owner = newProp("owner");
  ASSERT_EQ(vek::test::call(render_, "setup"), KERR_NONE);
  t_atom_long dim[2] = {64, 48};
  // The killer frees the other client during the walk: the walk goes on
  // without it and the owned scene graph stays.
  EXPECT_EQ(rvx_gl_scenegraph_draw_clients(sg, &owner->ob, gensym("clients_walk"), dim), KERR_NONE);
  EXPECT_EQ(gensym("rvx_r3nd3r_clients_walk")->s_thing, &sg->ob);
  EXPECT_FALSE(vek::scene::hasClient(sg, &victim->ob));
  EXPECT_EQ(killer->draws, 1);
  scenetest::g_killer = nullptr;
  // The last client leaving while a walk runs: the check waits for its end.
  sg->clients->iterating = 1;
  sg->owner = nullptr;
  object_free(killer);
  EXPECT_EQ(gensym("rvx_r3nd3r_clients_walk")->s_thing, &sg->ob);
  sg->clients->iterating = 0;
  vek::scene::walkEnded(sg);
  EXPECT_EQ(gensym("rvx_r3nd3r_clients_walk")->s_thing, nullptr);
  freeobject(&owner->ob);
}

}  // namespace

namespace {

// Frames drawn on a thread of their own while the main thread makes and
// frees clients: the walk and the changes take the client mutex in turn.
TEST_F(ScenegraphClients, ClientsComeAndGoWhileAnotherThreadDrawsFrames) {
  Rect *steady = rect("steady");
  t_rvx_gl_scenegraph *sg = scene();
  rvx_gl_scenegraph_prepare(sg, render_, gensym(name_.c_str()));
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(render_, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  rvx_gl_set_context(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<long> frames{0};
  std::thread drawer([&] {
    rvx_gl_set_context(ctx);
    t_atom_long dim[2] = {64, 48};
    while (!stop) {
      rvx_gl_scenegraph_draw(sg, render_, gensym(name_.c_str()), dim, 0, 0);
      ++frames;
    }
    rvx_gl_set_context(nullptr);
  });
  for (int i = 0; i < 200; ++i) {
    Rect *x = scenetest::newRect(name_.c_str(), "passing");
    object_free(x);
  }
  while (frames < 5) std::this_thread::yield();
  stop = true;
  drawer.join();
  EXPECT_GE(steady->draws, 5);
  EXPECT_EQ(vek::scene::clientsOf(sg), std::vector<t_object *>{&steady->ob});
}

}  // namespace
