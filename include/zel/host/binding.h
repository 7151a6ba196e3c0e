// A symbol's bound object for the length of a scope: the host's upper
// layers bind "#P", "#B", "#D" and their kin around the making of a box and
// put the old binding back when the scope ends, however it ends.
#pragma once

#include "zel/symbol.h"
#include "zel/zel_types.h"

namespace zel {

class Binding {
 public:
  Binding(t_symbol *s, t_object *value) : s_(s), was_(s->s_thing) { s_->s_thing = value; }
  Binding(const char *name, t_object *value) : Binding(gensym(name), value) {}
  ~Binding() { s_->s_thing = was_; }
  Binding(const Binding &) = delete;
  Binding &operator=(const Binding &) = delete;

 private:
  t_symbol *s_;
  t_object *was_;
};

}  // namespace zel
