// The hook through which the colour panel hears of a canvas's selection
// changes (the canvas cannot reach the tools), which the canvas offers the
// rest of the program but not plug-ins (never included by plug-ins or by
// zel/zel.h). Main thread only.
#pragma once

class PatcherComponent;

namespace zel::patcherview::links {
// The colour panel hears of selection changes through the hook its class
// set-up installs.
void set_colorpanel_selection_hook(void (*hook)(PatcherComponent *canvas));
}  // namespace zel::patcherview::links
