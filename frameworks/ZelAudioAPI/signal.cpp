// Signal objects and the DSP chain. The main thread keeps the list of
// signal objects and compiles a chain from their boxes' cords: objects in
// cord order, a vector per outlet, zeros for an unconnected inlet and a sum
// vector for a fan-in. The device's thread runs the current chain once per
// vector. Chains change by atomic exchange, and an old one is freed only
// once the device's thread is no longer inside it; a recompile first takes
// the running chain out, as "dsp64" resets what the routines use.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "zel/jpatchline.h"
#include "zelaudio_internal.h"

struct _zsigchain {
  struct Routine {
    t_object *x;
    t_zsig_perform64 fn;
    long flags;
    void *user;
    size_t node;
  };
  struct Sum {
    double *out;
    std::vector<const double *> from;
  };
  struct Node {
    t_zsigobject *x;
    std::vector<double *> ins, outs;
    std::vector<Sum> sums;
    std::vector<size_t> routines;
  };
  double sr = 0;
  long vs = 0;
  std::vector<std::unique_ptr<double[]>> vectors;
  const double *zeros = nullptr;
  std::vector<Node> nodes;
  std::vector<Routine> routines;
  size_t adding = SIZE_MAX;  // the node whose "dsp64" runs
  t_atom_long pending = 0;   // frames of the device's block short of a vector

  double *newVector() {
    vectors.emplace_back(new double[static_cast<size_t>(vs)]());
    return vectors.back().get();
  }
};

