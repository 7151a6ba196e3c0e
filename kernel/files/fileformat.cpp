// The format table: suffix-type pairs in registration order with an index by
// type, the built-in formats, and the questions answered from names alone.
// A lookup by suffix takes the first record whose suffix equals it ignoring
// case; the ambiguous mark is kept up to date on every record of a suffix.

#include <strings.h>

#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <unordered_map>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/filekind_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::files::format {

namespace {

// The lock covers the three containers and the built mark. Formats are owned here and freed at
// shutdown, while sniffers stay, because pointers to them are handed out for the life of the
// process.
struct Tables {
  std::shared_mutex lock;
  bool built = false;
  std::vector<t_fileformat *> formats;
  std::unordered_map<t_fourcc, std::vector<t_fileformat *>> bytype;
  std::vector<Sniffer *> sniffers;
};

Tables &tables() {
  static Tables *t = new Tables;  // never destroyed: read until the process ends
  return *t;
}

// The texts become symbols when the row is registered. A null description is stored as ps_.
struct Builtin {
  const char *suffix, *type, *description;
  t_atom_long flags;
  const char *kind;
};

// Row order matters, because a lookup by suffix or by type takes the first match. ".pat" therefore
// answers "zelb" before "TEXT", and "zelb" answers ".pat" before ".zlb".
constexpr Builtin kBuiltins[] = {
    {".txt", "TEXT", "Text file", 0, "textfile"},
    {".zlo", "iLaX", "External object", 0, "object"},
    {".zle", "iLaF", "Windows 32-bit external object", 0, "object"},
    {".zle64", "zl64", "Windows 64-bit external object", 0, "object"},
    {".app", "APPL", "Application", 0, "application"},
    {".zll_i386", "ELFI", "Linux external object (i386)", 0, "object"},
    {".zll_x86_64", "ELFX", "Linux external object (x86_64)", 0, "object"},
    {".zll_aarch64", "ELFA", "Linux external object (aarch64)", 0, "object"},
    {".pat", "zelb", nullptr, 0, "patcher"},
    {".zlb", "zelb", nullptr, 0, "patcher"},
    {".pat", "TEXT", nullptr, 0, "patcher"},
    {".zlf", "zl@c", "Collective", 0, "collective"},
    {".help", "zelb", nullptr, 1, "helpfile"},
    {".help", "TEXT", nullptr, 1, "helpfile"},
    {".zelpat", "JSON", "Zel 5 patcher", 0, "patcher"},
    {".zelhelp", "JSON", "Zel 5 help file", 1, "helpfile"},
    {".strings", "TEXT", nullptr, 0, "stringsfile"},
    {".tzdv", "tzdv", "Zel for Trelo device", 0, "zelfortrelo"},
    {".zelsnap", "zl@s", "Zel Snapshot", 0, "zelsnapshot"},
    {".zelmap", "mMap", "Zel Mappings", 0, "zelmappings"},
};
// The row after which the kind "object" gets its icon file.
constexpr size_t kObjectIconRow = 7;

bool sameSuffix(const t_fileformat *f, const std::string &suffix) {
  return strcasecmp(f->suffix->s_name, suffix.c_str()) == 0;
}

// The caller must hold the lock, shared or exclusive. The record stays valid after the lock is
// released, until fileformat_shutdown.
t_fileformat *findSuffixLocked(const Tables &t, const std::string &suffix) {
  for (t_fileformat *f : t.formats)
    if (sameSuffix(f, suffix)) return f;
  return nullptr;
}

// Limits the text to 63 characters, so that with its ending zero it fits a buffer of
// FILEFORMAT_SUFFIX_CHARS. Null gives an empty string.
std::string cut(const char *text) {
  return text ? std::string(text, strnlen(text, kSuffixMax)) : std::string();
}

// Registers one pair under the lock; false when memory is lacking.
bool addLocked(Tables &t, t_symbol *suffix, t_fourcc type, t_atom_long flags, t_symbol *description) {
  t_symbol *desc = description ? description : ps_;
  for (t_fileformat *f : t.formats)
    if (f->type == type && sameSuffix(f, suffix->s_name)) {
      // A pair registered again changes only its description. Its flags and its place in the order
      // stay as they were, and the result is still true, so the caller goes on to register the
      // kind.
      f->description = desc;
      return true;
    }
  auto *record = static_cast<t_fileformat *>(sysmem_newptrclear(sizeof(t_fileformat)));
  if (!record) return false;
  // Room first, so that the record is entered in both tables or in none.
  try {
    // With room reserved in both vectors, the two push_back calls below can't throw. A failure
    // here may leave an empty list under the type, which formatsOf reports like an unknown type.
    t.formats.reserve(t.formats.size() + 1);
    std::vector<t_fileformat *> &list = t.bytype[type];
    list.reserve(list.size() + 1);
  } catch (const std::bad_alloc &) {
    sysmem_freeptr(record);
    return false;
  }
  record->suffix = suffix;
  record->type = type;
  record->flags = flags;
  record->description = desc;
  t.formats.push_back(record);
  t.bytype[type].push_back(record);
  // The new record is counted too, so a sum above 1 means the suffix is shared. With ".pat" as
  // "zelb" and then "TEXT", the second call counts 2 and marks both records.
  size_t same = 0;
  for (const t_fileformat *f : t.formats) same += sameSuffix(f, suffix->s_name) ? 1 : 0;
  if (same > 1)
    for (t_fileformat *f : t.formats)
      if (sameSuffix(f, suffix->s_name)) f->ambiguous = 1;
  return true;
}

t_symbol *suffixSymbol(t_symbol *suffix) { return gensym(cut(suffix ? suffix->s_name : "").c_str()); }

}  // namespace

