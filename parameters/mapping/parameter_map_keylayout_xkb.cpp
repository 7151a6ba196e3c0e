// The keyboard-layout tables of key mappings over libxkbcommon: the text
// that each physical key (an X keycode, 8 to 255) gives without modifiers,
// and the reverse. The keymap is compiled from the X server's rule names
// when the application handed them over, else from the environment's
// XKB_DEFAULT_* names, else "evdev", "pc105", "us". Both tables are made
// once, on first use, and later layout changes are not seen.

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "parameters/mapping/keylayout_testing.h"
#include "parameters/mapping/parameter_map_internal.h"

namespace zel::mapping {

namespace {

constexpr int kFirstCode = 8;
constexpr int kLastCode = 255;

struct Layout {
  bool built = false;
  bool usable = false;
  std::string names[5];  // rules, model, layout, variant, options
  bool given = false;
  std::string text[kLastCode + 1];
  std::unordered_map<long, long> codes;  // character -> lowest keycode
};

std::mutex g_lock;
Layout &layout() {
  static Layout *l = new Layout();
  return *l;
}

const char *envOr(const char *name, const char *fallback) {
  const char *v = std::getenv(name);
  return v && *v ? v : fallback;
}

void build(Layout &l) {
  l.built = true;
  xkb_context *ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!ctx) return;
  xkb_rule_names names{};
  if (l.given) {
    names.rules = l.names[0].empty() ? "evdev" : l.names[0].c_str();
    names.model = l.names[1].empty() ? "pc105" : l.names[1].c_str();
    names.layout = l.names[2].empty() ? "us" : l.names[2].c_str();
    names.variant = l.names[3].c_str();
    names.options = l.names[4].c_str();
  } else {
    names.rules = envOr("XKB_DEFAULT_RULES", "evdev");
    names.model = envOr("XKB_DEFAULT_MODEL", "pc105");
    names.layout = envOr("XKB_DEFAULT_LAYOUT", "us");
    names.variant = envOr("XKB_DEFAULT_VARIANT", "");
    names.options = envOr("XKB_DEFAULT_OPTIONS", "");
  }
  xkb_keymap *map = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state *state = map ? xkb_state_new(map) : nullptr;
  if (state) {
    l.usable = true;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
      uint32_t c = xkb_state_key_get_utf32(state, (xkb_keycode_t)code);
      // One UTF-16 unit, printable: control characters come from keys such
      // as Return and Escape, which have names of their own.
      if (c < 0x20 || c == 0x7F || c > 0xFFFF) continue;
      l.text[code] = parameter_map_source_key_utf8((long)c);
      l.codes.emplace((long)c, (long)code);
    }
  }
  if (state) xkb_state_unref(state);
  if (map) xkb_keymap_unref(map);
  xkb_context_unref(ctx);
}

Layout &built() {
  Layout &l = layout();
  if (!l.built) build(l);
  return l;
}

}  // namespace

void parameter_map_keylayout_reset() {
  std::lock_guard<std::mutex> g(g_lock);
  Layout &l = layout();
  l.built = false;
  l.usable = false;
  for (std::string &t : l.text) t.clear();
  l.codes.clear();
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" {

void parameter_map_keylayout_setnames(const char *rules, const char *model, const char *layout_, const char *variant,
                                      const char *options) {
  std::lock_guard<std::mutex> g(g_lock);
  Layout &l = layout();
  const char *in[5] = {rules, model, layout_, variant, options};
  for (int i = 0; i < 5; ++i) l.names[i] = in[i] ? in[i] : "";
  l.given = true;
}

long parameter_map_keylayout_codefortext(long character) {
  std::lock_guard<std::mutex> g(g_lock);
  Layout &l = built();
  if (!l.usable) return -1;
  auto it = l.codes.find(character);
  return it == l.codes.end() ? -1 : it->second;
}

const char *parameter_map_keylayout_textforcode(long keycode) {
  std::lock_guard<std::mutex> g(g_lock);
  Layout &l = built();
  if (keycode < kFirstCode || keycode > kLastCode) return "";
  return l.text[keycode].c_str();
}

}  // extern "C"
