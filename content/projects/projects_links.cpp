// The "#CX" evaluation the collectors share.

#include "content/projects/projects_links_internal.h"
#include "zel/host/symbols.h"

namespace zel::projects::links {

void evalFileUsage(t_binbuf *list, t_object *collector) {
  if (!list) return;
  t_symbol *cx = ps_pound_CX;
  t_object *previous = cx->s_thing;
  cx->s_thing = collector;
  binbuf_eval(list, 0, nullptr, nullptr);
  cx->s_thing = previous;
}

}  // namespace zel::projects::links
