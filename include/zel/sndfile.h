/* The basic facts of a sound file, read through the platform's sound-file
   wrapper "jsoundfile". */
#ifndef ZEL_SNDFILE_H
#define ZEL_SNDFILE_H

#include <stdint.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _sndfileinfo {
  int32_t sr;               /* sample rate */
  int64_t datasize;         /* frames x channels x bytes per sample */
  int64_t bytespersample;   /* bits per sample / 8 */
  t_fourcc filetype;
  int32_t reserved1;        /* 0 */
  int32_t reserved2;        /* left as it was */
  char name[128];           /* at most 127 characters kept */
  int32_t reserved3;        /* 0 */
  int32_t channelcount;
  int64_t framecount;       /* datasize / framesize, 0 when framesize is 0 */
  int64_t reserved4[2];     /* 0 */
  int64_t framesize;        /* channels x bytes per sample */
  int64_t reserved5;        /* 0 */
} t_sndfileinfo;

/* Fills info with the facts of the file name in the folder path; a type
   of 0 is looked up first. 0, or the look-up's or the wrapper's error code
   with info left as it was; -1, posted with the file's name, for a header
   whose channel count (above 32767) or sample size (above 64 bits) no
   file can have. */
ZEL_API short sndfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info);
/* Writing a header is not supported: -1. */
ZEL_API short sndfile_writeheader(const char *name, short path, t_fourcc type, t_sndfileinfo *info);

ZEL_END_DECLS

#endif
