// The outlet switch the application's preferences set (never included by
// plug-ins or by zel/zel.h).
#pragma once

namespace zel::outlet {

// The event-probing switch (g_outlet_cache), set from the preference.
void setEventProbing(bool on);

}  // namespace zel::outlet
