// The window object's links to the application shell (see
// uikit_links_shell_internal.h).
#include "uikit/uikit_links_shell_internal.h"

#include "uikit/ModalEditorWindow.h"
#include "uikit/jmenu_internal.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::uikit::links {
namespace {
bool g_insideTitleSet = false;
t_symbol *g_editor = nullptr;
}  // namespace

bool insideTitleSet() { return g_insideTitleSet; }
// A plain flag, not a count: after nested raises, the first lowering clears it.
void setInsideTitleSet(bool inside) { g_insideTitleSet = inside; }

t_symbol *externalEditorPreference() {
  // A set override answers before the application is asked; setting null brings the preference
  // back.
  if (g_editor) return g_editor;
  t_object *app = ps_zel->s_thing;
  // The object and the attribute's presence are checked before the value is read.
  if (!app || object_isnogood(app) || !object_attr_get(app, ps_externaleditor)) return nullptr;
  t_symbol *editor = object_attr_getsym(app, ps_externaleditor);
  // An empty name is returned as null, so callers need only one test.
  return editor && editor->s_name[0] ? editor : nullptr;
}
void setExternalEditorPreference(t_symbol *editor) { g_editor = editor; }

bool isModalEditorWindow(juce::Component *c) { return ModalEditorWindow::isModalEditorWindow(c); }


}  // namespace zel::uikit::links