namespace zelaudio {
namespace {

using Chain = _zsigchain;

template <typename To, typename From>
To cast(From f) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

std::vector<t_zsigobject *> g_objects;  // in the order they were set up
std::atomic<Chain *> g_running{nullptr};
std::atomic<Chain *> g_inUse{nullptr};
t_qelem *g_recompile = nullptr;

long chainVectorSize(t_atom_long asked) {
  long v = 16;
  while (v < 2048 && v * 2 <= asked) v *= 2;
  return v;
}

t_object *boxOf(t_zsigobject *x) {
  t_object *box = nullptr;
  object_obex_lookup(&x->z_ob, gensym("#B"), &box);
  return box;
}

t_object *patcherOf(t_zsigobject *x) {
  t_object *p = nullptr;
  object_obex_lookup(&x->z_ob, gensym("#P"), &p);
  return p;
}

struct Cord {
  size_t from;
  long outlet;
  size_t to;
  long inlet;
};

// The signal boxes with their cords; box-less objects belong to no patcher
// and stay out.
void gather(std::vector<t_zsigobject *> &objects, std::vector<Cord> &cords) {
  std::map<t_object *, size_t> byBox;
  std::vector<t_object *> patchers;
  for (t_zsigobject *x : g_objects) {
    t_object *box = boxOf(x), *p = patcherOf(x);
    if (!box || !p) continue;
    byBox[box] = objects.size();
    objects.push_back(x);
    if (std::find(patchers.begin(), patchers.end(), p) == patchers.end()) patchers.push_back(p);
  }
  for (t_object *p : patchers)
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
      auto a = byBox.find(jpatchline_get_box1(l)), b = byBox.find(jpatchline_get_box2(l));
      if (a == byBox.end() || b == byBox.end()) continue;
      const long outlet = jpatchline_get_outletnum(l), inlet = jpatchline_get_inletnum(l);
      if (inlet < 0 || inlet >= objects[b->second]->z_in) continue;
      if (outlet < 0 || outlet >= outlet_count(&objects[a->second]->z_ob)) continue;
      cords.push_back({a->second, outlet, b->second, inlet});
    }
}

// Sources before their destinations, ties in set-up order; the objects of a
// feedback loop follow in set-up order.
std::vector<size_t> cordOrder(const std::vector<t_zsigobject *> &objects, const std::vector<Cord> &cords) {
  const size_t count = objects.size();
  std::vector<long> incoming(count, 0);
  for (const Cord &c : cords)
    if (c.from != c.to) ++incoming[c.to];
  std::vector<size_t> order;
  std::vector<bool> placed(count, false);
  for (bool progress = true; progress && order.size() < count;) {
    progress = false;
    for (size_t i = 0; i < count; ++i) {
      if (placed[i] || incoming[i] > 0) continue;
      placed[i] = true;
      order.push_back(i);
      progress = true;
      for (const Cord &c : cords)
        if (c.from == i && c.to != i) --incoming[c.to];
      break;
    }
  }
  if (order.size() < count) {
    for (size_t i = 0; i < count; ++i)
      if (!placed[i]) {
        object_error(&objects[i]->z_ob, "signal feedback loop");
        break;
      }
    for (size_t i = 0; i < count; ++i)
      if (!placed[i]) order.push_back(i);
  }
  return order;
}

Chain *compile(double sr, long vs) {
  std::vector<t_zsigobject *> objects;
  std::vector<Cord> cords;
  gather(objects, cords);
  auto *chain = new Chain;
  chain->sr = sr;
  chain->vs = vs;
  chain->zeros = chain->newVector();
  const std::vector<size_t> order = cordOrder(objects, cords);

  // Outlet vectors first, so every inlet finds its sources whatever the order.
  std::vector<std::vector<double *>> outs(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const long n = static_cast<long>(outlet_count(&objects[i]->z_ob));
    for (long k = 0; k < n; ++k) outs[i].push_back(chain->newVector());
  }
  for (size_t i : order) {
    t_zsigobject *x = objects[i];
    Chain::Node node;
    node.x = x;
    node.outs = outs[i];
    std::vector<short> count(static_cast<size_t>(x->z_in) + node.outs.size(), 0);
    for (long k = 0; k < x->z_in; ++k) {
      std::vector<const double *> from;
      for (const Cord &c : cords)
        if (c.to == i && c.inlet == k) from.push_back(outs[c.from][static_cast<size_t>(c.outlet)]);
      count[static_cast<size_t>(k)] = static_cast<short>(from.size());
      if (from.empty())
        node.ins.push_back(const_cast<double *>(chain->zeros));
      else if (from.size() == 1)
        node.ins.push_back(const_cast<double *>(from[0]));
      else {
        double *sum = chain->newVector();
        node.ins.push_back(sum);
        node.sums.push_back({sum, from});
      }
    }
    for (const Cord &c : cords)
      if (c.from == i) ++count[static_cast<size_t>(x->z_in) + static_cast<size_t>(c.outlet)];
    chain->nodes.push_back(std::move(node));
    chain->adding = chain->nodes.size() - 1;
    if (method m = zgetfn(&x->z_ob, gensym("dsp64")))
      cast<t_zsig_dsp64>(m)(&x->z_ob, chain, count.data(), sr, vs, 0);
    chain->adding = SIZE_MAX;
  }
  return chain;
}

void runVector(Chain *c) {
  const size_t vs = static_cast<size_t>(c->vs);
  for (size_t i = 0; i < c->routines.size(); ++i) {
    Chain::Routine &r = c->routines[i];
    Chain::Node &node = c->nodes[r.node];
    if (node.routines.front() == i)
      for (Chain::Sum &s : node.sums) {
        std::memcpy(s.out, s.from[0], vs * sizeof(double));
        for (size_t k = 1; k < s.from.size(); ++k)
          for (size_t j = 0; j < vs; ++j) s.out[j] += s.from[k][j];
      }
    r.fn(r.x, c, node.ins.data(), static_cast<long>(node.ins.size()), node.outs.data(),
         static_cast<long>(node.outs.size()), c->vs, r.flags, r.user);
  }
}

// Puts chain in place of the running one and frees the old one once the
// device's thread has left it.
void swapIn(Chain *chain) {
  Chain *old = g_running.exchange(chain);
  if (!old) return;
  while (g_inUse.load() == old) std::this_thread::sleep_for(std::chrono::microseconds(200));
  delete old;
}

// "dsp64" resets the state the perform routines use, so the running chain
// stops before the objects hear it: a vector or two of silence, never a
// routine running over state being reset.
void replace(double sr, long vs) {
  swapIn(nullptr);
  swapIn(compile(sr, vs));
}

void recompileTask(void *) { recompileChain(); }

t_zel_err signal_patchlineupdate(t_object *, t_object *, long type, t_object *, long, t_object *, long) {
  // The cord is still listed while it is unplugged: compile once it is gone.
  if ((type == 0 || type == 1) && g_running.load()) {
    if (!g_recompile) g_recompile = qelem_new(nullptr, cast<method>(recompileTask));
    if (g_recompile) qelem_set(g_recompile);
  }
  return KERR_NONE;
}

void signal_accept(t_object *) {}

}  // namespace

