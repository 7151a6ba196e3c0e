// Walks along the edges of a multigraph and dependency chains.
//
// Both run on explicit stacks, so a long chain of nodes cannot exhaust the
// thread's stack. A dependency chain ranks nodes from the sink upwards:
// every node gets a rank above each node it feeds, and a node met again
// below a node it feeds is shifted up (with its own sources) to a fresh
// rank. Since a node always takes the next rank when it is (re)appended,
// the chain in append order is the nodes in rank order, so only the ranks
// are kept and the chain is read out by rank, highest first.

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kernel/core/object_method_internal.h"
#include "kernel/data/multigraph_internal.h"
#include "zel/object.h"

namespace zel::multigraph {
namespace {

using zel::invoke;

// Rank tables are sized to the graph: small ones for graphs of up to this
// many nodes.
constexpr t_atom_long kSmallGraph = 200;
constexpr size_t kSmallRankTable = 13;
constexpr size_t kLargeRankTable = 57;
constexpr size_t kVisitTable = 59;

std::vector<t_multinode *> sourcesOf(const t_multinode *n) {
  std::vector<t_multinode *> sources;
  eachPortEdge(n->inputs, n->inputcount, [&](t_multiedge *e) { sources.push_back(e->source); });
  return sources;
}

class Walk {
 public:
  Walk(long flags, method fn, void *arg) : flags_(flags), fn_(fn), arg_(arg) {
    if (once()) seen_.reserve(kVisitTable);
  }

  void run(t_multinode *start) {
    if ((flags_ & MULTINODE_ITER_SELF) && !(flags_ & MULTINODE_ITER_EDGES)) {
      void *thing = (flags_ & MULTINODE_ITER_DATA) ? start->data : start;
      if (once()) seen_.insert(thing);
      if (call(thing) && (flags_ & MULTINODE_ITER_BREAK)) return;
    }
    push(start);
    while (!stack_.empty()) step();
  }

 private:
  struct Frame {
    std::vector<t_multiedge *> edges;
    size_t next = 0;
  };

  bool once() const { return flags_ & MULTINODE_ITER_ONCE; }
  bool upstream() const { return flags_ & MULTINODE_ITER_UPSTREAM; }
  bool call(void *thing) { return invoke(fn_, thing, arg_) != nullptr; }
  void push(t_multinode *n) { stack_.push_back(Frame{edgesOf(n, upstream())}); }

  // One edge of the innermost node, or the end of that node's edges.
  void step() {
    Frame &f = stack_.back();
    if (f.next == f.edges.size()) {
      stack_.pop_back();
      return;
    }
    t_multiedge *e = f.edges[f.next++];
    t_multinode *far = upstream() ? e->source : e->destination;
    void *thing = (flags_ & MULTINODE_ITER_EDGES) ? static_cast<void *>(e)
                  : (flags_ & MULTINODE_ITER_DATA) ? (far ? far->data : nullptr)
                                                    : static_cast<void *>(far);
    if (once() && !seen_.insert(thing).second) return;
    if (call(thing) && (flags_ & MULTINODE_ITER_BREAK)) {
      f.next = f.edges.size();
      return;
    }
    if (!(flags_ & MULTINODE_ITER_SHALLOW) && far) push(far);
  }

  long flags_;
  method fn_;
  void *arg_;
  std::unordered_set<void *> seen_;
  std::vector<Frame> stack_;
};

struct Search {
  t_multinode *target;
  long found;
};

void *meet(t_multinode *n, Search *s) {
  if (n != s->target) return nullptr;
  s->found = 1;
  return s;
}

class ChainBuilder {
 public:
  explicit ChainBuilder(size_t slots) { rank_.reserve(slots); }

  // Ranks everything start draws from; false on a cycle (cycle() tells where).
  bool visit(t_multinode *start) {
    std::vector<Frame> stack;
    stack.emplace_back();
    if (!examine(start, stack.back().nodes)) return false;
    while (!stack.empty()) {
      Frame &f = stack.back();
      if (f.next == f.nodes.size()) {
        stack.pop_back();
        continue;
      }
      t_multinode *child = f.nodes[f.next++];
      Frame next;
      if (!examine(child, next.nodes)) return false;
      stack.push_back(std::move(next));
    }
    return true;
  }

  t_multinode *cycle() const { return cycle_; }

