// Loading the closed audio framework "ZelAudioAPI". It is looked for only in
// the program's own frameworks folder, never on a search path or through
// the environment, so no other library can be slipped in at launch. The
// only call into it is its entry "z_sysinit", once, with 0.

#include <climits>
#include <memory>

#include "app/startup.h"
#include "zel/host/bundle.h"
#include "zel/host/files.h"

namespace {

constexpr const char *kFrameworkName = "ZelAudioAPI.framework";
constexpr const char *kEntryName = "z_sysinit";

std::unique_ptr<zel::bundle::Bundle> g_framework;

std::string parentOf(const std::string &path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

namespace zel::app {

// Inside a bundle the executable lies in <bundle>/Contents/Linux, so its
// "../Frameworks" is <bundle>/Contents/Frameworks; outside one it is the
// folder beside the executable's folder. Empty when the executable is not
// known.
std::string frameworksFolder() {
  std::string exe = zel::files::platform::executablePath();
  if (exe.empty()) return "";
  std::string folder = parentOf(exe);
  if (folder.empty()) return "";
  return parentOf(folder) + "/Frameworks";
}

void releaseAudioFramework() { g_framework.reset(); }

}  // namespace zel::app

extern "C" {

void ad_load_tov(void) {
  const std::string folder = zel::app::frameworksFolder();
  if (folder.empty()) {
    object_post(nullptr, "unable to get frameworks URL to load audio lib!");
    return;
  }
  const std::string path = folder + "/" + kFrameworkName;
  if (path.size() >= PATH_MAX) {
    object_post(nullptr, "unable to get URL for audio lib bundle!");
    return;
  }
  auto framework = std::make_unique<zel::bundle::Bundle>();
  if (!zel::bundle::open(path, *framework)) {
    object_post(nullptr, "unable to create bundle for audio lib!");
    return;
  }
  g_framework = std::move(framework);
  std::string reason;
  void *entry = zel::bundle::load(*g_framework, reason) ? zel::bundle::symbol(*g_framework, kEntryName) : nullptr;
  if (!entry) {
    object_post(nullptr, "unable to get init function from audio lib!");
    return;
  }
  reinterpret_cast<long (*)(long)>(entry)(0);
}

}  // extern "C"
