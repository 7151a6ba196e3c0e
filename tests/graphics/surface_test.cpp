// Image surfaces: sizes, caller pixels, locks, scrolling, shared named
// surfaces, decoding, and the PNG and JPEG writers.

#include <sys/stat.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "graphics/RawImage.h"
#include "graphics/resource_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_console.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Exercises image surfaces from creation to file: sizes and formats, memory supplied by the
// caller, locks, scrolling and offsets, then decoding and writing. Most tests draw or set a few
// known pixels and read them back as 8-bit values or straight from memory. The round trips share
// one small opaque picture, because opaque pixels come through PNG unchanged. File tests run in a
// fixture with its own folder tree and address files by name and folder number. Surfaces are
// counted references, so each one that a test creates or obtains by itself has to be destroyed by
// it.
TEST_F(Graphics, SurfaceOfSizeZeroIsOnePixelAndAHugeOneIsRefused) {
  t_jsurface *s = surface(0, 0);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 1);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 1);
  // That size would need 40 GB at four bytes a pixel. Zero is raised to 1, but a negative side is
  // refused.
  EXPECT_EQ(jgraphics_image_surface_create(0, 100000, 100000), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create(0, -5, 10), nullptr);
  // Format numbers 0, 1 and 2 stand for ARGB, RGB and a single channel when the surface allocates
  // its own pixels.
  const int formats[] = {0, 1, 2};
  const juce::Image::PixelFormat expected[] = {juce::Image::ARGB, juce::Image::RGB, juce::Image::SingleChannel};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(jgraphics_image_from_surface(surface(3, 3, formats[i])).getFormat(), expected[i]);
}

struct FreeCount {
  int calls = 0;
  // The release callback gets back the argument given at creation, here the counter itself.
  static void free(void *arg) { ++static_cast<FreeCount *>(arg)->calls; }
};

TEST_F(Graphics, CallerPixelsOfFormatTwoUseFourBytesAndAreFreedOnceAtTheLastRelease) {
  // Format 2, 3 wide and 2 high with 12 bytes a row: over caller memory even a single-channel
  // pixel takes four bytes, so 24 bytes are needed.
  std::vector<unsigned char> data(4 * 3 * 2, 0);
  FreeCount count;
  t_jsurface *s = jgraphics_image_surface_create_for_data(data.data(), 2, 3, 2, 12, FreeCount::free, &count);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_from_surface(s).getPixelData()->createType()->getTypeID(), 101);
  int linestride = 0, pixelstride = 0;
  unsigned char *p = jgraphics_image_surface_lockpixels(s, 1, 1, 1, 1, &linestride, &pixelstride);
  EXPECT_EQ(pixelstride, 4);
  EXPECT_EQ(linestride, 12);
  // Row 1 begins at byte 12 and column 1 lies 4 bytes further, so the lock points straight into
  // the caller's memory.
  EXPECT_EQ(p, data.data() + 12 + 4);
  jgraphics_image_surface_unlockpixels(s, p);
  jgraphics_image_surface_set_pixel(s, 2, 0, {0, 0, 0, 1});
  // Pixel (2, 0) begins at byte 2 * 4 = 8.
  EXPECT_EQ(data[8], 255) << "the first byte of the pixel holds the alpha";
  t_jgraphics *g = jgraphics_create(s);
  t_jpattern *pat = jgraphics_pattern_create_for_surface(s);
  // The context and the pattern each hold the surface, so destroying it here only drops one
  // reference. The callback has to wait until the pattern goes, or the pattern would refer to
  // released memory.
  jgraphics_surface_destroy(s);
  jgraphics_destroy(g);
  EXPECT_EQ(count.calls, 0);
  jgraphics_pattern_destroy(pat);
  EXPECT_EQ(count.calls, 1);
}

TEST_F(Graphics, CallerPixelsCanBeDrawnInto) {
  std::vector<unsigned char> data(4 * 8 * 8, 0);
  // No callback is given, so the vector keeps its memory and has to outlive the surface.
  t_jsurface *s = jgraphics_image_surface_create_for_data(data.data(), 0, 8, 8, 32, nullptr, nullptr);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_rectangle(g, 0, 0, 4, 8);
  jgraphics_fill(g);
  // The context is destroyed before memory is inspected, so that pending drawing has reached the
  // pixels.
  jgraphics_destroy(g);
  EXPECT_EQ(data[2], 255) << "B, G, R, A in memory";
  EXPECT_EQ(data[3], 255);
  // The rectangle covers columns 0 to 3; byte 23 is the alpha of column 5 and stays 0.
  EXPECT_EQ(data[4 * 5 + 3], 0);
  jgraphics_surface_destroy(s);
}

