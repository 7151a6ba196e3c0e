// Node values, held as atoms or as text (setting one form frees the other):
// the atom and text views of either form, the typed single values and the
// typed arrays. A text value read as atoms gives at most XMLTREE_MAX_ATOMS
// of them; atoms rendered as text have no length limit.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "texteditor/xml/xmltree_internal.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace zel::xml {
namespace {

// Stores a node's value in one of two forms and converts on reading. valueform says which field
// holds it; setters build the new block first, then call clearValue, then fill one form, so a
// failed allocation leaves the old value in place. Reads go through atomsOf, which parses text, or
// textOf, which renders atoms, and neither changes the node. The typed functions are thin layers
// over setArray, getArray and atomsOf.
void clearValue(t_xmltree_node *x) {
  sysmem_freeptr(x->nodevalue);
  sysmem_freeptr(x->nodevaluestring);
  x->nodevalue = nullptr;
  x->nodevaluestring = nullptr;
  x->nodevaluecount = 0;
  x->valueform = XMLTREE_VALUE_NONE;
}

t_zel_err setAtoms(t_xmltree_node *x, long count, const t_atom *atoms) {
  if (count <= 0 || !atoms) {
    clearValue(x);
    return 0;
  }
  auto *copy = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * size_t(count)));
  if (!copy) return -1;
  // Copied before clearValue because atoms may point into this node's own nodevalue.
  std::memcpy(copy, atoms, sizeof(t_atom) * size_t(count));
  clearValue(x);
  x->nodevalue = copy;
  x->nodevaluecount = count;
  x->valueform = XMLTREE_VALUE_ATOMS;
  return 0;
}

std::vector<t_atom> readText(const char *text) {
  std::vector<t_atom> out;
  if (!text) return out;
  std::vector<char> buf(ZEL_READATOM_BUFSIZE);
  char *cursor = const_cast<char *>(text);
  t_atom_long pos = 0;
  const t_atom_long length = t_atom_long(std::strlen(text));
  t_atom a;
  while (out.size() < XMLTREE_MAX_ATOMS && readatom(buf.data(), &cursor, &pos, length, &a)) out.push_back(a);
  return out;
}

std::vector<t_atom> atomsOf(t_xmltree_node *x) {
  if (!x) return {};
  if (x->valueform == XMLTREE_VALUE_TEXT) return readText(x->nodevaluestring);
  if (x->valueform == XMLTREE_VALUE_ATOMS && x->nodevalue)
    return std::vector<t_atom>(x->nodevalue, x->nodevalue + x->nodevaluecount);
  return {};
}

std::string floatText(double f) {
  // The largest double printed with %f takes 309 digits, a point and six decimals, which fits with
  // its sign.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", f);
  // Zeros are stripped back to the point, which stays: 1.500000 becomes 1.5, and 100.000000
  // becomes "100.", not 1, and still looks like a float.
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

// The text of one atom, appended.
void appendAtom(std::string &out, const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case atomtype_long:
      std::snprintf(buf, sizeof buf, "%lld ", (long long)a.a_w.w_long);
      out += buf;
      break;
    case atomtype_float:
      out += floatText(a.a_w.w_float) + " ";
      break;
    case atomtype_sym:
      out += std::string(a.a_w.w_sym ? a.a_w.w_sym->s_name : "") + " ";
      break;
    case atomtype_obj:
      out += object_isnogood(a.a_w.w_obj) ? std::string("pointer ")
                                           : std::string(object_classname(a.a_w.w_obj)->s_name) + " ";
      break;
    case atomtype_comma:
      // The atom before a comma left a space behind it, which goes: 1, a comma and 2 build "1 ",
      // then "1, ", then "1, 2 ", and textOf trims the end.
      if (!out.empty()) out.pop_back();
      out += ", ";
      break;
    case atomtype_dollar:
      std::snprintf(buf, sizeof buf, "$%lld ", (long long)a.a_w.w_long);
      out += buf;
      break;
    case atomtype_dollsym:
      out += std::string("$") + (a.a_w.w_sym ? a.a_w.w_sym->s_name : "") + " ";
      break;
    default:
      break;
  }
}

std::string textOf(t_xmltree_node *x) {
  if (x->valueform == XMLTREE_VALUE_TEXT) return x->nodevaluestring ? x->nodevaluestring : "";
  if (x->valueform != XMLTREE_VALUE_ATOMS) return "";
  std::string out;
  for (const t_atom &a : atomsOf(x)) appendAtom(out, a);
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

template <typename T, typename Set>
t_zel_err setArray(t_xmltree_node *x, long count, const T *values, Set set) {
  if (!x) return -1;
  // Count is tested before values, so a count of 0 with null values clears the node, while a
  // positive count with null values fails and changes nothing.
  if (count <= 0) return setAtoms(x, 0, nullptr);
  if (!values) return -1;
  // Values past XMLTREE_MAX_ATOMS are dropped without an error.
  const long n = std::min<long>(count, XMLTREE_MAX_ATOMS);
  std::vector<t_atom> atoms(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) set(&atoms[size_t(i)], values[i]);
  return setAtoms(x, n, atoms.data());
}

template <typename T, typename Get>
long getArray(t_xmltree_node *x, long count, T *values, Get get) {
  if (!x || !values) return 0;
  const std::vector<t_atom> atoms = atomsOf(x);
  // Writes at most count values but returns how many atoms there are: five atoms and a count of 3
  // write three and return 5. With fewer atoms than count, the rest of values stays as it was.
  for (long i = 0; i < count && size_t(i) < atoms.size(); ++i) values[i] = T(get(&atoms[size_t(i)]));
  return long(atoms.size());
}

void setSym(t_atom *a, t_symbol *s) { atom_setsym(a, s); }
void setLong(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
void setFloat(t_atom *a, float v) { atom_setfloat(a, v); }

}  // namespace

std::string valueText(t_xmltree_node *x) { return x ? textOf(x) : std::string(); }

}  // namespace zel::xml

