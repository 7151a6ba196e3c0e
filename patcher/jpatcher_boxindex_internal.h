// The maps the patcher keeps from a pointer to a pointer: each linked box
// or cord to its element in the patcher's list (jpatcher_boxlist.cpp), and
// each linked box's id to the box (jpatcher_boxids.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zel/host/linklist.h"
#include "zel/zel_types.h"

namespace zel::patcher {

// Key -> value, in one array: open addressing with linear probing, at most
// three quarters full; a removal moves the entries after it back, so no
// marks of removed entries are left to skip. Every box and cord linked
// adds one entry, which this keeps to a store in place (16 bytes, where a
// table keeps an entry object and a share of a slot list).
template <typename Key, typename Value>
class PointerIndex {
 public:
  Value *find(const Key *item) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(item);; i = (i + 1) & mask()) {
      if (slots_[i].item == item) return slots_[i].element;
      if (!slots_[i].item) return nullptr;
    }
  }
  void set(Key *item, Value *e) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    size_t i = home(item);
    while (slots_[i].item && slots_[i].item != item) i = (i + 1) & mask();
    if (!slots_[i].item) ++count_;
    slots_[i] = Slot{item, e};
  }
  void erase(const Key *item) {
    if (slots_.empty()) return;
    size_t i = home(item);
    while (slots_[i].item != item) {
      if (!slots_[i].item) return;
      i = (i + 1) & mask();
    }
    // Each entry after the gap that would not be found past it moves in.
    for (size_t j = (i + 1) & mask(); slots_[j].item; j = (j + 1) & mask()) {
      const size_t k = home(slots_[j].item);
      const bool staysPut = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (staysPut) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
    --count_;
  }
  // Room for n entries in all before the next growth.
  void reserve(size_t n) {
    while (n * 4 > slots_.size() * 3) grow();
  }

 private:
  struct Slot {
    Key *item = nullptr;
    Value *element = nullptr;
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(const Key *item) const {
    return (size_t)(((uint64_t)reinterpret_cast<uintptr_t>(item) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    shift_ = 64;
    for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    count_ = 0;
    for (const Slot &e : old)
      if (e.item) set(e.item, e.element);
  }
  std::vector<Slot> slots_;  // a power of two long, or empty
  size_t count_ = 0;
  int shift_ = 64;
};

using ElementIndex = PointerIndex<t_object, t_llelem>;
using IdIndex = PointerIndex<t_symbol, t_object>;

}  // namespace zel::patcher