TEST_F(Graphics, PremultiplyingRoundsAsTheStoreExpects) {
  unsigned char data[12] = {255, 255, 255, 128, 10, 20, 30, 0, 1, 2, 3, 255};
  t_jsurface *s = jgraphics_image_surface_create_for_data_premult(data, 0, 3, 1, 12, nullptr, nullptr);
  // (255 * 128 + 127) >> 8 is 127. The conversion happens in the caller's own array, not in a
  // copy.
  EXPECT_EQ(data[0], 127);
  EXPECT_EQ(data[3], 128);
  EXPECT_EQ(data[4], 0) << "alpha 0 clears the colour";
  EXPECT_EQ(data[8], 1) << "opaque pixels stay";
  jgraphics_surface_destroy(s);
}

TEST_F(Graphics, LockingTwiceGivesTheSecondPointerAndLocksAreClipped) {
  t_jsurface *s = surface(10, 10);
  int ls = 0, ps = 0;
  unsigned char *first = jgraphics_image_surface_lockpixels(s, 0, 0, 2, 2, &ls, &ps);
  unsigned char *second = jgraphics_image_surface_lockpixels_readonly(s, 3, 2, 2, 2, &ls, &ps);
  // Both locks point into the same pixels; the second begins two rows and three pixels after the
  // first.
  EXPECT_EQ(second, first + 2 * ls + 3 * ps);
  EXPECT_EQ(s->lock->data, second);
  // The surface keeps one lock record, which the second lock took over, so a single unlock clears
  // it.
  jgraphics_image_surface_unlockpixels_readonly(s, second);
  EXPECT_EQ(s->lock, nullptr);
  EXPECT_EQ(jgraphics_image_surface_lockpixels(s, 20, 20, 5, 5, &ls, &ps), nullptr) << "outside the image";
  // The area from -5 to 2 is cut to the part inside the image, 3 x 3 pixels from the origin. An
  // area wholly outside gives null and needs no unlock.
  unsigned char *clipped = jgraphics_image_surface_lockpixels(s, -5, -5, 8, 8, &ls, &ps);
  EXPECT_EQ(clipped, first) << "clipped to the image's first pixel";
  jgraphics_image_surface_unlockpixels(s, clipped);
}

TEST_F(Graphics, ScrollingGivesTheUncoveredPartAsOneRectangle) {
  t_jsurface *s = surface(100, 100);
  jgraphics_image_surface_set_pixel(s, 0, 50, {1, 0, 0, 1});
  t_jpath *invalid = nullptr;
  // Moving everything 10 to the right uncovers a strip 10 wide at the left edge. The path
  // describing it is created by the call and destroyed by the test.
  jgraphics_image_surface_scroll(s, 0, 0, 100, 100, 10, 0, &invalid);
  ASSERT_NE(invalid, nullptr);
  const auto b = jgraphics_juce_path_from_path(invalid).getBounds();
  EXPECT_EQ(b, juce::Rectangle<float>(0, 0, 10, 100));
  t_jgraphics_path_elem *elems = nullptr;
  const long n = jgraphics_path_getpathelems(invalid, &elems);
  // Each separate figure in a path starts with an element of type 0, so one of them means one
  // rectangle, not a pile of strips.
  int moves = 0;
  for (long i = 0; i < n; ++i) moves += elems[i].type == 0;
  EXPECT_EQ(moves, 1);
  sysmem_freeptr(elems);
  jgraphics_path_destroy(invalid);
  EXPECT_EQ(pixel(s, 10, 50), (Rgba8{255, 0, 0, 255})) << "the pixels moved";
}

