// Console posting entry points. Each formats its line on the stack, cut at
// 2047 characters, and hands it with its kind, its source object and the
// flags 7 to the main service table's object_poststring; the console adds
// the source's name, so no prefix is built here. Nothing is kept between
// calls and nothing is allocated, so any thread may post.

#include "zel/post.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "kernel/core/object_method_internal.h"
#include "kernel/core/post_internal.h"
#include "zel/defer.h"
#include "zel/object.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::kPostLineBytes;
using zel::kPostLineFlags;

// The buffer ends with a terminator also when formatting fails; a failed
// line is posted empty rather than with whatever the formatter left behind.
void post_line(t_object *x, long kind, const char *fmt, va_list args) {
  char line[kPostLineBytes];
  if (std::vsnprintf(line, sizeof line, fmt, args) < 0) line[0] = '\0';
  zelcore_object_poststring(x, kind, kPostLineFlags, line);
}

// The text postatom shows for one atom; empty for atoms that have none.
void atom_text(const t_atom *ap, char *text, size_t size) {
  text[0] = '\0';
  switch (ap->a_type) {
    case atomtype_long:
      std::snprintf(text, size, "%" PRId64 " ", static_cast<int64_t>(ap->a_w.w_long));
      break;
    case atomtype_float:
      std::snprintf(text, size, "%f ", ap->a_w.w_float);
      break;
    case atomtype_sym:
      std::snprintf(text, size, "%s ", ap->a_w.w_sym ? ap->a_w.w_sym->s_name : "");
      break;
    case atomtype_obj: {
      auto *o = static_cast<t_object *>(ap->a_w.w_obj);
      t_symbol *name = o && !object_isnogood(o) ? object_classname(o) : nullptr;
      std::snprintf(text, size, "%s ", name ? name->s_name : "");
      break;
    }
    case atomtype_dollar:
      std::snprintf(text, size, "$%" PRId64 " ", static_cast<int64_t>(ap->a_w.w_long));
      break;
    case atomtype_dollsym:
      std::snprintf(text, size, "$%s", ap->a_w.w_sym ? ap->a_w.w_sym->s_name : "");
      break;
    default:
      break;
  }
}

}  // namespace

void object_post_va(t_object *x, long kind, const char *fmt, va_list args) {
  post_line(x, kind, fmt, args);
}

void post_dosym(t_object *x, t_symbol *s, long, t_atom *) {
  zelcore_object_poststring(x, postkind_post, kPostLineFlags, s ? s->s_name : "");
}

void error_dosym(t_object *x, t_symbol *s, long, t_atom *) {
  zelcore_object_poststring(x, postkind_error, kPostLineFlags, s ? s->s_name : "");
}

void post_sym(t_object *x, t_symbol *s) { defer_medium(x, zel::asMethod(post_dosym), s, 0, nullptr); }

void error_sym(t_object *x, t_symbol *s) { defer_medium(x, zel::asMethod(error_dosym), s, 0, nullptr); }

void post(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(nullptr, postkind_post, fmt, args);
  va_end(args);
}

void error(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(nullptr, postkind_error, fmt, args);
  va_end(args);
}

void warn(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(nullptr, postkind_warning, fmt, args);
  va_end(args);
}

void bug(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(nullptr, postkind_bug, fmt, args);
  va_end(args);
}

void object_post(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(x, postkind_post, fmt, args);
  va_end(args);
}

void object_error(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(x, postkind_error, fmt, args);
  va_end(args);
}

void object_warn(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(x, postkind_warning, fmt, args);
  va_end(args);
}

void object_bug(t_object *x, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  post_line(x, postkind_bug, fmt, args);
  va_end(args);
}

void poststring(const char *text) { post("%s", text); }

void xsetpost() { post("\n"); }

void postatom(const t_atom *ap) {
  char text[kPostLineBytes];
  atom_text(ap, text, sizeof text);
  if (text[0]) post("%s", text);
}
