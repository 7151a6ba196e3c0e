// A growable array of plain values (glyph pointers, points, texture names):
// no capacity until the first insertion, then 256, doubling when full.
#pragma once

#include <cstddef>

namespace vek {

// Elements are assigned into a new[] array, so T needs a default constructor and copy assignment.
// Copying the vector is disabled because two owners would delete items_ twice.
template <typename T>
class FTVector {
 public:
  FTVector() = default;
  ~FTVector() { delete[] items_; }
  FTVector(const FTVector &) = delete;
  FTVector &operator=(const FTVector &) = delete;

  size_t capacity() const { return capacity_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](size_t i) { return items_[i]; }
  const T &operator[](size_t i) const { return items_[i]; }
  T *begin() { return items_; }
  T *end() { return items_ + size_; }

  void push_back(const T &value) {
    if (size_ == capacity_) expand(capacity_ ? capacity_ * 2 : kFirstCapacity);
    items_[size_++] = value;
  }
  // Gives back the storage too, so the next push_back allocates afresh and pointers taken from
  // begin() are dead.
  void clear() {
    delete[] items_;
    items_ = nullptr;
    size_ = capacity_ = 0;
  }
  // Allocates exactly n, and doubling goes on from there: reserve(100) and then 101 insertions end
  // at 200 slots, not 256.
  void reserve(size_t n) {
    if (n > capacity_) expand(n);
  }

 private:
  static constexpr size_t kFirstCapacity = 256;
  void expand(size_t capacity) {
    T *items = new T[capacity];
    for (size_t i = 0; i < size_; ++i) items[i] = items_[i];
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
  }

  size_t capacity_ = 0, size_ = 0;
  T *items_ = nullptr;
};

}  // namespace vek
