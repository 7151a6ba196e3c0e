/* The value types every part of the host API shares: result codes, integer
   widths, symbols, atoms and the object header. Plug-ins rely on these
   layouts, so their fields and order are frozen. */
#ifndef ZEL_ZEL_TYPES_H
#define ZEL_ZEL_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "zel/zel_api.h"

ZEL_BEGIN_DECLS

typedef int64_t t_atom_long;
typedef uint64_t t_atom_ulong;
typedef double t_atom_float;
typedef intptr_t t_ptr_int;
typedef uintptr_t t_ptr_uint;
typedef int64_t t_ptr_size;
typedef long t_zel_err;
typedef char **t_handle;
typedef uint32_t t_fourcc;
typedef void *(*method)(void *, ...);

/* Result codes of kernel functions. */
enum {
  KERR_NONE = 0,
  KERR_GENERIC = -1,
  KERR_BADPTR = -2,
  KERR_DUPLICATE = -3,
  KERR_OUTOFMEM = -4
};

/* Kinds of console lines. */
enum {
  postkind_post = 0,
  postkind_error = 1,
  postkind_warning = 2,
  postkind_bug = 3
};

struct object;

/* An interned name: compared by pointer, never freed. Static pre-made records
   end after s_thing; only records made by gensym carry s_next. */
typedef struct symbol {
  const char *s_name;
  struct object *s_thing;
  struct symbol *s_next;
} t_symbol;

/* Atom tags. */
enum {
  atomtype_nothing = 0,
  atomtype_long = 1,
  atomtype_float = 2,
  atomtype_sym = 3,
  atomtype_obj = 4,
  atomtype_deflong = 5,
  atomtype_deffloat = 6,
  atomtype_defsym = 7,
  atomtype_gimme = 8,
  atomtype_cant = 9,
  atomtype_semi = 10,
  atomtype_comma = 11,
  atomtype_dollar = 12,
  atomtype_dollsym = 13,
  atomtype_gimmeback = 14,
  atomtype_defer = 65,
  atomtype_usurp = 66,
  atomtype_defer_low = 67,
  atomtype_usurp_low = 68
};

typedef union word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol *w_sym;
  struct object *w_obj;
} t_word;

/* A 16-byte tagged value. */
typedef struct atom {
  short a_type;
  t_word a_w;
} t_atom;

/* The magic word of a living object; cleared when it is freed. */
#define OBJECT_MAGIC ((t_ptr_int)0x68cebd9b)

/* The header at the start of every object. Objects of a short-header class
   carry only the first two fields. */
typedef struct object {
  void *o_messlist;
  t_ptr_int o_magic;
  void *o_inlet;
  void *o_outlet;
} t_object;

ZEL_END_DECLS

#endif
