// Costs of outlet delivery, the hottest path: one hop of outlet_int through
// a chain of 100 objects (typed outlets with their cached method, and
// untyped ones), fan-out to 1, 8 and 64 receivers through a typed and an
// untyped outlet, outlet_list of 8 atoms, values into a cold inlet,
// hops through an inlet and a proxy, and a counter loop (a driver bangs a
// counter, which sends its value to an adder, which sends it back plus one
// into the counter's second inlet: three outlet calls per turn). Each
// reports allocations per message after warm-up, counted by a malloc that
// wraps glibc's.
//
// With ZEL_BENCH_ITERATIONS set, every benchmark runs exactly that many
// iterations, so that bench/ir_per_hop.sh can count instructions per hop
// from two callgrind runs.
//
// Instructions per hop (IR_LOW=100 IR_HIGH=600 bench/ir_per_hop.sh,
// RelWithDebInfo, GCC 12): first when the delivery loop became one walk
// with a short road for the common case; then when the short road became
// one test of the delivery word, the tracing switch and the outlet's road
// byte with one comparison against the thread's fast limit (closed outside
// deliveries, so that the outermost one announces its walk's epoch, and
// while a proxy inlet runs), the outlet's sole link is served without a
// walk, untyped links remember their receiver's exact or "list" method
// under the class's method version, and typed number outlets into an
// inlet of their own type call the inlet's method on its target:
//   typed chain hop              164.1 ->  80.2 ->  31.5
//   untyped chain hop            270.1 -> 136.2 ->  59.4
//   list of 8 atoms              284.6 -> 151.4 ->  92.3
//   counter loop turn (3 calls)  502.8 -> 250.0 ->  88.9
//   fan-out 1->64 per receiver    39.2 ->  24.1 ->  23.5
//   inlet hop                    195.4 -> 108.6 ->  76.9
//   proxy inlet hop              328.7 -> 215.2 -> 217.6
// The proxy inlet hop pays for the proxy's bracket now also closing the
// short road, so that what its owner sends meanwhile takes the framed steps
// and hands the proxy's inlet number over.
// Allocations per message after warm-up: 0 before and after.
//
// Cold inlets (ColdInlet: values sent from inside a delivery into the
// second inlet of an owner that asks proxy_getinlet for each, as unpack
// into pack does). Goal: at most 40 instructions per value into a proxy's
// inlet; anchor: an "int" inlet mapped to "in1" on the same road, and the
// peer's 192 instructions for a list of 8 through unpack and pack
// (message_objects_bench). Which inlet is now answered from the epoch of
// the inlets under which the proxy was last found among its owner's inlet
// targets, an untyped inlet calls a proxy target's own method without a
// look-up (tested first), and the proxy's bracket keeps its values in
// registers and closes the short road only where it was open:
//   value into a proxy's inlet    240.5 -> 127.6
//   value into an "in1" inlet      51.6 ->  43.5
//   proxy inlet hop (outermost)   224.7 -> 154.5
// A list of 8 through unpack and pack: 2,867 -> 1,529.
// Then a typed outlet's link into an untyped inlet before a plain proxy
// came to call the proxy's hop with the proxy (the inlet left out, its
// target followed by inlet_to); on the short road the hop brackets the
// owner's call from the state the road guarantees (no proxy active, the
// road open), so it puts nothing aside, and a proxy with a location takes
// the full bracket. The active proxy and whether its number counts share
// one thread slot, so that proxy_getinlet answers with one test:
//   value into a proxy's inlet    127.6 ->  84.9
//   value into an "in1" inlet      42.9 (unchanged)
//   proxy inlet hop (outermost)   154.5 -> 114.1
// A list of 8 through unpack and pack (with pack making a number's atom in
// place and unpack sending inside its loop): 1,529 -> 1,122.
// What "value into a cold proxy inlet" counts, split by function with
// bench/ir_per_hop.sh: per value the driver's loop turn (6) and the
// owner's body (7), both this benchmark's own, and the road between them:
// the outlet's hop (22), the proxy's hop (33: that the proxy is still
// plain, the thread's slot set and cleared, the short road closed and
// opened, the call) and the owner's question (16). Then the question came
// to read the inlet epoch by name, and pack and unpack (message objects)
// to keep fewer values across their calls:
//   value into a proxy's inlet            84.9 ->  83.9
//   list of 8 through unpack and pack    1,122 -> 1,048
// Neither goal is reached. The outlet's and the proxy's hops alone take 55
// of the 40 a value may cost, and both are at their floor for this road:
// which inlet is answered from the calling thread (for nested sends and
// re-entrant calls alike), so the proxy must set and clear that slot
// around the owner's call and close the short road meanwhile, so that the
// owner's own deliveries hand its number over. A list of 8 pays per value
// the outlet (22), the proxy (33), the question (15) and pack's store
// (27), and unpack's turn (20), about 117 of the 48 the goal leaves.
// Then a value sent on the short road inside a delivery came to leave the
// thread's delivery depth alone (only whether it is 0 matters), the
// question to keep nothing for its rare roads, the thread's record and
// active proxy to share one thread slot (one offset kept across the
// owner's call instead of two), a proxy with a location to take its
// bracket out of line, and an owner's missing method to be stood in for
// by its report at construction (no test per call); before is measured
// again at the start, at load 9 to 12:
//   value into a proxy's inlet            84.4 ->  72.5
//     the outlet's hop 22 -> 20, the proxy's 33 -> 26, the question 15 -> 12
//   value into an "in1" inlet             43.5 ->  40.5
//   proxy inlet hop (outermost)          176.2 -> 152.3
//   list of 8 through unpack and pack    1,061 ->  942 to 981 between runs
//     (the delivery's own functions 1,052 -> 948)
// Neither goal is reached: 72.5 against 40, of which the driver and the
// owner are 13. Tried and dropped: the outlet making the proxy's bracket
// itself for a sole link that caches a proxy's hop (a road bit on the
// outlet). Out of line that road cost 89.5, since it tests the link's
// method and sole link again and has a frame of its own; inlined into
// each sender it gave every typed hop a second saved register.
// Then the short road's and the stack guard's limits came to live in the
// thread's slots beside the record (a sender compares without loading
// the record; the proxy's hop closes and reopens the road in its own
// slots), which inlet to be answered by one inline that pack asks
// directly, and a list inside a delivery to a sole link to go without
// the frame (load 3 to 9):
//   value into a proxy's inlet            72.6 ->  70.6
//     the outlet's hop 20 -> 19, the proxy's 26 -> 24, the question 12 -> 13
//   list of 8 through unpack and pack      953 ->  789
//   list of 8 atoms (outermost)          142.2 -> 146.7
// Neither goal is reached (70.6 against 40, 789 against 384).
// Fan-out (goal: at most 32 instructions per receiver; anchor: the peer's
// 29). The walk of "bang", "int" and "float" tests a link's gate byte once
// for both its marks and calls the cached or remembered method straight
// away; a class that gains per-object methods raises its method version,
// so a remembered method needs no test of the class's mark:
//   fan-out 1->64 per receiver, typed outlet     23.5 -> 20.5
//   fan-out 1->64 per receiver, untyped outlet   41.5 -> 37.5
// Then a link came to keep where its receiver's class keeps its method
// version (set with the first remembered method), so that the walk reads
// the version without the receiver's header and class, checks the
// receiver's magic word alone, and calls what it remembers untested:
//   fan-out 1->64 per receiver, untyped outlet   37.5 -> 30.5
//   untyped chain hop                            57.4 -> 49.4
//   list of 8 atoms                              93.4 -> 89.1
//   inlet hop (outermost)                        77.9 -> 80.9
// (the last a shuffle of the outermost road's registers).
// Anchors measured side by side with the peer (Pure Data 0.53) on
// 2027-01-01: a typed hop 4.0 ns (kPeerTypedHopNs), fan-out 29
// instructions per receiver (kPeerFanOutIr); goals: at most 6 ns a typed
// hop, 29 instructions per receiver of a fan-out to 8 through a typed
// outlet (what "fan-out" means in the docs' table). With small iteration
// counts the harness's own work between the two runs adds some 50
// instructions per message to the difference (a fan-out to 8 counted 39.1
// at 20 and 120 iterations), so these are counted at 1,000 and 6,000,
// bench/ir_per_hop.sh's counts since (load 30):
// The thread's outermost "bang", "int" or "float" came to run its walk in
// one frame that announces and closes around it (no framed road's checks
// again, the walk's loop inline, the epoch announced inline), and an
// uncached outlet to read the word again before its road, so that an
// overflow count of 2 no longer passes for the road's bit:
//   fan-out 1->8 per receiver, typed outlet      31.1 -> 26.6
//   fan-out 1->64 per receiver, typed outlet     20.5 -> 20.0
//   fan-out 1->1, outermost                      79.9 -> 68.0
//   inlet hop (outermost)                        79.0 -> 67.0
//   typed chain hop                              28.5 -> 28.4
//   untyped chain hop                            40.5 -> 44.3
// The typed hop's time is not its instructions: a chain of 100 nodes
// stacks two return addresses per hop (the node's call of outlet_int and
// outlet_int's call of the next node), 200 in all, far more than the
// processor's return predictor holds, so that most returns on the way
// back are mispredicted: 11.7 ns a hop for 28 instructions. outlet_int
// cannot jump to the receiver instead of calling it, since it answers 1
// whatever the receiver returns. The host's inline senders
// (zel::outlet::sendInt and its kin, which the message objects use) serve
// the short road in the sender, one call per hop (InlineChain):
//   typed chain hop, outlet_int                  11.7 ns
//   typed chain hop, inline sender                3.7 ns
// Which of the two returns a hop stacks is the node's to choose: a method
// that returns nothing and sends as its last act, the usual form of a
// plug-in's, is compiled to a jump into outlet_int, whose frame is then the
// hop's only one (LastSendChain); past the return predictor's depth a chain
// of one return site per hop is predicted, one of two alternating sites is
// not (the profile of Chain/typed:1 puts its samples on the instruction
// after each return, outlet_int's and the node's). outlet_int's own short
// road is one indirect call between its tests and its answer (load 12 to 26):
//   typed chain hop, outlet_int                   9.9 to 11.4 ns (28.4 Ir)
//   typed chain hop, outlet_int sent last         3.8 to 4.0 ns (24.4 Ir)
//   typed chain hop, inline sender                3.4 to 3.6 ns (21.5 Ir)
// Jumping into the receiver from outlet_int (tried) gives the first 3.8 ns,
// but outlet_int would then answer what the receiver answers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/outlet.h"
#include "zel/inlet.h"
#include "zel/object.h"
#include "zel/outlet.h"
#include "zel/proxy.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