TEST_F(Graphics, DeviceOffsetMovesTheOrigin) {
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  // The offset is set after the context was made and still applies to its drawing: a square at (0,
  // 0) lands on pixel (5, 5).
  jgraphics_surface_set_device_offset(s, 5, 5);
  double x = 0, y = 0;
  // Either output pointer may be null when only the other value is wanted.
  jgraphics_surface_get_device_offset(s, &x, nullptr);
  EXPECT_EQ(x, 5);
  jgraphics_rectangle_fill_fast(g, 0, 0, 2, 2);
  EXPECT_EQ(pixel(s, 5, 5).a, 255);
  EXPECT_EQ(pixel(s, 0, 0).a, 0);
  jgraphics_surface_get_device_offset(s, &x, &y);
  EXPECT_EQ(y, 5);
}

TEST_F(Graphics, FileTypesAreThirtyFourAndNotAllocated) {
  long count = 0;
  t_fourcc *types = nullptr;
  char alloc = 1;
  // The list is the library's own table, as alloc 0 tells, so the caller must not free it.
  jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
  EXPECT_EQ(count, 34);
  EXPECT_EQ(alloc, 0);
  const t_fourcc fli = ('F' << 24) | ('L' << 16) | ('I' << 8) | ' ';
  EXPECT_EQ(types[7], fli);
  // The same code appears at two places; the list keeps duplicates, and the count of 34 includes
  // them.
  EXPECT_EQ(types[30], fli);
  EXPECT_EQ(types[33], (t_fourcc)(('s' << 24) | ('v' << 16) | ('g' << 8) | ' '));
}

// A small opaque picture with distinct pixels.
t_jsurface *picture() {
  // The divisors are the largest x, y and x * y (15, 7 and 105), so each component runs from 0 to
  // exactly 1.
  t_jsurface *s = jgraphics_image_surface_create(0, 16, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) jgraphics_image_surface_set_pixel(s, x, y, {x / 15.0, y / 7.0, (x * y) / 105.0, 1});
  return s;
}

TEST_F(Graphics, MemoryRoundTripKeepsOpaquePixelsAndUnknownFormatsGiveNothing) {
  t_jsurface *s = picture();
  void *data = nullptr;
  size_t size = 0;
  jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
  // A PNG signature alone takes 8 bytes, so a greater size is needed before the first bytes are
  // compared.
  ASSERT_GT(size, 8u);
  EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
  t_jsurface *back = jgraphics_image_surface_create_from_filedata(data, size);
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(back, x, y), pixel(s, x, y)) << x << "," << y;
  sysmem_freeptr(data);
  // An unknown format number is reported only through a size of 0, as this writer's result is not
  // looked at.
  jgraphics_write_image_surface_to_filedata(s, 2, &data, &size);
  EXPECT_EQ(size, 0u);
  sysmem_freeptr(data);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata("not an image", 12), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 12), nullptr);

  char *text = nullptr;
  size_t length = 0;
  jgraphics_write_image_surface_to_base64(s, 0, &text, &length);
  ASSERT_GT(length, 0u);
  t_jsurface *decoded = jgraphics_image_surface_create_from_base64(text, length);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(pixel(decoded, 3, 4), pixel(s, 3, 4));
  sysmem_freeptr(text);
  for (t_jsurface *x : {s, back, decoded}) jgraphics_surface_destroy(x);
}

