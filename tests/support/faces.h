// The font faces the tests name, each with the Debian package that brings
// it (scripts/setup.sh installs them all). A test that needs a face asks
// for it here first, so on a machine without the face it fails saying
// which package is missing, not with a wrong width or a fallback face.
#pragma once

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

namespace zel::test {

struct FaceSource {
  const char *family;
  const char *package;
};

inline constexpr FaceSource kFaceSources[] = {
    {"DejaVu Sans", "fonts-dejavu-core"},     {"DejaVu Sans Mono", "fonts-dejavu-core"},
    {"DejaVu Serif", "fonts-dejavu-core"},    {"Lato", "fonts-lato"},
    {"Liberation Mono", "fonts-liberation"}, {"Liberation Sans", "fonts-liberation"},
    {"Liberation Serif", "fonts-liberation"},
};

// Success when the font list (as the program reads it) holds the family.
inline ::testing::AssertionResult faceInstalled(const char *family) {
  const char *package = nullptr;
  for (const auto &s : kFaceSources)
    if (juce::String(s.family) == family) package = s.package;
  if (!package)
    return ::testing::AssertionFailure() << "the face \"" << family
                                         << "\" comes from no package the setup installs: a test may name only the "
                                            "faces of tests/support/faces.h";
  if (juce::Font::findAllTypefaceNames().contains(family)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the face \"" << family << "\" is not installed: it comes with the package "
                                       << package << " (scripts/setup.sh installs it)";
}

}  // namespace zel::test
