// The program's text measuring and typefaces while a test runs, so that
// object boxes get the size their text needs (without them a box has no
// height, and inserting one moves it to where any box with no area goes).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ZelLookAndFeel.h"
#include "app/startupitems.h"
#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/zel.h"

namespace juce {
using GetTypefaceForFont = Typeface::Ptr (*)(const Font &);
extern GetTypefaceForFont juce_getTypefaceForFont;
}  // namespace juce

namespace zel::test::gesture {

class ProgramText {
 public:
  ProgramText() : hook_(juce::juce_getTypefaceForFont), lookAndFeel_(std::make_unique<ZelLookAndFeel>()) {
    juce::Desktop::getInstance().setDefaultLookAndFeel(lookAndFeel_.get());
    juce::Typeface::clearTypefaceCache();
    set_textfield_interface(&zelapp::textfield);
  }
  ~ProgramText() {
    set_textfield_interface(nullptr);
    juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    lookAndFeel_.reset();
    juce::juce_getTypefaceForFont = hook_;
    juce::Typeface::clearTypefaceCache();
  }
  ProgramText(const ProgramText &) = delete;
  ProgramText &operator=(const ProgramText &) = delete;

 private:
  juce::GetTypefaceForFont hook_;
  std::unique_ptr<ZelLookAndFeel> lookAndFeel_;
};

// Loads the program's own start-up folder (its key commands and classes) as
// its start-up does.
inline void loadProgramStartupFolder() {
  const std::string folder = std::filesystem::absolute("../resources/init/x").string();
  short path = 0;
  char name[MAX_FILENAME_CHARS] = {};
  ASSERT_EQ(path_frompotentialpathname(folder.c_str(), &path, name), 0) << folder;
  zel::app::loadPackageFolder(path);
}

}  // namespace zel::test::gesture