constexpr int kChain = 100;
constexpr double kPeerTypedHopNs = 4.0;  // measured 2027-01-01
constexpr double kPeerFanOutIr = 29;     // measured 2027-01-01

struct Node {
  t_object ob;
  void *out;
  t_atom_long seen;
};

void *nodeInt(Node *x, t_atom_long v) {
  ++x->seen;
  if (x->out) outlet_int(x->out, v);
  return nullptr;
}
void *nodeIn1(Node *x, t_atom_long v) { return nodeInt(x, v); }
void *nodeList(Node *x, t_symbol *, long count, t_atom *) {
  x->seen += count;
  return nullptr;
}

// The counter loop's parts. The driver bangs its outlet as often as the
// integer it gets says; the counter sends its value on a bang and takes a
// new one in its second inlet; the adder sends on what it gets plus one.
void *driverInt(Node *x, t_atom_long n) {
  for (t_atom_long i = 0; i < n; ++i) outlet_bang(x->out);
  return nullptr;
}
void *counterBang(Node *x) {
  outlet_int(x->out, x->seen);
  return nullptr;
}
void *counterIn1(Node *x, t_atom_long v) {
  x->seen = v;
  return nullptr;
}
void *adderInt(Node *x, t_atom_long v) {
  outlet_int(x->out, v + 1);
  return nullptr;
}

