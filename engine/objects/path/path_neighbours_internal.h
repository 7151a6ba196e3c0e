// Least forms of what the path object needs from pieces not built yet.
#pragma once

namespace vek::pathneighbours {

// Stands for the extrusion engine's gleTextureMode: it only keeps the mode
// (bit 0x10000 set when texture coordinates are generated) until the
// extrusion engine, which would use it, is built.
inline long g_texture_mode = 0;
inline void gleTextureMode(long mode) { g_texture_mode = mode; }
inline long gleTextureModeGet() { return g_texture_mode; }

}  // namespace vek::pathneighbours
