// The dictionary text syntax ("name : joe age : 42 pos : 1 2") turned into
// JSON and read, dictionaries built from atoms, and a dictionary turned back
// into the atom form (key, ":", values; nested ones between "{" and "}").
// Keys and texts are escaped on the way into JSON, and a token is written as
// a bare number only when the JSON reader accepts it, so no value mangles or
// fails the whole text.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "objects/data/data_internal.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

struct Token {
  std::string text;
  bool quoted;  // came from between double quotes
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isStructure(char c) { return c == ':' || c == '{' || c == '}'; }

std::vector<Token> tokenize(const char *s) {
  std::vector<Token> out;
  std::string current;
  bool have = false;
  auto flush = [&] {
    if (have) out.push_back({current, false});
    current.clear();
    have = false;
  };
  for (const char *p = s; *p; ++p) {
    if (*p == '"') {
      flush();
      const char *end = std::strchr(p + 1, '"');
      std::string inner = end ? std::string(p + 1, end) : std::string(p + 1);
      // A quoted brace or colon stays quoted: a text value, not structure.
      if (inner.size() == 1 && isStructure(inner[0])) inner = "\"" + inner + "\"";
      out.push_back({inner, true});
      if (!end) break;
      p = end;
    } else if (isBlank(*p)) {
      flush();
    } else if (isStructure(*p)) {
      flush();
      out.push_back({std::string(1, *p), false});
    } else {
      current += *p;
      have = true;
    }
  }
  flush();
  return out;
}

bool is(const Token &t, char c) { return !t.quoted && t.text.size() == 1 && t.text[0] == c; }
bool wrappedInQuotes(const std::string &s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

// What the JSON reader takes as a number: an optional "-", an integer part
// without leading zeros, an optional fraction (which may be empty, as in
// "1."), an optional exponent.
bool readsAsJsonNumber(const std::string &s) {
  size_t i = 0, n = s.size();
  if (i < n && s[i] == '-') ++i;
  if (i >= n || !std::isdigit((unsigned char)s[i])) return false;
  if (s[i] == '0' && i + 1 < n && std::isdigit((unsigned char)s[i + 1])) return false;
  while (i < n && std::isdigit((unsigned char)s[i])) ++i;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit((unsigned char)s[i])) ++i;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= n || !std::isdigit((unsigned char)s[i])) return false;
    while (i < n && std::isdigit((unsigned char)s[i])) ++i;
  }
  return i == n;
}

// A one-token value: digits with at most one "." (a longer token may lead
// with "-").
bool isPlainNumber(const std::string &s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' && s.size() > 1 ? 1 : 0;
  int dots = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '.') {
      if (++dots > 1) return false;
    } else if (!std::isdigit((unsigned char)s[i])) {
      return false;
    }
  }
  return readsAsJsonNumber(s);
}

bool isInteger(const std::string &s) {
  size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit((unsigned char)s[i])) return false;
  return true;
}

// A hexadecimal letter before any other non-digit: never a number.
bool hexLetterFirst(const std::string &s) {
  for (char c : s) {
    if (std::isdigit((unsigned char)c)) continue;
    return std::isxdigit((unsigned char)c) != 0;
  }
  return false;
}

bool isBareElement(const std::string &s) {
  if (wrappedInQuotes(s)) return true;
  if (hexLetterFirst(s)) return false;
  if (isInteger(s)) return readsAsJsonNumber(s);
  double v = 0;
  int used = 0;
  if (std::sscanf(s.c_str(), "%lf%n", &v, &used) == 1 && (size_t)used == s.size() && s.find('.') != std::string::npos &&
      s.find_first_of(" \"") == std::string::npos)
    return readsAsJsonNumber(s);
  return false;
}

void appendEscaped(std::string &out, const std::string &s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  out += '"';
}

std::string convert(const char *text, int depth);

// Nested dictionaries deeper than this are written as text: the JSON reader
// refuses deeper nesting, and each level converts its own text again.
constexpr int kMaxNesting = 400;

// Tokens [begin, end) that form one group from a "{" to its "}".
bool isOneGroup(const std::vector<Token> &t, size_t begin, size_t end) {
  if (end - begin < 2 || !is(t[begin], '{') || !is(t[end - 1], '}')) return false;
  long depth = 0;
  for (size_t i = begin; i < end; ++i) {
    if (is(t[i], '{')) ++depth;
    if (is(t[i], '}')) --depth;
    if (depth == 0 && i + 1 < end) return false;
  }
  return depth == 0;
}

// The tokens joined by blanks so that reading them again gives the same
// tokens: a quoted one that holds a blank or structure goes back in quotes.
std::string rejoin(const std::vector<Token> &t, size_t begin, size_t end) {
  std::string s;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) s += ' ';
    const std::string &x = t[i].text;
    bool requote = t[i].quoted && !wrappedInQuotes(x) &&
                   (x.empty() || x.find_first_of(" \t\r\n:{}") != std::string::npos);
    s += requote ? "\"" + x + "\"" : x;
  }
  return s;
}