  // The ranked nodes, highest rank first, in a list that does not own them.
  t_linklist *chain() const {
    std::vector<std::pair<t_atom_long, t_multinode *>> byRank;
    byRank.reserve(rank_.size());
    for (const auto &r : rank_) byRank.emplace_back(r.second, r.first);
    std::sort(byRank.begin(), byRank.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    t_linklist *list = linklist_new();
    if (!list) return nullptr;
    linklist_flags(list, ownflag_reference);
    for (const auto &r : byRank) {
      if (linklist_append(list, r.second) < 0) {
        freeobject(reinterpret_cast<t_object *>(list));
        return nullptr;
      }
    }
    return list;
  }

 private:
  struct Frame {
    std::vector<t_multinode *> nodes;
    size_t next = 0;
  };

  void reRank(t_multinode *n) { rank_[n] = counter_++; }

  // Ranks n's unranked sources (noting them as children to visit) and
  // shifts up any ranked below n.
  bool examine(t_multinode *n, std::vector<t_multinode *> &children) {
    if (!rank_.count(n)) reRank(n);
    for (t_multinode *s : sourcesOf(n)) {
      if (s == n) return found(n);  // an edge from a node to itself
      auto it = rank_.find(s);
      if (it == rank_.end()) {
        reRank(s);
        children.push_back(s);
      } else if (it->second < rank_[n] && !shift(s, n)) {
        return false;
      }
    }
    return true;
  }

  // Moves s above origin, and with it each source of s ranked below s; a
  // path back to origin is a cycle. A shift deeper than the ranked nodes
  // can only be going round a cycle that origin is not on.
  bool shift(t_multinode *s, t_multinode *origin) {
    std::vector<std::pair<t_multinode *, Frame>> stack;
    reRank(s);
    stack.emplace_back(s, Frame{sourcesOf(s)});
    while (!stack.empty()) {
      auto &[node, f] = stack.back();
      if (f.next == f.nodes.size()) {
        stack.pop_back();
        continue;
      }
      t_multinode *b = f.nodes[f.next++];
      if (b == origin) return found(origin);
      auto it = rank_.find(b);
      if (it == rank_.end() || it->second >= rank_[node]) continue;
      if (stack.size() > rank_.size()) return found(origin);
      reRank(b);
      stack.emplace_back(b, Frame{sourcesOf(b)});
    }
    return true;
  }

  bool found(t_multinode *n) {
    cycle_ = n;
    return false;
  }

  std::unordered_map<t_multinode *, t_atom_long> rank_;
  t_atom_long counter_ = 1;
  t_multinode *cycle_ = nullptr;
};

// Ranks from each start in turn and reads out the chain; null on a cycle
// or when memory runs out.
template <typename Starts>
t_linklist *buildChain(const Starts &starts, size_t slots, t_multinode **cyclenode) {
  if (cyclenode) *cyclenode = nullptr;
  try {
    ChainBuilder b(slots);
    for (t_multinode *n : starts) {
      if (!b.visit(n)) {
        if (cyclenode) *cyclenode = b.cycle();
        return nullptr;
      }
    }
    return b.chain();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace
}  // namespace zel::multigraph

using namespace zel::multigraph;

extern "C" {

long multinode_iterfun(t_multinode *node, long flags, method fn, void *arg) {
  if (!node || !fn) return -1;
  try {
    Walk(flags, fn, arg).run(node);
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 0;
}

long multinode_hasdescendant(t_multinode *node, t_multinode *other) {
  Search s = {other, 0};
  multinode_iterfun(node, MULTINODE_ITER_ONCE | MULTINODE_ITER_BREAK, zel::asMethod(meet), &s);
  return s.found;
}

t_linklist *multinode_dependency_chain(t_multinode *node, t_multinode **cyclenode) {
  if (!node) {
    if (cyclenode) *cyclenode = nullptr;
    return nullptr;
  }
  t_multinode *starts[] = {node};
  return buildChain(starts, kVisitTable, cyclenode);
}

t_linklist *multigraph_dependency_chain(t_multigraph *x, t_multinode **cyclenode) {
  if (!x) {
    if (cyclenode) *cyclenode = nullptr;
    return nullptr;
  }
  std::vector<t_multinode *> sinks;
  try {
    sinks.reserve((size_t)linklist_getsize(x->sinks));
    eachValue<t_multinode>(x->sinks, [&](t_multinode *n) { sinks.push_back(n); });
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  size_t slots = linklist_getsize(x->nodes) > kSmallGraph ? kLargeRankTable : kSmallRankTable;
  return buildChain(sinks, slots, cyclenode);
}

}  // extern "C"
