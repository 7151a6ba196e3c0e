/* Export and linkage markers of the host API.
   Every exported function is C, unmangled and visible; everything else in
   libzel is hidden. */
#ifndef ZEL_ZEL_API_H
#define ZEL_ZEL_API_H

#define ZEL_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define ZEL_BEGIN_DECLS extern "C" {
#define ZEL_END_DECLS }
#else
#define ZEL_BEGIN_DECLS
#define ZEL_END_DECLS
#endif

#endif
