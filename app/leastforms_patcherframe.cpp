// Least form of the magnifier: toggling is recorded.

#include "app/leastforms.h"

extern "C" void magnifier_toggle(void) { zel::app::leastforms::menuRequests().push_back("magnifier_toggle"); }
