/*
 * Makes a uniquely named folder, reads and writes files in it by name, and deletes the tree at the
 * end. The other methods build on path_, which stays empty when the folder could not be made.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zel::test {

TempFolder::TempFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "zeltest-XXXXXX").string();
  // mkdtemp replaces the six X's inside pattern itself and returns null on failure.
  if (char *made = mkdtemp(pattern.data())) path_ = made;
}

TempFolder::~TempFolder() {
  // No folder was made, so there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  // Folders a test made read-only must still go.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // The iterator opens a folder only on the next increment, so the rights added in the body come
  // in time for it to descend.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so links are excluded; otherwise the rights of a folder outside
    // this tree could change.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(const std::string &name) const { return path_ + "/" + name; }

bool TempFolder::write(const std::string &name, const std::string &bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  return (bool)out;
}

std::string TempFolder::read(const std::string &name) const {
  std::ifstream in(file(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::exists(const std::string &name) const {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing.
  return std::filesystem::symlink_status(file(name), ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace zel::test
