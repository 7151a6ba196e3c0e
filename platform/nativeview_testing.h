// The native view's test seam. Included by tests and by nativeview.cpp only.
#pragma once

namespace zel::platform::nativeview {

// The view's count of references.
int references(void *view);
// The views alive now.
int live();

}  // namespace zel::platform::nativeview
