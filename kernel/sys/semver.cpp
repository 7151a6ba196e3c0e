// Semantic versions. The reader works on a copy of the text, splits off the
// metadata and prerelease parts, then reads at most three numbers of at most
// 50 digits; a fourth number is checked and dropped.

#include "zel/semver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "zel/stringutils.h"
#include "zel/sysmem.h"

namespace {

constexpr size_t kMaxText = 256;      // texts this long or longer are refused
constexpr size_t kMaxPartDigits = 50;  // one number part, measured to its "."

bool allowed(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
         c == '-' || c == '.';
}

// The caller owns the copy and gives it back with sysmem_freeptr; the bytes from `from` need no
// end mark, since the zero is added here.
char *copyOf(const char *from, size_t n) {
  char *s = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
  if (!s) return nullptr;
  std::memcpy(s, from, n);
  s[n] = 0;
  return s;
}

// One decimal part from p up to the next "." or the end: its end, or null.
const char *readPart(const char *p, long *value) {
  const char *stop = std::strchr(p, '.');
  const size_t len = stop ? static_cast<size_t>(stop - p) : std::strlen(p);
  if (len > kMaxPartDigits) return nullptr;
  // An empty part reads as 0, so "1..3" gives 1, 0 and 3.
  if (len == 0) {
    *value = 0;
    return p;
  }
  // strtol would take a sign or a leading space as part of the number, so both are refused before
  // it runs.
  if (*p == '-' || *p == '+' || *p == ' ') return nullptr;
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  // The digits must fill the part: in "1x.2" the reading ends at "x", before the ".", and the part
  // is refused.
  if (end != p + len) return nullptr;
  *value = errno == ERANGE ? (v < 0 ? INT32_MIN : INT32_MAX) : v;
  return end;
}

// An identifier is numeric when the decimal reading takes it whole.
bool numericIdentifier(const char *p, size_t n, long *value) {
  *value = 0;
  if (n == 0) return true;
  for (size_t i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  long v = 0;
  // Once v passes 214748364, a further digit pins it at INT32_MAX, where it stays however many
  // digits follow.
  for (size_t i = 0; i < n; ++i) v = v > INT32_MAX / 10 ? INT32_MAX : v * 10 + (p[i] - '0');
  *value = v > INT32_MAX ? INT32_MAX : v;
  return true;
}

int compareIdentifiers(const char *a, size_t an, const char *b, size_t bn) {
  long av = 0, bv = 0;
  const bool na = numericIdentifier(a, an, &av), nb = numericIdentifier(b, bn, &bv);
  if (na && nb) return av < bv ? -1 : av > bv ? 1 : 0;
  // A numeric identifier ranks below one with letters, so "1" comes before "alpha".
  if (na != nb) return na ? -1 : 1;
  const int c = std::memcmp(a, b, an < bn ? an : bn);
  if (c) return c < 0 ? -1 : 1;
  // With equal leading bytes the shorter one comes first: "beta" before "beta2".
  return an < bn ? -1 : an > bn ? 1 : 0;
}

size_t identifierLength(const char *p) {
  const char *dot = std::strchr(p, '.');
  return dot ? static_cast<size_t>(dot - p) : std::strlen(p);
}

}  // namespace

extern "C" {

int semver_is_valid(const char *text) {
  if (!text) return 0;
  size_t n = 0;
  for (; text[n]; ++n)
    if (n + 1 >= kMaxText || !allowed(text[n])) return 0;
  return 1;
}

// A null text succeeds and writes nothing. Fields past the end of a short text keep what the
// caller had: "1.2" sets major and minor and leaves patch alone. On failure, parts read earlier
// stay written.
int semver_parse_version(const char *text, t_semver *version) {
  if (!text) return 0;
  if (!version) return -1;
  int32_t *fields[3] = {&version->major, &version->minor, &version->patch};
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    long value = 0;
    const char *end = readPart(p, &value);
    if (!end) return -1;
    *fields[i] = static_cast<int32_t>(value);
    if (*end != '.') return 0;
    p = end + 1;
  }
  long ignored = 0;
  return readPart(p, &ignored) ? 0 : -1;
}

int semver_parse(const char *text, t_semver *version) {
  if (!version || !semver_is_valid(text)) return -1;
  const size_t n = std::strlen(text);
  char *core = copyOf(text, n);
  if (!core) return -1;
  // The metadata is cut off before the dash is looked for, because it may hold dashes itself:
  // "1.0.0+a-b" has metadata "a-b" and no prerelease. "1.2.3-rc.1+b5" leaves "1.2.3" as the core.
  if (char *plus = std::strchr(core, '+')) {
    version->metadata = copyOf(plus + 1, std::strlen(plus + 1));
    *plus = 0;
    if (!version->metadata) {
      sysmem_freeptr(core);
      return -1;
    }
  }
  if (char *dash = std::strchr(core, '-')) {
    version->prerelease = copyOf(dash + 1, std::strlen(dash + 1));
    *dash = 0;
    if (!version->prerelease) {
      sysmem_freeptr(core);
      return -1;
    }
  }
  // When this fails, the copies made above stay in the record, and semver_free releases them.
  const int result = semver_parse_version(core, version);
  sysmem_freeptr(core);
  return result;
}

int semver_compare_prerelease(t_semver x, t_semver y) {
  if (!x.prerelease && !y.prerelease) return 0;
  // A version without a prerelease ranks above the same numbers with one, so 1.0.0-rc comes before
  // 1.0.0.
  if (!y.prerelease) return -1;
  if (!x.prerelease) return 1;
  const char *a = x.prerelease, *b = y.prerelease;
  for (;;) {
    const size_t an = identifierLength(a), bn = identifierLength(b);
    if (const int c = compareIdentifiers(a, an, b, bn)) return c;
    const bool moreA = a[an] == '.', moreB = b[bn] == '.';
    // All identifiers so far were equal, so the side with more of them ranks higher: "rc.1" comes
    // before "rc.1.2".
    if (!moreA) return moreB ? -1 : 0;
    if (!moreB) return 1;
    a += an + 1;
    b += bn + 1;
  }
}

// Metadata takes no part in the order. The records come by value, but their texts are still the
// caller's and are not freed here.
int semver_compare(t_semver x, t_semver y) {
  const int32_t xs[3] = {x.major, x.minor, x.patch}, ys[3] = {y.major, y.minor, y.patch};
  for (int i = 0; i < 3; ++i)
    if (xs[i] != ys[i]) return xs[i] < ys[i] ? -1 : 1;
  return semver_compare_prerelease(x, y);
}

int semver_gte(t_semver x, t_semver y) { return semver_compare(x, y) >= 0 ? 1 : 0; }

void semver_free(t_semver *version) {
  if (!version) return;
  if (version->metadata) sysmem_freeptr(version->metadata);
  if (version->prerelease) sysmem_freeptr(version->prerelease);
  // The cleared pointers make a second call on the same record do nothing.
  version->metadata = nullptr;
  version->prerelease = nullptr;
}

}  // extern "C"
