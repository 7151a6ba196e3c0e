// The program's life: early start-up, main start-up and shut-down as fixed
// tables of named steps (startup.cpp), the state they leave for the rest of
// the program, and the small exported hooks the host edition and plug-ins
// read. Everything here runs on the main thread unless noted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel/application.h"
#include "zel/zel.h"

extern "C" {

// ---- start-up state
extern bool g_zel_safemode;            // Control, Option and Shift held at launch
extern bool g_zel_trelostartup;        // launched by the host application
extern bool g_zel_startupload_init;    // while the application's "init" items load
extern t_atom_long g_plug_audiooptions;
extern t_atom_long g_plug_midioptions;
extern t_atom_long g_plug_extraoptions;
extern int16_t g_zel_resnum;

// ---- the sequences
void zel_early_startup(void);
// 0 to go on; non-zero stops the start-up.
long zel_startup(void);
void zel_shutdown(void);
void internals_initclass(void);
void ad_load_tov(void);
void get_zelversion(void);


}  // extern "C"

namespace zel::app {

// LANG and LANGUAGE as the process was started with (step 3 removes LANG).
struct SavedLanguage {
  std::string lang;
  std::string language;
};
const SavedLanguage &savedLanguage();

// One step of a table: the name it is logged under, its argument text and
// the function.
struct Step {
  const char *name;
  const char *arg;
  void (*run)();
};

// Step 2 of the main start-up: the remote layer gets the running
// application's command line (null when the program had no arguments) and
// the application's role.
void prepareRemote();

// The start-up step that loads the application's "init" items, with
// g_zel_startupload_init set while they load.
void loadInitItems();

// After the command line: asks the application object for its start-up
// tour ("startuptour", which looks at the preference), deferred so the
// windows the command line opened come first; a standalone program shows
// none.
void offerStartupTour();

// The shut-down table, in order; tests may swap the functions.
std::vector<Step> &shutdownSteps();

// Runs a step between its "-> name(arg)" and "<- name(arg): ms" log lines.
void runLogged(const Step &step);

// The modifier word of the safe-mode test: Control 0x1000, Option 0x0800,
// Shift 0x0200 (the keys read through the platform's key state).
constexpr unsigned kSafeModeMask = 0x1a00;
unsigned currentModifierWord();
inline bool safeModeKeysHeld(unsigned modifiers) { return (modifiers & kSafeModeMask) == kSafeModeMask; }

// Step 3: keeps LANG and LANGUAGE, removes LANG and sets the locale; the
// locale name in force ("en_US.UTF-8", or "C.UTF-8" when that is missing).
std::string setProgramLocale();

// The target flags zel_early_startup hands the kernel.
void setTargetFlags(uint32_t flags);

// The audio framework held since ad_load_tov; released by zel_shutdown.
void releaseAudioFramework();
// The folder the audio framework is looked for in: the program's own
// "Frameworks" folder beside its executable's folder.
std::string frameworksFolder();

}  // namespace zel::app
