// One stored service table: starts as the least-form table, is replaced by
// the application's, and goes back to the least form when set to null, so
// the entries never test it. Published with release and read with acquire,
// so a table swapped while another thread posts is seen whole.
#pragma once

#include <atomic>

namespace zel {

template <class Table>
class TableSlot {
 public:
  constexpr explicit TableSlot(Table *least) : least_(least), table_(least) {}

  Table *get() const { return table_.load(std::memory_order_acquire); }
  void set(Table *table) { table_.store(table ? table : least_, std::memory_order_release); }

 private:
  Table *const least_;
  std::atomic<Table *> table_;
};

}  // namespace zel
