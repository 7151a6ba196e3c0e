// The "opened" object: keeps the full path, name and type of the last file
// handed to the application that nothing else opened, and reports them on
// bang (and once from the main queue each time it takes a file). Its only
// instance is made when the first file is offered.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/fileformat.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/oldstyle.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// Offers each file given to opened_load to a linked list of objects. Those whose filter accepts
// the type record the file in take, which also sets a queue element that reports later through
// opened_bang. If the list is empty, opened_load first makes an object that accepts every type.
// The list is shared state: makeOpened adds to its head and opened_free unlinks.
struct t_opened {
  t_object ob;
  void *pathOut;
  void *nameOut;
  void *typeOut;
  t_qelem *qelem;
  t_fourcc filter;
  t_symbol *toOpen;
  t_symbol *name;
  t_symbol *fullPath;
  t_symbol *type;
  t_opened *next;
};

t_messlist *g_openedClass = nullptr;
t_opened *g_list = nullptr;  // newest first

t_opened *oldest() {
  t_opened *at = g_list;
  while (at && at->next) at = at->next;
  return at;
}

// Whichever object gets the bang, the record sent is that of the oldest one, through the outlets
// of the object banged. Values go out right to left, so the path name comes last, when type and
// name have already been delivered.
void opened_bang(t_opened *x) {
  t_opened *from = oldest();
  if (!from) return;
  auto out = [](void *outlet, t_symbol *value) {
    t_atom a;
    // A field that is still null goes out as ps_.
    atom_setsym(&a, value ? value : ps_);
    outlet_anything(outlet, ps_symbol, 1, &a);
  };
  out(x->typeOut, from->type);
  out(x->nameOut, from->name);
  out(x->pathOut, from->fullPath);
}

void opened_assist(t_opened *, void *, long io, long index, char *text) {
  static const char *const kOutlets[] = {" Pathname", " Filename", " Four-character Type Code"};
  if (io == 1)
    std::snprintf(text, 512, "%s", " bang Reports Opened Filename and Type");
  else if (index >= 0 && index < 3)
    std::snprintf(text, 512, "%s", kOutlets[index]);
}

void opened_free(t_opened *x) {
  // Walking the links rather than the objects treats the head like any other: with C, B, A in the
  // list, freeing B makes C point to A.
  for (t_opened **at = &g_list; *at; at = &(*at)->next) {
    if (*at != x) continue;
    *at = x->next;
    break;
  }
  // Freed with the object, so that a report still waiting cannot run on it afterwards.
  if (x->qelem) qelem_free(x->qelem);
  x->qelem = nullptr;
}

void defineClass() {
  c_new(ps_opened, asMethod(opened_free), sizeof(t_opened), 0, 0);
  c_addmess(asMethod(opened_bang), ps_bang, 0);
  c_addmess(asMethod(opened_assist), ps_assist, atomtype_cant, 0);
}

t_opened *makeOpened(t_fourcc filter, t_symbol *toOpen) {
  // The class is set up for the first object only. If installing leaves the pointer null, the next
  // call tries again.
  if (!g_openedClass) {
    c_setup(nullptr, nullptr, 0, nullptr);
    defineClass();
    c_install(&g_openedClass);
  }
  auto *x = g_openedClass ? static_cast<t_opened *>(c_newobject(g_openedClass)) : nullptr;
  if (!x) return nullptr;
  // Outlets are made right to left.
  x->typeOut = outlet_new(x, nullptr);
  x->nameOut = outlet_new(x, nullptr);
  x->pathOut = outlet_new(x, nullptr);
  // The queued report and a bang run the same function.
  x->qelem = qelem_new(x, asMethod(opened_bang));
  x->filter = filter;
  x->toOpen = toOpen;
  x->next = g_list;
  g_list = x;
  return x;
}

void take(t_opened *x, const char *name, short path, t_fourcc type) {
  char full[MAX_PATH_CHARS];
  x->name = gensym(name);
  // path_topathname checks that the file exists, so a file that cannot be found gets ps_ as its
  // path but is still recorded.
  x->fullPath = path_topathname(path, name, full) == 0 ? gensym(full) : ps_;
  char code[5];
  fileformat_typetostring(type, code);
  x->type = gensym(code);
  if (x->toOpen && x->toOpen != ps_) {
    // The search gets a local copy, which keeps the symbol's shared text out of its reach.
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", x->toOpen->s_name);
    const t_fourcc types[] = {zel::files::fourcc("zelb"), zel::files::fourcc("TEXT")};
    short where = 0;
    t_fourcc found = 0;
    if (locatefile_extended(file, &where, &found, types, 2) != 0) {
      // A failure here is only posted. The record is already made and the report below still goes
      // out.
      object_error(&x->ob, "can't open %s", x->toOpen->s_name);
    } else if (void *made = fileload(file, where)) {
      if (zel::files::loader::hasMethod(made, ps_front)) object_method(made, ps_front);
    }
  }
  // The report reads the record when the queue runs, so a file taken before then replaces the
  // earlier one.
  if (x->qelem) qelem_set(x->qelem);
}

}  // namespace

namespace zel::files::opened {

t_object *newest() { return g_list ? &g_list->ob : nullptr; }

void resetForTests() {
  while (g_list) freeobject(&g_list->ob);
}

}  // namespace zel::files::opened

extern "C" {

void *opened_new(t_symbol *filter, t_symbol *toopen) {
  // A filter of other than four characters takes every type.
  t_fourcc type = zel::files::fourcc("----");
  if (filter && std::strlen(filter->s_name) == 4) {
    const auto *c = reinterpret_cast<const unsigned char *>(filter->s_name);
    // The first character lands in the top byte: "TEXT" becomes 0x54455854. Reading through
    // unsigned char keeps bytes above 127 from being sign-extended.
    type = (t_fourcc)c[0] << 24 | (t_fourcc)c[1] << 16 | (t_fourcc)c[2] << 8 | (t_fourcc)c[3];
  }
  return makeOpened(type, toopen ? toopen : ps_);
}

long opened_load(const char *name, short path, t_fourcc type) {
  if (!name) return 0;
  const t_fourcc any = zel::files::fourcc("----");
  // The fallback is made only for an empty list. If the one object there has the filter "TEXT", a
  // file of another type is refused and the result is 0.
  if (!g_list && !makeOpened(any, ps_)) return 0;
  long took = 0;
  for (t_opened *x = g_list; x;) {
    t_opened *next = x->next;
    if (x->filter == type || x->filter == any) {
      take(x, name, path, type);
      took = 1;
    }
    x = next;
  }
  return took;
}

}  // extern "C"
