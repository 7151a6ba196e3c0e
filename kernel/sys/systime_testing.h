// The system time's test seam. Included by tests and by systime.cpp only.
#pragma once

namespace zel::systime {

// Forgets the cached local offset, so that a test's zone change shows.
void resetLocalOffset();

}  // namespace zel::systime
