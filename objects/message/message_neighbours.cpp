// Least forms of the neighbouring services (see message_neighbours_internal.h).

#include "objects/message/message_neighbours_internal.h"

#include <atomic>

namespace zel::message {
namespace {
std::atomic<t_binbuf *> g_presetBuffer{nullptr};
}

t_binbuf *presetCaptureBuffer() { return g_presetBuffer.load(std::memory_order_acquire); }

void setPresetCaptureBuffer(t_binbuf *buffer) { g_presetBuffer.store(buffer, std::memory_order_release); }

}  // namespace zel::message
