// The A* grid search (see zel/astar.h). The open list is ordered by total
// cost, a node going before the first one whose total is greater or equal,
// so among equal totals the node inserted last is taken first. It is kept
// as a binary heap on (total, insertion count) with lazy removal: a node
// that improves is pushed again under a new count and its old entry is
// passed over when it surfaces. One table keyed by the cell key holds each
// cell's node and whether it is open or closed, so two cells whose x differ
// by 65536 are one cell to the search. Nodes live in the search's arena
// until astar_free.

#include "zel/astar.h"

#include <cstdlib>
#include <deque>
#include <new>
#include <queue>
#include <unordered_map>
#include <vector>

#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systimer.h"
#include "zel/typedmess.h"

namespace {

// The step costs of the built-in estimate and movement.
constexpr t_atom_long kStraight = 10;
constexpr t_atom_long kDiagonal = 14;
// Cells a table is made ready for; it grows past them.
constexpr size_t kReservedCells = 4096;

enum : char { kFresh = 0, kOpen = 1, kClosed = 2 };

// A node and its place in the open list; the owner sees only the node.
struct Slot {
  t_astarnode n;
  long long inserted;
  char state;
};

struct Entry {
  t_atom_long f;
  long long inserted;
  Slot *slot;
};

// Lower priority: a greater total, or an equal one inserted earlier.
struct Later {
  bool operator()(const Entry &a, const Entry &b) const {
    return a.f > b.f || (a.f == b.f && a.inserted < b.inserted);
  }
};

struct Peer {
  std::deque<Slot> slots;
  std::priority_queue<Entry, std::vector<Entry>, Later> open;
  std::unordered_map<t_atom_long, Slot *> cells;
  long long inserted = 0;
  Slot *found = nullptr;
  Peer() { cells.reserve(kReservedCells); }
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
  if (node) class_register(ps_nobox, node);
  g_node = node;
  t_class *c = class_new("astar", nullptr, zel::asMethod(searchFree), sizeof(t_astar), nullptr, 0);
  if (!c) return;
  class_register(ps_nobox, c);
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
  c.move = zgetfn(x->owner, ps_movementcost);
  c.estimate = zgetfn(x->owner, ps_heuristiccost);
  return c;
}

void pushOpen(Peer &p, Slot *slot) {
  slot->inserted = ++p.inserted;
  slot->state = kOpen;
  p.open.push(Entry{slot->n.f, slot->inserted, slot});
}

// The first open node, or null when none is left.
Slot *popOpen(Peer &p) {
  while (!p.open.empty()) {
    const Entry e = p.open.top();
    p.open.pop();
    if (e.slot->state == kOpen && e.slot->inserted == e.inserted) return e.slot;
  }
  return nullptr;
}

// Opens or improves the neighbour of n in direction dir.
void visit(t_astar *x, const Costs &costs, Slot *from, t_atom_long dir) {
  Peer &p = *x->peer;
  t_astarnode *n = &from->n;
  const t_atom_long cx = n->x + kDx[dir], cy = n->y + kDy[dir];
  Slot *&cell = p.cells[astar_cellkey(cx, cy)];
  if (cell && cell->state == kClosed) return;
  const bool goal = cx == x->goalx && cy == x->goaly;
  const t_atom_long g = n->g + (goal ? 0 : costs.step(x, n, cx, cy, dir));
  if (cell && g >= cell->n.g) return;
  if (!cell) cell = &p.slots.emplace_back();
  t_astarnode *m = &cell->n;
  m->g = g;
  m->h = costs.guess(x, cx, cy);
  m->f = m->g + m->h;
  m->parent = n;
  m->direction = dir;
  m->x = cx;
  m->y = cy;
  pushOpen(p, cell);
}

long run(t_astar *x) {
  const double started = systimer_gettime();
  const Costs costs = ownerCosts(x);
  Peer &p = *x->peer;
  Slot *&first = p.cells[astar_cellkey(x->startx, x->starty)];
  if (!first) {
    first = &p.slots.emplace_back();
    first->n.x = x->startx;
    first->n.y = x->starty;
  }
  if (first->state != kClosed) pushOpen(p, first);
  while (Slot *s = popOpen(p)) {
    if (systimer_gettime() > started + x->timelimit) return -1;
    s->state = kClosed;
    if (s->n.x == x->goalx && s->n.y == x->goaly) {
      p.found = s;
      return 0;
    }
    for (t_atom_long dir = x->orthogonal ? 1 : 0; dir < 8; dir += x->orthogonal ? 2 : 1) visit(x, costs, s, dir);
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
  t_astarnode *goal = x->peer && x->peer->found ? &x->peer->found->n : nullptr;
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
