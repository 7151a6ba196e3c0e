// zelpcre: one compiled regular expression (PCRE2, UTF-8) and an optional
// substitution template. "execute" finds every match left to right and
// answers them as atoms, and the subject with each match replaced by the
// expanded template. Patterns come from users and run on the caller's
// thread, so every match runs under a match limit and a depth limit.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zel/host/message_neighbours.h"
#include "objects/message/zelpcre_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/commonsyms.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::message::neighbours {
namespace {

// Room for the whole match and 255 groups.
constexpr uint32_t kPairs = 256;
// One less than kPairs, because pair 0 holds the whole match.
constexpr int kMaxGroups = 255;
// Enough for any sane pattern over a long text; a catastrophic one stops
// with its error code instead of running for ever.
constexpr uint32_t kMatchLimit = 5000000;
// Bounds nested backtracking in the interpreter; PCRE2 ignores it when it runs machine code, where
// the match limit still applies.
constexpr uint32_t kDepthLimit = 250000;
// The machine-code stack starts at 32 KiB and may grow to this 1 MiB. A match that needs more ends
// with an error code.
constexpr size_t kJitStackMax = 1 << 20;

struct Zelpcre {
  t_object ob;
  pcre2_code *code;
  // The compiled code refers to these tables without copying them, so the two are replaced
  // together and the code is freed first.
  const uint8_t *tables;
  // Owned by the object; null means that no substituted text is produced.
  t_string *substitution;
  pcre2_match_context *context;
  pcre2_jit_stack *jitStack;
  pcre2_match_data *data;  // one thread at a time uses an object
};

t_class *s_class = nullptr;

// Returns at most kMaxText bytes without splitting a UTF-8 character. If the cut would fall on the
// second byte of a two-byte character, it moves back one byte and leaves the whole character out.
size_t characterCut(const char *text, size_t length) {
  if (length <= kMaxText) return length;
  size_t n = kMaxText;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Builds the new pattern completely before touching the old one, so after a failure the object
// still matches with its previous pattern.
bool compilePattern(Zelpcre *x, const char *pattern) {
  // The tables follow the C locale in force at this moment.
  const uint8_t *tables = pcre2_maketables(nullptr);
  pcre2_compile_context *cc = pcre2_compile_context_create(nullptr);
  if (!tables || !cc) {
    // Either allocation may have succeeded alone, so each is released on its own.
    if (cc) pcre2_compile_context_free(cc);
    if (tables) pcre2_maketables_free(nullptr, tables);
    object_error(&x->ob, "PCRE compile error %s", "out of memory");
    return false;
  }
  pcre2_set_character_tables(cc, tables);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code *compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                       &code, &offset, cc);
  pcre2_compile_context_free(cc);
  if (!compiled) {
    PCRE2_UCHAR message[256];
    // A negative result means no text could be fetched for the code, so its number is shown
    // instead.
    if (pcre2_get_error_message(code, message, sizeof message) < 0) std::snprintf((char *)message, sizeof message, "%d", code);
    object_error(&x->ob, "PCRE compile error %s", reinterpret_cast<const char *>(message));
    pcre2_maketables_free(nullptr, tables);
    return false;
  }
  // The compiler cannot always build machine code; matching then falls
  // back to the interpreter, which is no error.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  // Only reached with a good new pattern.
  if (x->code) pcre2_code_free(x->code);
  if (x->tables) pcre2_maketables_free(nullptr, x->tables);
  x->code = compiled;
  x->tables = tables;
  return true;
}

// A match or group text as one atom: what the message-list parser reads
// when that is one number or word covering the whole text, else the text
// itself as a symbol.
t_atom textAtom(const char *text, size_t length) {
  const std::string word(text, characterCut(text, length));
  t_atom a;
  atom_setsym(&a, gensym(word.c_str()));
  // Text that is empty or has white space at either end stays a symbol, so " 12" keeps its space
  // instead of becoming a number. The casts matter because isspace is undefined for negative
  // characters.
  if (word.empty() || std::isspace(static_cast<unsigned char>(word.front())) ||
      std::isspace(static_cast<unsigned char>(word.back())))
    return a;
  long count = 0;
  t_atom *parsed = nullptr;
  if (atom_setparse(&count, &parsed, word.c_str()) == 0 && count == 1 && parsed &&
      (parsed[0].a_type == atomtype_long || parsed[0].a_type == atomtype_float ||
       parsed[0].a_type == atomtype_sym))
    a = parsed[0];
  // The parser's block is released whether or not its atom was used, since the atom has already
  // been copied.
  if (parsed) sysmem_freeptr(parsed);
  return a;
}

// The working state of one zelpcre_execute call. The subject is only pointed to and must outlive
// it. Each recorded match adds two positions but one or two atoms, so the two vectors cannot be
// indexed alike.
struct Run {
  const char *subject;
  size_t length;
  std::vector<t_atom_long> positions;
  std::vector<t_atom> matches;
  bool checked = false;  // the subject's UTF-8 was checked
};

// The rc argument is one more than the highest group that took part, so unmatched groups at the
// end get no entry.
void recordMatch(Zelpcre *x, Run &run, pcre2_match_data *data, int rc) {
  const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(data);
  // An empty match at the very end is not recorded: a* on "baa" records the empty match at 0 and
  // "aa", but not the empty one at 3.
  if (ov[0] == ov[1] && ov[0] == run.length) return;
  run.positions.push_back((t_atom_long)ov[0]);
  run.positions.push_back((t_atom_long)ov[1]);
  run.matches.push_back(textAtom(run.subject + ov[0], ov[1] - ov[0]));
  if (rc <= 1) return;
  std::vector<t_atom> groups;
  for (int g = 1; g < rc; ++g) {
    if (ov[2 * g] == PCRE2_UNSET || ov[2 * g] > ov[2 * g + 1]) {
      // An unset group still takes a place so that later ones keep their numbers: for (a)|(b) on
      // "b", group 2 is still the second entry.
      t_atom empty;
      atom_setsym(&empty, ps_);
      groups.push_back(empty);
    } else {
      groups.push_back(textAtom(run.subject + ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
    }
  }
  t_atomarray *array = atomarray_new((long)groups.size(), groups.data());
  t_atom holder;
  atom_setobj(&holder, array);
  // The group array directly follows its match's text; zelpcre_substitute relies on this order.
  run.matches.push_back(holder);
  (void)x;
}

// Takes an offset into the whole subject instead of a shifted pointer, so that lookbehind and ^
// still see the text before it.
int matchAt(Zelpcre *x, Run &run, size_t offset, uint32_t options, pcre2_match_data *data) {
  // The subject's UTF-8 is checked by the first match only: checking it
  // again on every later one would scan the rest of the text each time.
  if (run.checked) options |= PCRE2_NO_UTF_CHECK;
  run.checked = true;
  int rc = pcre2_match(x->code, reinterpret_cast<PCRE2_SPTR>(run.subject), run.length, offset, options, data,
                       x->context);
  // Zero means the pattern has more groups than the match data holds. The pairs that fit are
  // filled, so the count becomes 256 and recordMatch reads groups 1 to 255.
  if (rc == 0) {
    object_error(&x->ob, "too many substrings, max: %d\n", kMaxGroups);
    rc = (int)kPairs;
  }
  return rc;
}

// Releases the group arrays while the run still owns them, that is, before an atomarray has taken
// the atoms over.
void freeMatches(std::vector<t_atom> &matches) {
  for (t_atom &a : matches)
    if (a.a_type == atomtype_obj && a.a_w.w_obj) object_free(a.a_w.w_obj);
  matches.clear();
}

// A pattern that is missing or does not compile still yields an object; zelpcre_execute returns -1
// until a good one is set.
void *zelpcre_new(const char *pattern, const char *substitution) {
  auto *x = static_cast<Zelpcre *>(object_alloc(s_class));
  if (!x) return nullptr;
  // Both must be null before compilePattern, which frees whatever they hold.
  x->code = nullptr;
  x->tables = nullptr;
  x->substitution = substitution ? string_new(substitution) : nullptr;
  x->context = pcre2_match_context_create(nullptr);
  x->jitStack = pcre2_jit_stack_create(32 * 1024, kJitStackMax, nullptr);
  if (x->context) {
    pcre2_set_match_limit(x->context, kMatchLimit);
    pcre2_set_depth_limit(x->context, kDepthLimit);
    // With no callback, PCRE2 takes the last argument as the stack itself. Without this stack it
    // uses a small one of its own.
    if (x->jitStack) pcre2_jit_stack_assign(x->context, nullptr, x->jitStack);
  }
  x->data = pcre2_match_data_create(kPairs, nullptr);
  if (pattern) compilePattern(x, pattern);
  return x;
}

void zelpcre_free(Zelpcre *x) {
  if (x->code) pcre2_code_free(x->code);
  if (x->tables) pcre2_maketables_free(nullptr, x->tables);
  if (x->substitution) object_free(x->substitution);
  // The context refers to the stack, so it goes first.
  if (x->context) pcre2_match_context_free(x->context);
  if (x->jitStack) pcre2_jit_stack_free(x->jitStack);
  if (x->data) pcre2_match_data_free(x->data);
}

void zelpcre_set(Zelpcre *x, const char *pattern) {
  if (pattern) compilePattern(x, pattern);
}

void zelpcre_set_substitution_string(Zelpcre *x, const char *substitution) {
  if (x->substitution) object_free(x->substitution);
  x->substitution = substitution ? string_new(substitution) : nullptr;
}

// Returns 0 with results, -1 when the object is not ready or nothing was recorded, and otherwise
// PCRE2's negative code. Both outputs are cleared first, so a failed call leaves them null. On
// success the caller owns what it receives.
long zelpcre_execute(Zelpcre *x, const char *subject, t_atomarray **matchesOut, t_string **substitutedOut) {
  if (matchesOut) *matchesOut = nullptr;
  if (substitutedOut) *substitutedOut = nullptr;
  if (!x->code || !subject || !x->context || !x->data) return -1;
  pcre2_match_data *data = x->data;
  Run run{subject, std::strlen(subject), {}, {}, false};
  auto fail = [&](long rc) {
    freeMatches(run.matches);
    return rc;
  };

  int rc = matchAt(x, run, 0, 0, data);
  if (rc < 0) return fail(rc);
  recordMatch(x, run, data, rc);

  uint32_t newline = 0;
  pcre2_pattern_info(x->code, PCRE2_INFO_NEWLINE, &newline);
  // Needed when stepping past an empty match: where CRLF can be a newline, its two characters are
  // skipped as one.
  const bool crlfIsNewline =
      newline == PCRE2_NEWLINE_ANY || newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANYCRLF;
  uint32_t optionBits = 0;
  pcre2_pattern_info(x->code, PCRE2_INFO_ALLOPTIONS, &optionBits);
  const bool utf8 = (optionBits & PCRE2_UTF) != 0;

  // Points into the match data, which each matchAt call overwrites, so after a later match the
  // same pointer gives the new bounds.
  const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(data);
  size_t start = ov[0], end = ov[1];
  for (;;) {
    // A start past the end (\K tricks) cannot move forward safely.
    if (start > end) break;
    uint32_t options = 0;
    if (start == end) {
      if (end == run.length) break;
      // After an empty match, a non-empty one is tried at the same place first. Searching again
      // without these options would find the same empty match for ever.
      options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
    }
    rc = matchAt(x, run, end, options, data);
    if (rc == PCRE2_ERROR_NOMATCH) {
      // A plain search covers all the remaining text, so its failure ends the loop. A failed retry
      // only means stepping one character on.
      if (options == 0) break;
      size_t next = end + 1;
      if (crlfIsNewline && end + 1 < run.length && subject[end] == '\r' && subject[end + 1] == '\n') {
        next = end + 2;
      } else if (utf8) {
        while (next < run.length && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
      }
      // Makes start differ from end, so the next round is a plain search from the new place.
      start = end;
      end = next;
      continue;
    }
    if (rc < 0) return fail(rc);
    recordMatch(x, run, data, rc);
    start = ov[0];
    end = ov[1];
  }
  // Reached when the sole match was the empty one at the end of the subject.
  if (run.matches.empty()) return -1;

  t_atomarray *matches = atomarray_new((long)run.matches.size(), run.matches.data());
  // From here the array owns the group arrays and frees them with itself, so freeMatches must not
  // run on them any more.
  atomarray_flags(matches, ATOMARRAY_FLAG_FREECHILDREN);
  if (substitutedOut && x->substitution) {
    std::vector<t_atom> positions(run.positions.size());
    for (size_t i = 0; i < positions.size(); ++i) atom_setlong(&positions[i], run.positions[i]);
    t_string *out = nullptr;
    // A failed substitution leaves the text null but still returns the matches.
    if (zelpcre_substitute(&x->ob, string_getptr(x->substitution), subject, (long)positions.size(),
                           positions.data(), matches, &out) == 0)
      *substitutedOut = out;
  }
  if (matchesOut)
    *matchesOut = matches;
  else
    object_free(matches);
  return 0;
}

std::string groupText(const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case atomtype_sym: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
    case atomtype_long: std::snprintf(buf, sizeof buf, "%lld", (long long)a.a_w.w_long); return buf;
    case atomtype_float: std::snprintf(buf, sizeof buf, "%f", (double)a.a_w.w_float); return buf;
    default: return "";
  }
}

}  // namespace

// Replaces %1, %2 and so on with the groups' texts, and %% with one percent sign. %0, or any
// number when the match has no groups, expands to nothing.
std::string zelpcre_expand(t_object *source, const char *tmpl, t_atomarray *groups) {
  std::string out;
  if (!tmpl) return out;
  long count = 0;
  t_atom *atoms = nullptr;
  if (groups) atomarray_getatoms(groups, &count, &atoms);
  const char *p = tmpl;
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char next = p[1];
    if (next == 0) {
      out += '%';
      break;
    }
    if (next == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // A percent sign before any other character is kept along with that character.
    if (!std::isdigit(static_cast<unsigned char>(next))) {
      out += '%';
      out += next;
      p += 2;
      continue;
    }
    char *after = nullptr;
    // All following digits are taken, so %12 means group 12, not group 1 and a "2". Base 0 also
    // accepts octal and hexadecimal, so %010 means 8.
    const long long n = std::strtoll(p + 1, &after, 0);
    if (n > 0 && groups) {
      // A number beyond the groups ends the expansion, and the rest is copied as it stands without
      // the percent sign: with one group, "a%3b" gives "a3b".
      if (n > count) {
        object_error(source, "only %d backreferences in result\n", (int)count);
        out += p + 1;
        break;
      }
      out += groupText(atoms[n - 1]);
    }
    p = after > p + 1 ? after : p + 2;
  }
  return out;
}

long zelpcre_substitute(t_object *source, const char *tmpl, const char *subject, long npositions,
                        const t_atom *positions, t_atomarray *matches, t_string **out) {
  *out = nullptr;
  // Positions come in pairs of start and end.
  if (npositions % 2 != 0) {
    object_error(source, "substring result array malformed\n");
    return -1;
  }
  long nmatches = 0;
  t_atom *entries = nullptr;
  if (matches) atomarray_getatoms(matches, &nmatches, &entries);
  const size_t length = std::strlen(subject);
  std::string result;
  size_t previous = 0;
  long entry = 0;
  for (long i = 0; i + 1 < npositions; i += 2) {
    const t_atom_long from = atom_getlong(&positions[i]);
    const t_atom_long to = atom_getlong(&positions[i + 1]);
    // Pairs must be in order, must not overlap and must lie inside the subject; the lengths
    // appended below would otherwise wrap around.
    if (from < (t_atom_long)previous || to < from || (size_t)to > length) {
      object_error(source, "substring result array malformed\n");
      return -1;
    }
    t_atomarray *groups = nullptr;
    if (entry < nmatches) {
      ++entry;  // the match's own text
      // An array here belongs to the match just passed, while anything else is the next match's
      // text. The class is checked before the cast.
      if (entry < nmatches && entries[entry].a_type == atomtype_obj && entries[entry].a_w.w_obj &&
          object_classname(entries[entry].a_w.w_obj) == ps_atomarray) {
        groups = reinterpret_cast<t_atomarray *>(entries[entry].a_w.w_obj);
        ++entry;
      }
    }
    // With "abc", the pair 1 2 and the template "X", this adds "a", then "X" follows, and the "c"
    // is added after the loop.
    result.append(subject + previous, (size_t)from - previous);
    result += zelpcre_expand(source, tmpl, groups);
    previous = (size_t)to;
  }
  result.append(subject + previous, length - previous);
  *out = string_new(result.c_str());
  return *out ? 0 : -1;
}

// The class name is tested before the cast, so null and objects of other classes give false.
bool zelpcre_compiled(t_object *x) {
  return x && object_classname(x) == ps_zelpcre && reinterpret_cast<Zelpcre *>(x)->code;
}

void zelpcre_initclass() {
  common_symbols_gettable();
  // A repeated call finds the class registered and keeps s_class as it was.
  if (class_findbyname(ps_nobox, ps_zelpcre)) return;
  s_class = class_new("zelpcre", asMethod(zelpcre_new), asMethod(zelpcre_free), sizeof(Zelpcre), nullptr,
                      atomtype_cant, 0);
  class_addmethod(s_class, asMethod(zelpcre_execute), "execute", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(zelpcre_set), "set", atomtype_cant, 0);
  class_addmethod(s_class, asMethod(zelpcre_set_substitution_string), "set_substitution_string", atomtype_cant, 0);
  class_register(ps_nobox, s_class);
}

}  // namespace zel::message::neighbours

// C linkage gives this entry point an unmangled name.
extern "C" void zelpcre_init(void) { zel::message::neighbours::zelpcre_initclass(); }
