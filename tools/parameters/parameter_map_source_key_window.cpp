// The key source's "setreadablename": a readable key name back to the
// internal name of its key, which needs the toolkit's key descriptions
// ("shift + a"). Added to "parameter_map_source_key" by its registration
// hook.

#include "tools/parameters/parameter_map_source_key_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "parameters/mapping/parameter_map.h"
#include "uikit/keycodes.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/symbol.h"

namespace {

bool validUtf8(const char *text) {
  return text && juce::CharPointer_UTF8::isValidString(text, (int)std::strlen(text));
}

t_symbol *codeForm(long modifiers, long code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld.modifiers.%ld.code.key", modifiers, code);
  return gensym(buf);
}

t_symbol *charForm(long c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%ld.%s.key", "", c, "char");
  return gensym(buf);
}

// Our own readable form, as the key source writes it: "Cmd+", "Shift+",
// "Ctrl+" and "Alt+" in that order before a special key name or a key's
// text. Null when the text has no such prefix.
t_symbol *fromOwnForm(const std::string &text) {
  const struct {
    const char *prefix;
    long bit;
  } kPrefixes[] = {{"Cmd+", 1}, {"Shift+", 2}, {"Ctrl+", 4}, {"Alt+", 8}};
  std::string rest = text;
  long modifiers = 0;
  for (const auto &p : kPrefixes) {
    size_t n = std::strlen(p.prefix);
    if (rest.size() > n && rest.compare(0, n, p.prefix) == 0) {
      modifiers |= p.bit;
      rest = rest.substr(n);
    }
  }
  if (!modifiers) return nullptr;
  long code = parameter_map_source_keycode_fromreadablesym(gensym(rest.c_str()));
  if (code != 0xFFFF) return codeForm(modifiers, code);
  if (!validUtf8(rest.c_str())) return nullptr;
  juce::String r = juce::String::fromUTF8(rest.c_str());
  if (r.length() != 1) return nullptr;
  long c = (long)r[0];
  long key = parameter_map_keylayout_codefortext(c);
  return key >= 0 ? codeForm(modifiers, key) : nullptr;
}

t_symbol *setreadablename(t_object *, t_symbol *text) {
  if (!text) return nullptr;
  long code = parameter_map_source_keycode_fromreadablesym(text);
  if (code != 0xFFFF) return codeForm(0, code);
  long c = parameter_map_source_key_fromreadablesym(text);
  if (c != 0xFFFF) return charForm(c);
  // A name is outside text: the toolkit's reader runs past a broken sequence.
  if (!validUtf8(text->s_name)) return nullptr;
  juce::String s = juce::String::fromUTF8(text->s_name);
  if (t_symbol *own = fromOwnForm(text->s_name)) return own;
  // A single character is that character; the toolkit would take any text
  // as a key description, naming its last character.
  if (s.length() > 1) {
    juce::KeyPress key = juce::KeyPress::createFromDescription(s);
    if (key.isValid()) {
      long modifiers = zel::uikit::zel_modifiers_from_keypress(key) & 15;
      long ch = (long)zel_keycode_from_juce_keycode(key.getKeyCode());
      if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
      long physical = ch > 0 ? parameter_map_keylayout_codefortext(ch) : -1;
      if (physical >= 0) {
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "%ld.modifiers.", modifiers);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s%ld.%s.key", prefix, physical, "code");
        return gensym(buf);
      }
      return charForm(0);
    }
  }
  long first = s.isEmpty() ? 0 : (long)s[0];
  if (first == 0 || first > 0xFFFE) return nullptr;
  return charForm(first);
}

}  // namespace

void parameter_map_source_key_register_window(t_class *c) {
  class_addmethod(c, zel::asMethod(setreadablename), "setreadablename", atomtype_cant, 0);
}
