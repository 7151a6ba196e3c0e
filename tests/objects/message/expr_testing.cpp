// The helpers of expr_testing.h.

#include "tests/objects/message/expr_testing.h"

#include "zel/expr.h"

namespace zel::test {
namespace {

template <typename F>
method asFn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The t_object must stay first, because the host handles the object through a pointer to it. The
// owner is borrowed and must outlive the object.
struct TableObject {
  t_object ob;
  StandInTable *owner;
};

void tableHandle(TableObject *x, t_atom_long ***hp) {
  // Taken afresh on every call, since the vector may have moved its storage. The caller gets the
  // address of the member, so writes through the handle land directly in entries.
  x->owner->data = x->owner->entries.data();
  *hp = &x->owner->data;
}

void tableSize(TableObject *x, t_atom_long *sp) { *sp = (t_atom_long)x->owner->entries.size(); }

t_class *tableClass() {
  static t_class *c = [] {
    t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(TableObject), nullptr, 0);
    class_addmethod(k, asFn(tableHandle), "gettabhandle", atomtype_cant, 0);
    class_addmethod(k, asFn(tableSize), "getsize", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct ClientObject {
  t_object ob;
  StandInTable *owner;
};

void clientNotify(ClientObject *x, t_symbol *, t_symbol *message, void *, void *) {
  // Symbols with the same text are the same pointer, so comparing pointers is enough. Other
  // notices leave the count alone.
  if (message == gensym("modified")) ++x->owner->modified;
}

t_class *clientClass() {
  static t_class *c = [] {
    t_class *k = class_new("exprtest_tableclient", nullptr, nullptr, sizeof(ClientObject), nullptr, 0);
    class_addmethod(k, asFn(clientNotify), "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct FormatterObject {
  t_object ob;
  StandInFormatter *owner;
};

// The byte is a plain function of the three numbers, so the test can
// tell that they arrived.
void formatterChecksum(FormatterObject *x, t_atom_long a, t_atom_long b, t_atom_long c, unsigned char *byte) {
  ++x->owner->calls;
  *byte = (unsigned char)(a + 2 * b + 3 * c);
}

// Counts its calls so that a test can prove it was never reached.
void formatterLongChecksum(FormatterObject *x, t_atom_long) { ++x->owner->calls; }

t_class *formatterClass(bool privateArguments) {
  static t_class *good = [] {
    t_class *k = class_new("exprtest_formatter", nullptr, nullptr, sizeof(FormatterObject), nullptr, 0);
    class_addmethod(k, asFn(formatterChecksum), "checksum", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  static t_class *other = [] {
    t_class *k = class_new("exprtest_otherformatter", nullptr, nullptr, sizeof(FormatterObject), nullptr, 0);
    // The argument type is the only difference that matters between the two classes: the good one
    // registers the same name as atomtype_cant.
    class_addmethod(k, asFn(formatterLongChecksum), "checksum", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return privateArguments ? good : other;
}

}  // namespace

std::vector<std::string> texts(const std::vector<ConsoleLine> &lines) {
  std::vector<std::string> out;
  for (const ConsoleLine &l : lines) out.push_back(l.text);
  return out;
}

// The type is part of the text, so a test can tell int 1 from float 1.
std::string valueText(const t_atom &a) {
  switch (a.a_type) {
    case atomtype_long: return "int " + atomText(a);
    case atomtype_float: return "float " + atomText(a);
    case atomtype_sym: return "symbol " + atomText(a);
    case atomtype_nothing: return "nothing";
    default: return "?";
  }
}

// The whole expression travels as one symbol, spaces included, rather than as an atom for each
// word.
std::vector<t_atom> oneAtom(const std::string &text) {
  t_atom a;
  atom_setsym(&a, gensym(text.c_str()));
  return {a};
}

StandInTable::StandInTable(const char *name, std::vector<t_atom_long> values)
    : entries(std::move(values)), name_(gensym(name)) {
  auto *t = static_cast<TableObject *>(object_alloc(tableClass()));
  t->owner = this;
  object_ = &t->ob;
  // The registered name differs from the table's own; expressions find the table through s_thing,
  // set last, once object and client are complete.
  object_register(gensym("nobox"), gensym((std::string("exprtest-table-") + name).c_str()), object_);
  auto *c = static_cast<ClientObject *>(object_alloc(clientClass()));
  c->owner = this;
  client_ = &c->ob;
  object_attach_byptr(client_, object_);
  name_->s_thing = object_;
}

// Undoes the constructor from the outside in: the name goes first so no lookup can find the table,
// and the client is detached while both objects still exist.
StandInTable::~StandInTable() {
  name_->s_thing = nullptr;
  object_detach_byptr(client_, object_);
  object_unregister(object_);
  freeobject(client_);
  freeobject(object_);
}

StandInFormatter::StandInFormatter(bool privateArguments) {
  auto *f = static_cast<FormatterObject *>(object_alloc(formatterClass(privateArguments)));
  f->owner = this;
  object_ = &f->ob;
  gensym("__sxformat__")->s_thing = object_;
}

StandInFormatter::~StandInFormatter() {
  // Clears the name whatever it is bound to, so only one formatter should exist at a time.
  gensym("__sxformat__")->s_thing = nullptr;
  freeobject(object_);
}

void ExprTest::TearDown() {
  // The objects are freed before the base fixture takes its own state down.
  for (expr::t_expr *x : shells_) freeobject(&x->ob);
  MessageTest::TearDown();
}

// The fixture owns the returned object, so tests must not free it themselves.
expr::t_expr *ExprTest::shell() {
  expr::t_expr *x = expr::expr_alloc();
  EXPECT_NE(x, nullptr);
  if (x) shells_.push_back(x);
  return x;
}

int ExprTest::compile(expr::t_expr *x, const std::string &text) { return expr::ex_new(x, text.c_str()); }

std::string ExprTest::evaluate(const std::string &text, const std::string &args) {
  std::vector<t_atom> atoms = oneAtom(text);
  t_atom types[expr::kSlots];
  void *x = expr_new(1, atoms.data(), types);
  // A failed compilation and a failed evaluation both give "error"; only the console lines tell
  // them apart.
  if (!x) return "error";
  std::vector<t_atom> values = atomsOf(args);
  t_atom result;
  const short ok = expr_eval(x, (long)values.size(), values.data(), &result);
  // Freed on both outcomes before the result is read, which works because the value was written
  // into the local atom and symbols are not owned by the object.
  freeobject(static_cast<t_object *>(x));
  return ok ? valueText(result) : "error";
}

}  // namespace zel::test