void writeValue(std::string &out, const std::vector<Token> &t, size_t begin, size_t end, int depth, bool *nested) {
  *nested = false;
  if (begin >= end) {
    out += "\"*\"";
    return;
  }
  if (end - begin == 1) {
    const std::string &s = t[begin].text;
    if (isPlainNumber(s) || wrappedInQuotes(s))
      out += s;
    else
      appendEscaped(out, s);
    return;
  }
  if (isOneGroup(t, begin, end) && depth >= kMaxNesting) {
    out += "\"(dictionary)\"";
    return;
  }
  if (isOneGroup(t, begin, end)) {
    std::string inner = convert(rejoin(t, begin, end).c_str(), depth + 1);
    if (inner.empty())
      out += "\"(dictionary)\"";
    else
      out += inner;
    *nested = true;
    return;
  }
  while (end > begin && is(t[end - 1], '}')) --end;
  std::vector<std::string> elements;
  for (size_t i = begin; i < end; ++i) {
    std::string e;
    if (isBareElement(t[i].text))
      e = t[i].text;
    else
      appendEscaped(e, t[i].text);
    elements.push_back(e);
  }
  if (elements.size() == 1) {
    out += elements[0];
    return;
  }
  if (elements.empty()) {
    out += "\"*\"";
    return;
  }
  out += "[";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i) out += ", ";
    out += "\t" + elements[i];
  }
  out += "]";
}

std::string convert(const char *text, int depth) {
  std::vector<Token> t = tokenize(text ? text : "");
  // A text wrapped in braces as a whole loses them, so that its last
  // entry's nested dictionary still ends with its own "}".
  if (isOneGroup(t, 0, t.size())) t = std::vector<Token>(t.begin() + 1, t.end() - 1);
  // The colons that start entries.
  std::vector<size_t> colons;
  long level = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (is(t[i], '{') && i > 0) ++level;
    if (is(t[i], '}') && level > 0) --level;
    if (is(t[i], ':') && level == 0) colons.push_back(i);
  }
  std::string out = "{\n";
  bool first = true, lastNested = false;
  for (size_t k = 0; k < colons.size(); ++k) {
    size_t colon = colons[k];
    if (colon == 0) continue;
    size_t end = k + 1 < colons.size() ? colons[k + 1] - 1 : t.size();
    if (end < colon + 1) end = colon + 1;
    if (!first) out += lastNested ? ", " : ",\n";
    first = false;
    out += "\t";
    const std::string &key = t[colon - 1].text;
    appendEscaped(out, key);
    out += " : ";
    writeValue(out, t, colon + 1, end, depth, &lastNested);
  }
  out += "\n}\n";
  return out;
}

t_dictionary *parseJson(const char *json, char *errortext, bool *failed) {
  *failed = true;
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return nullptr;
  t_atom result;
  result.a_type = atomtype_nothing;
  result.a_w.w_obj = nullptr;
  t_dictionary *d = nullptr;
  t_zel_err err = jsonreader_parse(reader, json, &result);
  if (err != KERR_NONE) {
    if (errortext) jsonreader_errorstring(reader, json, errortext);
  } else {
    *failed = false;
    t_object *o = objectOf(&result);
    if (isDictionaryValue(o))
      d = reinterpret_cast<t_dictionary *>(o);
    else if (o)
      freeobject(o);
  }
  freeobject(reinterpret_cast<t_object *>(reader));
  return d;
}

// The text form of atoms for the syntax reader: symbols bare, with blanks
// in double quotes.
char *atomsText(long count, const t_atom *atoms) {
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(count, atoms, &size, &text, atomtext_noescapes) != KERR_NONE) return nullptr;
  return text;
}

// One stored value as atoms of the atom form: texts become symbols.
void pushValue(std::vector<t_atom> &out, const t_atom &a) {
  t_atom v = a;
  if (const char *s = isTextValue(objectOf(&a)) ? textOf(&a) : nullptr) atom_setsym(&v, gensym(s));
  out.push_back(v);
}

void appendAtoms(t_dictionary *d, std::vector<t_atom> &out) {
  dictionary_transaction_lock(d);
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(d, &n, &keys);
  t_atom colon, open, close;
  atom_setsym(&colon, ps_sign_colon);
  atom_setsym(&open, ps_sign_lbrace);
  atom_setsym(&close, ps_sign_rbrace);
  for (long i = 0; i < n; ++i) {
    long count = 0;
    t_atom *values = nullptr;
    if (dictionary_getatoms_ext(d, keys[i], 0, &count, &values) != KERR_NONE || count <= 0 || !values) continue;
    t_atom key;
    atom_setsym(&key, keys[i]);
    out.push_back(key);
    out.push_back(colon);
    t_object *o = count == 1 ? objectOf(values) : nullptr;
    if (isDictionaryValue(o)) {
      out.push_back(open);
      appendAtoms(reinterpret_cast<t_dictionary *>(o), out);
      out.push_back(close);
      continue;
    }
    size_t first = out.size();
    for (long j = 0; j < count; ++j) pushValue(out, values[j]);
    dictobj_dictionarytoatoms_rewrite((long)(out.size() - first), out.data() + first);
  }
  if (keys) dictionary_freekeys(d, n, keys);
  dictionary_transaction_unlock(d);
}

}  // namespace

