// The toolkit's links to the platform layer (see platformlinks.h). Plain
// pointers: zero before any library code runs, set once at load.
#include "uikit/platformlinks.h"

namespace zel::uikit::links {
namespace {

SaveQuestion g_askToSave = nullptr;
void (*g_clearNoCancel)(void) = nullptr;
short (*g_optionKeyDown)(void) = nullptr;

}  // namespace

void setSaveQuestion(SaveQuestion ask) { g_askToSave = ask; }
short askToSave(t_object *window, const char *prompt) { return g_askToSave ? g_askToSave(window, prompt) : 0; }

void setNoCancelClear(void (*clear)(void)) { g_clearNoCancel = clear; }
void clearNoCancel() {
  if (g_clearNoCancel) g_clearNoCancel();
}

void setOptionKeyQuery(short (*down)(void)) { g_optionKeyDown = down; }
bool optionKeyDown() { return g_optionKeyDown && g_optionKeyDown() != 0; }

}  // namespace zel::uikit::links
