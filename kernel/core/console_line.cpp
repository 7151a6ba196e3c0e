// The least console's line (see console_internal.h). The name is looked up
// once per line from the source's header and methods; nothing is kept
// between lines and nothing is allocated, so any thread may post.

#include "kernel/core/console_internal.h"

#include <cstdio>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/zellogger_internal.h"
#include "zel/error_relay.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/zellogger.h"

namespace zel {

namespace {

const char *kind_label(long kind) {
  switch (kind) {
    case postkind_error:
      return "error: ";
    case postkind_warning:
      return "warning: ";
    case postkind_bug:
      return "bug: ";
    default:
      return "";
  }
}

bool has_text(const t_symbol *s) { return s && s->s_name && s->s_name[0]; }

}  // namespace

long console_loglevel(long kind) {
  switch (kind) {
    case postkind_error:
    case postkind_bug:
      return 4;
    case postkind_warning:
      return 3;
    default:
      return 2;
  }
}

// One line per call, in one write, so lines from several threads never mix;
// the line's own trailing newline (if any) is not doubled.
void console_writestderr(long kind, const t_symbol *name, const char *text) {
  size_t length = std::strlen(text);
  if (length && text[length - 1] == '\n') --length;
  const int shown = static_cast<int>(length);
  if (name)
    std::fprintf(stderr, "%s%s: %.*s\n", kind_label(kind), name->s_name, shown, text);
  else
    std::fprintf(stderr, "%s%.*s\n", kind_label(kind), shown, text);
}

void console_writeline(long kind, const t_symbol *name, const char *text) {
  console_writestderr(kind, name, text);
  // The log mirrors the console's text: posts at info, warnings at warn,
  // errors at error.
  size_t length = std::strlen(text);
  if (length && text[length - 1] == '\n') --length;
  if (!logging::writesToStandardError())
    zellogger_log(nullptr, console_loglevel(kind), "%.*s", static_cast<int>(length), text);
}

t_symbol *console_postname(t_object *x) {
  if (!atom_objectisliving(x) || !x->o_messlist) return nullptr;
  // Only the untyped question: a post listener's typed "postname" takes
  // the relayed atoms instead.
  t_messlist *m = object_mess(x, ps_postname);
  if (m && m->function && m->argtypes[0] == atomtype_cant) {
    auto *name = reinterpret_cast<t_symbol *(*)(t_object *)>(m->function)(x);
    if (has_text(name)) return name;
  }
  t_symbol *cls = object_classname(x);
  if (cls == ps_jpatcher) return ps_patcher;
  return has_text(cls) ? cls : nullptr;
}

namespace {

void relay(t_object *x, t_symbol *name, long kind, const char *text) {
  t_object *source = name ? x : nullptr;
  if (kind == postkind_error)
    error_dispatch(source, name, text);
  else if (kind == postkind_post)
    post_dispatch(source, name, text);
}

}  // namespace

void console_postline(t_object *x, long kind, const char *text) {
  if (!text) text = "";
  t_symbol *name = console_postname(x);
  console_writeline(kind, name, text);
  relay(x, name, kind, text);
}

void console_relay(t_object *x, long kind, const char *text) {
  relay(x, console_postname(x), kind, text ? text : "");
}

}  // namespace zel
