// The box record's state bits and redraw levels, for the patcher library
// (patcher/ and its tests) alone; the rest of the program goes through
// zel/host/patcher_access.h. Never included by plug-ins. Main thread only.
#pragma once

#include "zel/class.h"
#include "zel/host/object.h"
#include "zel/host/patcher_access.h"
#include "zel/jbox.h"
#include "zel/object.h"

namespace zel::patcher {

// State bits.
constexpr char kStateReady = 1;
constexpr char kStateLayoutDeferred = 2;
constexpr char kStateRevalidating = 4;

// Redraw levels.
constexpr char kRedrawContents = 1;
constexpr char kRedrawBox = 2;

using Box = t_jbox;

}  // namespace zel::patcher
