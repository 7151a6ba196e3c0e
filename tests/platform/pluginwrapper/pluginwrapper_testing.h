// The plug-in host's test world: the kernel and the wrapper classes started
// once in a scratch home (its settings folder holds the scan caches), an
// owner that answers "timeupdate", "sr" and "legacytransport" and records
// "parameterchanged", and an in-process format "ZelTest" whose files hold
// two types and whose instances record what they are given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/jpluginwrapper_internal.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test::pluginhost {

inline void *arg(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }
inline t_atom_long answer(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }

// The test owner.
struct t_testowner {
  t_object ob;
  t_atom_long sr;
  t_atom_long legacytransport;
  void *record;  // handed out by "timeupdate"
  long processorchanges;
  std::vector<std::pair<int, float>> *changes;
};

// What the in-process instances saw, shared by all of them.
struct SeenEvent {
  std::vector<unsigned char> bytes;
  int position;
};
struct Seen {
  std::vector<SeenEvent> midi;
  std::optional<juce::AudioPlayHead::PositionInfo> position;
  bool askedPosition = false;
  int released = 0;
  int deleted = 0;
};
Seen &seen();
// Events the in-process instances add to each block's output (reset by SetUp).
void setExtraEvents(int n);

// The VST3 test plug-in's bundle, and its folder as a path id.
std::string vst3Bundle();
short vst3Folder();

class PluginHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A wrapper, freed at the end of the test (null when creation failed).
  t_object *make(const char *format, const char *file, short path, const char *full = "", t_atom_long id = 0);
  t_object *gain() { return make("VST3", "ZelTestGain.vst3", vst3Folder()); }
  // An in-process instance of the "ZelTest" format: id 11 "First" (stereo,
  // double precision), 22 "Second" (no input bus, a second parameter with a
  // name of over 1,024 bytes).
  t_object *testPlugin(t_atom_long id = 11);
  void release(t_object *x);
  static t_jpluginwrapper *of(t_object *x) { return reinterpret_cast<t_jpluginwrapper *>(x); }

  t_object *owner() { return &owner_->ob; }
  t_testowner *owner_ = nullptr;
  std::vector<std::pair<int, float>> changes_;
  std::vector<t_object *> made_;
};

// Direct calls for the methods with double or typed arguments.
template <typename R = void, typename... A>
R direct(t_object *x, const char *m, A... a) {
  method f = object_method_direct_getmethod(x, gensym(m));
  return zel::invoke<R>(f, x, a...);
}

}  // namespace zel::test::pluginhost
