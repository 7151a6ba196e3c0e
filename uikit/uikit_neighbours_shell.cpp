// Least forms of the shell's menus and preferences, the
// modal text editor.
#include "uikit/uikit_neighbours_shell_internal.h"

#include "uikit/ModalEditorWindow.h"
#include "uikit/jmenu_internal.h"
#include "zel/host/symbols.h"

namespace zel::uikit::neighbours {
namespace {
bool g_insideTitleSet = false;
t_symbol *g_editor = nullptr;
}  // namespace

bool insideTitleSet() { return g_insideTitleSet; }
void setInsideTitleSet(bool inside) { g_insideTitleSet = inside; }

t_symbol *externalEditorPreference() { return g_editor; }
void setExternalEditorPreference(t_symbol *editor) { g_editor = editor; }

bool isModalEditorWindow(juce::Component *c) { return ModalEditorWindow::isModalEditorWindow(c); }


}  // namespace zel::uikit::neighbours
