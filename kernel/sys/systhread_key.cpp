// Thread-specific keys and the thread marks.
//
// The process uses one platform key. Its value on each thread is a record
// holding the thread's marks and a table of {generation, value} slots; a
// systhread key is a slot index plus the generation it was made with, so a
// deleted key's old values never show through a new key on the same slot.
// Only the owning thread touches its record, so reads take no lock; the
// process-wide slot registry is locked only to create, delete and release.

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "kernel/sys/systhread_internal.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// As many keys as Linux gives one process, so plug-ins meet the same limit.
constexpr uint32_t kMaxKeys = 1024;
constexpr uint32_t kFirstTableSlots = 8;
// Bounded like the platform's own destructor passes.
constexpr int kReleasePasses = 4;

struct Slot {
  uint32_t generation;
  void *value;
};

struct ThreadRecord {
  int audioDepth;
  bool timerMark;
  uint32_t count;
  Slot *slots;
};

struct KeyEntry {
  std::atomic<uint32_t> generation{0};  // odd while in use; read without the lock
  bool used = false;
  void (*release)(void *) = nullptr;
};

std::mutex g_registryLock;
KeyEntry g_registry[kMaxKeys];

void releaseRecord(void *p);

pthread_key_t recordKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    // Without its one key the process cannot keep any per-thread state.
    if (pthread_key_create(&k, releaseRecord) != 0) std::abort();
    return k;
  }();
  return key;
}

ThreadRecord *currentRecord() {
  return static_cast<ThreadRecord *>(pthread_getspecific(recordKey()));
}

ThreadRecord *currentRecordMade() {
  ThreadRecord *rec = currentRecord();
  if (rec) return rec;
  rec = static_cast<ThreadRecord *>(sysmem_newptrclear(sizeof(ThreadRecord)));
  if (!rec) return nullptr;
  if (pthread_setspecific(recordKey(), rec) != 0) {
    sysmem_freeptr(rec);
    return nullptr;
  }
  return rec;
}

uint32_t indexOf(t_systhread_key key) { return (uint32_t)(key & 0xffffffffu) - 1; }
uint32_t generationOf(t_systhread_key key) { return (uint32_t)(key >> 32); }

// False for a key never made or deleted since.
bool isLive(t_systhread_key key, uint32_t index) {
  return index < kMaxKeys && (generationOf(key) & 1) &&
         g_registry[index].generation.load(std::memory_order_relaxed) == generationOf(key);
}

bool growSlots(ThreadRecord *rec, uint32_t needed) {
  uint32_t count = rec->count ? rec->count : kFirstTableSlots;
  while (count < needed) count *= 2;
  if (count > kMaxKeys) count = kMaxKeys;
  auto *slots = static_cast<Slot *>(
      sysmem_resizeptrclear(rec->slots, (t_ptr_uint)count * sizeof(Slot)));
  if (!slots) return false;
  rec->slots = slots;
  rec->count = count;
  return true;
}

// Takes the value of slot i out of the record when its key has a release.
bool takeReleasable(ThreadRecord *rec, uint32_t i, void (**release)(void *), void **value) {
  Slot &s = rec->slots[i];
  if (!s.value) return false;
  std::lock_guard<std::mutex> guard(g_registryLock);
  const KeyEntry &k = g_registry[i];
  if (!k.used || !k.release || k.generation.load() != s.generation) return false;
  *release = k.release;
  *value = s.value;
  s.value = nullptr;
  return true;
}

// The platform key's destructor: runs kernel releases, then frees the record.
// The record is put back for the duration so releases still see the marks;
// a release that sets values again gets a few more passes, not endless ones.
void releaseRecord(void *p) {
  auto *rec = static_cast<ThreadRecord *>(p);
  pthread_setspecific(recordKey(), rec);
  bool any = true;
  for (int pass = 0; pass < kReleasePasses && any; ++pass) {
    any = false;
    for (uint32_t i = 0; i < rec->count; ++i) {
      void (*release)(void *) = nullptr;
      void *value = nullptr;
      if (!takeReleasable(rec, i, &release, &value)) continue;
      release(value);
      any = true;
    }
  }
  pthread_setspecific(recordKey(), nullptr);
  sysmem_freeptr(rec->slots);
  sysmem_freeptr(rec);
}

