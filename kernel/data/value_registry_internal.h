// The value registries' reduced copies, shared with the value objects.
#pragma once

#include "zel/host/values.h"
