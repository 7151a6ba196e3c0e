/* Semantic versions: major.minor.patch, an optional prerelease after "-"
   and optional metadata after "+". Parsing sets only the numbers the text
   holds, so callers start from a zeroed record; the two texts belong to the
   record and go back with semver_free. No state; safe on any thread. */
#ifndef ZEL_SEMVER_H
#define ZEL_SEMVER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct semver {
  int32_t major;
  int32_t minor;
  int32_t patch;
  char *metadata;   /* owned, null when none */
  char *prerelease; /* owned, null when none */
} t_semver;

/* 1 when the text is under 256 characters of ASCII letters, digits, "+",
   "-" and "."; else 0. */
ZEL_API int semver_is_valid(const char *text);
/* 0, or -1 for invalid text (nothing allocated), no memory or a bad number
   (the texts found stay set). */
ZEL_API int semver_parse(const char *text, t_semver *version);
/* The numeric core alone (no "-" or "+" parts): 0 or -1; 0 for null. */
ZEL_API int semver_parse_version(const char *text, t_semver *version);
/* 1, 0 or -1 as x is greater, equal or lower; metadata takes no part. */
ZEL_API int semver_compare(t_semver x, t_semver y);
ZEL_API int semver_compare_prerelease(t_semver x, t_semver y);
/* 1 when x is at least y. */
ZEL_API int semver_gte(t_semver x, t_semver y);
/* Frees both texts and nulls them. */
ZEL_API void semver_free(t_semver *version);

ZEL_END_DECLS

#endif
