// Path texts come from documents: the converter must take any bytes in any
// style and type without reading or writing out of bounds, and a text on a
// named volume must never come out naming a place above that volume's folder.
// HOME and the data folder point into a temporary folder, so the folders the
// converter makes (the settings folder) never land in the real home.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "zel/path.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static char home[] = "/tmp/zel-path-fuzz-XXXXXX";
  if (!mkdtemp(home)) abort();
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
  setenv("ZEL_LOGGING", "disabled", 1);
  path_initappname();
  path_getappfileref();
  path_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const long style = data[0] % 6;
  const long type = data[1] % 16;
  std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
  text.resize(std::strlen(text.c_str()));

  char out[MAX_PATH_CHARS];
  if (path_nameconform(text.c_str(), out, style, type) == 0 && std::strlen(out) >= MAX_PATH_CHARS)
    abort();

  char buf[MAX_PATH_CHARS];
  std::strncpy(buf, text.c_str(), sizeof buf - 1);
  buf[sizeof buf - 1] = 0;
  path_normalize(buf, "/:\\"[data[0] % 3]);
  if (std::strlen(buf) >= MAX_PATH_CHARS) abort();

  char folder[MAX_PATH_CHARS], name[MAX_PATH_CHARS];
  path_splitnames(buf, folder, name);
  path_sanitizeplugname(buf, out);
  path_desanitizeplugname(out, name);

  // "~" stands for the home folder: whatever follows, the absolute text
  // stays inside it.
  const std::string onHome = "~/" + text.substr(0, MAX_PATH_CHARS - 8);
  char home[MAX_PATH_CHARS];
  if (path_nameconform(onHome.c_str(), out, 0, 1) == 0 && path_nameconform("~", home, 0, 1) == 0) {
    size_t n = std::strlen(home);
    if (n && home[n - 1] == '/') --n;
    if (std::strncmp(out, home, n) != 0 || (out[n] != 0 && out[n] != '/')) abort();
  }
  return 0;
}
