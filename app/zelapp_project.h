// The kernel's project table: the five operations the kernel asks of
// projects, answered by content/projects.
#pragma once

#include "kernel/core/interfaces.h"

class zelapp_project final : public interface_project {
 public:
  short project_getdefaultpotentialvol(bool device) override;
  short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type,
                                  const t_fourcc *typelist, long count, long flags) override;
  t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) override;
  t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) override;
  short project_getpackagepath(const char *name) override;
};
