// The A* grid search (see zel/astar.h). The open list is ordered by total
// cost, a node going before the first one whose total is greater or equal,
// so among equal totals the node inserted last is taken first; the order
// map's second key, a falling insertion counter, keeps exactly that order
// in logarithmic time. The open and closed tables are keyed by the cell
// key, so two cells whose x differ by 65536 are one cell to the search.
// Nodes live in the search's arena until astar_free.

#include "zel/astar.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

#include "kernel/core/object_method_internal.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systimer.h"
#include "zel/typedmess.h"

namespace {

// The step costs of the built-in estimate and movement.
constexpr t_atom_long kStraight = 10;
constexpr t_atom_long kDiagonal = 14;

using OrderKey = std::pair<t_atom_long, long long>;  // (f, -insertion)

struct Peer {
  std::deque<t_astarnode> nodes;
  std::map<OrderKey, t_astarnode *> open;
  std::unordered_map<t_atom_long, std::pair<t_astarnode *, OrderKey>> openTable;
  std::unordered_map<t_atom_long, t_astarnode *> closed;
  long long inserted = 0;
  t_astarnode *found = nullptr;
};

}  // namespace

struct _astar {
  t_object ob;
  t_object *owner;
  Peer *peer;
  t_atom_long startx, starty, goalx, goaly;
  long orthogonal;
  double timelimit;
};

namespace {

t_class *g_search = nullptr;
t_class *g_node = nullptr;

constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};


void searchFree(t_astar *x) {
  delete x->peer;
  x->peer = nullptr;
}

void initClasses() {
  if (g_search) return;
  t_class *node = class_new("astarnode", nullptr, nullptr, sizeof(t_astarnode), nullptr, 0);
  if (node) class_register(gensym("nobox"), node);
  g_node = node;
  t_class *c = class_new("astar", nullptr, zel::asMethod(searchFree), sizeof(t_astar), nullptr, 0);
  if (!c) return;
  class_register(gensym("nobox"), c);
  g_search = c;
}

struct Costs {
  method move = nullptr;
  method estimate = nullptr;

  t_atom_long step(t_astar *x, t_astarnode *n, t_atom_long cx, t_atom_long cy, t_atom_long dir) const {
    return move ? zel::invoke<t_atom_long>(move, x->owner, x, n, cx, cy, dir) : astar_movementcost(x, n, cx, cy);
  }
  t_atom_long guess(t_astar *x, t_atom_long cx, t_atom_long cy) const {
    return estimate ? zel::invoke<t_atom_long>(estimate, x->owner, x, cx, cy) : astar_heuristiccost(x, cx, cy);
  }
};

Costs ownerCosts(t_astar *x) {
  Costs c;
  if (!x->owner) return c;
  c.move = zgetfn(x->owner, gensym("movementcost"));
  c.estimate = zgetfn(x->owner, gensym("heuristiccost"));
  return c;
}

void pushOpen(Peer &p, t_astarnode *n) {
  const OrderKey k{n->f, -(++p.inserted)};
  p.open.emplace(k, n);
  p.openTable[astar_cellkey(n->x, n->y)] = {n, k};
}

t_astarnode *popOpen(Peer &p) {
  auto first = p.open.begin();
  t_astarnode *n = first->second;
  p.open.erase(first);
  p.openTable.erase(astar_cellkey(n->x, n->y));
  return n;
}

// Opens or improves the neighbour of n in direction dir.
void visit(t_astar *x, const Costs &costs, t_astarnode *n, t_atom_long dir) {
  Peer &p = *x->peer;
  const t_atom_long cx = n->x + kDx[dir], cy = n->y + kDy[dir];
  const t_atom_long key = astar_cellkey(cx, cy);
  if (p.closed.count(key)) return;
  const bool goal = cx == x->goalx && cy == x->goaly;
  const t_atom_long g = n->g + (goal ? 0 : costs.step(x, n, cx, cy, dir));
  t_astarnode *m = nullptr;
  auto known = p.openTable.find(key);
  if (known != p.openTable.end()) {
    if (g >= known->second.first->g) return;
    m = known->second.first;
    p.open.erase(known->second.second);
    p.openTable.erase(known);
  } else {
    m = &p.nodes.emplace_back();
  }
  m->g = g;
  m->h = costs.guess(x, cx, cy);
  m->f = m->g + m->h;
  m->parent = n;
  m->direction = dir;
  m->x = cx;
  m->y = cy;
  pushOpen(p, m);
}

