// The file object "obfile" inside the kernel: its registration.
#pragma once

// Registers the class "obfile" in "nobox"; later calls do nothing.
void obfile_init();