// Damaged PNG data fails to decode and leaves the process running.
namespace damaged {

using Bytes = std::vector<unsigned char>;

// PNG stores its numbers with the highest byte first. The casts come before the shifts, so a high
// byte does not run into the sign bit of an int.
uint32_t be32(const Bytes &b, size_t at) {
  return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

void put32(Bytes &b, size_t at, uint32_t v) {
  // Shifts by 24, 16, 8 and 0: 1000000 is written as 00 0f 42 40.
  for (int i = 0; i < 4; ++i) b[at + i] = (unsigned char)(v >> (24 - 8 * i));
}

// Offset of the chunk's length field; the first chunk follows the signature.
size_t chunkAt(const Bytes &b, const char *type) {
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, so the next begins
  // 12 + length bytes on. The loop stops when fewer than 12 bytes remain.
  for (size_t at = 8; at + 12 <= b.size(); at += 12 + be32(b, at))
    if (std::memcmp(&b[at + 4], type, 4) == 0) return at;
  // No chunk can begin at 0, where the signature stands, so 0 can mean not found.
  return 0;
}

// Gives the chunk a valid checksum again, so the damage is in its contents.
void reseal(Bytes &b, size_t at) {
  const uint32_t n = be32(b, at);
  // The checksum covers type and body but not the length field, hence n + 4 bytes from at + 4; it
  // is stored right behind the body.
  put32(b, at + 8 + n, (uint32_t)crc32(0, &b[at + 4], n + 4));
}

struct Damage {
  // Shown by SCOPED_TRACE, so a failure tells which damage was decoded.
  const char *name;
  void (*apply)(Bytes &);
};

// IHDR's body starts 8 bytes into the chunk with width and height, so + 12 hits the height and +
// 16 the bit depth. The two cases named for a checksum leave the old one in place, while those
// that change a value on purpose are resealed, so the decoder gets past the checksum and meets the
// value itself.
const Damage kDamages[] = {
    {"header checksum", [](Bytes &b) { b[chunkAt(b, "IHDR") + 12] ^= 0xff; }},
    {"data checksum", [](Bytes &b) { b[b.size() - 20] ^= 0x55; }},
    {"data cut short", [](Bytes &b) { b.resize(chunkAt(b, "IDAT") + 20); }},
    {"header cut short", [](Bytes &b) { b.resize(20); }},
    {"bit depth 3", [](Bytes &b) { b[chunkAt(b, "IHDR") + 16] = 3; reseal(b, chunkAt(b, "IHDR")); }},
    {"deflate stream broken",
     [](Bytes &b) {
       const size_t at = chunkAt(b, "IDAT");
       // Starts at 2 to leave the two-byte zlib header whole, so the error appears only when
       // decompression is under way.
       for (size_t i = 2; i < 12; ++i) b[at + 8 + i] ^= 0xa5;
       reseal(b, at);
     }},
    {"a million pixels square",
     [](Bytes &b) {
       const size_t at = chunkAt(b, "IHDR");
       // Width and height follow each other at the start of the body. Together they claim 10^12
       // pixels, while the data is still that of a 16 x 8 picture.
       put32(b, at + 8, 1000000);
       put32(b, at + 12, 1000000);
       reseal(b, at);
     }},
};

}  // namespace damaged

TEST_F(Graphics, DamagedPngDataGivesNoSurface) {
  t_jsurface *s = picture();
  void *data = nullptr;
  size_t size = 0;
  jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
  ASSERT_GT(size, 60u);
  const auto *first = static_cast<const unsigned char *>(data);
  const damaged::Bytes good(first, first + size);
  sysmem_freeptr(data);
  jgraphics_surface_destroy(s);
  // The damages index from the offset of IDAT; without this check a missing chunk would make them
  // change the signature instead.
  ASSERT_NE(damaged::chunkAt(good, "IDAT"), 0u);
  for (const auto &d : damaged::kDamages) {
    SCOPED_TRACE(d.name);
    // Each damage gets a fresh copy, so the damages do not add up.
    damaged::Bytes bad = good;
    d.apply(bad);
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bad.data(), bad.size()), nullptr);
  }
}

TEST_F(Graphics, Base64OfNoImageGivesThePlaceholderAndInvalidTextNothing) {
  char *text = nullptr;
  int32_t length = 0;
  // The text is valid base64, but its contents are no picture. That case gives a 512 x 512
  // placeholder, whereas text that is not base64, or null, gives no surface.
  ASSERT_EQ(b64_encode_nonl("hello, world", 12, &text, &length), 0);
  t_jsurface *s = jgraphics_image_surface_create_from_base64(text, (size_t)length);
  sysmem_freeptr(text);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 512);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 512);
  EXPECT_EQ(pixel(s, 256, 20), (Rgba8{128, 128, 128, 255})) << "grey square";
  EXPECT_EQ(pixel(s, 1, 256), (Rgba8{200, 200, 200, 255})) << "light-grey border";
  int white = 0;
  // Counts pure white only in the middle rows; grey and blended edge pixels do not count, so the
  // limit of 500 is far below a full fill.
  for (int y = 150; y < 362; ++y)
    for (int x = 0; x < 512; ++x) white += pixel(s, x, y) == (Rgba8{255, 255, 255, 255});
  EXPECT_GT(white, 500) << "the white text";
  zel::test::savePicture(s, "placeholder.png");
  jgraphics_surface_destroy(s);
  EXPECT_EQ(jgraphics_image_surface_create_from_base64("!!!!", 4), nullptr);
  EXPECT_EQ(jgraphics_image_surface_create_from_base64(nullptr, 4), nullptr);
}

