// Text utilities of the searches, and the selection text with its values.

#include <cctype>
#include <cstring>

#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

std::string escape_forlike(const char *text) {
  std::string out;
  if (!text) return out;
  out.reserve(std::strlen(text) + 4);
  for (const char *p = text; *p; ++p) {
    // The backslash is escaped too, since it is the escape character itself: "50%_a" becomes
    // "50\%\_a".
    if (*p == '%' || *p == '_' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

void trim(std::string &text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  text = text.substr(b, e - b);
}

std::vector<std::string> split(const std::string &text, const std::string &delimiter) {
  // An empty delimiter is found at every place without moving on, so the loop below would not end.
  if (delimiter.empty()) return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(delimiter, from);
    const std::string piece = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
    // Empty pieces are dropped: "a,,b" split at "," gives "a" and "b".
    if (!piece.empty()) out.push_back(piece);
    if (at == std::string::npos) break;
    from = at + delimiter.size();
  }
  return out;
}

// Each end is handled by itself and the two marks need not match. A text of one quote is empty
// after the first step, which the second test allows for.
void unquote(std::string &text) {
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.erase(0, 1);
  if (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.pop_back();
}

Sql &Sql::add(const Sql &other) {
  text += other.text;
  // Texts and values must be appended in the same order, as the n-th "?" takes the n-th value.
  values.insert(values.end(), other.values.begin(), other.values.end());
  return *this;
}

Sql &Sql::bind(const char *value) {
  text += '?';
  t_atom a;
  atom_setsym(&a, gensym(value));
  values.push_back(a);
  return *this;
}

Sql &Sql::bindLong(t_atom_long value) {
  text += '?';
  t_atom a;
  atom_setlong(&a, value);
  values.push_back(a);
  return *this;
}

Sql t_unibrowser_queryinfo::querystring() const {
  Sql out;
  out.add(prefix).add(condition);
  if (!order.empty()) out.add(" ORDER BY ").add(order.c_str()).add(" ");
  // A limit of 0 means no limit.
  if (limit) out.add(" LIMIT ").bindLong(static_cast<t_atom_long>(limit)).add(" ");
  return out;
}

void t_unibrowser_queryinfo::passto(t_unibrowser_queryinfo &parent) {
  // What the parent already has wins. The order and limit are cleared here in either case, while
  // the factory flag replaces the parent's.
  if (parent.order.empty()) parent.order = order;
  order.clear();
  if (!parent.limit) parent.limit = limit;
  limit = 0;
  parent.includeFactory = includeFactory;
}

bool unibrowser_search_fixdate(const char *value, std::string &out) {
  int y = 0, m = 0, d = 0;
  if (!value) return false;
  if (std::sscanf(value, "%d-%d-%d", &y, &m, &d) != 3 && std::sscanf(value, "%d/%d/%d", &y, &m, &d) != 3) return false;
  char text[48];
  // Padding gives one form for both spellings: "2024-3-5" and "2024/3/5" become "2024-03-05".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  out = text;
  return true;
}

}  // namespace zel::search
