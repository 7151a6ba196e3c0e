// Least forms of the neighbouring services (see message_neighbours_internal.h).

#include "objects/message/message_neighbours_internal.h"

#include <atomic>

#include "zel/object.h"

namespace zel::message {
namespace {
std::atomic<t_binbuf *> g_presetBuffer{nullptr};
}

t_binbuf *presetCaptureBuffer() { return g_presetBuffer.load(std::memory_order_acquire); }

void setPresetCaptureBuffer(t_binbuf *buffer) { g_presetBuffer.store(buffer, std::memory_order_release); }

}  // namespace zel::message

namespace zel::message {

t_object *findRegisteredValueRetain(t_symbol *, t_symbol *) { return nullptr; }

void releaseRegisteredValue(t_object *value) {
  if (value) object_release(value);
}

void postRegisteredValue(t_object *, t_symbol *, t_object *, long) {}

std::string registeredValueText(t_symbol *, t_object *) { return std::string(); }

}  // namespace zel::message
