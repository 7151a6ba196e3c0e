// File-usage lists: messages to "#CX" naming the files and folders an
// object needs, appended for the collector to evaluate later.

#include "zel/fileusage.h"

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/class.h"
#include "zel/locatefile.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

// Characters without the closing zero, hence the + 1 where the name is copied.
constexpr long kMaxLocatedName = 511;

// Collects one message and adds it to the list on append. The six atoms are exactly what "addfile"
// takes: the receiver and selector set by the constructor, three arguments and the closing
// semicolon. Nothing checks the bound, so a message with a fourth argument needs a larger array.
struct Message {
  t_atom atoms[6];
  short count = 0;

  Message(t_binbuf *list, const char *selector) : list(list) {
    sym(ps_pound_CX);
    sym(gensym(selector));
  }
  Message &sym(t_symbol *s) {
    atom_setsym(&atoms[count++], s);
    return *this;
  }
  Message &sym(const char *s) { return sym(gensym(s)); }
  Message &number(t_atom_long n) {
    atom_setlong(&atoms[count++], n);
    return *this;
  }
  // Stored as given: binbuf_insert would turn names such as "#1 take.wav"
  // into argument placeholders.
  void append() {
    // The semicolon goes in after the last argument without raising count, which is why count + 1
    // atoms are handed over.
    atoms[count].a_type = atomtype_semi;
    atoms[count].a_w.w_long = 0;
    binbuf_insq(list, (short)(count + 1), atoms, 1, 0);
  }

  t_binbuf *list;
};

// Calls x's "fileusage" method with the list; false when it has none.
bool ask(t_object *x, t_binbuf *list) {
  method m = zgetfn(x, ps_fileusage);
  // zgetfn posts about a corrupt object and hands back nullfn.
  if (!m || !zel::dispatch::isLive(x)) return false;
  zel::invoke(m, x, list);
  return true;
}

}  // namespace

extern "C" {

// With a path id, filename is cut to its last part. With path 0 the file is searched for by name,
// and the search fills in path for the message.
void fileusage_addfile(t_binbuf *list, long flags, const char *filename, short path) {
  if (!list || !filename) return;
  char name[MAX_PATH_CHARS];
  if (path) {
    path_lastname(filename, name);
  } else {
    strncpy_zero(name, filename, kMaxLocatedName + 1);
    t_fourcc type = 0;
    locatefile_extended(name, &path, &type, nullptr, 0);
  }
  Message(list, "addfile").number(flags).sym(name).number(path).append();
}

void fileusage_addfilename(t_binbuf *list, long flags, const char *name) {
  if (!list || !name) return;
  Message(list, "addfilename").number(flags).sym(name).append();
}

void fileusage_addpathname(t_binbuf *list, long flags, const char *fullpath) {
  if (!list || !fullpath) return;
  Message(list, "addpathname").number(flags).sym(fullpath).append();
}

// The name comes before the flags here, unlike in the addfile messages; the order is part of the
// message.
void fileusage_copyfolder(t_binbuf *list, const char *foldername, long flags) {
  if (!list || !foldername) return;
  Message(list, "copyfolder").sym(foldername).number(flags).append();
}

void fileusage_makefolder(t_binbuf *list, const char *foldername) {
  if (!list || !foldername) return;
  Message(list, "makefolder").sym(foldername).append();
}

void fileusage_addfolder(t_binbuf *list, short path, long flags) {
  if (!list) return;
  Message(list, "addfolder").number(path).number(flags).append();
}

// Asks the object first and then, for a UI object, the painter attached to its box. handled ends
// as 1 when either of them has the method, and may be null.
void fileutils_fileusage(t_binbuf *list, t_object *x, t_object *box, long *handled) {
  if (handled) *handled = 0;
  if (!x) return;
  bool asked = ask(x, list);
  if (handled && asked) *handled = 1;
  // Tested again because the method just called can run any code, including code that frees x.
  if (!zel::dispatch::isLive(x) || !class_is_ui(object_class(x))) return;
  // A box given by the caller is used as it is; otherwise the object's own is looked up.
  if (!box) object_obex_lookup(x, ps_pound_B, &box);
  if (!box) return;
  // Stays null when the box has no painter, and the second request is then skipped.
  t_object *painter = nullptr;
  object_obex_lookup(box, ps_jspainter, &painter);
  if (painter && ask(painter, list) && handled) *handled = 1;
}

}  // extern "C"
