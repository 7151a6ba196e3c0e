// Least form of the unit-test flag.

#include "web/web_neighbours_internal.h"

bool g_zelapp_unittest = false;
