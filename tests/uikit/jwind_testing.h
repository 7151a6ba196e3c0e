// Window tests' owner: a nobox object that makes a window object for itself
// and answers what a window object asks (content, frame, close questions,
// saving, file types), recording every message it gets; a stand-in
// application object "zel"; alerts and save dialogs answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/alert_internal.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "zel/filetypelist.h"

namespace zel::test::jw {

struct OwnerState {
  std::vector<std::string> heard;  // messages, with text arguments after ':'
  juce::Component *component = nullptr;
  juce::Component *frame = nullptr;
  short okcloseAnswer = 0;
  long forbid = 0, override = 0;
  bool rawsaveHandles = false;
  long rawsaveResult = 0, savetoResult = 0;
  t_filetypelist types{};  // count 0: "getfiletypelist" answers -1
  t_fourcc deftype = 0;    // "getdeftype", "gettypelist", "getdefext"
  std::vector<t_fourcc> typeArray;
  std::string defext;
  bool freeOnClose = true;
};

struct TestOwner {
  t_object ob;
  t_symbol *title, *filepath, *savefilepath, *filename, *name;
  t_atom_long dirty, transparent, titleoverride;
  double rect[4], windowrect[4], bgcolor[4], visiblecanvasrect[4];
  t_object *patcher;
  t_object *window;
  OwnerState *state;
};

// An owner (hidewindow: with a "hidewindow" method) whose window object is
// made with the given saved content rectangle (all zeros: none).
TestOwner *newOwner(juce::Rectangle<int> windowrect = {100, 100, 300, 200}, bool hidewindow = false);
void freeOwner(TestOwner *o);
inline t_object *wind(TestOwner *o) { return o->window; }
inline t_jwind *jw(TestOwner *o) { return reinterpret_cast<t_jwind *>(o->window); }
inline ZelTopLevelWindow &tlw(TestOwner *o) { return *jw(o)->window; }
bool heard(TestOwner *o, const std::string &message);
long count(TestOwner *o, const std::string &message);

// The stand-in application object bound to "zel".
t_object *app();

// A save dialog the test answers: cancel, or choose a name in a folder.
struct DialogAnswer {
  bool cancel = true;
  std::string name;
  short path = 0;
  // What the window object asked for.
  std::string proposed;
  uint32_t key = 0;
  bool withList = false;
  int shown = 0;
};
DialogAnswer &dialog();

class Windows : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TestOwner *make(juce::Rectangle<int> windowrect = {100, 100, 300, 200}, bool hidewindow = false);

  int alertAnswer = 1;
  std::vector<std::string> prompts;
  std::vector<TestOwner *> owners;
};

}  // namespace zel::test::jw
