// The packet queue: a byte ring of 32-byte headers, each followed by its
// data, that driver threads write and the polling thread reads, all under
// the global scheduler's list mutex. It grows by doubling up to a bound;
// a packet that would pass the bound, or whose sizes are not sound, is
// dropped and counted, and the reading side reports the count.

#include <cstring>
#include <new>
#include <utility>

#include "kernel/sys/midi_internal.h"
#include "kernel/sys/midiport_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace {

using zel::midi::PacketQueue;
using zel::midi::kPacketHeaderBytes;

constexpr unsigned char kStampFlag = 0x80;
constexpr t_ptr_size kInlineBytes = 16;
// A packet older than this at reception runs at the poll's time.
constexpr double kStaleMs = 1000.0;

struct Header {
  t_midiportinfo *port;
  unsigned char flags;
  unsigned char unused[7];
  t_atom_long length;
  double time;
};
static_assert(sizeof(Header) == kPacketHeaderBytes, "the queue's header is 32 bytes");

t_ptr_size freeRoom(const PacketQueue *q) { return q->size - 1 - q->queued.load(std::memory_order_relaxed); }

void writeBytes(PacketQueue *q, const void *src, t_ptr_size n) {
  t_ptr_size at = (q->read + q->queued.load(std::memory_order_relaxed)) % q->size;
  t_ptr_size first = n < q->size - at ? n : q->size - at;
  std::memcpy(q->storage + at, src, (size_t)first);
  std::memcpy(q->storage, static_cast<const unsigned char *>(src) + first, (size_t)(n - first));
  q->queued.fetch_add(n, std::memory_order_release);
}

// Copies n bytes from the reading position without taking them.
void peekBytes(const PacketQueue *q, t_ptr_size offset, void *dst, t_ptr_size n) {
  t_ptr_size at = (q->read + offset) % q->size;
  t_ptr_size first = n < q->size - at ? n : q->size - at;
  std::memcpy(dst, q->storage + at, (size_t)first);
  std::memcpy(static_cast<unsigned char *>(dst) + first, q->storage, (size_t)(n - first));
}

void skipBytes(PacketQueue *q, t_ptr_size n) {
  q->read = (q->read + n) % q->size;
  q->queued.fetch_sub(n, std::memory_order_release);
}

void empty(PacketQueue *q) {
  q->read = 0;
  q->queued.store(0, std::memory_order_release);
}

void drop(PacketQueue *q) {
  q->dropped.fetch_add(1, std::memory_order_relaxed);
  ++q->unreported;
}

// A new storage block of the size holding the queued bytes from its start.
bool resize(PacketQueue *q, t_ptr_size size) {
  auto *storage = static_cast<unsigned char *>(sysmem_newptrclear(size));
  if (!storage) return false;
  t_ptr_size n = q->queued.load(std::memory_order_relaxed);
  peekBytes(q, 0, storage, n);
  sysmem_freeptr(q->storage);
  q->storage = storage;
  q->size = size;
  q->read = 0;
  return true;
}

// Room for need more bytes, growing within the bound; false to drop.
bool makeRoom(PacketQueue *q, t_ptr_size need) {
  if (freeRoom(q) >= need) return true;
  t_ptr_size size = q->size;
  while (size - 1 - q->queued.load(std::memory_order_relaxed) < need) {
    if (size >= zel::midi::kMaxQueueBytes) return false;
    size *= 2;
  }
  return resize(q, size);
}

// Asked with the global list mutex held, or without it (sysmidi_haspacket).
bool waiting() {
  zel::midi::Sysmidi *x = zel::midi::instance();
  PacketQueue *q = x ? x->queue : nullptr;
  return q && q->queued.load(std::memory_order_acquire) > 0;
}

// One pass of a poll: at most one packet to the MIDI objects' hooks.
bool dispatchOne(double now) {
  if (!sysmidi_usingdriver()) return false;
  t_midipacketheader h;
  t_midipacketdata d;
  if (sysmidi_rcvpacket(&h, &d) != 0) return false;
  unsigned char *bytes = d.block ? d.block : d.bytes;
  double time = h.time < now - kStaleMs ? now : h.time;
  zel::sched::dispatchMidi(h.port, bytes, (long)h.length, nullptr, true, time);
  if (d.block) sysmem_freeptr(d.block);
  return true;
}

void report(t_atom_long count) {
  if (count > 0) error("sysmidi: %lld incoming MIDI packets dropped", (long long)count);
}

}  // namespace

namespace zel::midi {

PacketQueue *queueNew() {
  auto *q = new (std::nothrow) PacketQueue;
  if (!q) return nullptr;
  q->storage = static_cast<unsigned char *>(sysmem_newptrclear(kInitialQueueBytes));
  if (!q->storage) {
    delete q;
    return nullptr;
  }
  q->size = kInitialQueueBytes;
  return q;
}

void queueFree(Sysmidi *x) {
  PacketQueue *q;
  {
    zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::global()));
    q = x->queue;
    x->queue = nullptr;
  }
  if (!q) return;
  sysmem_freeptr(q->storage);
  delete q;
}

