// Calling stored methods: the generic helpers (zel::invoke, zel::asMethod)
// are shared with the host's upper layers in zel/host/method.h; the typed
// calls stay the kernel's own.
#pragma once

#include "zel/host/method.h"

// Typed calls: the converted atoms passed as 64-bit words or doubles,
// with the object first (ob_funcall) or without (funcall, constructors).
// Null and "%s: %d: unknown argument combination" for an unsupported mix.
void *ob_funcall(method f, void *x, t_symbol *s, long count, const t_atom *args);
void *funcall(method f, t_symbol *s, long count, const t_atom *args);
