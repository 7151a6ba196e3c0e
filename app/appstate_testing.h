// The application's test seam: what tests put back to stand in a new run,
// and the jargon dictionary as read. Included by tests and by the files
// that define these, never by other program code.
#pragma once

#include "zel/zel.h"

namespace zel::app::translation {
// Back to before start-up: no table, no list, English.
void resetForTests();
}  // namespace zel::app::translation

namespace zel::app::neighbours {
// Forgets what the preference stand-ins keep.
void resetPreferenceNeighbours();
}  // namespace zel::app::neighbours

namespace zel::app {
// Forgets the overdrive's locks and state.
void resetOverdrive();
}  // namespace zel::app

namespace zel::app::environment {
// The jargon dictionary, or null.
t_dictionary *jargonDictionary();
}  // namespace zel::app::environment

namespace zel::app::prefs {
// The scan state, the template default name and the other values the
// application's preference files hold go back to how a new run starts.
void resetState();
// Forgets the typing history without writing it.
void resetUserHistory();
}  // namespace zel::app::prefs
