// Sniffers and the decision of a file's type: a folder or package first,
// then a registered suffix, and the file's first bytes only where the suffix
// is missing, unregistered or shared by several types. A sniff opens the
// file once, reads only what the sniffers ask for (never more than 256
// bytes) and closes it once.

#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <wctype.h>

#include <cstring>
#include <new>
#include <optional>

#include "kernel/files/fileformat_internal.h"
#include "kernel/files/path_internal.h"
#include "zel/atom.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/symbol.h"

namespace zel::files::format {

namespace {

// Sniffers with more than this many types are not asked (ambiguous suffix).
constexpr size_t kMaxAmbiguousTypes = 16;

// The process locale is never changed: the environment's character type
// is read per call, only when a byte of 0x80 or above needs it.
class EnvLocale {
 public:
  EnvLocale() : loc_(newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
    // An environment that names an unknown locale falls back to "C". If that fails too, loc_ is
    // null and bytes of 0x80 and above count as unprintable.
    if (!loc_) loc_ = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    utf8_ = loc_ && strcasecmp(nl_langinfo_l(CODESET, loc_), "UTF-8") == 0;
  }
  ~EnvLocale() {
    if (loc_) freelocale(loc_);
  }
  // A copy would free the same locale a second time.
  EnvLocale(const EnvLocale &) = delete;
  EnvLocale &operator=(const EnvLocale &) = delete;

  bool utf8() const { return utf8_; }
  bool printable(unsigned char c) const { return loc_ && isprint_l(c, loc_); }