long keyCreate(t_systhread_key *key, void (*release)(void *)) {
  if (!key) return -1;
  std::lock_guard<std::mutex> guard(g_registryLock);
  for (uint32_t i = 0; i < kMaxKeys; ++i) {
    KeyEntry &k = g_registry[i];
    if (k.used) continue;
    k.used = true;
    k.release = release;
    uint32_t generation = k.generation.load() + 1;
    k.generation.store(generation);
    *key = ((t_systhread_key)generation << 32) | (t_systhread_key)(i + 1);
    return 0;
  }
  return EAGAIN;
}

std::atomic<pthread_t> g_mainThread{};

// Until kernel start-up marks its thread, the thread that loaded us is main.
__attribute__((constructor)) void markLoadingThread() {
  g_mainThread.store(pthread_self(), std::memory_order_relaxed);
}

}  // namespace

namespace zel::systhread {

void markMainThread() { g_mainThread.store(pthread_self(), std::memory_order_relaxed); }

void markTimerThread() {
  if (ThreadRecord *rec = currentRecordMade()) rec->timerMark = true;
}

long keyCreateWithRelease(t_systhread_key *key, void (*release)(void *)) {
  return keyCreate(key, release);
}

}  // namespace zel::systhread

extern "C" {

long systhread_ismainthread(void) {
  return pthread_equal(pthread_self(), g_mainThread.load(std::memory_order_relaxed)) ? 1 : 0;
}

long systhread_istimerthread(void) {
  ThreadRecord *rec = currentRecord();
  return rec && rec->timerMark ? 1 : 0;
}

long isr(void) { return systhread_istimerthread(); }

long systhread_isaudiothread(void) {
  ThreadRecord *rec = currentRecord();
  return rec && rec->audioDepth > 0 ? 1 : 0;
}

void systhread_markasaudiothread_begin(void) {
  if (ThreadRecord *rec = currentRecordMade()) rec->audioDepth += 1;
}

void systhread_markasaudiothread_end(void) {
  // An unmatched end must not turn the thread into an audio thread.
  ThreadRecord *rec = currentRecord();
  if (rec && rec->audioDepth > 0) rec->audioDepth -= 1;
}

long systhread_key_create(t_systhread_key *key, void (*destructor)(void *)) {
  if (destructor) {
    error("systhread_key_create: destructor must be NULL!");
    return -1;
  }
  return keyCreate(key, nullptr);
}

long systhread_key_delete(t_systhread_key key) {
  uint32_t index = indexOf(key);
  if (index >= kMaxKeys) return EINVAL;
  std::lock_guard<std::mutex> guard(g_registryLock);
  KeyEntry &k = g_registry[index];
  if (!k.used || k.generation.load() != generationOf(key)) return EINVAL;
  k.used = false;
  k.generation.store(k.generation.load() + 1);
  k.release = nullptr;
  return 0;
}

void *systhread_getspecific(t_systhread_key key) {
  ThreadRecord *rec = currentRecord();
  uint32_t index = indexOf(key);
  if (!rec || index >= rec->count || !isLive(key, index)) return nullptr;
  const Slot &s = rec->slots[index];
  return s.generation == generationOf(key) ? s.value : nullptr;
}

long systhread_setspecific(t_systhread_key key, const void *value) {
  uint32_t index = indexOf(key);
  if (!isLive(key, index)) return EINVAL;
  ThreadRecord *rec = value ? currentRecordMade() : currentRecord();
  if (!rec) return value ? ENOMEM : 0;
  if (index >= rec->count) {
    if (!value) return 0;
    if (!growSlots(rec, index + 1)) return ENOMEM;
  }
  rec->slots[index].generation = generationOf(key);
  rec->slots[index].value = const_cast<void *>(value);
  return 0;
}

}  // extern "C"