bool built() {
  Tables &t = tables();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  return t.built;
}

// The last dot counts even when it is the first character, so ".hidden" is all suffix here,
// whereas fileformat_divide takes it as a base name.
std::string suffixOf(const char *name) {
  const char *dot = name ? std::strrchr(name, '.') : nullptr;
  return dot ? cut(dot) : std::string();
}

std::string lowerAscii(const std::string &text) {
  std::string out = text;
  lower_string(&out[0]);
  return out;
}

t_fileformat *findSuffix(const std::string &suffix) {
  Tables &t = tables();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  // An empty suffix is answered with null without a search.
  return suffix.empty() ? nullptr : findSuffixLocked(t, suffix);
}

std::vector<t_fileformat *> allWithSuffix(const std::string &suffix) {
  Tables &t = tables();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  std::vector<t_fileformat *> out;
  for (t_fileformat *f : t.formats)
    if (sameSuffix(f, suffix)) out.push_back(f);
  return out;
}

// Returns a copy of the list, so callers can walk it without the lock while other threads register
// formats.
std::vector<t_fileformat *> formatsOf(t_fourcc type) {
  Tables &t = tables();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  auto it = t.bytype.find(type);
  return it == t.bytype.end() ? std::vector<t_fileformat *>{} : it->second;
}

// The list is copied so that a sniffer's test runs without the lock and may itself register
// formats or sniffers.
std::vector<const Sniffer *> sniffers() {
  Tables &t = tables();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  return {t.sniffers.begin(), t.sniffers.end()};
}

namespace {

void registerBuiltins() {
  for (size_t i = 0; i < sizeof kBuiltins / sizeof kBuiltins[0]; ++i) {
    const Builtin &b = kBuiltins[i];
    fileformat_add(gensym(b.suffix), gensym(b.type), b.flags,
                   b.description ? gensym(b.description) : nullptr, gensym(b.kind));
    // Row 7 is the last one of kind "object", so that kind has been registered by the time its
    // icon is set.
    if (i == kObjectIconRow) kind::setIconFile(ps_object, ps_object_icon_png);
  }
  registerBuiltinSniffers();
}

}  // namespace

