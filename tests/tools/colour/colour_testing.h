// The colour tools tests' world: the kernel started once per program with
// the application's tables, the editing controller and the patcher view,
// JUCE's GUI, the colour classes, and helpers to read what a person sees.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "kernel/sys/sched_internal.h"
#include "objects/message/internals.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "tools/colour/ColourSelectorWithSwatches.h"
#include "tools/colour/colorpanel.h"
#include "tools/colour/swatches.h"
#include "uikit/jwind_internal.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/simpleprefs.h"
#include "zel/style.h"
#include "zel/zel.h"

namespace zelapp {
extern zelapp_zelcore_interface zelcore;
}

namespace zel::test::colour {

namespace ui = zel::test::ui;

inline t_symbol *sym(const char *s) { return gensym(s); }

inline void drainMain() {
  for (int i = 0; i < 1000 && zel::sched::runMainHandlers(0); ++i) {
  }
  ui::pump(20);
}

class ColourEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home_.path() + "/data").c_str(), 1);
    std::filesystem::create_directories(home_.path() + "/app");
    std::ofstream(home_.path() + "/app/Zel") << "";
    zel::files::platform::setExecutablePathForTest(home_.path() + "/app/Zel");
    zel_core_init(ZEL_TARGET_EDITOR | 0x20);
    zelcore_set_interface(&zelapp::zelcore);
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    jpatcher_initclass();
    parameter_init();
    m_obj_init();
    jwind_initclass();
    jpatchercontroller_initclass();
    zel::patcherview::patcherview_initclass();
    ui::startGui();
    simpleprefs_init();
    colorpanel_initclass();
  }

 private:
  zel::test::TempFolder home_;
};

inline std::string settingsFolder() {
  short path = 0;
  char text[MAX_PATH_CHARS] = "";
  if (preferences_path(nullptr, 1, &path) != 0) return {};
  path_toabsoluteplatformpath(path, "", text, 0);
  return text;
}

inline short settingsPath() {
  short path = 0;
  preferences_path(nullptr, 1, &path);
  return path;
}

// The colour of a pixel as the component paints it.
inline juce::Colour pixel(juce::Component &c, int x, int y) { return ui::snapshot(c).getPixelAt(x, y); }

// File dialogs that answer as a person would: a chosen file, or cancelled.
class ScriptedDialogs : public zel::DefaultDialogInterface {
 public:
  bool cancel = true;
  std::string name;
  short path = 0;
  std::vector<t_fourcc> offered;
  std::string proposed;
  short open_dialog(char *n, short *p, t_fourcc *t, const t_fourcc *types, short count) override {
    offered.assign(types, types + count);
    if (cancel) return 1;
    std::strcpy(n, name.c_str());
    *p = path;
    if (t) *t = 0;
    return 0;
  }
  short saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *types, short count) override {
    offered.assign(types, types + count);
    proposed = n;
    if (cancel) return 1;
    std::strcpy(n, name.c_str());
    *p = path;
    if (t && count > 0) *t = types[0];
    return 0;
  }
};

// Installs scripted dialogs for the life of the object.
struct DialogScope {
  DialogScope() { set_dialog_interface(&dialogs); }
  ~DialogScope() {
    static zel::DefaultDialogInterface plain;
    set_dialog_interface(&plain);
  }
  ScriptedDialogs dialogs;
};

// Counts the change messages of a broadcaster.
struct ChangeCounter : juce::ChangeListener {
  explicit ChangeCounter(juce::ChangeBroadcaster &b) : broadcaster(b) { b.addChangeListener(this); }
  ~ChangeCounter() override { broadcaster.removeChangeListener(this); }
  void changeListenerCallback(juce::ChangeBroadcaster *) override { ++count; }
  juce::ChangeBroadcaster &broadcaster;
  int count = 0;
};

// The colour within one step of 8-bit rounding.
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 2) {
  auto d = [](int x, int y) { return std::abs(x - y); };
  return d(a.getRed(), b.getRed()) <= tolerance && d(a.getGreen(), b.getGreen()) <= tolerance &&
         d(a.getBlue(), b.getBlue()) <= tolerance && d(a.getAlpha(), b.getAlpha()) <= tolerance;
}

}  // namespace zel::test::colour
