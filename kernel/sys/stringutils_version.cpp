// Version comparison over semantic versions: major.minor.patch, then an
// optional pre-release tag after "-" and build metadata after "+". The
// reader keeps views into the caller's text and allocates nothing.

#include <cstring>

#include "zel/stringutils.h"

namespace {

constexpr size_t kMaxVersionText = 255;
constexpr size_t kMaxNumberDigits = 50;

struct Version {
  long long part[3] = {0, 0, 0};
  const char *pre = nullptr;  // the tag, without its "-"; null when none
  size_t preLen = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isAllowed(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
         c == '.';
}

// A number part of at most 50 digits; its value saturates.
bool readNumber(const char *p, const char *end, long long &value) {
  if (p == end || (size_t)(end - p) > kMaxNumberDigits) return false;
  value = 0;
  for (; p < end; ++p) {
    if (!isDigit(*p)) return false;
    if (value < 100000000000000000LL) value = value * 10 + (*p - '0');
  }
  return true;
}

bool readVersion(const char *s, Version &v) {
  if (!s) return false;
  size_t n = std::strlen(s);
  if (n > kMaxVersionText) return false;
  for (size_t i = 0; i < n; ++i)
    if (!isAllowed(s[i])) return false;
  const char *end = s + n;
  if (auto *plus = static_cast<const char *>(std::memchr(s, '+', n))) end = plus;
  const char *core = end;
  if (auto *dash = static_cast<const char *>(std::memchr(s, '-', (size_t)(end - s)))) {
    core = dash;
    v.pre = dash + 1;
    v.preLen = (size_t)(end - v.pre);
  }
  const char *p = s;
  for (int i = 0; i < 3; ++i) {
    const char *stop = i < 2 ? static_cast<const char *>(std::memchr(p, '.', (size_t)(core - p))) : core;
    if (!stop || !readNumber(p, stop, v.part[i])) return false;
    p = stop + 1;
  }
  return true;
}

bool allDigits(const char *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!isDigit(p[i])) return false;
  return n > 0;
}

int sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Numeric identifiers by value (as digit strings, so any length works).
int compareNumeric(const char *a, size_t an, const char *b, size_t bn) {
  while (an > 1 && *a == '0') ++a, --an;
  while (bn > 1 && *b == '0') ++b, --bn;
  if (an != bn) return an < bn ? -1 : 1;
  return sign(std::memcmp(a, b, an));
}

int compareIdentifier(const char *a, size_t an, const char *b, size_t bn) {
  bool na = allDigits(a, an), nb = allDigits(b, bn);
  if (na && nb) return compareNumeric(a, an, b, bn);
  if (na != nb) return na ? -1 : 1;
  int c = std::memcmp(a, b, an < bn ? an : bn);
  return c ? sign(c) : sign((long long)an - (long long)bn);
}

// Pre-release tags part by part between dots; a tag equal to the start of a
// longer one ranks below it.
int compareTags(const char *a, size_t an, const char *b, size_t bn) {
  const char *ae = a + an, *be = b + bn;
  while (a < ae && b < be) {
    auto *ad = static_cast<const char *>(std::memchr(a, '.', (size_t)(ae - a)));
    auto *bd = static_cast<const char *>(std::memchr(b, '.', (size_t)(be - b)));
    if (!ad) ad = ae;
    if (!bd) bd = be;
    if (int c = compareIdentifier(a, (size_t)(ad - a), b, (size_t)(bd - b))) return c;
    a = ad < ae ? ad + 1 : ae;
    b = bd < be ? bd + 1 : be;
  }
  return a < ae ? 1 : b < be ? -1 : 0;
}

// -1 when a is older than b, 1 when newer, 0 when equal.
int compareVersions(const Version &a, const Version &b) {
  for (int i = 0; i < 3; ++i)
    if (a.part[i] != b.part[i]) return a.part[i] < b.part[i] ? -1 : 1;
  if (!a.pre || !b.pre) return a.pre == b.pre ? 0 : a.pre ? -1 : 1;
  return compareTags(a.pre, a.preLen, b.pre, b.preLen);
}

}  // namespace

extern "C" {

long versioncmp(const char *a, const char *b) { return versioncmp_flags(a, b, 0); }

long versioncmp_flags(const char *a, const char *b, long flags) {
  Version va, vb;
  if (!readVersion(a, va) || !readVersion(b, vb)) return 0;
  if (va.pre && vb.pre) {
    // Tags of different series ("alpha" against "beta") do not compare.
    size_t n = va.preLen;
    for (size_t i = va.preLen; i > 0; --i)
      if (va.pre[i - 1] == '.') {
        n = i - 1;
        break;
      }
    if (n > vb.preLen || std::memcmp(va.pre, vb.pre, n) != 0) return -1;
  } else if (!va.pre && (flags & 1) && vb.pre) {
    return -1;
  }
  return -compareVersions(va, vb);
}

long versioncanparse(const char *s) {
  Version v;
  return readVersion(s, v) ? 1 : 0;
}

}  // extern "C"