extern "C" {

t_zel_err dictobj_jsonfromstring(long *length, char **json, const char *text) {
  std::string s = convert(text, 0);
  char *block = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (!block) return KERR_OUTOFMEM;
  std::memcpy(block, s.c_str(), s.size() + 1);
  if (length) *length = (long)s.size();
  if (json)
    *json = block;
  else
    sysmem_freeptr(block);
  return KERR_NONE;
}

t_zel_err dictobj_dictionaryfromstring(t_dictionary **d, const char *text, long isjson, char *errortext) {
  if (!d) return -2;
  if (*d) freeobject(reinterpret_cast<t_object *>(*d));
  *d = nullptr;
  char *converted = nullptr;
  if (!isjson) {
    long length = 0;
    if (dictobj_jsonfromstring(&length, &converted, text) != KERR_NONE) return KERR_GENERIC;
  }
  bool failed = true;
  t_dictionary *result = parseJson(converted ? converted : (text ? text : ""), errortext, &failed);
  if (failed && !errortext) cpost("dict_dictionaryfromstring(): json parsing failed to produce dictionary \n");
  if (converted) sysmem_freeptr(converted);
  if (!result) return KERR_GENERIC;
  *d = result;
  return KERR_NONE;
}

t_zel_err dictobj_dictionaryfromatoms(t_dictionary **d, long count, const t_atom *atoms) {
  if (!d) return -2;
  char *text = atomsText(count, atoms);
  t_zel_err err = dictobj_dictionaryfromstring(d, text ? text : "", 0, nullptr);
  if (text) sysmem_freeptr(text);
  return err;
}

t_zel_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, const t_symbol *, long count, const t_atom *atoms) {
  if (!d || count <= 0 || !atoms) return KERR_GENERIC;
  if (atoms[0].a_type != atomtype_sym && !isTextValue(objectOf(&atoms[0]))) return KERR_GENERIC;
  const char *first = textOf(&atoms[0]);
  std::string text = first ? first : "";
  if (!text.empty() && std::isdigit((unsigned char)text[0])) {
    t_handle h = sysmem_newhandle(0);
    // Compressed JSON decodes to an object; anything else was plain text
    // that merely begins with a digit ("1st : x") and is read as it is.
    if (h && compression_decompressjson_headless(text.c_str(), (t_ptr_size)text.size(), h) == KERR_NONE) {
      std::string decoded = *h ? std::string(*h) : std::string();
      if (!decoded.empty() && decoded[0] == '{') text = decoded;
    }
    if (h) sysmem_freehandle(h);
  }
  if (*d) freeobject(reinterpret_cast<t_object *>(*d));
  *d = nullptr;
  if (!text.empty() && text[0] == '{') {
    bool failed = true;
    *d = parseJson(text.c_str(), nullptr, &failed);
    return KERR_NONE;
  }
  if (count == 1) {
    char error[512];
    dictobj_dictionaryfromstring(d, text.c_str(), 0, error);
    return KERR_NONE;
  }
  std::vector<t_atom> all(atoms, atoms + count);
  atom_setsym(&all[0], gensym(text.c_str()));
  dictobj_dictionaryfromatoms(d, count, all.data());
  return KERR_NONE;
}

t_zel_err dictobj_dictionarytoatoms(t_dictionary *d, long *count, t_atom **atoms) {
  if (!d || !count || !atoms) return KERR_GENERIC;
  std::vector<t_atom> out;
  appendAtoms(d, out);
  if (out.empty()) return KERR_GENERIC;
  t_atom *block = *count && *atoms ? *atoms : nullptr;
  size_t capacity = block ? (size_t)sysmem_ptrsize(block) / sizeof(t_atom) : 0;
  if (!block) capacity = 4 * (size_t)dictionary_getentrycount(d);
  while (capacity < out.size()) capacity = capacity ? capacity * 2 : 4;
  if (!block || (size_t)sysmem_ptrsize(block) < capacity * sizeof(t_atom)) {
    auto *grown = static_cast<t_atom *>(block ? sysmem_resizeptr(block, capacity * sizeof(t_atom))
                                               : sysmem_newptr(capacity * sizeof(t_atom)));
    if (!grown) return KERR_OUTOFMEM;
    block = grown;
  }
  std::memcpy(block, out.data(), out.size() * sizeof(t_atom));
  *atoms = block;
  *count = (long)out.size();
  return KERR_NONE;
}

t_zel_err dictobj_dictionarytoatoms_rewrite(long count, t_atom *atoms) {
  for (long i = 0; i < count && atoms; ++i) {
    if (atoms[i].a_type != atomtype_sym) continue;
    const char *s = atoms[i].a_w.w_sym->s_name;
    if (s[0] && !s[1] && isStructure(s[0])) atom_setsym(&atoms[i], gensym((std::string("\"") + s + "\"").c_str()));
  }
  return KERR_NONE;
}

}  // extern "C"
