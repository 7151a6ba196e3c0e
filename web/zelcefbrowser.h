// The hidden browser object that code drawing its own window embeds: made
// in "nobox" with the host object, it sends the host every frame and
// geometry question and takes the host's input.
#pragma once

#include "zel/zel.h"

extern "C" {
// Registers "zelcefbrowser" in "nobox" once.
void zelcefbrowser_initclass(void);
}

class CefRenderHandler;
class ZelCefClient;

namespace zel::web {
// The instance's render handler and client (null for another object).
CefRenderHandler *zelcefbrowserRenderHandler(t_object *instance);
ZelCefClient *zelcefbrowserClient(t_object *instance);
}  // namespace zel::web
