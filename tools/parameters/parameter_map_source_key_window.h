// The parameter mapping's hooks that need the toolkit.
#pragma once

#include "zel/class.h"

// Adds "setreadablename" to the key source class (its registration hook).
void parameter_map_source_key_register_window(t_class *c);
