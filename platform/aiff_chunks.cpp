// The INST and MARK chunks of AIFF files, read from the file's own bytes
// in their published layouts. These are outside input: every count,
// length byte and pad is checked against the chunk's size.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/jsoundfile_object_internal.h"

namespace zel::platform::soundfile {
namespace {

uint32_t be32(const unsigned char *p) { return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]; }
int16_t be16(const unsigned char *p) { return (int16_t)(((unsigned)p[0] << 8) | p[1]); }

void parseInstrument(const unsigned char *p, size_t size, AiffChunks &out) {
  if (size < 20) return;
  int32_t *v = out.instrument;
  v[kBasePitch] = p[0];
  v[kDetune] = p[1];  // read unsigned
  v[kLowPitch] = p[2];
  v[kHighPitch] = p[3];
  v[kLowVelocity] = p[4];
  v[kHighVelocity] = p[5];
  v[kGain] = be16(p + 6);
  v[kSustainMode] = be16(p + 8);
  v[kSustainStart] = be16(p + 10);
  v[kSustainEnd] = be16(p + 12);
  v[kReleaseMode] = be16(p + 14);
  v[kReleaseStart] = be16(p + 16);
  v[kReleaseEnd] = be16(p + 18);
  out.hasInstrument = true;
}

// Markers up to the first that does not fit; the chunk is never overrun.
void parseMarkers(const unsigned char *p, size_t size, AiffChunks &out) {
  if (size < 2) return;
  const unsigned count = (unsigned)(uint16_t)be16(p);
  size_t at = 2;
  for (unsigned i = 0; i < count; ++i) {
    if (size - at < 7) return;
    Marker m;
    m.id = be16(p + at);
    m.position = be32(p + at + 2);
    const size_t len = p[at + 6];
    size_t name = 1 + len;
    name += name & 1;
    if (size - at - 6 < name) return;
    at += 6 + name;
    out.markers.add(m);
  }
}

}  // namespace

bool readAiffChunks(juce::InputStream &in, AiffChunks &out) {
  unsigned char head[12];
  if (in.read(head, 12) != 12) return false;
  if (std::memcmp(head, "FORM", 4) || (std::memcmp(head + 8, "AIFF", 4) && std::memcmp(head + 8, "AIFC", 4)))
    return false;
  const juce::int64 total = in.getTotalLength();
  const juce::int64 formEnd = std::min<juce::int64>(total >= 0 ? total : INT64_MAX, 8 + (juce::int64)be32(head + 4));
  std::vector<unsigned char> body;
  while (in.getPosition() + 8 <= formEnd) {
    unsigned char ch[8];
    if (in.read(ch, 8) != 8) break;
    const juce::int64 size = be32(ch + 4);
    const juce::int64 start = in.getPosition();
    if (size > formEnd - start) break;  // a chunk past the file's end
    const bool inst = !std::memcmp(ch, "INST", 4), mark = !std::memcmp(ch, "MARK", 4);
    if (inst || mark) {
      body.resize((size_t)size);
      if (size && in.read(body.data(), (int)size) != (int)size) break;
      if (inst) parseInstrument(body.data(), body.size(), out);
      else parseMarkers(body.data(), body.size(), out);
    }
    if (!in.setPosition(start + size + (size & 1))) break;
  }
  return true;
}

bool readAiffChunks(const void *data, size_t size, AiffChunks &out) {
  juce::MemoryInputStream in(data, size, false);
  return readAiffChunks(in, out);
}

}  // namespace zel::platform::soundfile
