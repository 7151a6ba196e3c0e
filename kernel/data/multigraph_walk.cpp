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

// The frames of a depth-first walk keep their items in one buffer: a frame
// owns the items from begin to the end of the buffer while it is the
// innermost, so pushing appends and popping truncates, and a deep walk
// allocates no more than a shallow one.
template <typename T>
class FrameStack {
 public:
  struct Frame {
    size_t begin, next;
  };

  bool empty() const { return frames_.empty(); }
  // Opens a frame for what fill appends to the buffer.
  template <typename Fill>
  void push(Fill &&fill) {
    size_t begin = items_.size();
    fill(items_);
    frames_.push_back(Frame{begin, begin});
  }
  // The innermost frame's next item, or false (popping it) when none is left.
  bool next(T *out) {
    Frame &f = frames_.back();
    if (f.next == items_.size()) {
      items_.resize(f.begin);
      frames_.pop_back();
      return false;
    }
    *out = items_[f.next++];
    return true;
  }
  // Ends the innermost frame's items early.
  void skipRest() { frames_.back().next = items_.size(); }

 private:
  std::vector<T> items_;
  std::vector<Frame> frames_;
};

void appendSources(const t_multinode *n, std::vector<t_multinode *> &out) {
  eachPortEdge(n->inputs, n->inputcount, [&](t_multiedge *e) { out.push_back(e->source); });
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
  bool once() const { return flags_ & MULTINODE_ITER_ONCE; }
  bool upstream() const { return flags_ & MULTINODE_ITER_UPSTREAM; }
  bool call(void *thing) { return invoke(fn_, thing, arg_) != nullptr; }
  void push(t_multinode *n) {
    stack_.push([&](std::vector<t_multiedge *> &out) { appendEdges(n, upstream(), out); });
  }

  // One edge of the innermost node, or the end of that node's edges.
  void step() {
    t_multiedge *e;
    if (!stack_.next(&e)) return;
    t_multinode *far = upstream() ? e->source : e->destination;
    void *thing = (flags_ & MULTINODE_ITER_EDGES) ? static_cast<void *>(e)
                  : (flags_ & MULTINODE_ITER_DATA) ? (far ? far->data : nullptr)
                                                    : static_cast<void *>(far);
    if (once() && !seen_.insert(thing).second) return;
    if (call(thing) && (flags_ & MULTINODE_ITER_BREAK)) {
      stack_.skipRest();
      return;
    }
    if (!(flags_ & MULTINODE_ITER_SHALLOW) && far) push(far);
  }

  long flags_;
  method fn_;
  void *arg_;
  std::unordered_set<void *> seen_;
  FrameStack<t_multiedge *> stack_;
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
    bool ok = true;
    FrameStack<t_multinode *> children;
    children.push([&](std::vector<t_multinode *> &out) { ok = examine(start, out); });
    t_multinode *child;
    while (ok && !children.empty()) {
      if (children.next(&child))
        children.push([&](std::vector<t_multinode *> &out) { ok = examine(child, out); });
    }
    return ok;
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
  void reRank(t_multinode *n) { rank_[n] = counter_++; }
  t_atom_long rankOf(t_multinode *n) const {
    auto it = rank_.find(n);
    return it == rank_.end() ? 0 : it->second;
  }

  // Ranks n's unranked sources (appending them to children, to be visited)
  // and shifts up any ranked below n.
  bool examine(t_multinode *n, std::vector<t_multinode *> &children) {
    if (!rankOf(n)) reRank(n);
    size_t begin = sources_.size();
    appendSources(n, sources_);
    bool ok = true;
    for (size_t i = begin; ok && i < sources_.size(); ++i) {
      t_multinode *s = sources_[i];
      t_atom_long r = rankOf(s);
      if (s == n) {
        ok = found(n);  // an edge from a node to itself
      } else if (!r) {
        reRank(s);
        children.push_back(s);
      } else if (r < rankOf(n)) {
        ok = shift(s, n);
      }
    }
    sources_.resize(begin);
    return ok;
  }

  // Moves s, and with it every ranked node it draws from through ranked
  // nodes, above everything ranked so far, each above the nodes it feeds;
  // meeting origin among their sources is a cycle. The nodes to move are
  // gathered first and ranked once each, feeders last: moving them one path
  // at a time would move a node once per path to it, which grows with the
  // number of paths, not of nodes. A cycle among them (origin not on it)
  // leaves some never free to move, and is reported the same way.
  bool shift(t_multinode *s, t_multinode *origin) {
    std::vector<t_multinode *> moving{s};
    std::unordered_map<t_multinode *, size_t> slot{{s, 0}};
    std::vector<std::pair<size_t, size_t>> feeds;  // (source, destination) slots
    for (size_t i = 0; i < moving.size(); ++i) {
      size_t begin = sources_.size();
      appendSources(moving[i], sources_);
      for (size_t k = begin; k < sources_.size(); ++k) {
        t_multinode *b = sources_[k];
        if (b == origin) {
          sources_.resize(begin);
          return found(origin);
        }
        if (!rankOf(b)) continue;
        auto [it, fresh] = slot.emplace(b, moving.size());
        if (fresh) moving.push_back(b);
        feeds.emplace_back(it->second, i);
      }
      sources_.resize(begin);
    }
    // A node moves once every node it feeds among them has moved.
    std::vector<size_t> waiting(moving.size(), 0);
    std::vector<std::vector<size_t>> sourcesOfSlot(moving.size());
    for (auto [from, to] : feeds) {
      ++waiting[from];
      sourcesOfSlot[to].push_back(from);
    }
    std::vector<size_t> ready;
    for (size_t i = 0; i < moving.size(); ++i)
      if (waiting[i] == 0) ready.push_back(i);
    size_t moved = 0;
    while (!ready.empty()) {
      size_t i = ready.back();
      ready.pop_back();
      reRank(moving[i]);
      ++moved;
      for (size_t from : sourcesOfSlot[i])
        if (--waiting[from] == 0) ready.push_back(from);
    }
    return moved == moving.size() || found(origin);
  }

  bool found(t_multinode *n) {
    cycle_ = n;
    return false;
  }

  std::unordered_map<t_multinode *, t_atom_long> rank_;
  std::vector<t_multinode *> sources_;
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
