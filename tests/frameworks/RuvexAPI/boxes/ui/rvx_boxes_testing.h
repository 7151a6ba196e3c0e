// What the engine box tests share: the kernel, the patcher, its views and
// windows and the GUI started once; the built box bundles on the search
// path, so that a box's name finds its bundle as in the program; patchers
// loaded from the fixtures; and the pixels of an X window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace rvxbox::test {

// Starts everything once per process.
void start();
// The fixture folder's path id.
short fixtures();
// A patcher loaded from the fixture of that name.
t_object *loadFixture(const char *file);
// The object of the patcher's first box whose object is of the class.
t_object *objectOfClass(t_object *patcher, const char *cls);
// The engine object a wrapped box carries, asked of the object bound to
// "ruvex" as the kernel's drawing code asks it.
t_object *engineOf(t_object *box);
// The rows y of the X window's pixels (RGB), empty when unreadable.
std::vector<std::array<int, 3>> xRow(unsigned long window, int y, int width);
// The X window the engine window of an "rvx.window" box draws into (0 until
// it is made).
unsigned long drawableOf(t_object *windowBox);
// Console texts.
std::vector<std::string> texts(const zel::test::TestConsole &console);
bool has(const zel::test::TestConsole &console, const std::string &text);

}  // namespace rvxbox::test
