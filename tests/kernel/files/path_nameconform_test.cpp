/*
 * Checks path_nameconform, which rewrites a path text into a requested separator style and path
 * type. The fixture builds and starts a path system with the named folders present, then sends
 * tables of style, type, input and expected output through one helper that turns failure into
 * "<-1>". In the tables, style 0 writes slashes, 2 colons and 4 backslashes, while the type
 * selects the kind of path. Further tests cover packages, letter case, round trips, overlong texts
 * and conversion in place.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "tests/kernel/files/path_testing.h"

namespace {

// A started path system with every named volume's folder present: the
// application in R/app with its support folder R/app/resources, the home
// folder R/home with Desktop and Documents/Zel, the settings folder with its
// plug-in information folders and the temporary folder.
class Nameconform : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    // The folders are made before startPaths because start-up chooses the support folder; without
    // app/resources it would settle on app, and the TRV rows would expect the wrong place.
    mkdirs("app/resources/patchers");
    mkdirs("home/Desktop");
    mkdirs("home/Documents/Zel");
    startPaths();
    short settings = 0;
    // Settings must exist first, as the plug-in information folders are made inside it and the
    // temporary folder lives there too.
    ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
    for (const char *sub : {"AudioUnits", "VST3s", "VSTs"}) {
      short ignored = 0;
      ASSERT_EQ(path_createfolder(settings, sub, &ignored), 0);
    }
    ASSERT_NE(path_tempfolder(), 0);
    R = root_;
    settings_ = "Root:" + R + "/home/.local/share/Tarvo/Zel/Settings";
  }

 public:
  // Public because runRows, a free function, calls it. An empty result is still a success, so
  // "<-1>" keeps a failure apart from a conversion that gives an empty text.
  std::string conform(const std::string &in, long style, long type, short *result = nullptr) {
    // Starting with "junk" exposes a call that reports success but never writes its output.
    char out[MAX_PATH_CHARS] = "junk";
    const short err = path_nameconform(in.c_str(), out, style, type);
    if (result) *result = err;
    return err == 0 ? std::string(out) : "<-1>";
  }

 protected:
  std::string R;
  std::string settings_;
};

struct Row {
  long style;
  long type;
  std::string in;
  std::string out;  // "<-1>" when the conversion fails
};

// Each row gets its own trace, so a failure inside the loop names the style, type and input that
// caused it.
void runRows(Nameconform &t, const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    SCOPED_TRACE("style " + std::to_string(r.style) + " type " + std::to_string(r.type) + ": " + r.in);
    EXPECT_EQ(t.conform(r.in, r.style, r.type), r.out);
  }
}

// No folder is looked up for the result to stay the same kind: "HD:/a/./b/../c" loses the dot
// parts and becomes "HD:/a/c", while "~/x" and "desktop:/x" keep their prefixes. In colon style, a
// leading "^:" marks a text from the root and a leading ":" a relative one, which is why "/a/b"
// and "./a/b" come out differently.
TEST_F(Nameconform, TypeZeroKeepsTheKindAndMakesSeparatorsCanonical) {
  runRows(*this, {
      {0, 0, "HD:/a/./b/../c", "HD:/a/c"},
      {0, 0, "foo", "foo:/"},  // a bare name is a volume
      {2, 0, "HD:/a/b", "HD:a:b"},
      {4, 0, "HD:/a/b", "HD:\\a\\b"},
      {0, 0, "HD:a:b", "HD:/a/b"},
      {0, 0, "HD:\\a\\b", "HD:/a/b"},
      {0, 0, "/a/b", "/a/b"},
      {2, 0, "/a/b", "^:a:b"},
      {4, 0, "/a/b", "\\a\\b"},
      {2, 0, "./a/b", ":a:b"},
      {0, 0, ":a:b", "./a/b"},
      {0, 0, "~/x", "~/x"},
      {2, 0, "~/x", "~:x"},
      {0, 0, "desktop:/x", "desktop:/x"},
      {0, 0, "../x", "./../x"},
      {0, 0, "/Volumes/Data/x/y", "Data:/x/y"},
      {2, 0, "/Volumes/Data/x/y", "Data:x:y"},
      {0, 0, "", ""},
      {0, 12, "HD:/a", "HD:/a"},
  });
}

// Relative texts start from the application folder and named volumes are replaced by their
// folders. Plug-in volumes also escape separators within the name and add an ending: "My/Plug:in"
// is a single name, so its slash becomes &#47; and its colon &#58;. An unknown volume such as HD
// passes through unchanged, but a known name with nothing behind it, such as Project without a
// project, fails.
TEST_F(Nameconform, TypeOneMakesEveryKindAbsolute) {
  const std::string settings = settings_;
  runRows(*this, {
      {0, 1, "./x", "Root:" + R + "/app/x"},
      {0, 1, ":x", "Root:" + R + "/app/x"},
      {0, 1, "../x", "Root:" + R + "/x"},  // one level up from the application folder
      {0, 1, "/usr/lib", "Root:/usr/lib"},
      {0, 1, "^:usr:lib", "Root:/usr/lib"},
      {0, 1, "TRV:/f.txt", "Root:" + R + "/app/resources/f.txt"},
      {0, 1, "tRV:/f.txt", "Root:" + R + "/app/resources/f.txt"},
      {0, 1, "Desktop:/f", "Root:" + R + "/home/Desktop/f"},
      {0, 1, "desktop:/f", "Root:" + R + "/home/Desktop/f"},
      {0, 1, "DESKTOP:/f", "DESKTOP:/f"},  // all capitals: an ordinary volume
      {0, 1, "~/f", "Root:" + R + "/home/f"},
      {0, 1, "~", "Root:" + R + "/home/"},
      {0, 1, "Tempfolder:/f", settings + "/temp64-Zel/f"},
      {0, 1, "Userzel:/f", "Root:" + R + "/home/Documents/Zel/f"},
      {0, 1, "TRV_AU:/My/Plug:in", settings + "/AudioUnits/My&#47;Plug&#58;in.auinfo"},
      {0, 1, "TRV_VST3:/V", settings + "/VST3s/V.vst3info"},
      {0, 1, "TRV_VST:/V", settings + "/VSTs/V.vstinfo"},
      {0, 1, "TRV_AU:/", settings + "/AudioUnits/"},
      {0, 1, "HD:/a/b", "HD:/a/b"},
      {2, 1, "HD:/a/b", "HD:a:b"},
      {0, 1, "Project:/x", "<-1>"},  // no current project
      {0, 1, "Patcher:/x", "<-1>"},  // no patcher in any event context
      {0, 1, "Package:/nopkg/x", "<-1>"},
  });
}

// What counts is where the text ends up, not whether it contains "..". One step up from patchers
// stays in the support folder and is accepted; a second step leaves it and fails.
TEST_F(Nameconform, NamedVolumeTextsNeverLeaveTheirFolder) {
  // Texts from documents that climb above the folder they name are refused.
  runRows(*this, {
      {0, 1, "TRV:/../../etc/passwd", "<-1>"},
      {0, 1, "TRV:/patchers/../../x", "<-1>"},
      {0, 1, "~/../x", "<-1>"},
      {0, 1, "Desktop:/a/../../x", "<-1>"},
      {0, 3, "Userzel:/../x", "<-1>"},
      {0, 1, "TRV:/patchers/../x", "Root:" + R + "/app/resources/x"},  // stays inside
  });
}

// Only places at or below the application folder can be expressed. Named volumes are not resolved
// first, so "TRV:/x" fails here although its folder lies inside app.
TEST_F(Nameconform, TypeTwoIsRelativeToTheApplicationFolder) {
  runRows(*this, {
      {0, 2, "Root:" + R + "/app/sub/f", "./sub/f"},
      {0, 2, R + "/app/f", "./f"},
      {0, 2, "Root:" + R + "/app", "./"},
      {0, 2, "Root:" + R + "/appx/f", "<-1>"},  // a folder whose name merely begins so
      {0, 2, "TRV:/x", "<-1>"},
      {0, 2, "./x", "./x"},
      {2, 2, "Root:" + R + "/app/sub/f", ":sub:f"},
  });
}

// A path on the boot volume loses its volume name, and one on another volume goes below /Volumes:
// "Data:/x/y" becomes "/Volumes/Data/x/y". Relative and home texts are made absolute first.
TEST_F(Nameconform, TypeThreeIsRelativeToTheBootVolume) {
  runRows(*this, {
      {0, 3, "Root:/usr/lib", "/usr/lib"},
      {0, 3, "Data:/x/y", "/Volumes/Data/x/y"},
      {0, 3, "/Volumes/Data/x/y", "/Volumes/Data/x/y"},
      {0, 3, "./x", R + "/app/x"},
      {0, 3, "/a/b", "/a/b"},
      {0, 3, "~/f", R + "/home/f"},
      {2, 3, "Root:/usr/lib", "^:usr:lib"},
      {4, 3, "Root:/usr/lib", "\\usr\\lib"},
      {0, 5, "Root:/usr/lib", "/usr/lib"},
      {0, 5, "/a/../b", "/b"},
      {1, 5, "/a/../b", "/a/../b"},  // the native shortcut copies a native text
  });
}

// Each of these types tries to express a place through a named volume: 4 gives TRV, 6 Desktop, 7
// the home folder, 8 Tempfolder, 9 Userzel and 11 the plug-in volumes. The text must lie inside
// the matching folder, so "resourcesx" fails for type 4. Type 11 undoes the escaping and removes
// the ending that type 1 added.
TEST_F(Nameconform, NamedVolumeForms) {
  const std::string settings = settings_;
  runRows(*this, {
      {0, 4, "Root:" + R + "/app/resources/patchers/a.zlo", "TRV:/patchers/a.zlo"},
      {0, 4, R + "/app/resources/x", "TRV:/x"},
      {0, 4, "TRV:/x", "TRV:/x"},
      {0, 4, "./resources/x", "<-1>"},
      {0, 4, "Root:" + R + "/app/resourcesx/y", "<-1>"},
      {0, 6, "Root:" + R + "/home/Desktop/a", "Desktop:/a"},
      {0, 6, "Root:" + R + "/home/a", "<-1>"},
      {0, 6, "TRV:/x", "<-1>"},
      {0, 7, "Root:" + R + "/home/a/b", "~/a/b"},
      {0, 7, "Root:" + R + "/home", "~/"},
      {2, 7, "Root:" + R + "/home/a/b", "~:a:b"},
      {0, 7, "Desktop:/x", "<-1>"},
      {0, 8, settings + "/temp64-Zel/f", "Tempfolder:/f"},
      {0, 9, "Root:" + R + "/home/Documents/Zel/f", "Userzel:/f"},
      {0, 9, "Userzel:/f", "Userzel:/f"},
      {0, 11, settings + "/AudioUnits/My&#47;Plug&#58;in.auinfo", "TRV_AU:/My/Plug:in"},
      {0, 11, settings + "/VST3s/V.vst3info", "TRV_VST3:/V"},
      {0, 11, settings + "/VSTs/V.vstinfo", "TRV_VST:/V"},
      {0, 11, "TRV_AU:/X.auinfo", "TRV_AU:/X"},
      {0, 11, "Desktop:/x", "<-1>"},
      {0, 13, "Root:/x", "<-1>"},
      {0, 14, "Root:/x", "<-1>"},
  });
}

// The application's package look-up: one package "Tools", found in any case.
class Packages : public zel::DefaultZelcoreInterface {
 public:
  // The object registers itself, so it has to stay alive during the conversions; its destructor
  // removes it again.
  explicit Packages(short folder) : folder_(folder) { zelcore_set_interface(this); }
  ~Packages() { zelcore_set_interface(nullptr); }
  // A result of 0 means that there is no such package, which makes the whole conversion fail.
  short packages_getpackagepath_caseinsensitive(const char *name) override {
    return strcasecmp(name, "tools") == 0 ? folder_ : 0;
  }

 private:
  short folder_;
};

// The package name is matched in any case, but the output takes the real folder's spelling, so
// "tools" comes back as "Tools". From Tools/help, two steps up end in pkgs, outside the package,
// so that text is refused. Type 0 leaves the package prefix alone.
TEST_F(Nameconform, PackageTextsNameFilesInThePackageFolder) {
  mkdirs("pkgs/Tools/help");
  Packages packages(id("pkgs/Tools"));
  runRows(*this, {
      {0, 1, "Package:/Tools/help/a.json", "Root:" + R + "/pkgs/Tools/help/a.json"},
      {0, 1, "Package:/tools/help", "Root:" + R + "/pkgs/Tools/help"},
      {0, 1, "Package:/Tools/help/../../x", "<-1>"},  // out of the package: refused
      {0, 1, "Package:/Other/x", "<-1>"},
      {0, 0, "Package:/Tools/x", "Package:/Tools/x"},
      {0, 3, "Package:/Tools/x", R + "/pkgs/Tools/x"},
      {0, 9, "Package:/Tools/x", "<-1>"},  // not inside the user folder
  });
}

TEST_F(Nameconform, FolderMatchesRespectLetterCase) {
  // On Linux "Resources" and "resources" are two folders: a text in the one
  // never names the other's volume.
  mkdirs("app/Resources");
  // Now both home/Desktop and home/desktop exist, so a match that ignores case would wrongly turn
  // the second into the Desktop volume.
  mkdirs("home/desktop");
  runRows(*this, {
      {0, 4, "Root:" + R + "/app/Resources/x", "<-1>"},
      {0, 4, "Root:" + R + "/app/resources/x", "TRV:/x"},
      {0, 6, "Root:" + R + "/home/desktop/x", "<-1>"},
  });
}

TEST_F(Nameconform, PluginNamesSurviveTheRoundTrip) {
  // The names cover each separator that must be escaped, and "dots.in.name" shows that only the
  // added ending is removed on the way back, not everything after the first dot.
  for (const char *name : {"Simple", "With/Slash", "Colon:And\\Back", "dots.in.name"}) {
    SCOPED_TRACE(name);
    const std::string stored = conform(std::string("TRV_AU:/") + name, 0, 1);
    ASSERT_NE(stored, "<-1>");
    char last[MAX_PATH_CHARS];
    path_lastname(stored.c_str(), last);
    // The stored last name must be free of separators, or it would be split into folders when used
    // as a file name.
    EXPECT_EQ(std::string(last).find_first_of("/:\\"), std::string::npos);
    EXPECT_EQ(conform(stored, 0, 11), std::string("TRV_AU:/") + name);
  }
}

// Type 3 drops or moves the volume name and type 1 must restore it: "Data:/x/y" goes to
// "/Volumes/Data/x/y" and back. The volume root and a folder with a space are included as edge
// cases.
TEST_F(Nameconform, AbsoluteTextsRoundTripThroughTheBootForm) {
  for (const std::string &abs : std::vector<std::string>{"Root:/usr/lib/x", "Root:" + R + "/app/resources/a b/c.txt",
                                 "Root:/", "Data:/x/y", "Root:" + R + "/home/Desktop"}) {
    SCOPED_TRACE(abs);
    const std::string boot = conform(abs, 0, 3);
    ASSERT_NE(boot, "<-1>");
    EXPECT_EQ(boot[0], '/');
    EXPECT_EQ(conform(boot, 0, 1), abs);
  }
}

// Order matters where several forms fit. app/resources/x could also be written "./resources/x",
// yet TRV wins, and the AudioUnits file lies below home, yet the plug-in form wins over "~/". The
// call still succeeds when nothing fits.
TEST_F(Nameconform, PortableFormTakesTheFirstFormThatWorks) {
  runRows(*this, {
      {0, 10, "Root:" + R + "/app/resources/x", "TRV:/x"},
      {0, 10, "Root:" + R + "/home/x", "~/x"},
      {0, 10, "Root:" + R + "/app/x", "./x"},
      {0, 10, "Root:/usr/x", "/usr/x"},
      {0, 10, settings_ + "/AudioUnits/N.auinfo", "TRV_AU:/N"},
      {0, 10, "Patcher:/x", "Patcher:/x"},  // nothing works: the text itself
  });
}

TEST_F(Nameconform, FailuresAndLimits) {
  char out[MAX_PATH_CHARS];
  EXPECT_EQ(path_nameconform(nullptr, out, 0, 0), -1);
  EXPECT_EQ(path_nameconform("HD:/a", nullptr, 0, 0), -1);
  const std::string longText = "HD:/" + std::string(3000, 'a');
  ASSERT_EQ(path_nameconform(longText.c_str(), out, 0, 0), 0);
  // The input has 3004 characters. The call reports success and cuts the text to MAX_PATH_CHARS -
  // 1, which leaves room for the closing null.
  EXPECT_EQ(std::string(out).size(), static_cast<size_t>(MAX_PATH_CHARS - 1));
}

TEST_F(Nameconform, WorksInPlace) {
  char buf[MAX_PATH_CHARS] = "HD:/a/./b";
  // Source and destination are the same buffer, so the input must be read in full before the
  // output overwrites it.
  ASSERT_EQ(path_nameconform(buf, buf, 2, 0), 0);
  EXPECT_STREQ(buf, "HD:a:b");
}

}  // namespace
