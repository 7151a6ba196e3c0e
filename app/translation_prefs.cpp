// The language preference "translation" of "zel" and the stored choice
// ("translation2.zelpref" in the settings folder). A change takes effect at
// the next start, so the setter offers a restart.

#include <cstring>
#include <string>

#include "app/app_neighbours_internal.h"
#include "app/interface_commands_internal.h"
#include "app/translation_internal.h"
#include "platform/cocoa_utils.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/preferences.h"

namespace zel::app::translation {
namespace {

// Links the language attribute to the stored choice. translation_initpreferences builds the
// attribute's list from the folders found at start-up, so translation_init has to come first. The
// setter passes a new value to translation_set, which checks it, changes the current name and
// writes the file; then it asks about the restart. The loaded table and the search path are not
// touched here. The limit below counts bytes, not characters.
constexpr size_t kMaxStoredName = 127;

// The longest prefix of text of at most limit bytes that ends on a
// character boundary.
std::string cutUtf8(const std::string &text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte cut off; if it is a continuation byte, the cut would split a
  // character. With limit 127 and a two-byte character at 126, end moves back to 126.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// A missing or empty name counts as English. "English (en)" is tested from the bracket on, a bare
// code from its start.
bool isEnglish(t_symbol *name) {
  if (!name || name == ps_ || std::strcmp(name->s_name, "en") == 0) return true;
  const char *open = std::strchr(name->s_name, '(');
  const char *code = open ? open + 1 : name->s_name;
  return std::strncmp(code, "en", 2) == 0;
}

std::string choices() {
  std::string list = displayForm("en");
  for (const Record &r : available()) {
    std::string next = " " + displayForm(r.name->s_name);
    // Stops between entries, so the list does not end in the middle of a name.
    if (list.size() + next.size() > kMaxChoices) break;
    list += next;
  }
  return list;
}

t_zel_err getTranslation(t_object *, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_BADPTR;
  // Memory passed in by the caller is used; otherwise one atom is allocated and handed to the
  // caller.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return KERR_OUTOFMEM;
  }
  *argc = 1;
  atom_setsym(*argv, currentName());
  return KERR_NONE;
}

void relaunch(t_object *x, t_symbol *, long, t_atom *) { zel::app::commands::zel_relaunchzel(x); }

t_zel_err setTranslation(t_object *x, t_object *, long argc, t_atom *argv) {
  // Values that arrive while the preferences are being restored are ignored; taking them would
  // rewrite the file and ask for a restart during start-up.
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym || waitingForPreferences()) return KERR_NONE;
  // Comes before the question, so the choice holds for the next start even if the user cancels.
  translation_set(atom_getsym(argv));
  short answer = advise_explain(str_tr("Restart Zel?"), str_tr("Restart Zel to change Zel Translation"),
                                str_tr("OK"), str_tr("Cancel"), nullptr);
  object_warn(x, "%s", str_tr("Restart Zel to change Zel Translation."));
  if (answer != 1) return KERR_NONE;
  // Off the main thread the restart goes through defer instead of running here.
  if (systhread_ismainthread())
    relaunch(x, nullptr, 0, nullptr);
  else
    defer(x, asMethod(relaunch), nullptr, 0, nullptr);
  return KERR_NONE;
}

}  // namespace
}  // namespace zel::app::translation

extern "C" {

void translation_initpreferences(void) {
  using namespace zel::app::translation;
  t_object *attr = preferences_define("translation", "symbol", "Language", "enum", "Language", 0,
                                      zel::asMethod(getTranslation), zel::asMethod(setTranslation), 0);
  t_class *c = preferences_class();
  if (!attr || !c) return;
  t_atom one;
  atom_setlong(&one, 1);
  class_attr_addattr_atoms(c, "translation", "basic", ps_long, 0, 1, &one);
  class_attr_addattr_parse(c, "translation", "enumvals", ps_atom, 0, choices().c_str());
}

void translation_set(t_symbol *name) {
  using namespace zel::app::translation;
  std::string stored;
  if (isEnglish(name)) {
    char *display = nullptr;
    cocoa_utils_getnameforlanguagecode("en", &display);
    // The two quotes and " (en)" add 7 bytes, so the name may take 120 of the 127.
    stored = display ? "\"" + cutUtf8(display, kMaxStoredName - 7) + " (en)\"" : "en";
    sysmem_freeptr(display);
  } else {
    bool known = false;
    for (const Record &r : available()) known = known || translation_matchname(name, r.name);
    // An unknown language leaves the current name and the file as they were.
    if (!known) {
      error("%s: no such translation", name->s_name);
      return;
    }
    stored = cutUtf8(name->s_name, kMaxStoredName);
  }
  t_symbol *s = gensym(stored.c_str());
  setCurrentName(s);
  t_dictionary *&d = preferenceDictionary();
  // The dictionary read at start-up is reused, so its other entries are written back along with
  // the new choice.
  if (!d) d = dictionary_new();
  if (!d) return;
  dictionary_appendsym(d, ps_current_translation, s);
  short prefs = 0;
  if (preferences_path(nullptr, 1, &prefs) == 0 && prefs) dictionary_write(d, "translation2.zelpref", prefs);
}

}  // extern "C"
