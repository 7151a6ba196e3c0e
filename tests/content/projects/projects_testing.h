// What tests read of projects from outside: the names of the open projects
// (the list bound to "##currently_open_projects##") and closing them all.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::test {

inline t_linklist *openProjectList() {
  return reinterpret_cast<t_linklist *>(gensym("##currently_open_projects##")->s_thing);
}

inline std::vector<std::string> openProjectNames() {
  std::vector<std::string> out;
  t_linklist *list = openProjectList();
  for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
    out.push_back(object_attr_getsym(linklist_getindex(list, static_cast<long>(i)), gensym("name"))->s_name);
  return out;
}

inline void closeOpenProjects() {
  for (int guard = 0; guard < 1000; ++guard) {
    t_linklist *list = openProjectList();
    if (!list || linklist_getsize(list) == 0) break;
    object_free(linklist_getindex(list, 0));
  }
}

}  // namespace zel::test
