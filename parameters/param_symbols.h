// The parameter names the record's code does not compare itself, interned
// once by parameter_init (the compared ones are the constants of
// zel/host/symbols.h).
#pragma once

namespace zel::parameters {

// Interns the names of the later parts and the translated menu names; once.
void param_symbols_init();

}  // namespace zel::parameters
