// The global mouse poller's test seam: a white-box view for tests. Included
// by tests and by globalmouse.cpp only.
#pragma once

namespace zel::uikit::globalmouse {

// The poller, while at least one listener is registered; null otherwise.
const void *instance();

}  // namespace zel::uikit::globalmouse
