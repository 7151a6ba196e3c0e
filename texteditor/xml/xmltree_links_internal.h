// What the XML tree takes from other subsystems, built but reached otherwise
// than the tree's description has it; no least forms. The character-set
// converter is the kernel's t_charset_converter with its functions
// (zel/charset.h), not an object made by class name and sent "convert"; the
// dialogs are reached through the kernel's dialog service table
// (zel/interface.h).
#pragma once

#include "zel/charset.h"
#include "zel/interface.h"
