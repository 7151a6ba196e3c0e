// The indexes the patcher keeps: from each linked box or cord to its
// element in the patcher's list (jpatcher_boxlist.cpp), and from each box
// id to its box (jpatcher_boxids.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zel/host/linklist.h"

namespace zel::patcher {

// Key -> value, both pointers, in one array: open addressing with linear
// probing, at most three quarters full; a removal moves the entries after
// it back, so no marks of removed entries are left to skip. Main thread
// only, like the lists it indexes.
template <typename Key, typename Value>
class PointerIndex {
 public:
  Value *find(const Key *key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      if (slots_[i].key == key) return slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }
  void set(Key *key, Value *value) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow(slots_.empty() ? 16 : slots_.size() * 2);
    size_t i = home(key);
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask();
    if (!slots_[i].key) ++count_;
    slots_[i] = Slot{key, value};
  }
  void erase(const Key *key) {
    if (slots_.empty()) return;
    size_t i = home(key);
    while (slots_[i].key != key) {
      if (!slots_[i].key) return;
      i = (i + 1) & mask();
    }
    // Each entry after the gap that would not be found past it moves in.
    for (size_t j = (i + 1) & mask(); slots_[j].key; j = (j + 1) & mask()) {
      const size_t k = home(slots_[j].key);
      const bool staysPut = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (staysPut) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
    --count_;
  }
  // Room for `keys` keys in all without growing again.
  void reserve(size_t keys) {
    size_t size = slots_.empty() ? 16 : slots_.size();
    while (keys * 4 > size * 3) size *= 2;
    if (size > slots_.size()) grow(size);
  }
  void clear() {
    slots_.clear();
    count_ = 0;
    shift_ = 64;
  }
  size_t size() const { return count_; }

 private:
  struct Slot {
    Key *key = nullptr;
    Value *value = nullptr;
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(const Key *key) const {
    return (size_t)(((uint64_t)reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow(size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    shift_ = 64;
    for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    count_ = 0;
    for (const Slot &e : old)
      if (e.key) set(e.key, e.value);
  }
  std::vector<Slot> slots_;  // a power of two long, or empty
  size_t count_ = 0;
  int shift_ = 64;
};

// Item -> its element in the patcher's list. Every box and cord linked
// adds one entry, which this keeps to a store in place.
using ElementIndex = PointerIndex<t_object, t_llelem>;

// Box id -> the box linked under it (jpatcher_boxids.cpp).
struct BoxIds : PointerIndex<t_symbol, t_object> {};

}  // namespace zel::patcher
