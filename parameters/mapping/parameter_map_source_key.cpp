// The key source: the code form and the character form of a key, the
// special key names, and the readable names of key mappings. Turning a
// readable name back into a key needs the toolkit's key descriptions, so
// the application adds "setreadablename" through the class's registration
// hook.

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "parameters/mapping/parameter_map_internal.h"
#include "zel/class_registration.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::mapping {

namespace {

struct SpecialKey {
  const char *name;
  long code;
};

// Codes are negative and run on without overlap: the fixed list covers -2 to -16, <fn1> to <fn16>
// are -17 to -32, and <numpad0> to <numpad9> are -33 to -42. The remaining keypad keys carry their
// codes explicitly, so their order in the list does not matter.
std::vector<SpecialKey> specialKeys() {
  std::vector<SpecialKey> k = {{"<space>", -2},     {"<esc>", -3},     {"<return>", -4}, {"<tab>", -5},
                               {"<delete>", -6},    {"<backspace>", -7}, {"<insert>", -8}, {"<up>", -9},
                               {"<down>", -10},     {"<left>", -11},   {"<right>", -12}, {"<pageup>", -13},
                               {"<pagedown>", -14}, {"<home>", -15},   {"<end>", -16}};
  // Static because the entries hold pointers to these texts, which must outlive the function that
  // returns the vector.
  static char fn[16][12];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(fn[i], sizeof fn[i], "<fn%d>", i + 1);
    k.push_back({fn[i], -17 - i});
  }
  static char pad[10][16];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(pad[i], sizeof pad[i], "<numpad%d>", i);
    k.push_back({pad[i], -33 - i});
  }
  const SpecialKey rest[] = {{"<numpad_add>", -43},       {"<numpad_subtract>", -44},  {"<numpad_multiply>", -45},
                             {"<numpad_divide>", -46},    {"<numpad_separator>", -47}, {"<numpad_decimalpoint>", -48},
                             {"<numpad_equals>", -49},    {"<numpad_delete>", -50},    {"<numpad_playpause>", -51},
                             {"<numpad_stop>", -52},      {"<numpad_prevtrack>", -54}, {"<numpad_nextrack>", -53}};
  for (const SpecialKey &s : rest) k.push_back(s);
  return k;
}

// Made once at start-up, read only afterwards.
std::unordered_map<long, t_symbol *> *g_codeToName = nullptr;
// Keyed by symbol pointer, which works because gensym returns the same symbol for the same text.
std::unordered_map<t_symbol *, long> *g_nameToCode = nullptr;

struct CharName {
  long character;
  const char *name;
};
// Character numbers, a separate number space from the key codes: <return> is 13 here but -4 in
// specialKeys, and <space> is 32 here but -2 there. The two must not be mixed.
const CharName kCharNames[] = {{10, "<enter>"}, {13, "<return>"}, {27, "<esc>"},   {28, "<left>"},     {29, "<right>"},
                               {30, "<up>"},    {31, "<down>"},   {32, "<space>"}, {127, "<backspace>"}};

// Null both for an unknown code and before the tables are made; each caller picks its own
// fallback.
t_symbol *specialName(long code) {
  if (!g_codeToName) return nullptr;
  auto it = g_codeToName->find(code);
  return it == g_codeToName->end() ? nullptr : it->second;
}

// Key mappings use the trigger form and not the continuous one.
long keyCustommap(t_object *provider, const t_parameter_mapinfo *r, double *out, double v) {
  return parameter_map_custommap_trigger(provider, r, out, v);
}

}  // namespace

void parameter_map_source_key_inittables() {
  // A second call does nothing. Before the first call specialName finds no name and the look-up by
  // readable name answers 0xFFFF.
  if (g_codeToName || g_nameToCode) return;
  g_codeToName = new std::unordered_map<long, t_symbol *>();
  g_nameToCode = new std::unordered_map<t_symbol *, long>();
  for (const SpecialKey &k : specialKeys()) {
    (*g_codeToName)[k.code] = gensym(k.name);
    (*g_nameToCode)[gensym(k.name)] = k.code;
  }
}

// Modifiers 3 with code 65 give "3.modifiers.65.code.key", a form
// parameter_map_source_key_getreadablename can parse. Two 64-bit numbers of 20 characters each
// plus 20 of fixed text and the terminator make 61, so the buffer suffices.
t_symbol *parameter_map_source_key_codename(long modifiers, long code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.modifiers.%ld.code.key", modifiers, code);
  return gensym(buf);
}

t_symbol *parameter_map_source_key_charname(long character) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.char.key", character);
  return gensym(buf);
}

// Named characters come first, as they have no useful printed form: 32 gives "<space>", while 97
// gives "a". A value the encoder rejects ends as an empty symbol.
t_symbol *parameter_map_source_key_readablesym(long character) {
  for (const CharName &c : kCharNames)
    if (c.character == character) return gensym(c.name);
  return gensym(parameter_map_source_key_utf8(character).c_str());
}

