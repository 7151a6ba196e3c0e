// The process-wide table of class-registration hooks, by class name. It is
// made on first use, by whichever side comes first: the application fills
// it from static initialisers, before the kernel runs any hook.

#include <map>
#include <string>
#include <vector>

#include "zel/class_registration.h"

namespace {

std::map<std::string, std::vector<t_class_registration_hook>> &hooks() {
  static std::map<std::string, std::vector<t_class_registration_hook>> table;
  return table;
}

}  // namespace

extern "C" {

void register_class_registration_hook(const char *name, t_class_registration_hook hook) {
  if (!name || !hook) return;
  hooks()[name].push_back(hook);
}

void run_class_registration(t_class *c) {
  if (c && c->name) run_class_registration_with_name(c, c->name->s_name);
}

void run_class_registration_with_name(t_class *c, const char *name) {
  if (!c || !name) return;
  auto found = hooks().find(name);
  if (found == hooks().end()) return;
  // By index: a hook that adds hooks must not invalidate the walk.
  const auto &list = found->second;
  for (size_t i = 0; i < list.size(); ++i) list[i](c);
}

}  // extern "C"
