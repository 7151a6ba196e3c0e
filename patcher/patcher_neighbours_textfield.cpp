// The least text field ("textfield" in "nobox", made with its box): it
// keeps the text, its colour and justification bits and the flags the box
// reads; sizes come from the interface_textfield table, which the
// application answers by measuring with its fonts. Main thread only.

#include <cstring>
#include <string>

#include "patcher/jbox_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/interface.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Left justification, the text field's default.
constexpr long kJustifyLeft = 1;

// The text is held by pointer because object_alloc() runs no C++ constructors; fieldNew() creates
// the string and fieldFree() deletes it. The four flags must stay char, since addFlag() exposes
// them by offset with that type.
struct TextField {
  t_object ob;
  t_object *owner;
  std::string *text;
  long justification;
  t_jrgba textcolor;
  char isediting;
  char useellipsis;
  char dontsave;
  char ready;
};

t_class *g_class = nullptr;

TextField *asField(t_object *x) {
  return x && g_class && !object_isnogood(x) && object_class(x) == g_class ? reinterpret_cast<TextField *>(x) : nullptr;
}

void *fieldNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<TextField *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The owner is kept only when the first argument is an object; otherwise it is null.
  x->owner = argc > 0 && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  x->text = new std::string();
  x->justification = kJustifyLeft;
  x->textcolor = t_jrgba{0, 0, 0, 1};
  return x;
}

void fieldFree(TextField *x) {
  delete x->text;
  x->text = nullptr;
}

// The text and its length in bytes.
void fieldGettextptr(TextField *x, char **text, long *size) {
  // The caller gets the field's own buffer, not a copy, so it must not write to it or keep it past
  // the next text change. The size leaves out the final zero: "abc" gives 3.
  if (text) *text = const_cast<char *>(x->text->c_str());
  if (size) *size = (long)x->text->size();
}

// Does nothing itself, but registering it lets a lookup of "textchanged" find a method.
void fieldTextchanged(TextField *) {}

void *fieldGetOwner(TextField *x) { return x->owner; }

void addFlag(t_class *c, const char *name, long offset) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, offset));
}

}  // namespace

namespace neighbours {

void initTextfieldClass() {
  if (g_class) return;
  t_class *c = class_new("textfield", asMethod(fieldNew), asMethod(fieldFree), sizeof(TextField), nullptr,
                         atomtype_gimme, 0);
  // Both names lead to the same function, so callers may ask for either.
  class_addmethod(c, asMethod(fieldGettextptr), "gettextptr", atomtype_cant, 0);
  class_addmethod(c, asMethod(fieldGettextptr), "getptr", atomtype_cant, 0);
  class_addmethod(c, asMethod(fieldTextchanged), "textchanged", atomtype_cant, 0);
  class_addmethod(c, asMethod(fieldGetOwner), "getowner", atomtype_cant, 0);
  addFlag(c, "isediting", offsetof(TextField, isediting));
  addFlag(c, "useellipsis", offsetof(TextField, useellipsis));
  addFlag(c, "dontsave", offsetof(TextField, dontsave));
  addFlag(c, "ready", offsetof(TextField, ready));
  // Clients can read the owner but not set it; it is fixed when the field is made.
  class_addattr(c, attr_offset_new("owner", gensym("object"), attrflag_set_closed, nullptr, nullptr,
                                   offsetof(TextField, owner)));
  class_register(gensym("nobox"), c);
  g_class = c;
}

void textfield_settext(t_object *tf, const char *text) {
  TextField *x = asField(tf);
  if (!x) return;
  *x->text = text ? text : "";
  // Passing the stored copy means the interface gets a valid pointer even when the caller gave
  // null.
  interface_textfield_settext(tf, x->text->c_str());
}

// The pointer is valid until the text is next set or the field is freed. It is never null, even
// for an object of another class.
const char *textfield_text(t_object *tf) {
  TextField *x = asField(tf);
  return x ? x->text->c_str() : "";
}

// An object that is not a text field gives 0, while a new field starts at kJustifyLeft, which is
// 1.
long textfield_get_justification(t_object *tf) {
  TextField *x = asField(tf);
  return x ? x->justification : 0;
}

// The whole value is replaced; to change one bit, read the old value and combine it first.
void textfield_set_justification(t_object *tf, long bits) {
  if (TextField *x = asField(tf)) x->justification = bits;
}

// The fallback is the same opaque black a new field starts with.
t_jrgba textfield_get_textcolor(t_object *tf) {
  TextField *x = asField(tf);
  return x ? x->textcolor : t_jrgba{0, 0, 0, 1};
}

void textfield_set_textcolor(t_object *tf, t_jrgba c) {
  if (TextField *x = asField(tf)) x->textcolor = c;
}

}  // namespace neighbours
}  // namespace zel::patcher
