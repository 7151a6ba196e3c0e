// Least forms of what the message objects need from parts not built yet.
// Presets: until the preset object exists, no preset capture buffer is ever
// set, so objects that add a preset entry add nothing.
#pragma once

#include "zel/binbuf.h"

namespace zel::message {

// The message list a preset being stored collects entries into, or null
// while no preset is being stored.
t_binbuf *presetCaptureBuffer();
// Sets (null clears) the buffer; the preset object's store does this.
void setPresetCaptureBuffer(t_binbuf *buffer);

}  // namespace zel::message
