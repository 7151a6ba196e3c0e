// The interface translation: the table the kernel's look-ups read, the
// translations found in the support folder, the language preference and
// the translated folders put in front of the English ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/translation.h"
#include "zel/zel.h"

extern "C" {

// Start-up steps: the table, the list and the current translation (once);
// the current translation's folders in the search path.
void translation_init(void);
void translation_initpaths(void);
// The preference client: 1 once the preferences have been restored.
void translation_prefsloaded(long event, short path);
// The preference "translation" on "zel" (when the preferences are first read).
void translation_initpreferences(void);
// The code and display name of the user's first language, new texts the
// caller frees.
void translation_getpreferredlanguage(char **code, char **name);
// Records the chosen translation in "translation2.zelpref" (next start).
void translation_set(t_symbol *name);
// 1 when the two names select the same language.
long translation_matchname(t_symbol *a, t_symbol *b);

// The file readers: quoted pairs and comma-separated lines, into table.
void translation_processfile(const char *text, t_hashtab *table);
void translation_processcsvfile(const char *text, t_hashtab *table);
// Reads one file of a translation folder into the table being filled.
void translation_appendfile(const char *name, short path);

}  // extern "C"

namespace zel::app::translation {

// The longest quoted string kept, in characters, and the longest choice list.
constexpr size_t kMaxString = 4000;
constexpr size_t kMaxChoices = 4096;

struct SubPath {
  short path;
  t_symbol *name;
  bool removed;
};
struct Record {
  t_symbol *name = nullptr;
  short path = 0;
  std::vector<SubPath> subpaths;
  int64_t version = 0;
  short docsAdded = 0, docsReplaced = 0;
};

// The translations found at start-up, in folder order.
const std::vector<Record> &available();
// The current name ("English (en)" until a translation is chosen).
t_symbol *currentName();
void setCurrentName(t_symbol *name);
// The language preference read at start-up (null when none), which
// translation_set updates.
t_dictionary *&preferenceDictionary();
// True from start-up until the preferences have been restored.
bool waitingForPreferences();
// The display form of a code: "\"German (de)\"", or the bare code.
std::string displayForm(const char *code);
// The Extras menu's folder of the current translation, 0 when none.
short extrasFolder();

}  // namespace zel::app::translation
