#include <cstddef>

#include "app/leastforms.h"
#include "zel/host/symbols.h"

// Least forms of the text editor: "jed" objects carry a title and show no
// window; the open dialog is recorded.
namespace {
struct t_jedstandin {
  t_object ob;
  t_symbol *title;
};
t_class *g_jedClass = nullptr;
}  // namespace

namespace zel::app::leastforms {
std::vector<t_object *> &editorsMade() {
  static std::vector<t_object *> made;
  return made;
}
}  // namespace zel::app::leastforms

extern "C" {

t_object *jed_new(void) {
  if (!g_jedClass) {
    t_class *c = class_new("jed", nullptr, nullptr, sizeof(t_jedstandin), nullptr, 0);
    class_addattr(c, attr_offset_new("title", ps_symbol, 0, nullptr, nullptr, offsetof(t_jedstandin, title)));
    class_register(ps_nobox, c);
    g_jedClass = c;
  }
  auto *x = static_cast<t_jedstandin *>(object_alloc(g_jedClass));
  if (!x) return nullptr;
  x->title = ps_;
  zel::app::leastforms::editorsMade().push_back(&x->ob);
  return &x->ob;
}

void jed_open(void) { zel::app::leastforms::menuRequests().push_back("jed_open"); }

}  // extern "C"
