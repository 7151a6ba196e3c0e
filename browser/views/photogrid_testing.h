// The photo grid's test seam. Included by tests and by photogrid.cpp only.
#pragma once

// Files read for thumbnails since the program started.
long photogrid2_filereads();