t_class *loopClass(const char *name, method bang, method in, method in1) {
  obex_init();
  t_class *k = class_new(name, nullptr, nullptr, sizeof(Node), nullptr, 0);
  if (bang) class_addmethod(k, bang, "bang", 0);
  if (in) class_addmethod(k, in, "int", atomtype_long, 0);
  if (in1) class_addmethod(k, in1, "in1", atomtype_long, 0);
  class_register(gensym("nobox"), k);
  return k;
}

t_class *nodeClass() {
  static t_class *c = [] {
    obex_init();
    t_class *k = class_new("outletbench_node", nullptr, nullptr, sizeof(Node), nullptr, 0);
    class_addmethod(k, asMethod(nodeInt), "int", atomtype_long, 0);
    class_addmethod(k, asMethod(nodeIn1), "in1", atomtype_long, 0);
    class_addmethod(k, asMethod(nodeList), "list", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

Node *node() { return static_cast<Node *>(object_alloc(nodeClass())); }

// Fixed iterations when asked for (see the header).
void fixedIterations(benchmark::internal::Benchmark *b) {
  if (const char *n = std::getenv("ZEL_BENCH_ITERATIONS")) b->Iterations(std::atoll(n));
}

// Runs the loop and reports allocations per message after one warm-up call.
template <typename F>
void measure(benchmark::State &state, double hopsPerMessage, F send) {
  send();
  long before = zel_bench::allocations();
  for (auto _ : state) send();
  long allocations = zel_bench::allocations() - before;
  state.counters["allocs/msg"] = (double)allocations / (double)state.iterations();
  state.counters["ns/hop"] =
      benchmark::Counter((double)state.iterations() * hopsPerMessage, benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
}

void Chain(benchmark::State &state) {
  bool typed = state.range(0) != 0;
  std::vector<Node *> nodes;
  for (int i = 0; i < kChain; ++i) nodes.push_back(node());
  void *head = typed ? intout(nullptr) : outlet_new(nullptr, nullptr);
  outlet_add(head, nodes[0]);
  for (int i = 0; i + 1 < kChain; ++i) {
    nodes[i]->out = typed ? intout(nodes[i]) : outlet_new(nodes[i], nullptr);
    outlet_add(nodes[i]->out, nodes[i + 1]);
  }
  measure(state, kChain, [&] { outlet_int(head, 1); });
  if (typed) state.counters["peer ns/hop"] = kPeerTypedHopNs;
  freeobject(static_cast<t_object *>(head));
  for (Node *n : nodes) freeobject(&n->ob);
}
BENCHMARK(Chain)->Arg(1)->Arg(0)->ArgName("typed")->Apply(fixedIterations);

// A chain of kChain nodes of the class, each sending on through its own
// typed outlet, timed per hop; the last node must see every value.
void runNodeChain(benchmark::State &state, t_class *nodeClass) {
  std::vector<Node *> nodes;
  for (int i = 0; i < kChain; ++i) nodes.push_back(static_cast<Node *>(object_alloc(nodeClass)));
  void *head = intout(nullptr);
  outlet_add(head, nodes[0]);
  for (int i = 0; i + 1 < kChain; ++i) {
    nodes[i]->out = intout(nodes[i]);
    outlet_add(nodes[i]->out, nodes[i + 1]);
  }
  measure(state, kChain, [&] { outlet_int(head, 1); });
  if (nodes.back()->seen != (t_atom_long)state.iterations() + 1) state.SkipWithError("the chain's end missed a value");
  state.counters["peer ns/hop"] = kPeerTypedHopNs;
  freeobject(static_cast<t_object *>(head));
  for (Node *n : nodes) freeobject(&n->ob);
}

// The typed chain again, each node sending with the host's inline sender
// (zel::outlet::sendInt), as the patcher library's own objects may.
void *inlineNodeInt(Node *x, t_atom_long v) {
  ++x->seen;
  if (x->out) zel::outlet::sendInt(x->out, v);
  return nullptr;
}

void InlineChain(benchmark::State &state) {
  static t_class *inlineClass = loopClass("outletbench_inlinenode", nullptr, asMethod(inlineNodeInt), nullptr);
  runNodeChain(state, inlineClass);
}
BENCHMARK(InlineChain)->Apply(fixedIterations);

// The typed chain once more, each node in a plug-in's usual form: a method
// that returns nothing and sends as its last act, so that the compiler
// jumps into outlet_int instead of calling it and a hop stacks one return
// address, outlet_int's, as with the inline sender.
void lastSendNodeInt(Node *x, t_atom_long v) {
  ++x->seen;
  if (x->out) outlet_int(x->out, v);
}

void LastSendChain(benchmark::State &state) {
  static t_class *lastSendClass = loopClass("outletbench_lastsendnode", nullptr, asMethod(lastSendNodeInt), nullptr);
  runNodeChain(state, lastSendClass);
}
BENCHMARK(LastSendChain)->Apply(fixedIterations);

void FanOut(benchmark::State &state) {
  std::vector<Node *> nodes;
  void *head = state.range(1) ? intout(nullptr) : outlet_new(nullptr, nullptr);
  for (int i = 0; i < state.range(0); ++i) {
    nodes.push_back(node());
    outlet_add(head, nodes.back());
  }
  measure(state, (double)state.range(0), [&] { outlet_int(head, 1); });
  state.counters["peer Ir/receiver"] = kPeerFanOutIr;
  freeobject(static_cast<t_object *>(head));
  for (Node *n : nodes) freeobject(&n->ob);
}
BENCHMARK(FanOut)->ArgsProduct({{1, 8, 64}, {1, 0}})->ArgNames({"", "typed"})->Apply(fixedIterations);

void List8(benchmark::State &state) {
  Node *n = node();
  void *head = outlet_new(nullptr, nullptr);
  outlet_add(head, n);
  t_atom atoms[8];
  for (int i = 0; i < 8; ++i) atom_setlong(&atoms[i], i);
  measure(state, 1, [&] { outlet_list(head, nullptr, 8, atoms); });
  freeobject(static_cast<t_object *>(head));
  freeobject(&n->ob);
}
BENCHMARK(List8)->Apply(fixedIterations);

// One hop into the second inlet (an "int" inlet mapped to "in1") or into
// a proxy's inlet.
void InletHop(benchmark::State &state) {
  bool proxy = state.range(0) != 0;
  Node *n = node();
  void *in = proxy ? proxy_getinletptr(proxy_new(n, 1, nullptr)) : intin(n, 1);
  void *head = intout(nullptr);
  outlet_add(head, in);
  measure(state, 1, [&] { outlet_int(head, 1); });
  freeobject(static_cast<t_object *>(head));
  freeobject(&n->ob);
}
BENCHMARK(InletHop)->Arg(0)->Arg(1)->ArgName("proxy")->Apply(fixedIterations);

// Values into a cold inlet from inside a delivery, as unpack's outlets send
// them: a driver sends kColdValues integers per message into the second
// inlet of an owner that asks which inlet each came through, a proxy's
// (range 1) or an "int" inlet mapped to "in1" (range 0).
constexpr int kColdValues = 100;

void *coldDriverInt(Node *x, t_atom_long n) {
  for (t_atom_long i = 0; i < n; ++i) outlet_int(x->out, i);
  return nullptr;
}
void *coldOwnerInt(Node *x, t_atom_long) {
  x->seen += proxy_getinlet(&x->ob);
  return nullptr;
}

void ColdInlet(benchmark::State &state) {
  static t_class *driverClass = loopClass("outletbench_colddriver", nullptr, asMethod(coldDriverInt), nullptr);
  static t_class *ownerClass = loopClass("outletbench_coldowner", nullptr, asMethod(coldOwnerInt), asMethod(coldOwnerInt));
  bool proxy = state.range(0) != 0;
  auto *driver = static_cast<Node *>(object_alloc(driverClass));
  auto *owner = static_cast<Node *>(object_alloc(ownerClass));
  void *p = proxy ? proxy_new(owner, 1, nullptr) : nullptr;
  void *in = proxy ? proxy_getinletptr(p) : intin(owner, 1);
  driver->out = intout(driver);
  outlet_add(driver->out, in);
  void *head = intout(nullptr);
  outlet_add(head, driver);
  measure(state, kColdValues, [&] { outlet_int(head, kColdValues); });
  if (owner->seen != (proxy ? 1 : 0) * kColdValues * ((t_atom_long)state.iterations() + 1))
    state.SkipWithError("the owner saw the wrong inlet");
  freeobject(static_cast<t_object *>(head));
  freeobject(&driver->ob);
  if (p) freeobject(static_cast<t_object *>(p));
  freeobject(&owner->ob);
}
BENCHMARK(ColdInlet)->Arg(0)->Arg(1)->ArgName("proxy")->Apply(fixedIterations);

constexpr int kTurns = 100;

void CounterLoop(benchmark::State &state) {
  static t_class *driverClass = loopClass("outletbench_driver", nullptr, asMethod(driverInt), nullptr);
  static t_class *counterClass = loopClass("outletbench_counter", asMethod(counterBang), nullptr, asMethod(counterIn1));
  static t_class *adderClass = loopClass("outletbench_adder", nullptr, asMethod(adderInt), nullptr);
  auto *driver = static_cast<Node *>(object_alloc(driverClass));
  auto *counter = static_cast<Node *>(object_alloc(counterClass));
  auto *adder = static_cast<Node *>(object_alloc(adderClass));
  void *right = intin(counter, 1);
  driver->out = bangout(driver);
  counter->out = intout(counter);
  adder->out = intout(adder);
  outlet_add(driver->out, counter);
  outlet_add(counter->out, adder);
  outlet_add(adder->out, right);
  void *head = intout(nullptr);
  outlet_add(head, driver);
  measure(state, kTurns, [&] { outlet_int(head, kTurns); });
  freeobject(static_cast<t_object *>(head));
  freeobject(&driver->ob);
  freeobject(&counter->ob);
  freeobject(&adder->ob);
}
BENCHMARK(CounterLoop)->Apply(fixedIterations);

}  // namespace
