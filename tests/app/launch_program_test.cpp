/*
 * Checks which addresses count as web links and how links, documents and programs are started. The
 * launch calls return 0 or an errno value. Tests that go through the opener first put a recorder
 * in its place, then compare the argument lists it caught with what was passed in.
 */
#include "uikit/launch.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/app/xdgopen_recorder.h"

namespace {

using zel::uikit::isWebUrl;

TEST(LaunchWebUrl, OnlyHttpAndHttpsPass) {
  const struct {
    const char *url;
    bool web;
  } rows[] = {{"http://example.org", true},  {"https://example.org/a?b=c", true},
              {"HTTPS://EXAMPLE.ORG", true}, {"http://", false},
              {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
              {"ftp://example.org", false},  {"  http://example.org", false},
              {"", false},                   {"-http://x", false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(isWebUrl(row.url), row.web);
  }
}

TEST(LaunchWebUrl, RefusedUrlStartsNothing) {
  zel::test::XdgOpenRecorder xdg;
  EXPECT_EQ(zel::uikit::launchWebUrl("file:///etc/passwd"), EINVAL);
  EXPECT_TRUE(xdg.calls(0).empty());
}

TEST(LaunchWebUrl, ShellTextStaysOneArgument) {
  zel::test::XdgOpenRecorder xdg;
  // The URL carries three shell forms, $(...), backquotes and a semicolon. If a shell read it, one
  // of them would create this marker file.
  const std::string marker = xdg.folder().file("ran");
  const std::string url = "http://example.org/$(touch " + marker + ")`touch " + marker + "`;touch " + marker;
  ASSERT_EQ(zel::uikit::launchWebUrl(url), 0);
  auto calls = xdg.calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{url});
  EXPECT_FALSE(xdg.folder().exists("ran"));
}

TEST(LaunchProgram, MissingProgramReportsItsError) {
  EXPECT_EQ(zel::uikit::launchProgram({"zel-no-such-program-here"}), ENOENT);
  // An empty list names no program to look for, so it is EINVAL, not ENOENT.
  EXPECT_EQ(zel::uikit::launchProgram({}), EINVAL);
}

TEST(LaunchDocument, PathIsOneArgument) {
  zel::test::XdgOpenRecorder xdg;
  ASSERT_EQ(zel::uikit::launchDocument("/tmp/a b/'c\"d"), 0);
  auto calls = xdg.calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{"/tmp/a b/'c\"d"});
}

}  // namespace
