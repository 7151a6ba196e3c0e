// Plug-in bundles on disk; shared with the application, which loads its
// audio framework as a bundle.
#pragma once

#include "zel/host/bundle.h"
