// Least forms of the shell's own parts that are not built yet: windows and
// dialogs of preferences, translations, menus, typing history, recent items.
// The interface start-up looks for its folder; the preferred language comes
// from the language settings the process was started with.

#include <cstring>

#include "app/leastforms.h"
#include "zel/jcolor.h"
#include "app/startup.h"

namespace {

char *newText(const std::string &s) {
  auto *out = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// "de" of "de_DE.UTF-8" or of "de:en"; "en" when nothing is set.
std::string languageCode() {
  const zel::app::SavedLanguage &saved = zel::app::savedLanguage();
  std::string text = !saved.language.empty() ? saved.language : saved.lang;
  size_t end = text.find_first_of(":_.@");
  text = text.substr(0, end);
  if (text.empty() || text == "C" || text == "POSIX") return "en";
  return text;
}

std::string languageName(const std::string &code) {
  static const struct {
    const char *code, *name;
  } kNames[] = {{"en", "English"}, {"de", "German"},  {"fr", "French"}, {"es", "Spanish"},
                {"it", "Italian"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"ko", "Korean"}};
  for (const auto &row : kNames)
    if (code == row.code) return row.name;
  return code;
}

}  // namespace

extern "C" {

void filepreferences_initclass(void) {}
void translation_init(void) {}
void translation_initpaths(void) {}

void translation_getpreferredlanguage(char **code, char **name) {
  std::string c = languageCode();
  if (code) *code = newText(c);
  if (name) *name = newText(languageName(c));
}

void onecopy_init(void) {}
void zelupdatechecker_init(void) {}

}  // extern "C"
