// The record and registration helpers of the "string." operators and
// "array.join": one record for the family (each class uses its own fields),
// made by class name so that aliases choose their form.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "objects/data/stringobj_internal.h"
#include "zel/host/string.h"

namespace zel::data::text {

struct t_strop {
  t_object ob;
  t_atom_long a;     // rotation, split point, index, start
  t_atom_long b;     // end
  t_atom_long mode;  // the form chosen by the class name
  char flag;         // end given, change flag, whole text, append
  char cmpmode;
  char casemode;
  void *outlet;      // the class's own outlet (integer, value, symbol, element)
  t_atomarray *result;
  t_symbol *name;
  t_linklist *patterns;
  t_atom_long npatterns;
  t_atomarray *elements;
  t_systhread_mutex elementsLock;
};

inline t_strop *asOp(t_object *x) { return reinterpret_cast<t_strop *>(x); }

// The class registered under name with the framework set up.
struct OpClass {
  const char *name;
  method ctor;
  method dtor;    // the class's own destructor, run before the framework's
  short argtype;  // atomtype_gimme, atomtype_deflong or 0 (none)
  long in, out;
  long flags;
  std::initializer_list<const char *> aliases;
};
t_class *opClass(const OpClass &op);
// The class an object of the family is made of (by its primary name).
t_class *opClassNamed(t_symbol *name);
// A new operator of the class registered under name (or alias).
t_strop *opAlloc(t_symbol *classname);
// One of one input text and a number (a) at the second inlet, with outs
// output texts.
t_strop *numberOpAlloc(t_symbol *classname, t_atom_long n, long outs);

// Records a class made by hand under its names, for opAlloc.
void opClassRegister(t_class *c, std::initializer_list<const char *> names);

// Methods added after the framework's, then the class registered in "box"
// with its aliases. A type of -1 means no arguments.
struct Extra {
  method m;
  const char *name;
  short type;
};
constexpr short kNoArgs = -1;
void finish(t_class *c, std::initializer_list<Extra> methods, std::initializer_list<const char *> aliases);

// "in1" and "in2": the integer inlets' fields a and b.
void opIn1(t_strop *x, t_atom_long n);
void opIn2(t_strop *x, t_atom_long n);

// A character's text as a symbol.
t_symbol *charSymbol(const char *p, long bytes);

constexpr long kRefuse = STRINGOBJ_REFUSE_DICTIONARY | STRINGOBJ_REFUSE_ARRAY;
constexpr short kNone = kNoArgs;

// Sets input i's text from atoms rendered as the input path does.
void setInput(t_object *x, long i, long argc, t_atom *argv);
// Sets input i's text.
void setInputText(t_object *x, long i, const std::string &text);
// "clear" empties input i under the object mutex; the input's own write
// lock keeps readers out.
void clearInput(t_strop *x, long i);
// An operator whose form (mode 1 or 2) is chosen by the class name one or
// two, with in inputs and out outputs.
void *modeNew(t_symbol *s, const char *one, const char *two, long in, long out);

// The characters of a text: byte offsets of each start, the byte length last.
struct Chars {
  explicit Chars(const char *t) : text(t) { charStarts(t, starts); }
  long count() const { return (long)starts.size() - 1; }
  const char *at(long i) const { return text + starts[i]; }
  size_t bytes(long i) const { return starts[i + 1] - starts[i]; }
  // Bytes of characters [from, to).
  size_t span(long from, long to) const { return starts[to] - starts[from]; }
  const char *text;
  std::vector<size_t> starts;
};

// The families' classes, registered in "box".
void registerComposeOperators();
void registerExtractOperators();
void registerQueryOperators();
void registerConvertOperators();
void registerArrayJoin();

}  // namespace zel::data::text
