// Starting outside programs without a shell: every program gets an argument
// vector (posix_spawnp), so a URL or file name holding blanks, quotes, "$(...)"
// or backticks stays one argument and nothing in it runs. JUCE's own
// launchers go through "/bin/sh -c" on Linux and are never used. Children
// are reaped on a thread of their own. Any thread.
#pragma once

#include <string>
#include <vector>

namespace zel::uikit {

// Starts args[0] (looked up in PATH) with the arguments. 0 when it started,
// else the error number (ENOENT when no such program).
int launchProgram(const std::vector<std::string> &args);

// True for an "http://" or "https://" URL (scheme in any case): the only
// URLs the web-link launchers hand on.
bool isWebUrl(const std::string &url);

// Opens a web URL with "xdg-open": 0 when it started; EINVAL (nothing
// started) for a URL that is not http or https; else the error number.
int launchWebUrl(const std::string &url);

// Opens a local file or folder with the desktop's default ("xdg-open").
int launchDocument(const std::string &path);

}  // namespace zel::uikit
