#include "app/ZelHyperlinkButton.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char **environ;

namespace {

// "xdg-open" with the URL as its one argument; the child is reaped on a
// thread of its own.
int openWithXdgOpen(const std::string &url) {
  char program[] = "xdg-open";
  char *argv[] = {program, const_cast<char *>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ)) return err;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

juce::URL urlOrText(const juce::String &text, const juce::URL &url) {
  return url.toString(false).isEmpty() ? juce::URL(text) : url;
}

}  // namespace

int (*ZelHyperlinkButton::launch)(const std::string &url) = openWithXdgOpen;

ZelHyperlinkButton::ZelHyperlinkButton(const juce::String &text, const juce::URL &url)
    : juce::HyperlinkButton(text, urlOrText(text, url)) {}

void ZelHyperlinkButton::clicked() {
  // System-settings links of other platforms mean nothing here.
  const juce::URL url = getURL();
  const juce::String scheme = url.getScheme();
  if (!scheme.equalsIgnoreCase("http") && !scheme.equalsIgnoreCase("https")) return;
  launch(url.toString(true).toStdString());
}
