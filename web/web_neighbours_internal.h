// The least forms of what the browser layer reaches of parts not built yet:
// the application's unit-test flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

// Set while the application runs in its unit-test mode.
extern bool g_zelapp_unittest;
