// The ALSA sequencer driver bundle loads through the driver protocol. CI
// has no sequencer (no /dev/snd): the driver is then usable with no ports,
// and opening, stopping and closing stay quiet. Where a sequencer exists
// its ports may appear.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/kernel/sys/midi_testing.h"

namespace {

class MidiAlsa : public zel::test::MidiWorld {
 protected:
  void SetUp() override {
    loadDriver = false;
    MidiWorld::SetUp();
    std::filesystem::remove_all(real("drivers/zelmidiloop.zlo"));
    std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/alsa.zlo", real("drivers/alsa.zlo"),
                          std::filesystem::copy_options::recursive);
  }
};

TEST_F(MidiAlsa, TheDriverLoadsAndReportsNoPortsWithoutASequencer) {
  ASSERT_EQ(sysmidi_tryfolder(drivers), 0);
  auto *alsa = zel::midi::findDriver(gensym("alsa"));
  ASSERT_NE(alsa, nullptr) << "loaded and usable";
  EXPECT_NE(alsa->d_sendfn, nullptr);
  bool sequencer = access("/dev/snd/seq", R_OK | W_OK) == 0;
  t_midiportinfo **ports = nullptr;
  long inputs = sysmidi_getindexedports(1, &ports);
  sysmem_freeptr(ports);
  if (!sequencer) {
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(sysmidi_getindexedports(0, &ports), 0);
    sysmem_freeptr(ports);
  }
  sysmidi_openports(nullptr);
  sysmidi_stop();
  EXPECT_TRUE(console.take().empty()) << "nothing to say about a missing sequencer";
}

// Drivers are found in a folder named "mididrivers" on the search path.
class MidiDriverFolder : public zel::test::MidiWorld {
 protected:
  void SetUp() override {
    loadDriver = false;
    MidiWorld::SetUp();
    mkdirs("sp/mididrivers");
    std::filesystem::rename(real("drivers/zelmidiloop.zlo"), real("sp/mididrivers/zelmidiloop.zlo"));
  }
};

TEST_F(MidiDriverFolder, DriversAreLoadedFromTheMididriversFolderOfTheSearchPath) {
  sysmidi_initdrivers();
  EXPECT_EQ(zel::midi::findDriver(gensym("loopback")), nullptr) << "not on the search path yet";
  zel::midi::destroyInstance();
  sysmidi_createinstance();
  ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
  sysmidi_initdrivers();
  EXPECT_NE(zel::midi::findDriver(gensym("loopback")), nullptr);
}

TEST_F(MidiDriverFolder, WithNoDriverToFindMidiIsOffWithoutAConsoleError) {
  console.take();
  sysmidi_initdrivers();
  EXPECT_EQ(sysmidi_hasdriver(), 0);
  EXPECT_TRUE(console.take().empty()) << "a missing optional driver is not the user's error";
}

}  // namespace
