// The outlet, link and inlet records (shared with the host layers).
#pragma once

#include "zel/host/outlet.h"
