// White-box view of the global mouse poller for tests.
#pragma once

namespace zel::uikit::globalmouse {

// The poller, while at least one listener is registered; null otherwise.
const void *instance();

}  // namespace zel::uikit::globalmouse