// Takes ownership in every case: the sniffer is either stored or deleted, so the caller must not
// touch it afterwards. The first sniffer of a type wins, which also drops the repeated built-in
// ones when the tables are built again after a shutdown.
void installSniffer(Sniffer *s) {
  Tables &t = tables();
  std::unique_lock<std::shared_mutex> guard(t.lock);
  for (const Sniffer *old : t.sniffers)
    if (old->type == s->type) {
      delete s;
      return;
    }
  try {
    t.sniffers.push_back(s);
  } catch (const std::bad_alloc &) {
    delete s;
  }
}

}  // namespace zel::files::format

using namespace zel::files::format;

extern "C" {

void fileformat_init(void) {
  Tables &t = tables();
  {
    std::unique_lock<std::shared_mutex> guard(t.lock);
    if (t.built) return;
    // The mark is set before the rows go in, because registering each row calls fileformat_init
    // again and would otherwise recurse without end. The lock is released first, since
    // fileformat_add takes it as well.
    t.built = true;
  }
  registerBuiltins();
}

// Frees the records, so pointers from earlier lookups end here. The sniffers stay, and a later
// fileformat_init fills the format table anew.
void fileformat_shutdown(void) {
  Tables &t = tables();
  std::unique_lock<std::shared_mutex> guard(t.lock);
  for (t_fileformat *f : t.formats) sysmem_freeptr(f);
  t.formats.clear();
  t.bytype.clear();
  t.built = false;
}

// Without a suffix or a type nothing happens. The built-in rows are put in first, so a caller's
// format comes after them in lookups.
void fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description,
                    t_symbol *kind) {
  if (!suffix || !type) return;
  fileformat_init();
  t_symbol *s = suffixSymbol(suffix);
  t_fourcc code = 0;
  fileformat_symtofiletype(type, &code);
  bool added;
  {
    Tables &t = tables();
    std::unique_lock<std::shared_mutex> guard(t.lock);
    added = addLocked(t, s, code, flags, description);
  }
  // The kind is told outside the lock: it may ask the table.
  if (added && kind && kind->s_name[0]) filekind_add(kind, s, type);
}

// The first kind goes in with the format itself. The others are only told the suffix and type, and
// null or empty kinds are skipped.
void fileformat_addmulti(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description,
                         long kindcount, t_symbol **kinds) {
  fileformat_add(suffix, type, flags, description, kindcount > 0 && kinds ? kinds[0] : nullptr);
  for (long i = 1; suffix && type && kinds && i < kindcount; ++i)
    if (kinds[i] && kinds[i]->s_name[0]) filekind_add(kinds[i], suffixSymbol(suffix), type);
}

void fileformat_printlist(void) {
  Tables &t = tables();
  // Whole records are copied, not pointers, so a shutdown on another thread can't free them while
  // they are being posted.
  std::vector<t_fileformat> copy;
  {
    std::shared_lock<std::shared_mutex> guard(t.lock);
    for (const t_fileformat *f : t.formats) copy.push_back(*f);
  }
  for (const t_fileformat &f : copy) {
    char type[5];
    fileformat_typetostring(f.type, type);
    post("%s -> %s, flags %ld, ambiguous %d", f.suffix->s_name, type, static_cast<long>(f.flags),
         f.ambiguous);
  }
}

// Packs four characters with the first in the highest byte and fills up with spaces: "GIF" becomes
// 0x47494620. Null text gives four spaces, 0x20202020, and not zero.
void fileformat_cstrtofiletype(const char *text, t_fourcc *type) {
  if (!type) return;
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; text && i < 4 && text[i]; ++i) c[i] = text[i];
  *type = 0;
  for (char ch : c) *type = (*type << 8) | static_cast<unsigned char>(ch);
}

