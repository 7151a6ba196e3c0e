/*
 * Checks the table of lazily loaded libraries and the stubs that stand before their functions. The
 * table tests walk it by index and look each function up with the dynamic loader, independently of
 * the stubs. The call tests then go through the stubs into libpng and Xlib, and ask afterwards
 * whether the library counts as open. The last test needs a process that has called nothing yet,
 * so it runs this same binary again with a filter for one disabled test and reads what that child
 * prints.
 */
#include "kernel/sys/lazylib_testing.h"

#include <dlfcn.h>
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

// Declared by hand because no X11 header is included here; the C linkage is needed for the name to
// match the library's symbol.
extern "C" int XFree(void *data);

namespace {

// Finds a library's index by its exact file name, or gives -1, an index the table does not have.
int libraryNamed(const char *file) {
  for (int i = 0; i < zel::lazylib::libraryCount(); ++i) {
    if (std::string(zel::lazylib::libraryFile(i)) == file) return i;
  }
  return -1;
}

TEST(Lazylib, EveryListedFunctionIsInItsLibrary) {
  ASSERT_GT(zel::lazylib::functionCount(), 0);
  for (int i = 0; i < zel::lazylib::functionCount(); ++i) {
    const char *file = zel::lazylib::libraryFile(zel::lazylib::functionLibrary(i));
    ASSERT_NE(file, nullptr) << zel::lazylib::functionName(i);
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so a lookup for a later
    // library cannot be answered by this one.
    void *handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << file << ": " << dlerror();
    EXPECT_NE(dlsym(handle, zel::lazylib::functionName(i)), nullptr)
        << zel::lazylib::functionName(i) << " in " << file;
    dlclose(handle);
  }
}

TEST(Lazylib, OutOfRangeQueriesGiveNothing) {
  EXPECT_EQ(zel::lazylib::libraryFile(-1), nullptr);
  // The count is one past the last index, so it is the smallest index that must be refused.
  EXPECT_EQ(zel::lazylib::libraryFile(zel::lazylib::libraryCount()), nullptr);
  EXPECT_FALSE(zel::lazylib::isOpen(zel::lazylib::libraryCount()));
  EXPECT_EQ(zel::lazylib::functionName(zel::lazylib::functionCount()), nullptr);
  EXPECT_EQ(zel::lazylib::functionLibrary(-1), -1);
}

// Nine arguments, three of them on the stack, go through the stubs to
// libpng and back.
TEST(Lazylib, CallsThroughTheStubsReachTheLibraryWithTheirArguments) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT_NE(png, nullptr);
  // This has to follow a call into libpng, since it is the first call that opens the library.
  EXPECT_TRUE(zel::lazylib::isOpen(libraryNamed("libpng16.so.16")));
  png_infop info = png_create_info_struct(png);
  ASSERT_NE(info, nullptr);
  // Width and height differ, so swapped arguments would show. The results below start at 0 or -1,
  // so a value the library did not write back would show as well.
  png_set_IHDR(png, info, 7, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = -1, interlace = -1, compression = -1, filter = -1;
  EXPECT_EQ(png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, &compression,
                         &filter),
            1u);
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(height, 5u);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(colour, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(interlace, PNG_INTERLACE_ADAM7);
  EXPECT_EQ(compression, PNG_COMPRESSION_TYPE_DEFAULT);
  EXPECT_EQ(filter, PNG_FILTER_TYPE_DEFAULT);
  png_destroy_write_struct(&png, &info);
  EXPECT_EQ(png, nullptr);

  // Freeing a null pointer needs no display, which makes this a call into Xlib that works on a
  // machine without an X server.
  EXPECT_EQ(XFree(nullptr), 1);
  EXPECT_TRUE(zel::lazylib::isOpen(libraryNamed("libX11.so.6")));
}

// Prints the listed libraries this process has mapped, one a line.
TEST(Lazylib, DISABLED_ChildPrintsMappedLibraries) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (int i = 0; i < zel::lazylib::libraryCount(); ++i) {
      // The slash ties the match to the start of a file name within the mapped path. A library
      // mapped in several segments is printed several times, which does no harm as the reader only
      // looks for the word.
      if (line.find(std::string("/") + zel::lazylib::libraryFile(i)) != std::string::npos) {
        std::printf("mapped %s\n", zel::lazylib::libraryFile(i));
      }
    }
  }
}

// A process of the kernel's loads none of them until it calls into one: a
// call the lists miss would link its library again.
TEST(Lazylib, AFreshProcessMapsNoneOfTheLibraries) {
  // Libraries linked in the usual way are mapped at program start, so there would be nothing to
  // test.
  if (!zel::lazylib::stubbed()) GTEST_SKIP() << "the libraries are linked on this machine";
  char self[4096];
  // readlink writes no terminator, so one byte of the buffer is held back for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  const std::string command = std::string("'") + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=Lazylib.DISABLED_ChildPrintsMappedLibraries";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  EXPECT_EQ(pclose(pipe), 0);
  // A filter that matched no test would also print no mapped line and exit with 0. Requiring one
  // passed test rules that out.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  EXPECT_EQ(out.find("mapped "), std::string::npos) << out;
}

}  // namespace
