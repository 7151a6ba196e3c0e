// The box groups of a patcher as the tests compare them: each group's
// member ids in list order.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::test {

using GroupIds = std::vector<std::vector<std::string>>;

inline GroupIds boxGroupIds(t_object *patcher) {
  GroupIds out;
  long n = 0;
  t_atom *groups = nullptr;
  jboxgroup_groups_forpatcher(patcher, &n, &groups);
  for (long i = 0; i < n; ++i) {
    long m = 0;
    t_atom *members = nullptr;
    object_method(atom_getobj(&groups[i]), gensym("getboxes"), &m, &members);
    std::vector<std::string> ids;
    for (long k = 0; k < m; ++k) ids.push_back(jbox_get_id(static_cast<t_object *>(atom_getobj(&members[k])))->s_name);
    sysmem_freeptr(members);
    out.push_back(ids);
  }
  sysmem_freeptr(groups);
  return out;
}

}  // namespace zel::test