 private:
  locale_t loc_;
  bool utf8_ = false;
};

// Length of the UTF-8 sequence of a printable character at data[i], 0 when
// there is none. A sequence cut off by the end of the bytes counts: sniffers
// see only the first bytes of a file.
long utf8Printable(const unsigned char *data, long i, long count) {
  // The lead byte gives the length and the top bits. 0xC3 0xA9 starts with n = 2 and cp = 3, and
  // the second byte makes it 0xE9, so the result is 2. Leads 0xC0, 0xC1 and those above 0xF4 can't
  // begin valid UTF-8.
  const unsigned char c = data[i];
  long n;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  long k = 1;
  for (; k < n && i + k < count; ++k) {
    if ((data[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (data[i + k] & 0x3F);
  }
  if (k < n) return k;  // cut off: the lead and what follows agree so far
  // Refuses characters written longer than needed (0xE0 0x80 0x80), values above 0x10FFFF (0xF4
  // 0x90 0x80 0x80 gives 0x110000) and the surrogate range.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  // iswprint follows the process locale, which may know only ASCII, so code points from 0xA0 up
  // are accepted whatever it says. The control codes 0x80 to 0x9F depend on its answer.
  return iswprint(static_cast<wint_t>(cp)) || cp >= 0xA0 ? n : 0;
}

// Tab, line feed, vertical tab, form feed and carriage return. Other control codes, the zero byte
// among them, make a file not text.
bool isControlText(unsigned char c) { return c >= 9 && c <= 13; }

long textTest(t_filehandle, const unsigned char *data, long, long count, t_ptr_size, const void *) {
  return isText(data, count) ? 1 : 0;
}

// Reads two bytes without looking at the count. That relies on the zero-filled 256-byte buffer of
// SniffContext, where an empty file shows a 0 first and doesn't match.
long binbufTest(t_filehandle, const unsigned char *data, long, long, t_ptr_size, const void *) {
  return (data[0] == 2 || data[0] == 3) && data[1] == 0 ? 1 : 0;
}

// Patterns are 16 bits wide so that -1 stays distinct from the byte 0xFF. The value must agree
// with the test in fileformat_matchdatasniffer.
constexpr int16_t kAny = -1;
constexpr int16_t kCollective[] = {'z', 'l', '@', 'c'};
// The four open places are the chunk size, which varies. The pattern stops after "AIF", so both
// AIFF and AIFC files match.
constexpr int16_t kAiff[] = {'F', 'O', 'R', 'M', kAny, kAny, kAny, kAny, 'A', 'I', 'F'};
constexpr int16_t kNext[] = {'.', 's', 'n', 'd'};
constexpr int16_t kWave[] = {'R', 'I', 'F', 'F', kAny, kAny, kAny, kAny, 'W', 'A', 'V', 'E'};
constexpr int16_t kMidi[] = {'M', 'T', 'h', 'd'};
constexpr int16_t kGif[] = {'G', 'I', 'F'};
// Start of image and the first marker's 0xFF: JFIF, Exif and raw streams
// alike; the rest of the ten bytes differ between them.
constexpr int16_t kJpeg[] = {0xFF, 0xD8, 0xFF, kAny, kAny, kAny, kAny, kAny, kAny, kAny};
// The first four bytes are the atom's size, so only the type after them is compared.
constexpr int16_t kMovie[] = {kAny, kAny, kAny, kAny, 'm', 'o', 'o', 'v'};

// N comes from the array, so the byte count can't differ from the pattern's length. Only the
// pointer is stored, which is why the patterns are constants that last for the whole run.
template <size_t N>
void pattern(const char *type, const int16_t (&p)[N]) {
  t_fourcc t = 0;
  fileformat_cstrtofiletype(type, &t);
  fileformat_installsniffer(t, fileformat_matchdatasniffer, static_cast<long>(N), p);
}

// One sniff: the bytes read so far and the file they came from.
struct SniffContext {
  const char *name = nullptr;
  short path = 0;
  // Set once there are bytes to test, either read from the file or given by the caller. While it
  // is false, the first sniffer asked opens the file.
  bool present = false;
  unsigned char data[kSniffBytes] = {};
  long held = 0;
  t_filehandle file = nullptr;
  t_ptr_size size = 0;
  t_fourcc result = 0;
  // Set when the file can't be opened, so that sniffWith doesn't try again for each further type.
  bool failed = false;
};

void readMore(SniffContext &c, long want) {
  // The size goes in as the bytes wanted and comes back as the bytes read. Bytes that arrive
  // together with an error are still kept.
  t_ptr_size n = want - c.held;
  if (n <= 0) return;
  if (sysfile_read(c.file, &n, c.data + c.held) != 0 && n <= 0) return;
  if (n > 0) c.held += static_cast<long>(n);
}

// One walk of the sniffer list; true when a test matched.
bool walk(SniffContext &c, t_fourcc wanted) {
  for (const Sniffer *s : sniffers()) {
    // A wanted type of 0 lets every sniffer take part. If no sniffer has the wanted type, the file
    // is not even opened.
    if (wanted && s->type != wanted) continue;
    // The count is brought into 0 to 256, so a sniffer registered with 300 gets 256 bytes and the
    // buffer can't overflow.
    const long want = s->count < kSniffBytes ? (s->count > 0 ? s->count : 0) : kSniffBytes;
    if (!c.present) {
      if (path_opensysfile(c.name, c.path, &c.file, READ_PERM) != 0 || !c.file) {
        c.failed = true;
        return false;
      }
      if (sysfile_geteof(c.file, &c.size) != 0) c.size = 0;
      readMore(c, want);
      c.present = true;
    } else if (c.held < want && c.file && c.size >= want) {
      // Reading goes on where the last read ended. With 16 bytes held and 40 wanted, 24 more are
      // added behind them.
      readMore(c, want);
    }
    if (s->test(c.file, c.data, 0, c.held < s->count ? c.held : s->count, c.size, s->pattern)) {
      c.result = s->type;
      return true;
    }
  }
  return false;
}

short sniffWith(SniffContext &c, t_fourcc *type, const t_fourcc *types, long count) {
  if (!types || count <= 0) {
    walk(c, 0);
  } else {
    // The order of the caller's types decides, ahead of the order of registration, because each
    // type gets a walk of its own.
    for (long i = 0; i < count && !c.failed; ++i)
      if (walk(c, types[i])) break;
  }
  // For data given in memory no file was opened, so there is nothing to close.
  if (c.file) sysfile_close(c.file);
  c.file = nullptr;
  if (c.result && type) *type = c.result;
  return c.result ? 1 : 0;
}

short sniffFile(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count) {
  SniffContext c;
  c.name = name;
  c.path = path;
  return sniffWith(c, type, types, count);
}

// Steps 4.4 and 5 of the decision: the caller's types, or every sniffer.
short sniffUnknown(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count) {
  // A local result keeps the caller's type untouched unless a sniffer matched.
  t_fourcc found = 0;
  if (!sniffFile(name, path, &found, types, count)) return 0;
  *type = found;
  return 1;
}

}  // namespace

// Zero bytes count as text, so an empty file passes the "TEXT" sniffer.
bool isText(const unsigned char *data, long count) {
  std::optional<EnvLocale> loc;
  for (long i = 0; i < count; ++i) {
    const unsigned char c = data[i];
    if ((c >= 0x20 && c <= 0x7E) || isControlText(c)) continue;
    if (c < 0x80) return false;
    if (!loc) loc.emplace();
    if (loc->utf8()) {
      const long n = utf8Printable(data, i, count);
      if (n == 0) return false;
      // The loop itself adds one, so only the bytes after the lead are skipped here.
      i += n - 1;
    } else if (!loc->printable(c)) {
      return false;
    }
  }
  return true;
}

bool containsPatcherKey(const unsigned char *data, long count) {
  static constexpr char kKey[] = "\"patcher\"";
  constexpr long n = sizeof kKey - 1;
  // The quoted key is 9 bytes long, so fewer bytes never match, nor does a key cut off by the end
  // of the probe.
  for (long i = 0; i + n <= count; ++i)
    if (std::memcmp(data + i, kKey, n) == 0) return true;
  return false;
}

bool isJsonPatcher(const char *name, short path) {
  t_fourcc type = 0;
  if (!fileformat_filetype(name, path, &type, nullptr, 0, 1)) return false;
  // "TEXT" can come back for a JSON suffix when that suffix is shared and its content was sniffed
  // as text. fileformat_suffixtotype gives the first registered type, so "JSON" must be that first
  // one.
  const bool json = type == fourcc("JSON") || type == fourcc("mSnp") ||
                    (type == fourcc("TEXT") && fileformat_suffixtotype(gensym(suffixOf(name).c_str())) == fourcc("JSON"));
  if (!json) return false;
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return false;
  unsigned char data[kPatcherProbeBytes];
  t_ptr_size n = sizeof data;
  const t_zel_err err = sysfile_read(f, &n, data);
  sysfile_close(f);
  // A read that reports an error but delivered bytes is still searched.
  if (err != 0 && n <= 0) return false;
  return containsPatcherKey(data, static_cast<long>(n));
}

// When all sniffers are asked, the first match wins and "TEXT" comes first. A file that begins
// with "GIF" and 13 more letters is therefore text, since its first 16 bytes are printable.
void registerBuiltinSniffers() {
  fileformat_installsniffer(fourcc("TEXT"), textTest, 16, nullptr);
  fileformat_installsniffer(fourcc("zelb"), binbufTest, 16, nullptr);
  pattern("zl@c", kCollective);
  pattern("AIFF", kAiff);
  pattern("NxTS", kNext);
  pattern("WAVE", kWave);
  pattern("Midi", kMidi);
  pattern("GIFf", kGif);
  pattern("JPEG", kJpeg);
  pattern("MooV", kMovie);
}

}  // namespace zel::files::format

using namespace zel::files;
using namespace zel::files::format;

extern "C" {

// The pattern is kept by pointer and not copied, so it must outlive the sniffer.
void fileformat_installsniffer(t_fourcc type, t_fileformat_sniffer test, long count, const void *pattern) {
  if (!test) return;
  // The built-in sniffers go in first, so a caller's sniffer for one of their types is dropped by
  // installSniffer. During fileformat_init itself this call returns at once.
  fileformat_init();
  if (auto *s = new (std::nothrow) Sniffer{type, count, test, pattern, {}}) installSniffer(s);
}

long fileformat_matchdatasniffer(t_filehandle, const unsigned char *data, long, long count, t_ptr_size,
                                 const void *pattern) {
  if (count <= 0 || !data || !pattern) return 0;
  const auto *p = static_cast<const int16_t *>(pattern);
  for (long i = 0; i < count; ++i)
    if (p[i] != -1 && p[i] != data[i]) return 0;
  return 1;
}

// The first atom is the type and each further atom stands for one byte of the pattern, from the
// start of the file. The result is 0 in all cases, so a caller can't tell a refused definition
// from a stored one.
t_zel_err fileformat_definesniffer(void *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return 0;
  fileformat_init();
  t_fourcc type = 0;
  fileformat_symtofiletype(atom_getsym(argv), &type);
  auto *s = new (std::nothrow) Sniffer{type, argc - 1, fileformat_matchdatasniffer, nullptr, {}};
  if (!s) return 0;
  try {
    // With the room reserved, the push_back calls below neither throw nor move the values.
    s->own.reserve(static_cast<size_t>(argc - 1));
  } catch (const std::bad_alloc &) {
    delete s;
    return 0;
  }
  for (long i = 1; i < argc; ++i) {
    const t_atom *a = argv + i;
    int16_t v = -1;
    if (atom_gettype(a) == atomtype_long) {
      // Numbers are reduced to one byte: 300 becomes 44 and -1 becomes 255, so a number can't mean
      // "any byte".
      v = static_cast<int16_t>(atom_getlong(a) & 0xff);
    } else if (atom_gettype(a) == atomtype_sym) {
      const char *text = atom_getsym(a)->s_name;
      // A symbol counts by its first character, so "abc" stands for "a". An empty symbol or one
      // starting with "*" leaves -1, which matches any byte, as does an atom that is neither
      // number nor symbol.
      if (text[0] && text[0] != '*') v = static_cast<unsigned char>(text[0]);
    }
    s->own.push_back(v);
  }
  // The test is never asked with no bytes to compare, so a pattern of no
  // values never matches.
  s->pattern = s->own.empty() ? nullptr : s->own.data();
  // The sniffer may be deleted in this call, so it must not be used after it.
  installSniffer(s);
  return 0;
}

// Goes by content alone, whatever the suffix says. The type is written only when a sniffer
// matched.
short fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count) {
  return sniffFile(name, path, type, types, count);
}

short fileformat_sniffdata(const void *data, t_ptr_size length, t_fourcc *type, const t_fourcc *types,
                           long count) {
  SniffContext c;
  // Marks the bytes as already there, so walk opens no file. The tests then get a null file handle
  // and must do with the data and the size.
  c.present = true;
  c.size = length > 0 ? length : 0;
  // At most 256 bytes are copied, while size keeps the full length for the tests.
  c.held = static_cast<long>(c.size < kSniffBytes ? c.size : kSniffBytes);
  if (data && c.held) std::memcpy(c.data, data, static_cast<size_t>(c.held));
  else c.held = 0;
  return sniffWith(c, type, types, count);
}

short fileformat_ispackage(const struct fsref *ref, t_symbol **ext, t_fourcc *type) {
  if (ext) *ext = nullptr;
  if (type) *type = 0;  // Linux records no types
  if (!ref) return 0;
  FileRef fr;
  platform::FsRef pr;
  pr.path = ref->fsr_path;
  if (fileref_fromfsref_catinfo_doit(fr, pr, nullptr, nullptr, nullptr, true) != 0) return 0;
  char name[MAX_PATH_CHARS];
  path_lastname(ref->fsr_path, name);
  fr.name = gensym(name);
  if (!(fr.flags & FILEREF_FOLDER) || !fileref_ispackage(fr)) return 0;
  const char *dot = std::strrchr(name, '.');
  // The extension is given without its dot, "app" for "x.app", unlike the suffixes elsewhere,
  // which keep it.
  if (ext && dot) *ext = gensym(dot + 1);
  return 1;
}

short fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type) {
  if (type) *type = 0;
  PathObject po;
  FileRef ref;
  if (!name || !path_indexlookup(path, po) || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return 0;
  if (!(ref.flags & FILEREF_FOLDER) || !fileref_ispackage(ref)) return 0;
  if (suffix) {
    // For an alias the suffix comes from the target: a link "tool" to "thing.zlo" gives ".zlo".
    // The buffer needs FILEFORMAT_SUFFIX_CHARS and is written only for a package.
    const std::string s = suffixOf(ref.wasalias ? ref.ref.path.c_str() : name);
    std::strcpy(suffix, s.c_str());
  }
  return 1;
}

// A result of 1 means that the decision was made, with the type written if asked for. A result of
// 0 leaves the type as it was.
short fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                     long count, short sniff, short foldertest) {
  if (!built() || !name) return 0;
  t_fourcc found = 0, system = 0;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  bool havesuffix = false;
  bool sniffing = sniff != 0;
  if (foldertest) {
    // One look-up answers both: a package, or a plain folder.
    PathObject po;
    FileRef ref;
    if (path_indexlookup(path, po) && pathobject_getfileref_name_doit(po, ref, name, true) == 0 &&
        (ref.flags & FILEREF_FOLDER)) {
      if (fileref_ispackage(ref)) {
        std::strcpy(suffix, suffixOf(ref.wasalias ? ref.ref.path.c_str() : name).c_str());
        havesuffix = suffix[0] != 0;
        // A package is a folder and has no bytes of its own to sniff, so its suffix alone decides.
        sniffing = false;
      } else if (!(ref.flags & FILEREF_PACKAGE)) {
        // A plain folder is "fold" whatever its name, so a folder called "x.txt" is not taken for
        // text.
        if (type) *type = fourcc("fold");
        return 1;
      }
    }
  }
  if (!havesuffix) {
    std::strcpy(suffix, suffixOf(name).c_str());
    havesuffix = suffix[0] != 0;
  }
  if (!havesuffix) {
    if (!sniffing) return 0;
    if (!sniffUnknown(name, path, &found, types, count)) return 0;
    if (type) *type = found;
    return 1;
  }
  // From here "x.zelpat.xml" is looked up as ".zelpat.xml". If that is not registered, it counts
  // as an unknown suffix, although ".zelpat" alone is known.
  fileformat_isxml_doublesuffix(name, suffix);
  const std::string lower = lowerAscii(suffix);
  const t_fileformat *f = findSuffix(lower);
  if (f && sniffing && f->ambiguous) {
    std::vector<t_fourcc> candidates;
    // Formats after the first 16 are left out and can't be the answer.
    for (const t_fileformat *g : allWithSuffix(lower))
      if (candidates.size() < kMaxAmbiguousTypes) candidates.push_back(g->type);
    // The first registered type stands if no sniffer matches or the file can't be opened. For
    // ".pat" the candidates are "zelb" and "TEXT", and a file that fits neither stays "zelb". The
    // caller's own types play no part here.
    found = f->type;
    sniffFile(name, path, &found, candidates.data(), static_cast<long>(candidates.size()));
  } else if (f) {
    found = f->type;
  } else if (!sniffing) {
    // An unregistered suffix without sniffing ends with type 0 and the result 1, so callers have
    // to check the type as well.
    found = system;
  } else {
    if (!sniffUnknown(name, path, &found, types, count)) return 0;
  }
  if (type) *type = found;
  return 1;
}

short fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count,
                          short sniff) {
  return fileformat_filetype_foldertest(name, path, type, types, count, sniff, 1);
}

}  // extern "C"
