// Reads arbitrary bytes as an AIFF file's instrument and marker chunks.
// Nothing may read outside the bytes; what is found must be what fits: no
// more markers than a MARK chunk of the bytes' size can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/jsoundfile_object_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zel::platform::soundfile::AiffChunks chunks;
  const bool ok = zel::platform::soundfile::readAiffChunks(data, size, chunks);
  // A marker takes at least 8 bytes (id, position, name length, padding).
  if (ok && (size_t)chunks.markers.size() * 8 > size) std::abort();
  if (!ok && (chunks.hasInstrument || !chunks.markers.isEmpty())) std::abort();
  return 0;
}
