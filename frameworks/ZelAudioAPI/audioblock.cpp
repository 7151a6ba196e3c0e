// The block callback, on the device's real-time thread: the scheduler's
// vector when taken over, the DSP chain, then the perform hook, then zeros on outputs the
// hook left alone. No allocation, lock or post here: a failing hook leaves
// its code in atomic flags for the reporter.

#include <cstring>

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

void zeroOutputs(float **outputs, t_atom_long count, t_atom_long frames) {
  if (!outputs || frames <= 0) return;
  for (t_atom_long i = 0; i < count; ++i)
    if (outputs[i]) std::memset(outputs[i], 0, sizeof(float) * static_cast<size_t>(frames));
}

void schedulerVector(BlockState &b, t_atom_long frames) {
  t_takeover *r = b.record;
  r->time += static_cast<double>(frames) * b.msPerFrame;
  reinterpret_cast<void (*)()>(r->takeaction)();
}

void keepFailure(BlockState &b, long code) {
  long none = 0;
  b.failure.compare_exchange_strong(none, code, std::memory_order_relaxed);
  b.failedBlocks.fetch_add(1, std::memory_order_release);
}

}  // namespace
}  // namespace zelaudio

extern "C" void zelaudio_iocallback(void *owner, const float **inputs, t_atom_long numinputs, float **outputs,
                                    t_atom_long numoutputs, t_atom_long frames) {
  auto *client = static_cast<zelaudio::Client *>(owner);
  if (!client) return;
  zelaudio::BlockState &b = client->block();
  if (b.takingOver.load(std::memory_order_acquire)) zelaudio::schedulerVector(b, frames);
  zelaudio_runchain(frames);
  long result = ZELAUDIO_PERFORM_SILENT;
  if (t_zelaudio_perform hook = b.hook.load(std::memory_order_acquire))
    result = hook(b.hookArg.load(std::memory_order_relaxed), inputs, numinputs, outputs, numoutputs, frames);
  if (result < 0) zelaudio::keepFailure(b, result);
  if (result != ZELAUDIO_PERFORM_WROTE) zelaudio::zeroOutputs(outputs, numoutputs, frames);
}