// Files in folders of a fresh path world.
class SurfaceFiles : public zel::test::PathWorld {
 protected:
  // The object system has to be up before the paths are started, and a folder must exist before it
  // can have a number.
  void SetUp() override {
    PathWorld::SetUp();
    ASSERT_EQ(obex_init(), KERR_NONE);
    startPaths();
    mkdirs("pics");
    folder_ = id("pics");
    // Folders have negative numbers here, so a result of 0 or above means that the folder was not
    // found.
    ASSERT_LT(folder_, 0);
  }
  // Read in binary and past zero bytes, as picture files contain them.
  std::string bytes(const std::string &rel) {
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  short folder_ = 0;
};

// The pHYs chunk's body, or "" when there is none.
std::string phys(const std::string &png) {
  // Skips the signature, then steps from chunk to chunk by 12 + length.
  size_t at = 8;
  while (at + 8 <= png.size()) {
    // The casts to uint8_t stop characters above 0x7f from being widened as negative numbers.
    const uint32_t len = (uint8_t)png[at] << 24 | (uint8_t)png[at + 1] << 16 | (uint8_t)png[at + 2] << 8 |
                         (uint8_t)png[at + 3];
    if (png.compare(at + 4, 4, "pHYs") == 0) return png.substr(at + 8, len);
    at += 12 + len;
  }
  return "";
}

TEST_F(SurfaceFiles, PngRecordsTheResolutionOnlyWhenAsked) {
  t_jsurface *s = picture();
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "a.png", folder_, 72), 0);
  const std::string chunk = phys(bytes("pics/a.png"));
  ASSERT_EQ(chunk.size(), 9u);
  // 72 dots an inch are 72 / 0.0254 = 2834.6 a metre, rounded to 2835 or 0x0b13. The length 9 is
  // given because the text contains zero bytes.
  EXPECT_EQ(chunk, std::string("\0\0\x0b\x13\0\0\x0b\x13\x01", 9)) << "2835, 2835, metre";
  // A resolution of 0 means that none is recorded, so the chunk is left out altogether.
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "b.png", folder_, 0), 0);
  EXPECT_EQ(phys(bytes("pics/b.png")), "");
  t_jsurface *back = jgraphics_image_surface_create_from_file("a.png", folder_);
  ASSERT_NE(back, nullptr) << "the inserted chunk keeps the file readable";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(back, x, y), pixel(s, x, y));
  jgraphics_surface_destroy(back);
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, JpegAtFullQualityIsRgb) {
  t_jsurface *s = picture();
  ASSERT_EQ(jgraphics_image_surface_writejpeg(s, "a.jpg", folder_), 0);
  const std::string jpg = bytes("pics/a.jpg");
  ASSERT_GT(jpg.size(), 4u);
  EXPECT_EQ(jpg.substr(0, 2), "\xff\xd8");
  // The frame header: marker, length, precision, height and width take 2 + 2 + 1 + 2 + 2 = 9
  // bytes, so the number of components is at offset 9.
  const size_t sof = jpg.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ((int)(uint8_t)jpg[sof + 9], 3) << "three components";
  t_jsurface *back = jgraphics_image_surface_create_from_file("a.jpg", folder_);
  ASSERT_NE(back, nullptr);
  // Pixel (15, 0) is pure red in the picture and (0, 0) is black. JPEG loses detail, so the
  // comparison is loose.
  EXPECT_NEAR(pixel(back, 15, 0).r, 255, 30) << "chroma is subsampled";
  EXPECT_NEAR(pixel(back, 0, 0).r, 0, 30);
  jgraphics_surface_destroy(back);
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, FailedWriteAnswersMinusOneAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  touch("pics/old.png", "old bytes");
  // Without write permission on the folder no file can be created or renamed in it, though an
  // existing file could still be written into. The -1 therefore depends on the writers making a
  // new file first.
  ASSERT_EQ(chmod(real("pics").c_str(), 0555), 0);
  t_jsurface *s = picture();
  EXPECT_EQ(jgraphics_image_surface_writepng(s, "old.png", folder_, 72), -1);
  EXPECT_EQ(jgraphics_image_surface_writejpeg(s, "old.png", folder_), -1);
  // Permissions return before the checks, so that the folder can be cleaned up afterwards.
  chmod(real("pics").c_str(), 0755);
  EXPECT_EQ(bytes("pics/old.png"), "old bytes");
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, WriteCutShortByAFullDiskKeepsTheOldFile) {
  touch("pics/old.png", "old bytes");
  // At 64 x 64 with changing colours both formats need well over 100 bytes, so the limit cuts the
  // write in the middle.
  t_jsurface *s = jgraphics_image_surface_create(0, 64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) jgraphics_image_surface_set_pixel(s, x, y, {x / 63.0, y / 63.0, 0.5, 1});
  {
    // The limit applies only inside this block; the checks after it run without it.
    zel::test::FileSizeLimit limit(100);
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "old.png", folder_, 72), -1);
    EXPECT_EQ(jgraphics_image_surface_writejpeg(s, "old.png", folder_), -1);
  }
  EXPECT_EQ(bytes("pics/old.png"), "old bytes");
  // The folder may hold nothing but the old file, which shows that the partly written one was
  // removed.
  for (const auto &e : std::filesystem::directory_iterator(real("pics")))
    EXPECT_EQ(e.path().filename(), "old.png") << "no temporary file is left";
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, WritingReplacesAnExistingFile) {
  touch("pics/old.png", "old bytes");
  t_jsurface *s = picture();
  // The old file is shorter and no PNG, so finding the signature shows that its contents were
  // replaced.
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "old.png", folder_, 0), 0);
  EXPECT_EQ(bytes("pics/old.png").substr(1, 3), "PNG");
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, ReferencedSurfacesAreSharedUntilTheLastRelease) {
  t_jsurface *s = picture();
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "shared.png", folder_, 0), 0);
  t_jsurface *a = jgraphics_image_surface_create_referenced("shared.png", folder_);
  // Same name and folder give the same pointer with one more reference, so each of the two has to
  // be released.
  t_jsurface *b = jgraphics_image_surface_create_referenced("shared.png", folder_);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refcount, 2);
  jgraphics_surface_destroy(a);
  jgraphics_surface_destroy(b);
  // A changed file is read again once nobody holds the old one.
  jgraphics_image_surface_set_pixel(s, 0, 0, {0, 0, 1, 1});
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "shared.png", folder_, 0), 0);
  t_jsurface *c = jgraphics_image_surface_create_referenced("shared.png", folder_);
  ASSERT_NE(c, nullptr);
  // A count of 1 shows a newly read surface: the shared one ended with its last release and was
  // not kept for later calls.
  EXPECT_EQ(c->refcount, 1);
  EXPECT_EQ(pixel(c, 0, 0), (Rgba8{0, 0, 255, 255}));
  jgraphics_surface_destroy(c);
  EXPECT_EQ(jgraphics_image_surface_create_referenced("missing.png", folder_), nullptr);
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, ImagesWithoutAlphaAreReadAsArgb) {
  t_jsurface *s = picture();
  ASSERT_EQ(jgraphics_image_surface_writejpeg(s, "c.jpg", folder_), 0);
  t_jsurface *back = jgraphics_image_surface_create_from_file("c.jpg", folder_);
  ASSERT_NE(back, nullptr);
  // JPEG has no alpha channel, yet the surface gets one, so code that works on pixels finds four
  // bytes each.
  EXPECT_EQ(jgraphics_image_from_surface(back).getFormat(), juce::Image::ARGB);
  EXPECT_EQ(jgraphics_image_surface_create_from_file("c.jpg", 0), nullptr) << "path 0";
  EXPECT_EQ(jgraphics_image_surface_create_from_file("none.png", folder_), nullptr);
  jgraphics_surface_destroy(back);
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, ProgramResourcesAreLookedUpByExtensionThenBareName) {
  // The folder is found from the running program: up two levels, then share/zel/resources. The
  // test writes a real file there and deletes it at the end.
  const juce::File folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                .getParentDirectory()
                                .getParentDirectory()
                                .getChildFile("share/zel/resources");
  ASSERT_TRUE(folder.createDirectory());
  const juce::File file = folder.getChildFile("zel_test_icon.jpg");
  t_jsurface *s = picture();
  {
    void *data = nullptr;
    size_t size = 0;
    // Format 1 is JPEG, to match the .jpg ending.
    jgraphics_write_image_surface_to_filedata(s, 1, &data, &size);
    ASSERT_TRUE(file.replaceWithData(data, size));
    sysmem_freeptr(data);
  }
  // The name has no ending, so the lookup has to try known ones until it finds the .jpg.
  t_jsurface *r = jgraphics_image_surface_create_from_resource(zel::graphics::main_bundle(), "zel_test_icon");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(r), 16);
  jgraphics_surface_destroy(r);
  void *data = nullptr;
  size_t size = 0;
  jgraphics_get_resource_data(zel::graphics::main_bundle(), "zel_test_icon.jpg", 0, nullptr, &data, &size);
  EXPECT_NE(data, nullptr) << "the bare name";
  sysmem_freeptr(data);
  data = nullptr;
  // Without a bundle the answer is 0 and data stays null, so there is nothing to free.
  EXPECT_EQ(jgraphics_get_resource_data(nullptr, "zel_test_icon", 0, nullptr, &data, &size), 0);
  EXPECT_EQ(data, nullptr);
  // Followed as a path this would lead back to the very file just read, so null shows that the
  // name itself is refused.
  EXPECT_EQ(jgraphics_image_surface_create_from_resource(zel::graphics::main_bundle(), "../resources/zel_test_icon"),
            nullptr);
  file.deleteFile();
  jgraphics_surface_destroy(s);
}

