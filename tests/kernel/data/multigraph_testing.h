// A graph fixture for the multigraph tests: nodes named by letters (the
// name is the node's data, never freed), a client that records what the
// graph notifies, and readers that spell lists of nodes as text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/kernel/core/objcore_testing.h"
#include "zel/multigraph.h"

namespace zel::test {

inline const char *nameOf(const t_multinode *n) {
  return n && n->data ? static_cast<const char *>(n->data) : "?";
}

// "a b c" for a list of nodes.
inline std::string spell(t_linklist *list) {
  std::string out;
  for (t_atom_long i = 0; i < linklist_getsize(list); ++i) {
    if (!out.empty()) out += ' ';
    out += nameOf(static_cast<t_multinode *>(linklist_getindex(list, (long)i)));
  }
  return out;
}

// Instances of "graphwatch" record each notification as "message name",
// the name of the node or, for an edge, "source>destination".
struct GraphWatch {
  t_object ob;
  std::vector<std::string> *heard;
};

inline t_zel_err graphWatchNotify(GraphWatch *x, t_symbol *, t_symbol *message, void *, void *data) {
  std::string what = message->s_name;
  if (what == "connect" || what == "disconnect") {
    auto *e = static_cast<t_multiedge *>(data);
    x->heard->push_back(what + " " + nameOf(e->source) + ">" + nameOf(e->destination));
  } else {
    x->heard->push_back(what + " " + nameOf(static_cast<t_multinode *>(data)));
  }
  return 0;
}

inline t_class *graphWatchClass() {
  static t_class *c = [] {
    t_class *k = class_new("graphwatch", nullptr, nullptr, sizeof(GraphWatch), nullptr, 0);
    class_addmethod(k, fn(graphWatchNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class GraphTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    graph = multigraph_new(nullptr, 0);
    ASSERT_NE(graph, nullptr);
  }
  void TearDown() override {
    for (t_multinode *n : loose_) freeobject(&n->ob);
    if (watch) {
      object_detach_byptr(watch, graph);
      freeobject(&watch->ob);
    }
    if (graph) freeobject(&graph->ob);
  }

  // A node of the graph; its data is the interned name.
  t_multinode *node(const std::string &name, long inputs = 1, long outputs = 1) {
    t_multinode *n = multinode_new(inputs, outputs, const_cast<char *>(interned(name)), ownflag_reference);
    EXPECT_NE(n, nullptr);
    EXPECT_GT(multigraph_add(graph, n), 0);
    byName_[name] = n;
    return n;
  }
  t_multinode *operator[](const std::string &name) { return byName_.at(name); }

  // A node outside the graph, with unowned data, freed after the test.
  t_multinode *loose(long inputs = 1, long outputs = 1) {
    t_multinode *n = multinode_new(inputs, outputs, nullptr, ownflag_reference);
    EXPECT_NE(n, nullptr);
    loose_.push_back(n);
    return n;
  }

  // Nodes for every letter of "a>b b>c ..." and an edge for each pair,
  // port 0 to port 0, through the cycle test.
  void edges(const std::string &text) {
    for (size_t i = 0; i + 2 < text.size(); i += 4) {
      std::string from(1, text[i]), to(1, text[i + 2]);
      if (!byName_.count(from)) node(from);
      if (!byName_.count(to)) node(to);
      ASSERT_EQ(multigraph_connect(graph, byName_[from], 0, byName_[to], 0, nullptr, 0), 0)
          << from << ">" << to;
    }
  }

  void listen() {
    watch = static_cast<GraphWatch *>(object_alloc(graphWatchClass()));
    watch->heard = &heard;
    ASSERT_EQ(object_attach_byptr_register(watch, graph, gensym("nobox")), KERR_NONE);
  }

  t_multigraph *graph = nullptr;
  GraphWatch *watch = nullptr;
  std::vector<std::string> heard;

 private:
  const char *interned(const std::string &name) { return gensym(name.c_str())->s_name; }
  std::map<std::string, t_multinode *> byName_;
  std::vector<t_multinode *> loose_;
};

}  // namespace zel::test
