// The free list's test seam: its check clock. Included by tests,
// benchmarks and ob3d_scene.cpp only.
#pragma once

extern "C" {

// Forgets when the check last ran, so a test may run it again at once.
void rvx_gl_ob3d_freelist_reset_clock(void);

}
