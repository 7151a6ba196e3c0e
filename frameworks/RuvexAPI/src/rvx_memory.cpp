// Memory calls over the kernel's blocks.
#include "rvx_internal.h"
#include "zel/sysmem.h"

extern "C" {

// A size of 0 gives null, which rvx_freebytes accepts. The size passed there should match the one
// requested here; blocks from rvx_newptr go back through rvx_disposeptr.
void *rvx_getbytes(t_ptr_size size) { return size > 0 ? getbytes(size) : nullptr; }

void rvx_freebytes(void *ptr, t_ptr_size size) {
  if (ptr) freebytes(ptr, size);
}

void *rvx_newptr(t_ptr_size size) { return size > 0 ? sysmem_newptr(size) : nullptr; }

void rvx_disposeptr(void *ptr) {
  if (ptr) sysmem_freeptr(ptr);
}

void rvx_copy_bytes(const void *src, void *dst, t_ptr_size count) {
  if (src && dst && count > 0) sysmem_copyptr(src, dst, count);
}

}  // extern "C"
