// The readers of translation files: quoted pairs ("key" = "value";) and
// comma-separated lines. Both read 32-bit characters decoded from UTF-8, so
// positions and cuts fall on character boundaries.

#include <cstring>
#include <string>

#include "app/translation_internal.h"
#include "zel/host/symbols.h"

namespace zel::app::translation {
namespace {

// Malformed bytes become U+FFFD, one per byte, so nothing is skipped silently.
std::u32string decode(const char *text) {
  // The lead byte tells how many continuation bytes follow; its low bits and six bits of each
  // follower form the character. C3 A9 gives 3 << 6 | 29 hex, which is U+00E9.
  std::u32string out;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  while (*p) {
    unsigned char c = *p;
    // C3 >> 5 is 6, so one more byte follows; E2 >> 4 is 14, so two; F0 >> 3 is 30, so three. A
    // stray continuation byte such as 82 fits none of these and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    int i = 1;
    for (; i <= extra; ++i) {
      // The terminating zero is no continuation byte, so a sequence cut off by the end of the text
      // stops here and is not read past it.
      if ((p[i] & 0xC0) != 0x80) break;
      value = (value << 6) | (p[i] & 0x3F);
    }
    if (i <= extra) {
      out.push_back(0xFFFD);
      // Steps over the lead byte alone, so the bytes after it are examined again: E2 82 at the end
      // of the text gives two replacement characters.
      ++p;
      continue;
    }
    out.push_back(value);
    p += extra + 1;
  }
  return out;
}

// The reverse of decode: the size of the value sets the number of bytes, so U+00E9, below 800 hex,
// becomes C3 A9.
std::string encode(const std::u32string &text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void store(t_hashtab *table, const std::u32string &key, const std::u32string &value) {
  // References: symbols are never freed, so the table owns nothing.
  hashtab_storesym(table, gensym(encode(key).c_str()), gensym(encode(value).c_str()));
}

// The quoted string starting after the quote at pos; true with pos on its
// closing quote. Characters past kMaxString are dropped.
bool readString(const std::u32string &text, size_t &pos, std::u32string &out) {
  out.clear();
  bool escaped = false, previousBlank = false, skippingBlanks = false;
  auto put = [&](char32_t c) {
    // Past the limit the scan goes on without storing, so pos still reaches the closing quote and
    // the next pair starts in the right place.
    if (out.size() < kMaxString) out.push_back(c);
  };
  for (; pos < text.size(); ++pos) {
    char32_t c = text[pos];
    if (c == U'\\') {
      escaped = true;
      skippingBlanks = false;
    } else if (c == U'%') {
      // Gives directives one spacing, a blank before % and none after: "Gain%d" and "Gain % d"
      // both become "Gain %d". A % right before a quote gets no blank, so "50%" stays as it is.
      bool nextIsQuote = pos + 1 < text.size() && text[pos + 1] == U'"';
      if (!previousBlank && !nextIsQuote) put(U' ');
      put(U'%');
      previousBlank = false;
      skippingBlanks = true;
    } else if (c == U'"') {
      if (!escaped) return true;
      put(c);
      escaped = previousBlank = skippingBlanks = false;
    } else if (c == U' ' && skippingBlanks) {
      // dropped: no blank after a directive
    } else {
      put(c);
      previousBlank = c == U' ';
      skippingBlanks = escaped = false;
    }
  }
  return false;
}

// One pass over the line: field collects the current text and commaSeen tells whether it becomes
// the key or the value.
void csvLine(const std::u32string &line, t_hashtab *table) {
  std::u32string field, key, value;
  bool commaSeen = false, inQuotes = false, started = false;
  const size_t n = line.size();
  for (size_t i = 0; i < n; ++i) {
    char32_t c = line[i];
    bool hasNext = i + 1 < n;
    if (c == U'"') {
      // A doubled quote inside a field stands for one, so "say ""hi""" gives say "hi".
      if ((inQuotes || started) && hasNext && line[i + 1] == U'"') {
        field.push_back(U'"');
        ++i;
        started = !started;
      } else {
        if (i >= 3 && line[i - 1] != U',' && hasNext && line[i + 1] != U',') field.push_back(U'"');
        inQuotes = !inQuotes;
        started = !started;
      }
    } else if (c == U',') {
      // A comma inside quotes belongs to the text: the line "Cut, Copy",x has the key Cut, Copy.
      if (inQuotes) {
        field.push_back(c);
        started = true;
      } else {
        (commaSeen ? value : key) = field;
        field.clear();
        commaSeen = true;
        started = false;
      }
    } else if (c == U'\\') {
      if ((inQuotes || started) && hasNext && (line[i + 1] == U'"' || line[i + 1] == U'\\')) {
        field.push_back(line[i + 1]);
        ++i;
      }
    } else {
      field.push_back(c);
      started = true;
    }
  }
  // The last field has no comma after it, so it is taken here, unless its quotes are still open.
  if (!inQuotes && !field.empty()) (commaSeen ? value : key) = field;
  store(table, key, value);
}

}  // namespace
}  // namespace zel::app::translation

extern "C" {

void translation_processfile(const char *text, t_hashtab *table) {
  using namespace zel::app::translation;
  if (!text || !table) return;
  const std::u32string chars = decode(text);
  std::u32string key, value;
  size_t pos = 0;
  // The quotes alone guide the scan; what stands between the strings, such as = and ;, is not
  // checked. An unfinished pair ends the reading, and the pairs before it stay stored.
  for (;;) {
    pos = chars.find(U'"', pos);
    if (pos == std::u32string::npos) return;
    ++pos;
    if (!readString(chars, pos, key)) return;
    // pos is on the key's closing quote, so the search starts one further; otherwise it would find
    // that quote again.
    pos = chars.find(U'"', pos + 1);
    if (pos == std::u32string::npos) return;
    ++pos;
    if (!readString(chars, pos, value)) return;
    store(table, key, value);
    ++pos;
  }
}

void translation_processcsvfile(const char *text, t_hashtab *table) {
  using namespace zel::app::translation;
  if (!text || !table) return;
  const std::u32string chars = decode(text);
  size_t pos = 0;
  while (pos < chars.size()) {
    size_t end = chars.find(U'\n', pos);
    // A last line without a line feed runs to the end of the text; pos then passes the size and
    // the loop stops.
    if (end == std::u32string::npos) end = chars.size();
    csvLine(chars.substr(pos, end - pos), table);
    pos = end + 1;
  }
}

}  // extern "C"
