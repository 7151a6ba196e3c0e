/*
 * Gives each preference test a run of its own by pointing the environment and the executable's
 * path into a temporary folder, building the path state and the application on top, and then
 * resetting preference state that outlives a test. Teardown shuts the preferences down while the
 * application still exists, and puts the environment back last. The remaining helpers read and
 * write settings files directly on disk, or turn attribute values into text for comparison.
 */
#include "tests/app/preferences_testing.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_neighbours_internal.h"
#include "app/appstate_testing.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"

namespace zel::test {
namespace {

// Keeps an unset variable apart from an empty one, so that putEnv can unset it again.
std::optional<std::string> getEnv(const char *name) {
  const char *v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}
void putEnv(const char *name, const std::optional<std::string> &v) {
  if (v)
    setenv(name, v->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

std::string atomsText(long count, const t_atom *atoms) {
  std::string out;
  char buf[64];
  for (long i = 0; i < count; ++i) {
    if (i) out += " ";
    switch (atom_gettype(atoms + i)) {
      case atomtype_long:
        out += std::to_string(atom_getlong(atoms + i));
        break;
      case atomtype_float:
        // %g drops trailing zeros, so 30.0 becomes "30" and reads like a long.
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(atoms + i));
        out += buf;
        break;
      case atomtype_sym:
        out += atom_getsym(atoms + i)->s_name;
        break;
      default:
        out += "?";
    }
  }
  return out;
}

void PrefsTest::SetUp() {
  // Saved before the next lines overwrite them.
  oldHome_ = getEnv("HOME");
  oldData_ = getEnv("XDG_DATA_HOME");
  setenv("HOME", home_.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
  std::filesystem::create_directories(home_.path() + "/app");
  std::ofstream(home_.path() + "/app/Zel") << "";
  zel::files::platform::setExecutablePathForTest(home_.path() + "/app/Zel");
  // Drops paths worked out for an earlier folder; the three calls below then find the new one.
  zel::files::path_reset_for_tests();
  path_initappname();
  path_getappfileref();
  path_init();
  ZelApp::SetUp();
  zel::app::prefs::resetState();
  zel::prefs::resetSimplePreferences();
  zel::app::prefs::resetUserHistory();
  zel::app::neighbours::resetPreferenceNeighbours();
  restoreSettings();
  // Comes last, so the defaults land on state that is already reset.
  preferences_defaults();
}

// The settings the preferences front, as a run starts with them.
void PrefsTest::restoreSettings() {
  zel::app::setTimerInterval(1);
  zel::app::setRefreshRate(30);
  t_object *x = appObject();
  object_attr_setlong(x, sym("eventinterval"), 2);
  object_attr_setfloat(x, sym("mixerlatency"), 30);
  object_attr_setfloat(x, sym("mixerramptime"), 10);
  object_attr_setlong(x, sym("mixergbitmode"), 0);
  object_attr_setlong(x, sym("mixerparallel"), 0);
  object_attr_setlong(x, sym("scrollbarmode"), 2);
  object_attr_setlong(x, sym("arrowkeysscrollpatcher"), 0);
  object_attr_setlong(x, sym("nativefontpanel"), 0);
  object_attr_setsym(x, sym("zelurlproxy"), sym(""));
}

void PrefsTest::TearDown() {
  // No file of this test reaches the next one, nor a watcher.
  long flags = zel::core::g_targetFlags.load();
  // Set just for the shutdown; the saved flags return right after it.
  zel::core::g_targetFlags.store(flags | 0x08);
  preferences_shutdown();
  zel::core::g_targetFlags.store(flags);
  // Runs what is still queued before the application goes away.
  drainQueues();
  restoreSettings();
  zel::app::prefs::resetState();
  zel::app::neighbours::resetPreferenceNeighbours();
  zel::prefs::resetSimplePreferences();
  zel::app::prefs::resetUserHistory();
  ZelApp::TearDown();
  putEnv("HOME", oldHome_);
  putEnv("XDG_DATA_HOME", oldData_);
  zel::files::platform::setExecutablePathForTest("");
  zel::files::path_reset_for_tests();
}

// The program here is "Zel": its settings are those of a user folder "Zel".
std::string PrefsTest::settingsFolder() { return home_.path() + "/data/Tarvo/Zel/Settings"; }

short PrefsTest::settingsPath() {
  short path = 0;
  // A failure is recorded, but the caller still goes on with 0.
  EXPECT_EQ(preferences_path(nullptr, 1, &path), 0);
  return path;
}

void PrefsTest::putSetting(const std::string &name, const std::string &bytes) {
  std::filesystem::create_directories(settingsFolder());
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(settingsFile(name), std::ios::binary) << bytes;
}

std::string PrefsTest::readSetting(const std::string &name) {
  // A missing file also gives ""; hasSetting tells the two apart.
  std::ifstream in(settingsFile(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool PrefsTest::hasSetting(const std::string &name) { return std::filesystem::exists(settingsFile(name)); }

std::string PrefsTest::valueText(const char *key) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(appObject(), sym(key), &count, &atoms) != KERR_NONE) return "<none>";
  std::string text = atomsText(count, atoms);
  sysmem_freeptr(atoms);
  return text;
}

}  // namespace zel::test