void queueInstallHooks(bool on) {
  zel::sched::PacketHooks hooks;
  if (on) hooks = {waiting, dispatchOne};
  zel::sched::setPacketHooks(hooks);
}

void queuePurgePort(t_midiportinfo *port) {
  Sysmidi *x = instance();
  if (!x) return;
  zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::global()));
  PacketQueue *q = x->queue;
  if (!q) return;
  auto *kept = static_cast<unsigned char *>(sysmem_newptrclear(q->size));
  if (!kept) {
    empty(q);  // without room to sort them, every packet goes rather than one that points at a freed port
    return;
  }
  t_ptr_size n = 0, total = q->queued.load(std::memory_order_relaxed);
  for (t_ptr_size at = 0; at + kPacketHeaderBytes <= total;) {
    Header h;
    peekBytes(q, at, &h, kPacketHeaderBytes);
    t_ptr_size whole = kPacketHeaderBytes + (t_ptr_size)h.length;
    if (h.port != port) {
      peekBytes(q, at, kept + n, whole);
      n += whole;
    }
    at += whole;
  }
  sysmem_freeptr(q->storage);
  q->storage = kept;
  q->read = 0;
  q->queued.store(n, std::memory_order_release);
}

}  // namespace zel::midi

extern "C" {

void sysmidi_enqbigpacket(t_midiportinfo *port, unsigned char *data, t_atom_long length, long stamp, double time) {
  zel::midi::Sysmidi *x = zel::midi::instance();
  if (!x || !port || !port->enabled) return;
  zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::global()));
  PacketQueue *q = x->queue;
  if (!q) return;
  // A driver's sizes are outside input: they are checked before any byte moves.
  if (length < 0 || (length > 0 && !data) || !port->driver ||
      length > zel::midi::kMaxQueueBytes - 1 - kPacketHeaderBytes ||
      !makeRoom(q, kPacketHeaderBytes + (t_ptr_size)length)) {
    drop(q);
    systimer_signal();
    return;
  }
  Header h{};
  h.port = port;
  h.flags = stamp ? kStampFlag : 0;
  h.length = length;
  h.time = time;
  writeBytes(q, &h, kPacketHeaderBytes);
  if (length) writeBytes(q, data, (t_ptr_size)length);
  systimer_signal();
}

long sysmidi_haspacket(void) { return waiting() ? 1 : 0; }

t_atom_long sysmidi_droppedpackets(void) {
  zel::midi::Sysmidi *x = zel::midi::instance();
  return x && x->queue ? x->queue->dropped.load(std::memory_order_relaxed) : 0;
}

long sysmidi_rcvpacket(t_midipacketheader *header, t_midipacketdata *data) {
  zel::midi::Sysmidi *x = zel::midi::instance();
  if (!x || !header || !data) return -1;
  long result = -1;
  t_atom_long unreported = 0;
  {
    zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::global()));
    PacketQueue *q = x->queue;
    if (q) std::swap(unreported, q->unreported);
    t_ptr_size queued = q ? q->queued.load(std::memory_order_relaxed) : 0;
    if (queued > 0) {
      std::memset(header, 0, sizeof *header);
      std::memset(data, 0, sizeof *data);
      Header h;
      bool valid = queued >= kPacketHeaderBytes;
      if (valid) {
        peekBytes(q, 0, &h, kPacketHeaderBytes);
        valid = h.length >= 0 && h.port && h.port->driver &&
                (t_ptr_size)h.length <= queued - kPacketHeaderBytes;
      }
      if (!valid) {
        // The length can't be trusted: nothing behind it can be found again.
        empty(q);
        drop(q);
        unreported += q->unreported;
        q->unreported = 0;
      } else {
        skipBytes(q, kPacketHeaderBytes);
        header->port = h.port;
        header->flags = h.flags;
        header->length = h.length;
        header->time = h.time;
        if (h.length > kInlineBytes) {
          data->block = static_cast<unsigned char *>(sysmem_newptr((t_ptr_size)h.length));
          if (data->block) peekBytes(q, 0, data->block, (t_ptr_size)h.length);
        } else {
          peekBytes(q, 0, data->bytes, (t_ptr_size)h.length);
        }
        skipBytes(q, (t_ptr_size)h.length);
        result = h.length > kInlineBytes && !data->block ? -1 : 0;
      }
    }
  }
  report(unreported);
  if (result == 0 && (header->flags & kStampFlag)) clock_getftime(&header->time);
  return result;
}

}  // extern "C"
