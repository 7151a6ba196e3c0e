// The worker pool: started with audio, (thread count - 1) threads that join
// the device's workgroup through the wrapper, wait on a condition, and leave
// with their own token before they end. Work for them comes with the DSP
// chain; until then they only wait for the stop.

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

// More threads than this are not started whatever the device answers.
constexpr long kMostWorkers = 64;
constexpr long kWorkerPriority = 0;

}  // namespace

Workers::Workers() {
  systhread_mutex_new(&mutex_, SYSTHREAD_MUTEX_NORMAL);
  systhread_cond_new(&cond_, 0);
}

Workers::~Workers() {
  stop();
  systhread_cond_free(cond_);
  systhread_mutex_free(mutex_);
}

void Workers::start(t_object *wrapper, long count) {
  stop();
  if (!mutex_ || !cond_ || !wrapper) return;
  wrapper_ = wrapper;
  stopping_ = false;
  if (count > kMostWorkers) count = kMostWorkers;
  for (long i = 0; i < count; ++i) {
    t_systhread t = nullptr;
    if (systhread_create(&Workers::run, this, 0, kWorkerPriority, 0, &t) != 0 || !t) break;
    threads_.push_back(t);
  }
}

void Workers::stop() {
  if (threads_.empty()) return;
  systhread_mutex_lock(mutex_);
  stopping_ = true;
  systhread_cond_broadcast(cond_);
  systhread_mutex_unlock(mutex_);
  for (t_systhread t : threads_) systhread_join(t, nullptr);
  threads_.clear();
  wrapper_ = nullptr;
}

void Workers::wait() {
  systhread_mutex_lock(mutex_);
  while (!stopping_) systhread_cond_wait(cond_, mutex_);
  systhread_mutex_unlock(mutex_);
}

void *Workers::run(void *arg) {
  auto *self = static_cast<Workers *>(arg);
  systhread_set_name("zelaudio worker");
  void *token = object_method(self->wrapper_, gensym("audiothreadjoin"));
  self->wait();
  object_method(self->wrapper_, gensym("audiothreadleave"), token);
  return nullptr;
}

}  // namespace zelaudio