void fileformat_symtofiletype(t_symbol *s, t_fourcc *type) {
  fileformat_cstrtofiletype(s ? s->s_name : "", type);
}

// The buffer needs five characters. A zero byte inside the code ends the text early for string
// functions.
void fileformat_typetostring(t_fourcc type, char *text) {
  if (!text) return;
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xff);
  text[4] = 0;
}

t_symbol *fileformat_filetypetosym(t_fourcc type, t_symbol **s) {
  char text[5];
  fileformat_typetostring(type, text);
  // Padding is dropped from the end, so 0x47494620 gives "GIF" again. The first character is never
  // trimmed, so a code of four spaces gives one space.
  for (int i = 3; i > 0 && (text[i] == ' ' || text[i] == 0); --i) text[i] = 0;
  // A zero first character would end the text: keep it as written.
  t_symbol *out = text[0] ? gensym(text) : ps_;
  if (s) *s = out;
  return out;
}

// The returned pointer lies inside name and is not shortened, while the copy in suffix stops at 63
// characters. Without a dot the result is null and the copy is empty.
const char *fileformat_suffix(const char *name, char *suffix) {
  const char *dot = name ? std::strrchr(name, '.') : nullptr;
  if (suffix) std::strcpy(suffix, cut(dot).c_str());
  return dot;
}

void fileformat_divide(const char *name, char *suffix, char *base) {
  if (suffix) suffix[0] = 0;
  if (base) base[0] = 0;
  if (!name) return;
  std::string b(name, strnlen(name, MAX_PATH_CHARS - 1));
  const size_t dot = b.rfind('.');
  // A dot at index 0 is no separator: ".hidden" keeps its whole text as base. "a.b.zlb" is split
  // at the last dot into "a.b" and ".zlb".
  if (dot != std::string::npos && dot > 0) {
    if (suffix) std::strcpy(suffix, cut(b.c_str() + dot).c_str());
    b.resize(dot);
  }
  if (base) std::strcpy(base, b.c_str());
}

// The lower-case suffix symbol is set even when no format has it. It stays null when the name has
// no suffix or the table is not built.
t_fileformat *fileformat_typelist_findtype(const char *name, t_symbol **s) {
  if (s) *s = nullptr;
  const std::string suffix = suffixOf(name);
  if (suffix.empty() || !built()) return nullptr;
  t_symbol *key = gensym(lowerAscii(suffix).c_str());
  if (s) *s = key;
  return findSuffix(key->s_name);
}

// When no format is found, type is left as it was, so callers must look at the result first.
short fileformat_type(const char *name, t_fourcc *type) {
  const t_fileformat *f = fileformat_typelist_findtype(name, nullptr);
  if (f && type) *type = f->type;
  return f ? 1 : 0;
}

t_fourcc fileformat_suffixtotype(t_symbol *suffix) {
  const t_fileformat *f = suffix ? findSuffix(cut(suffix->s_name)) : nullptr;
  return f ? f->type : 0;
}

t_symbol *fileformat_suffixtodesc(t_symbol *suffix) {
  const t_fileformat *f = suffix ? findSuffix(cut(suffix->s_name)) : nullptr;
  return f ? f->description : nullptr;
}

t_atom_long fileformat_getflags(const char *name) {
  const t_fileformat *f = fileformat_typelist_findtype(name, nullptr);
  return f ? f->flags : 0;
}

// An unregistered suffix gives 0, the same answer as one flagged FILEFORMAT_FLAG_NOSUB.
short fileformat_subok(t_symbol *suffix) {
  const t_fileformat *f = suffix ? findSuffix(cut(suffix->s_name)) : nullptr;
  return f && !(f->flags & FILEFORMAT_FLAG_NOSUB) ? 1 : 0;
}

