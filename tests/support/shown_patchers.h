// Records the patchers shown while it lives. Every show puts its patcher in
// the workspace through the patcher table; this table hears that call and
// hands it on to the table it replaced. Its other operations are Table's,
// so a test installs the kind of table it runs under.
#pragma once

#include <algorithm>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "zel/service_tables.h"

namespace zel::test {

template <class Table = zel::DefaultJpatcherInterface>
class ShownPatchers : public Table {
 public:
  ShownPatchers() : previous_(zel::get_jpatcher_interface()) { set_jpatcher_interface(this); }
  ~ShownPatchers() { set_jpatcher_interface(previous_); }
  ShownPatchers(const ShownPatchers &) = delete;
  ShownPatchers &operator=(const ShownPatchers &) = delete;

  void jpatcher_workspace_add(t_object *patcher) override {
    shown_.push_back(patcher);
    if (previous_) previous_->jpatcher_workspace_add(patcher);
  }

  long count() const { return (long)shown_.size(); }
  long count(t_object *patcher) const { return (long)std::count(shown_.begin(), shown_.end(), patcher); }
  const std::vector<t_object *> &shown() const { return shown_; }
  void clear() { shown_.clear(); }

 private:
  interface_jpatcher *previous_;
  std::vector<t_object *> shown_;
};

}  // namespace zel::test