std::string parameter_map_source_key_utf8(long c) {
  std::string s;
  // Covers one to three bytes. Zero, negative values and anything above 0xFFFF give an empty
  // string. For example 233 becomes C3 A9: 233 >> 6 is 3, and the low six bits are 0x29.
  if (c <= 0 || c > 0xFFFF) return s;
  if (c < 0x80) {
    s += (char)c;
  } else if (c < 0x800) {
    s += (char)(0xC0 | (c >> 6));
    s += (char)(0x80 | (c & 0x3F));
  } else {
    s += (char)(0xE0 | (c >> 12));
    s += (char)(0x80 | ((c >> 6) & 0x3F));
    s += (char)(0x80 | (c & 0x3F));
  }
  return s;
}

// Negative codes are looked up among the special keys, and an unknown one gives ps_. Other codes
// take their text from the keyboard layout, or from the character table when the layout has none.
t_symbol *parameter_map_source_keycode_readablesym(long code, long modifiers) {
  std::string key;
  if (code < 0) {
    t_symbol *s = specialName(code);
    if (!s) return ps_;
    key = s->s_name;
  } else {
    const char *text = parameter_map_keylayout_textforcode(code);
    key = text && *text ? text : parameter_map_source_key_readablesym(code)->s_name;
  }
  // Prefixes are added in a fixed order whatever the key: modifiers 3 with code -9 give
  // "Cmd+Shift+<up>". Bits above these four leave no trace in the name.
  if (modifiers) {
    std::string prefix;
    if (modifiers & 1) prefix += "Cmd+";
    if (modifiers & 2) prefix += "Shift+";
    if (modifiers & 4) prefix += "Ctrl+";
    if (modifiers & 8) prefix += "Alt+";
    key = prefix + key;
  }
  return gensym(key.c_str());
}

t_symbol *parameter_map_source_key_getreadablename(t_object *, t_symbol *srcname) {
  if (!srcname) return srcname;
  const char *name = srcname->s_name;
  long a = 0, b = 0;
  char word[64] = "", word2[64] = "", last[64] = "";
  t_symbol *result = nullptr;
  // Widths keep each field inside its buffer; a longer field does not read.
  int n = std::sscanf(name, "%ld.%63[^.].%63s", &a, word, last);
  // The last field reads up to the next white space, so "3.modifiers.65.code.key" also fills three
  // fields here, with "65.code.key" in last. The comparison with "key" rejects it and the
  // five-field pattern gets its turn.
  if (n == 3 && std::strcmp(last, "key") == 0) {
    if (std::strcmp(word, "char") == 0) {
      result = parameter_map_source_key_readablesym(a);
    } else if (std::strcmp(word, "code") == 0) {
      // Letter codes stand for themselves, so "65.code.key" reads as "A". Other codes need a
      // special name: "-9.code.key" reads as "<up>", while a code without one falls back to the
      // source name.
      if ((a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z')) {
        char letter[2] = {(char)a, 0};
        result = gensym(letter);
      } else {
        result = specialName(a);
      }
    } else {
      result = srcname;
    }
  } else if (std::sscanf(name, "%ld.%63[^.].%ld.%63[^.].%63s", &a, word, &b, word2, last) == 5 &&
             std::strcmp(word, "modifiers") == 0 && std::strcmp(word2, "code") == 0 && std::strcmp(last, "key") == 0) {
    result = parameter_map_source_keycode_readablesym(b, a);
  }
  // An unreadable name is shown as it is, so the caller gets null back only for a null argument.
  if (!result || !result->s_name[0]) return srcname;
  return result;
}

void parameter_map_source_key_initclass() {
  t_class *c = class_new("parameter_map_source_key", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, asMethod(parameter_map_source_key_getreadablename), "getreadablename", atomtype_cant, 0);
  class_addmethod(c, asMethod(keyCustommap), "custommap", atomtype_cant, 0);
  // Must run before class_register, so that methods added by the hook are part of the class when
  // it is registered.
  run_class_registration(c);
  class_register(ps_nobox, c);
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" {

// 0xFFFF means not found. It cannot be mistaken for a result, as all codes in the table are
// negative.
long parameter_map_source_keycode_fromreadablesym(t_symbol *name) {
  if (!g_nameToCode || !name) return 0xFFFF;
  auto it = g_nameToCode->find(name);
  return it == g_nameToCode->end() ? 0xFFFF : it->second;
}

// Compares texts and so works without the tables of parameter_map_source_key_inittables. Just the
// named characters are known; a plain "a" gives 0xFFFF.
long parameter_map_source_key_fromreadablesym(t_symbol *name) {
  if (!name) return 0xFFFF;
  for (const CharName &c : kCharNames)
    if (std::strcmp(c.name, name->s_name) == 0) return c.character;
  return 0xFFFF;
}

}  // extern "C"
