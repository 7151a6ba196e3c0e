// The atom array record, shared with the array objects.
#pragma once

#include "zel/host/atomarray.h"
