// The web views' test seam: stand-ins for the keyboard, the displays'
// scale, the choice menu, the frame block and the engine's host, an
// observer of what the bridge sends, the module's folder, and what a view
// repainted and copied. Included by tests and benchmarks and by the files
// that define these, never by other program code.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "web/CefRenderHandler.h"
#include "web/ZelCefJSBindingsBrowserProcess.h"

class CefComponentOffscreen;
class CefJuceImageRenderer;

namespace zel::web::standin {

// Whether a key is held now, in place of the keyboard's state (null: the
// keyboard).
extern bool (*keyDown)(int keyCode);
// A scale in place of the displays' (0: the displays').
extern double scale;
// Answers the list of choices in place of a menu (null: the menu).
extern int (*choose)(const CefRect &rect, const std::vector<std::string> &items, int selected);
// Makes the frame block fail.
extern void (*failBlock)(bool *fail);

}  // namespace zel::web::standin

namespace zel::web {

// A recording host in place of the engine's (null: the engine).
void setBrowserHostForTests(CefBrowserHost *(*hostFor)(ZelCefClient *client));
// Sees every message the bridge sends to a page (null: none).
void setBridgeSendObserverForTests(BridgeSendObserver observer);
// Looks for the module in this folder instead of the program's own.
void setFrameworksFolderForTests(const std::string &folder);
// Forgets availability and start-up (the module stays loaded).
void resetForTests();

}  // namespace zel::web

struct WebViewsTesting {
  // The areas the view's last paint repainted.
  static const std::vector<juce::Rectangle<int>> &repainted(const CefComponentOffscreen &view);
  // Bytes copied from frames into the renderer's image so far.
  static uint64_t bytesCopied(const CefJuceImageRenderer &renderer);
};