TEST_F(SurfaceFiles, BundleResourcesLiveInContentsResources) {
  mkdirs("Thing.zlo/Contents/Resources");
  t_jsurface *s = picture();
  ASSERT_EQ(jgraphics_image_surface_writepng(s, "knob.png", id("Thing.zlo/Contents/Resources"), 0), 0);
  const std::string bundle = real("Thing.zlo");
  // A bundle is given as a full path; the lookup adds Contents/Resources and the ending.
  t_jsurface *r = jgraphics_image_surface_create_from_resource(bundle.c_str(), "knob");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pixel(r, 5, 5), pixel(s, 5, 5));
  jgraphics_surface_destroy(r);
  jgraphics_surface_destroy(s);
}

}  // namespace

// A GIF's frame header alone sets the size of the image it allocates.
TEST_F(Graphics, AGifFrameClaimingGigabytesGivesNoSurface) {
  // A 1 x 1 screen with two colours, then one frame: its width is at bytes 24 and 25 and its
  // height at 26 and 27, low byte first.
  std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                                    0xff, 0xff, 0xff, 0, 0, 0,
                                    ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                    2, 2, 0x44, 1, 0, ';'};
  t_jsurface *one = jgraphics_image_surface_create_from_filedata(gif.data(), gif.size());
  ASSERT_NE(one, nullptr) << "a one-pixel GIF decodes";
  EXPECT_EQ(jgraphics_image_surface_get_width(one), 1);
  jgraphics_surface_destroy(one);
  // 20,000 pixels a side from 35 bytes.
  gif[24] = gif[26] = 0x20;
  // 0x4e20 is 20000, so the frame would need 1.6 GB at four bytes a pixel. The screen size in the
  // file header still says 1 x 1, so checking that alone would not be enough.
  gif[25] = gif[27] = 0x4e;
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(gif.data(), gif.size()), nullptr);
}

