// Reads arbitrary bytes as a property list (as a bundle's information list
// is read); no entry may come out under an empty key, and nothing may be
// read outside the bytes given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/sys/plist_internal.h"

namespace {

bool hasEmptyKey(const zel::plist::Strings &strings) {
  return strings.count(std::string()) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zel::plist::List list;
  zel::plist::read(std::string(reinterpret_cast<const char *>(data), size), list);
  if (hasEmptyKey(list.strings) || list.dictionaries.count(std::string())) std::abort();
  for (const auto &dictionary : list.dictionaries)
    if (hasEmptyKey(dictionary.second)) std::abort();
  return 0;
}
