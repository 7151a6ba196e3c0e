// What every file owner shares: its attributes, its record, the registration
// of the owner classes, and the opening of its selections.

#include <cstddef>

#include "browser/categories/owners_internal.h"
#include "tools/inspector/outside_leastforms.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::categories {

// Sets up what the file owners have in common and starts all the owner classes. An owner's
// initclass calls fileowner_class for the attributes and fileowner_addprotocol for the methods,
// then registers the class itself; fileowner_alloc later makes the instances with their
// OwnerState. The flags here start at 1 and are shared by the whole process.
char s_audiobrowser_factorycontent = 1;
char s_imagesbrowser_factorycontent = 1;
char s_videobrowser_factorycontent = 1;

// Returns the class unregistered, so the caller can still add methods before class_register. The
// flags leave out attributes that an owner does not offer; the fields exist in the record all the
// same.
t_class *fileowner_class(const char *name, bool detailsheight, bool resultsclass, bool prefix) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_fileowner), nullptr, 0);
  auto attr = [c](const char *attr, t_symbol *type, size_t offset) {
    // Each attribute reads and writes the record at a byte offset, so its type must agree with the
    // field's type in t_fileowner.
    class_addattr(c, attr_offset_new(attr, type, 0, nullptr, nullptr, static_cast<long>(offset)));
  };
  attr("rowheight", ps_long, offsetof(t_fileowner, rowheight));
  if (detailsheight) attr("detailsheight", ps_long, offsetof(t_fileowner, detailsheight));
  attr("label", ps_symbol, offsetof(t_fileowner, label));
  attr("description", ps_symbol, offsetof(t_fileowner, description));
  attr("omnistring", ps_symbol, offsetof(t_fileowner, omnistring));
  if (prefix) attr("prefix", ps_symbol, offsetof(t_fileowner, prefix));
  attr("kind", ps_symbol, offsetof(t_fileowner, kind));
  attr("multiselect", ps_char, offsetof(t_fileowner, multiselect));
  if (resultsclass) attr("results_classname", ps_symbol, offsetof(t_fileowner, results_classname));
  return c;
}

namespace {
void noPreview(t_fileowner *, t_object *, void **out) {
  if (out) *out = nullptr;
}
}  // namespace

// For owners whose basequery gives no selection and so have no base rows to gather.
void fileowner_nobaseresult(t_fileowner *, long, long, long, char **) {}

// All eight parameters have the same type, so two swapped arguments compile without complaint. The
// methods are registered as untyped, so their signatures must fit what the caller passes.
void fileowner_addprotocol(t_class *c, method finalize, method basequery, method baseresult, method query,
                           method filter, method makedetails, method filtertab, method ouc) {
  class_addmethod(c, finalize, "finalize", atomtype_cant, 0);
  class_addmethod(c, basequery, "basequery", atomtype_cant, 0);
  class_addmethod(c, baseresult, "baseresult", atomtype_cant, 0);
  class_addmethod(c, query, "query", atomtype_cant, 0);
  class_addmethod(c, filter, "filter", atomtype_cant, 0);
  class_addmethod(c, makedetails, "makedetails", atomtype_cant, 0);
  class_addmethod(c, filtertab, "filtertab", atomtype_cant, 0);
  class_addmethod(c, ouc, "ouc_dictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(noPreview), "createpreviewcomponent", atomtype_cant, 0);
}

t_fileowner *fileowner_alloc(t_class *c, OwnerKind kind, t_symbol *category, t_symbol *subkey) {
  auto *x = static_cast<t_fileowner *>(object_alloc(c));
  if (!x) return nullptr;
  x->rowheight = 20;
  x->detailsheight = 0;
  t_symbol *empty = ps_;
  // Symbol attributes start as the empty symbol and not null, so their text can be read before an
  // owner sets them.
  x->label = x->description = x->omnistring = x->prefix = x->kind = x->results_classname = empty;
  x->multiselect = 0;
  x->rolename = empty;
  x->operators = 0;
  x->category = category;
  x->subkey = subkey;
  // Made with new because OwnerState has strings, vectors and atomics whose constructors must run,
  // which a plain object allocation would not do.
  x->st = new OwnerState;
  x->st->kind = kind;
  return x;
}

Selection *newSelection(const char *columns) {
  auto *s = new Selection;
  // The parentheses keep the OR together, so callers can append " AND ..." and narrow the whole
  // condition. columns enters the statement as it stands, unbound, so it must be fixed text and
  // never user input.
  s->add("SELECT ").add(columns).add(" FROM _things WHERE (_status IS NULL OR LENGTH(_status) = 0)");
  return s;
}

}  // namespace zel::categories

using namespace zel::categories;

extern "C" {

void browsercategories_initclass(void) {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so a nested call during set-up returns at once.
  done = true;
  // The option controls the owners place in a panel's patcher.
  outside_leastforms_initclass();
  // The object and package categories come with their own owners.
  audio_categoryowner_initclass();
  video_categoryowner_initclass();
  image_categoryowner_initclass();
  snippet_categoryowner_initclass();
  collections_categoryowner_initclass();
  plugin_categoryowner_initclass();
  keldsp_categoryowner_initclass();
  kelrvx_categoryowner_initclass();
  // Classes and package contents.
  objects_categoryowner_initclass();
  kelop_categoryowner_initclass();
  quox_categoryowner_initclass();
  package_categoryowner_initclass();
}

}  // extern "C"