// The arrays are filled without a limit, so they need one place per format of the type. With both
// null the call only counts: the built-in rows give 4 for "TEXT".
long fileformat_typetosuffix_description(t_fourcc type, t_symbol **suffixes, t_symbol **descriptions,
                                         long *count) {
  const std::vector<t_fileformat *> list = formatsOf(type);
  long n = 0;
  for (const t_fileformat *f : list) {
    if (suffixes) suffixes[n] = f->suffix;
    if (descriptions) descriptions[n] = f->description;
    ++n;
  }
  if (count) *count = n;
  return n;
}

long fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes, long *count) {
  return fileformat_typetosuffix_description(type, suffixes, nullptr, count);
}

t_symbol *fileformat_typetofirstsuffix(t_fourcc type, t_symbol **s) {
  const std::vector<t_fileformat *> list = formatsOf(type);
  t_symbol *out = list.empty() ? ps_ : list.front()->suffix;
  if (s) *s = out;
  return out;
}

short fileformat_suffixcouldmap(const char *name, t_fourcc type) {
  if (!built()) return 0;
  const std::vector<t_fileformat *> list = formatsOf(type);
  if (list.empty()) return 0;
  const std::string suffix = suffixOf(name);
  // A name without a suffix rules nothing out, so any type that has a registered format is
  // possible.
  if (suffix.empty()) return 1;
  for (const t_fileformat *f : list)
    if (sameSuffix(f, suffix)) return 1;
  return 0;
}

// The buffer is both input and output: it must hold ".xml" on entry and have room for a full
// suffix. "x.zelpat.xml" turns it into ".zelpat.xml", while "x.xml" has no earlier dot and leaves
// it alone.
short fileformat_isxml_doublesuffix(const char *name, char *suffix) {
  if (!name || !suffix || strcasecmp(suffix, ".xml") != 0) return 0;
  const char *last = std::strrchr(name, '.');
  if (!last) return 0;
  const char *earlier = nullptr;
  for (const char *p = name; p < last; ++p)
    if (*p == '.') earlier = p;
  if (!earlier) return 0;
  std::strcpy(suffix, cut(earlier).c_str());
  return 1;
}

// Gives the suffix in lower case if one of the types is registered with it. Otherwise the result
// is ".xml" for a doubled suffix and empty for the rest, and so also when no types are given.
void fileformat_typesuffix(const char *name, char *suffix, const t_fourcc *types, long count) {
  if (!suffix) return;
  char buffer[FILEFORMAT_SUFFIX_CHARS];
  fileformat_suffix(name, buffer);
  const bool doublexml = fileformat_isxml_doublesuffix(name, buffer) != 0;
  const std::string lower = lowerAscii(buffer);
  for (long i = 0; types && !lower.empty() && i < count; ++i)
    for (const t_fileformat *f : formatsOf(types[i]))
      if (sameSuffix(f, lower)) {
        std::strcpy(suffix, lower.c_str());
        return;
      }
  std::strcpy(suffix, doublexml ? ".xml" : "");
}

void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, short force) {
  if (!name) return;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_typesuffix(name, suffix, types, count);
  if (!suffix[0]) return;
  const t_fileformat *f = findSuffix(suffix);
  if (f && (f->flags & FILEFORMAT_FLAG_NOSUB) && !force) return;
  // This stops the ".xml" that fileformat_typesuffix falls back to from being cut when none of the
  // given types has that suffix.
  if (types && count > 0) {
    bool listed = false;
    for (long i = 0; !listed && i < count; ++i)
      for (const t_fileformat *g : formatsOf(types[i]))
        if (sameSuffix(g, suffix)) listed = true;
    if (!listed) return;
  }
  // "song.pat" with type "zelb" has n = 8 and k = 4, so the name ends at index 4 and "song" is
  // left.
  const size_t n = std::strlen(name), k = std::strlen(suffix);
  if (k <= n) name[n - k] = 0;
}

void fileformat_stripsuffix(char *name, const t_fourcc *types, long count) {
  fileformat_stripsuffixnosub(name, types, count, 0);
}

}  // extern "C"
