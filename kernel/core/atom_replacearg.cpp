// Argument placeholders replaced in place: "#N" words (or "$N" ones, with
// the prefix '$') in symbols and string objects, and with '$' also dollar
// atoms. An unmatched placeholder becomes "#N" when kept, else 0.

#include <cstdio>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "zel/symbol.h"

namespace {


bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Args {
  long count;
  const t_atom *atoms;
  bool keepUnmatched;
  bool has(long n) const { return atoms && n >= 0 && n < count; }
};

// The atom a whole placeholder becomes.
t_atom wholeReplacement(const Args &args, long n) {
  t_atom out;
  if (args.has(n)) {
    out = args.atoms[n];
  } else if (args.keepUnmatched) {
    char word[32];
    std::snprintf(word, sizeof word, "#%ld", n);
    atom_setsym(&out, gensym(word));
  } else {
    atom_setlong(&out, 0);
  }
  return out;
}

// Argument n as a word followed by rest, cut to kTextLimit characters.
void wordReplacement(const Args &args, long n, const char *rest, char *out) {
  char unmatched[32];
  std::snprintf(unmatched, sizeof unmatched, "#%ld", n);
  const char *word = args.has(n) ? atom_string(args.atoms + n) : args.keepUnmatched ? unmatched : "0";
  std::snprintf(out, kAtomTextBytes, "%s%s", word, rest);
}

void copyText(const char *text, void *ctx) {
  std::snprintf(static_cast<char *>(ctx), kAtomTextBytes + 2, "%s", text);
}

// Symbols and string objects whose text is prefix, digit and maybe more.
bool replaceText(t_atom *a, const char *text, t_object *string, const Args &args, char prefix) {
  if (text[0] != prefix || !isDigit(text[1])) return false;
  long n = text[1] - '0';
  if (text[2] == '\0') {
    *a = wholeReplacement(args, n);
    return true;
  }
  char word[kAtomTextBytes];
  wordReplacement(args, n, text + 2, word);
  t_object *made = nullptr;
  if (string)
    if (auto make = atom_objecthooks().string_new) made = make(word);
  if (made)
    atom_setobj(a, made);
  else
    atom_setsym(a, gensym(word));
  return true;
}

bool replaceDollar(t_atom *a, const Args &args) {
  if (a->a_type == atomtype_dollar) {
    if (a->a_w.w_long < 0) return false;
    *a = wholeReplacement(args, (long)a->a_w.w_long);
    return true;
  }
  const t_symbol *s = a->a_w.w_sym;
  if (a->a_type != atomtype_dollsym || !s || !s->s_name || !isDigit(s->s_name[0])) return false;
  char word[kAtomTextBytes];
  wordReplacement(args, s->s_name[0] - '0', s->s_name + 1, word);
  atom_setsym(a, gensym(word));
  return true;
}

}  // namespace

bool atom_replacearg(t_atom *a, long count, const t_atom *atoms, char prefix, bool keepunmatched,
                     bool keepstring) {
  if (!a) return false;
  const Args args{count, atoms, keepunmatched};
  if (a->a_type == atomtype_sym) {
    const t_symbol *s = a->a_w.w_sym;
    return s && s->s_name && replaceText(a, s->s_name, nullptr, args, prefix);
  }
  if (t_object *string = atom_stringobject(a)) {
    auto read = atom_objecthooks().string_withtext;
    // Enough of the text for any replacement, which is cut to kTextLimit.
    char text[kAtomTextBytes + 2] = "";
    if (read) read(string, copyText, text);
    if (!replaceText(a, text, string, args, prefix)) return false;
    auto release = atom_objecthooks().object_free;
    if (!keepstring && release) release(string);
    return true;
  }
  return prefix == '$' && replaceDollar(a, args);
}
