// The path object's seam for tests.
#pragma once

#include "zel/zel.h"

extern "C" {

// The class name the constructor makes its evaluator from ("rvx_path");
// tests change it to see what a missing class does.
void rvx_gl_path_set_evaluator_class(t_symbol *name);

}  // extern "C"
