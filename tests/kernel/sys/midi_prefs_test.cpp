// MIDI preference files: what a driver's file holds, reading it back into
// new ports and placeholders, the older file of the default driver, and
// that a file runs only the lines the layer writes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/kernel/sys/midi_testing.h"

namespace {

using zel::test::MidiWorld;

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison
// instead of stopping the test.
std::string readAll(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Without the environment variable the path is relative, so the tests then have to run from the
// directory that holds tests/fixtures.
std::string fixture(const std::string &name) {
  const char *root = std::getenv("ZEL_TEST_FIXTURES");
  return readAll(std::string(root ? root : "tests/fixtures") + "/midi/" + name);
}

class MidiPrefs : public MidiWorld {
 protected:
  void write(const std::string &name, const std::string &text) {
    settingsFile("");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // restart reads it. An existing file is replaced.
    std::ofstream(settingsFile(name)) << text;
  }
  // Frees the layer and starts it again with a new loopback driver, which
  // reads its file as it is added.
  void restart() {
    zel::midi::destroyInstance();
    sysmidi_createinstance();
    ASSERT_EQ(sysmidi_tryfolder(drivers), 0);
    // The old driver and its ports went with the instance, so loop has to be fetched again and
    // port pointers from before a restart must not be used.
    loop = zel::midi::findDriver(gensym("loopback"));
    ASSERT_NE(loop, nullptr);
  }
  // Looks the port up by name on each use, which keeps working across restarts.
  t_midiportinfo *in(const char *name) { return sysmidi_nametoport(gensym(name), 1); }
  t_midiportinfo *out(const char *name) { return sysmidi_nametoport(gensym(name), 0); }
};

TEST_F(MidiPrefs, APortWritesFourLinesAfterTheFirst) {
  // Removes the driver's two ports in each direction, since their lines would otherwise stand in
  // the file too. Index 0 is right both times because the second port moves up when the first
  // goes.
  for (int i = 0; i < 2; ++i) {
    for (long d : {1L, 0L}) {
      t_midiportinfo *p = sysmidi_indextoport(0, d);
      p->deleted = 1;
      sysmidi_deletemarked(d);
    }
  }
  t_midiportinfo *keys = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Keys"), loop, 1, 1 | 4);
  keys->abbreviation = 1;
  // This port lacks flag 4 and the next one has no driver. The comparison with the whole fixture
  // would show a line too many from either.
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Unsaved"), loop, 1, 1);
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Other driver"), nullptr, 1, 1 | 4);
  send("createoutport", {S("Made"), S("loopback")});
  sysmidi_savedriverprefs(loop, sm());
  EXPECT_EQ(readAll(settingsFile("midi@loopback.txt")), fixture("keys.txt"));
}

TEST_F(MidiPrefs, SettingsAreReadBackIntoTheNewPorts) {
  send("portabbrev", {S("innum"), S("Loop 1"), L(3)});
  send("portoffset", {S("innum"), S("Loop 1"), L(32)});
  send("portenable", {S("Loop 1"), L(0)});
  send("mappingenable", {S("Loop 1"), L(0)});
  // The further argument directs this at the output of that name; the checks after the restart
  // look at the output's mapping.
  send("mappingenable", {S("Loop 2"), L(1), L(1)});
  send("portabbrev", {S("outnum"), S("Loop 2"), L(26)});
  // Untyped messages carry pointer-sized arguments, so the number is widened before the cast.
  object_method(loop, gensym("loopgain"), (void *)(t_ptr_int)7);
  // Saving must come before the restart, which drops the ports along with the settings they hold.
  sysmidi_savedriverprefs(loop, sm());
  restart();
  EXPECT_EQ(in("Loop 1")->abbreviation, 3);
  EXPECT_EQ(in("Loop 1")->channeloffset, 32);
  EXPECT_FALSE(in("Loop 1")->enabled);
  EXPECT_FALSE(in("Loop 1")->mapping);
  EXPECT_TRUE(in("Loop 2")->enabled);
  EXPECT_TRUE(out("Loop 2")->mapping);
  EXPECT_EQ(out("Loop 2")->abbreviation, 26);
  EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
  EXPECT_EQ(count("gain"), 7) << "the driver's own line reaches it";
  EXPECT_EQ(gensym("#MD")->s_thing, nullptr) << "bound only while reading";
}

TEST_F(MidiPrefs, SettingsOfAnAbsentPortSurviveInItsPlaceholder) {
  write("midi@loopback.txt", "#SM portabbrev innum Absent 5;\n#SM portoffset innum Absent 64;\n");
  // The first restart reads lines that fit no port, and saving writes them out again. The values
  // found after the second restart have therefore been through the placeholder and a rewritten
  // file, not just the text written above.
  restart();
  EXPECT_EQ(in("Absent"), nullptr);
  sysmidi_savedriverprefs(loop, sm());
  restart();
  // Creating a port under the placeholder's name and direction is what hands it the waiting
  // settings.
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Absent"), loop, 1, 1 | 4);
  EXPECT_EQ(p->abbreviation, 5);
  EXPECT_EQ(p->channeloffset, 64);
}

TEST_F(MidiPrefs, TheDefaultDriverReadsTheOlderFileWhenItsOwnIsMissing) {
  write("zelmidiprefs.txt", "#SM portabbrev innum \"Loop 1\" 4;\n#SM portoffset outnum \"Loop 2\" 48;\n");
  zel::midi::destroyInstance();
  sysmidi_createinstance();
  auto *d = static_cast<t_sysmididriver *>(object_new_typed(gensym("box"), gensym("zelmidiloop"), 0, nullptr));
  ASSERT_NE(d, nullptr);
  object_method(d, gensym("mididriverinfo"));
  // The name must be set before the driver is added, because adding it reads the file chosen by
  // that name. That is why the driver is made by hand here and not loaded from its folder.
  d->d_name = zel::midi::defaultDriverName();
  sysmidi_adddriver(sm(), d);
  EXPECT_EQ(in("Loop 1")->abbreviation, 4);
  EXPECT_EQ(out("Loop 2")->channeloffset, 48);
  sysmidi_savedriverprefs(d, sm());
  // The older file is only read: saving goes to the file named after the driver.
  EXPECT_TRUE(std::filesystem::exists(settingsFile("midi@alsa.txt")));
}

TEST_F(MidiPrefs, OtherDriversIgnoreTheOlderFile) {
  write("zelmidiprefs.txt", "#SM portabbrev innum \"Loop 1\" 4;\n");
  // The restarted driver is called loopback, which is not the default driver's name, so the
  // abbreviation stays 0.
  restart();
  EXPECT_EQ(in("Loop 1")->abbreviation, 0);
}

TEST_F(MidiPrefs, AFileRunsOnlyTheLinesTheLayerWrites) {
  write("midi@loopback.txt", fixture("hostile.txt"));
  restart();
  EXPECT_NE(in("Loop 1"), nullptr) << "no deleteinport from a file";
  EXPECT_EQ(in("Made by file"), nullptr) << "createport lines are not acted on";
  EXPECT_EQ(in("Loop 1")->abbreviation, 0) << "no autosetup from a file";
  EXPECT_EQ(count("stops"), 0) << "no driver protocol from a file";
  EXPECT_EQ(count("dialogs"), 0);
  // This and the next check show that the file was read at all; without them the zeros above would
  // also hold for a file that was skipped.
  EXPECT_EQ(count("gain"), 3);
  EXPECT_EQ(in("Loop 2")->abbreviation, 2) << "listed lines still run";
}

TEST_F(MidiPrefs, WithoutASettingsFolderNothingIsWritten) {
  write("midi@loopback.txt", "old");
  std::filesystem::rename(real("home/.local/share/Tarvo/Zel/Settings"), real("home/Settings.away"));
  // A plain file now has the folder's name, so the folder can be neither opened nor created. Both
  // the moved settings and this file must keep their text.
  touch("home/.local/share/Tarvo/Zel/Settings", "not a folder");
  sysmidi_savedriverprefs(loop, sm());
  EXPECT_EQ(readAll(real("home/Settings.away/midi@loopback.txt")), "old");
  EXPECT_EQ(readAll(real("home/.local/share/Tarvo/Zel/Settings")), "not a folder");
}

}  // namespace