// A damaged JPEG makes the library's error exit run in the middle of
// reading the header; reading must stop there.
TEST_F(Graphics, ADamagedJpegGivesNoSurface) {
  const char *text =
      "/9j//zcAAACn7Ird/vd8fHwu/////////////////////////////////9TU1NTU1NTU1P/////////a//83AAAAp+yK3f73fHx8"
      "Lv////////////////////8HAAAAAAAAAP//////////////////////1NTU1NTU1NTU1NTU1NTU1NTU1NTU1NQICAgICAgICAgI"
      "CAgICAgICAgICAgICAjU1NTU1NTU1NQICAgICAgICAgICAgICAgICAgICAgICAjU1N3U1NT//////////////3x8AQAABf/Y9QA1ewAA";
  void *bytes = nullptr;
  int32_t size = 0;
  ASSERT_EQ(b64_unencode_nonl(text, (int32_t)std::strlen(text), &bytes, &size), 0);
  // Makes sure there are enough bytes for the comparison below.
  ASSERT_GT(size, 3);
  // Without this start the data could be turned away as an unknown format and the JPEG reader
  // would never run.
  ASSERT_EQ(std::memcmp(bytes, "\xff\xd8\xff", 3), 0) << "a JPEG start";
  EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes, (size_t)size), nullptr);
  sysmem_freeptr(bytes);
}
