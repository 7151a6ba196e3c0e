// The clipboard image query, against a small X client that owns CLIPBOARD
// with a PNG or only a text.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/clipboard_owner_client.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

using zel::test::ClipboardOwner;

// The folder is a fixture member, so it outlives the owner client that each test declares in its
// body and hands the file's path to.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }
  std::string writePng(int w, int h) {
    juce::Image img(juce::Image::ARGB, w, h, true);
    // Solid opaque red, so whichever pixel a test samples has a red of 255.
    img.clear(img.getBounds(), juce::Colours::red);
    const juce::File f(folder_.path() + "/clip.png");
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(img, out);
    out.flush();
    return f.getFullPathName().toStdString();
  }
  zel::test::TempFolder folder_;
};

TEST_F(Clipboard, PngOnTheClipboardGivesTheImage) {
  ClipboardOwner owner("png", writePng(37, 21));
  ASSERT_TRUE(owner.ready());
  // The size differs from the 37 by 21 picture on the clipboard, so a width that is still 3 shows
  // the argument was left alone.
  juce::Image untouched(juce::Image::RGB, 3, 3, true);
  EXPECT_TRUE(juce::SystemClipboard::getImageFromClipboard(untouched, false));
  EXPECT_EQ(untouched.getWidth(), 3) << "asking without load must not read";
  juce::Image image;
  ASSERT_TRUE(juce::SystemClipboard::getImageFromClipboard(image, true));
  EXPECT_EQ(image.getWidth(), 37);
  EXPECT_EQ(image.getHeight(), 21);
  EXPECT_EQ(image.getPixelAt(5, 5).getRed(), 255);
}

TEST_F(Clipboard, TextOnlyGivesNoImage) {
  ClipboardOwner owner("text", "just words");
  ASSERT_TRUE(owner.ready());
  // The image starts out valid, so the isValid check further down shows that a refused query also
  // resets what it was given.
  juce::Image image(juce::Image::RGB, 3, 3, true);
  EXPECT_FALSE(juce::SystemClipboard::getImageFromClipboard(image, false));
  EXPECT_FALSE(juce::SystemClipboard::getImageFromClipboard(image, true));
  EXPECT_FALSE(image.isValid());
  // Text still reads as before.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "just words");
}

TEST_F(Clipboard, EmptyClipboardGivesNoImage) {
  // No owner client is started in this test; the image begins invalid and has to stay so.
  juce::Image image;
  EXPECT_FALSE(juce::SystemClipboard::getImageFromClipboard(image, true));
  EXPECT_FALSE(image.isValid());
}

}  // namespace
