// The failure reporter: while audio runs a plain thread looks at the block
// state's failure flags every few milliseconds and sets a queue element,
// whose function posts one line on the main thread and clears the flags.

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

// How often the flags are looked at, in seconds: well below what a person
// notices on the console.
constexpr double kLookInterval = 0.02;

}  // namespace

Reporter::Reporter(Dsp *owner, BlockState &block) : owner_(owner), block_(block) {
  qelem_ = qelem_new(this, reinterpret_cast<method>(&Reporter::report));
  systhread_mutex_new(&mutex_, SYSTHREAD_MUTEX_NORMAL);
  systhread_cond_new(&cond_, 0);
}

Reporter::~Reporter() {
  stop();
  if (qelem_) qelem_free(qelem_);
  systhread_cond_free(cond_);
  systhread_mutex_free(mutex_);
}

void Reporter::start() {
  if (thread_ || !mutex_ || !cond_) return;
  stopping_ = false;
  if (systhread_create(&Reporter::run, this, 0, 0, 0, &thread_) != 0) thread_ = nullptr;
}

void Reporter::stop() {
  if (!thread_) return;
  systhread_mutex_lock(mutex_);
  stopping_ = true;
  systhread_cond_signal(cond_);
  systhread_mutex_unlock(mutex_);
  systhread_join(thread_, nullptr);
  thread_ = nullptr;
}

void Reporter::look() {
  if (block_.failedBlocks.load(std::memory_order_acquire) > 0 && qelem_) qelem_set(qelem_);
}

void *Reporter::run(void *arg) {
  auto *self = static_cast<Reporter *>(arg);
  systhread_set_name("zelaudio report");
  systhread_mutex_lock(self->mutex_);
  while (!self->stopping_) {
    systhread_cond_timedwait(self->cond_, self->mutex_, kLookInterval);
    self->look();
  }
  systhread_mutex_unlock(self->mutex_);
  return nullptr;
}

void Reporter::report(Reporter *self) {
  long blocks = self->block_.failedBlocks.exchange(0, std::memory_order_acquire);
  long code = self->block_.failure.exchange(0, std::memory_order_relaxed);
  if (blocks <= 0) return;
  object_error(&self->owner_->ob, "perform hook failed with error %ld in %ld block%s", code, blocks,
               blocks == 1 ? "" : "s");
}

}  // namespace zelaudio
