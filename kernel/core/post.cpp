// Console posting entry points: every line goes to the console, formatted
// into a 2048-byte buffer with no prefix added.

#include "zel/post.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kLineBytes = 2048;

void emit(int kind, t_object *, const char *fmt, va_list ap) {
  char line[kLineBytes];
  std::vsnprintf(line, sizeof line, fmt, ap);
  std::fprintf(kind == postkind_post ? stdout : stderr, "%s\n", line);
}

}  // namespace

#define ZEL_POST_BODY(kind, obj)  \
  va_list ap;                     \
  va_start(ap, fmt);              \
  emit(kind, obj, fmt, ap);       \
  va_end(ap)

extern "C" {
void post(const char *fmt, ...) { ZEL_POST_BODY(postkind_post, nullptr); }
void error(const char *fmt, ...) { ZEL_POST_BODY(postkind_error, nullptr); }
void warn(const char *fmt, ...) { ZEL_POST_BODY(postkind_warning, nullptr); }
void object_post(t_object *x, const char *fmt, ...) { ZEL_POST_BODY(postkind_post, x); }
void object_error(t_object *x, const char *fmt, ...) { ZEL_POST_BODY(postkind_error, x); }
void object_warn(t_object *x, const char *fmt, ...) { ZEL_POST_BODY(postkind_warning, x); }
}
