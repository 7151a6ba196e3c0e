// A fresh run for the preference tests: HOME and XDG_DATA_HOME point into a
// temporary folder (so the settings folder is new and empty), the
// preferences, simple preferences and typing history are back at how a run
// starts, and the application object holds its defaults.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/preferences_internal.h"
#include "tests/app/zel_app_testing.h"
#include "tests/support/temp_folder.h"

namespace zel::test {

class PrefsTest : public ZelApp {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The settings folder, made on demand.
  short settingsPath();
  std::string settingsFolder();
  std::string settingsFile(const std::string &name) { return settingsFolder() + "/" + name; }
  // Writes a file into the settings folder.
  void putSetting(const std::string &name, const std::string &bytes);
  std::string readSetting(const std::string &name);
  bool hasSetting(const std::string &name);
  // Runs one main-queue pass.
  void mainQueuePass() { sched_dequeue(); }
  // The value of an attribute of "zel" as text ("a b c").
  std::string valueText(const char *key);

 private:
  void restoreSettings();
  TempFolder home_;
  std::optional<std::string> oldHome_, oldData_;
};

// An attribute value as text: integers as they are, floats with %g,
// symbols by name, several atoms joined by blanks.
std::string atomsText(long count, const t_atom *atoms);

}  // namespace zel::test