long run(t_astar *x) {
  const double started = systimer_gettime();
  const Costs costs = ownerCosts(x);
  Peer &p = *x->peer;
  t_astarnode *start = &p.nodes.emplace_back();
  start->x = x->startx;
  start->y = x->starty;
  if (!p.closed.count(astar_cellkey(start->x, start->y))) pushOpen(p, start);
  while (!p.open.empty()) {
    t_astarnode *n = popOpen(p);
    if (systimer_gettime() > started + x->timelimit) return -1;
    p.closed[astar_cellkey(n->x, n->y)] = n;
    if (n->x == x->goalx && n->y == x->goaly) {
      p.found = n;
      return 0;
    }
    for (t_atom_long dir = x->orthogonal ? 1 : 0; dir < 8; dir += x->orthogonal ? 2 : 1) visit(x, costs, n, dir);
  }
  return -1;
}

}  // namespace

extern "C" {

t_astar *astar_new(t_object *owner, double timelimit) {
  initClasses();
  auto *x = g_search ? static_cast<t_astar *>(object_alloc(g_search)) : nullptr;
  if (!x) return nullptr;
  x->peer = new (std::nothrow) Peer;
  if (!x->peer) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->owner = owner;
  x->timelimit = timelimit;
  return x;
}

void astar_setorthogonal(t_astar *x, long orthogonal) {
  if (x) x->orthogonal = orthogonal != 0;
}

long astar_process(t_astar *x, t_atom_long startx, t_atom_long starty, t_atom_long goalx, t_atom_long goaly) {
  if (!x || !x->peer) return -1;
  x->startx = startx;
  x->starty = starty;
  x->goalx = goalx;
  x->goaly = goaly;
  try {
    return run(x);
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

long astar_getpath(t_astar *x, long *count, t_atom_long **points) {
  if (!x || !count || !points) return -1;
  *count = 0;
  *points = nullptr;
  t_astarnode *goal = x->peer ? x->peer->found : nullptr;
  long n = 0;
  for (t_astarnode *m = goal; m; m = m->parent) ++n;
  if (n == 0) return -1;
  auto *out = static_cast<t_atom_long *>(sysmem_newptr((long)(sizeof(t_atom_long) * 2 * n)));
  if (!out) return -1;
  long i = n;
  for (t_astarnode *m = goal; m; m = m->parent) {
    --i;
    out[2 * i] = m->x;
    out[2 * i + 1] = m->y;
  }
  *count = n;
  *points = out;
  return -1;
}

void astar_free(t_astar *x) {
  if (x) freeobject(&x->ob);
}

t_atom_long astar_movementcost(t_astar *, t_astarnode *node, t_atom_long cx, t_atom_long cy) {
  if (!node) return 0;
  const t_atom_long dx = std::llabs(node->x - cx), dy = std::llabs(node->y - cy);
  return dx == dy ? kDiagonal * dx : kStraight * (dx + dy);
}

t_atom_long astar_heuristiccost(t_astar *x, t_atom_long cx, t_atom_long cy) {
  if (!x) return 0;
  return kStraight * (std::llabs(cx - x->goalx) + std::llabs(cy - x->goaly));
}

t_atom_long astar_cellkey(t_atom_long cx, t_atom_long cy) {
  return (t_atom_long)(((unsigned long long)cy << 16) | ((unsigned long long)cx & 0xffff));
}

}  // extern "C"