using namespace zel::xml;

extern "C" {

t_zel_err xmltree_node_nodevalue(t_xmltree_node *x, void *, long argc, t_atom *argv) {
  return x ? setAtoms(x, argc, argv) : -1;
}

t_zel_err xmltree_node_getnodevalue(t_xmltree_node *x, void *, long *argc, t_atom **argv) {
  if (!x || !argc || !argv) return -1;
  // Neither argc nor argv is touched here, so the caller must set both before the call to tell
  // this case apart.
  if (x->valueform == XMLTREE_VALUE_NONE) return 0;
  const std::vector<t_atom> atoms = atomsOf(x);
  // With a caller's buffer for 4 and 6 atoms stored, the first 4 are copied and argc stays 4.
  // Otherwise a new block is allocated, which is the caller's to free.
  if (*argc > 0 && *argv) {
    const long n = std::min<long>(*argc, long(atoms.size()));
    std::copy(atoms.begin(), atoms.begin() + n, *argv);
    *argc = n;
    return 0;
  }
  *argc = long(atoms.size());
  *argv = nullptr;
  if (atoms.empty()) return 0;
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * atoms.size()));
  if (!*argv) {
    *argc = 0;
    return -1;
  }
  std::copy(atoms.begin(), atoms.end(), *argv);
  return 0;
}

t_zel_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text) {
  if (!x) return -1;
  // Null text counts as empty: the node then holds an empty text in the form XMLTREE_VALUE_TEXT,
  // which differs from having no value.
  const size_t n = text ? std::strlen(text) : 0;
  auto *copy = static_cast<char *>(sysmem_newptr(n + 1));
  if (!copy) return -1;
  if (n) std::memcpy(copy, text, n);
  copy[n] = 0;
  // Has to follow the copy, since text may be the node's own nodevaluestring.
  clearValue(x);
  x->nodevaluestring = copy;
  x->valueform = XMLTREE_VALUE_TEXT;
  return 0;
}

t_zel_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text) {
  if (!x || !size || !text) return -1;
  const std::string s = textOf(x);
  // A null *text or a size of 0 asks for a new block; *text is then overwritten, and the block is
  // the caller's to free.
  if (*text && *size > 0) {
    // The size counts the terminator: for "hello" and a size of 4, three letters and a zero are
    // written and size stays 4; a new block would report 6.
    const size_t room = size_t(*size) - 1;
    const size_t n = std::min(room, s.size());
    std::memcpy(*text, s.data(), n);
    (*text)[n] = 0;
    *size = std::min<long>(long(s.size()) + 1, *size);
    return 0;
  }
  *text = static_cast<char *>(sysmem_newptr(s.size() + 1));
  if (!*text) {
    *size = 0;
    return -1;
  }
  std::memcpy(*text, s.c_str(), s.size() + 1);
  *size = long(s.size()) + 1;
  return 0;
}

t_zel_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *value) { return setArray(x, 1, &value, setSym); }
t_zel_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long value) {
  return setArray(x, 1, &value, setLong);
}
t_zel_err xmltree_node_nodevalue_float(t_xmltree_node *x, float value) { return setArray(x, 1, &value, setFloat); }

// A null node, or one without atoms, gives ps_ and not a null pointer.
t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x) {
  const std::vector<t_atom> atoms = atomsOf(x);
  return atoms.empty() ? ps_ : atom_getsym(&atoms[0]);
}

// The first atom alone is read, so the text "7 8" gives 7.
t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x) {
  const std::vector<t_atom> atoms = atomsOf(x);
  return atoms.empty() ? 0 : atom_getlong(&atoms[0]);
}

float xmltree_node_getnodevalue_float(t_xmltree_node *x) {
  const std::vector<t_atom> atoms = atomsOf(x);
  return atoms.empty() ? 0.f : float(atom_getfloat(&atoms[0]));
}

t_zel_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **values) {
  return setArray(x, count, values, setSym);
}
t_zel_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *values) {
  return setArray(x, count, values, setLong);
}
t_zel_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *values) {
  return setArray(x, count, values, setFloat);
}

// With a count of 0 and a non-null values pointer, nothing is written and the number of atoms
// comes back, which can size the array for a second call. Null values gives 0 whatever the node
// holds.
long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **values) {
  return getArray(x, count, values, atom_getsym);
}
long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *values) {
  return getArray(x, count, values, atom_getlong);
}
long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long count, float *values) {
  return getArray(x, count, values, atom_getfloat);
}

}  // extern "C"
