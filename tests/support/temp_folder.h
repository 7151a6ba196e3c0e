// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes. Tests that touch files work
// only in such folders.
#pragma once

#include <string>

namespace zel::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::string &path() const { return path_; }
  // path() + "/" + name.
  std::string file(const std::string &name) const;
  // Writes bytes to a file in the folder (replacing it); false on failure.
  bool write(const std::string &name, const std::string &bytes) const;
  // The bytes of a file in the folder ("" when it cannot be read).
  std::string read(const std::string &name) const;
  bool exists(const std::string &name) const;

 private:
  std::string path_;
};

}  // namespace zel::test
