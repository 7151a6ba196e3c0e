// The settings a test gives a copy of the program it starts on a fresh
// home: the start-up tour counts as shown, so its window does not cover the
// windows and pixels the test looks at. The file holds only that value;
// every other preference keeps its default.
#pragma once

#include <filesystem>
#include <fstream>

namespace zel::test {

// The settings folder of a program started with XDG_DATA_HOME at dataHome.
inline std::filesystem::path settingsFolder(const std::filesystem::path &dataHome) {
  return dataHome / "Tarvo" / "Zel" / "Settings";
}

inline void writeStartupTourShown(const std::filesystem::path &dataHome) {
  const std::filesystem::path folder = settingsFolder(dataHome);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zelpreferences.zelpref") << "{ \"preferences\" : { \"startuptour\" : 0 } }\n";
}

}  // namespace zel::test