void startChain() {
  Dsp *x = instance();
  if (!x) return;
  replace(static_cast<double>(x->sr), chainVectorSize(x->vs));
}

void stopChain() { swapIn(nullptr); }

void recompileChain() {
  Chain *c = g_running.load();
  if (c) replace(c->sr, c->vs);
}

}  // namespace zelaudio

using namespace zelaudio;

extern "C" {

void class_dspinit(t_class *c) {
  if (!c) return;
  class_addmethod(c, cast<method>(signal_patchlineupdate), "patchlineupdate", atomtype_cant, 0);
  // What lets a "signal" outlet connect to the object's inlets; signals
  // travel through the chain, never as this message.
  class_addmethod(c, cast<method>(signal_accept), "signal", atomtype_cant, 0);
}

void z_dsp_setup(t_zsigobject *x, long signalinlets) {
  if (!x) return;
  x->z_in = signalinlets < 0 ? 0 : signalinlets;
  for (long i = x->z_in - 1; i >= 1; --i) proxy_new(x, i, &x->z_inletnum);
  x->z_entry = x;
  if (std::find(g_objects.begin(), g_objects.end(), x) == g_objects.end()) g_objects.push_back(x);
}

void z_dsp_free(t_zsigobject *x) {
  if (!x) return;
  auto at = std::find(g_objects.begin(), g_objects.end(), x);
  if (at == g_objects.end()) return;
  g_objects.erase(at);
  x->z_entry = nullptr;
  Chain *c = g_running.load();
  if (!c) return;
  bool inChain = false;
  for (const Chain::Node &n : c->nodes) inChain = inChain || n.x == x;
  if (inChain) replace(c->sr, c->vs);
}

void dsp_add64(t_zsigchain *chain, t_object *x, t_zsig_perform64 fn, long flags, void *userparam) {
  if (!chain || !fn || chain->adding == SIZE_MAX) return;
  Chain::Node &node = chain->nodes[chain->adding];
  if (x && x != &node.x->z_ob) return;
  node.routines.push_back(chain->routines.size());
  chain->routines.push_back({&node.x->z_ob, fn, flags, userparam, chain->adding});
}

void zelaudio_startchain(double samplerate, t_atom_long vectorsize) {
  replace(samplerate, chainVectorSize(vectorsize));
}

void zelaudio_stopchain(void) { stopChain(); }

long zelaudio_chainvectorsize(void) {
  Chain *c = g_running.load();
  return c ? c->vs : 0;
}

void zelaudio_runchain(t_atom_long frames) {
  Chain *c;
  // Announce the chain before using it: a swap that misses the
  // announcement is seen by the second load, and we take the new one.
  do {
    c = g_running.load();
    g_inUse.store(c);
  } while (c != g_running.load());
  if (c && frames > 0) {
    c->pending += frames;
    while (c->pending >= c->vs) {
      runVector(c);
      c->pending -= c->vs;
    }
  }
  g_inUse.store(nullptr);
}

}  // extern "C"
