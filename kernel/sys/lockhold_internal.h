// The kernel's scoped lock holds, shared with the host's upper layers.
#pragma once

#include "zel/host/lockhold.h"
