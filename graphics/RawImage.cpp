/*
 * Wraps a pixel buffer as JUCE image data whose reference count decides when the buffer is
 * released. The free function runs once, in the destructor, with the argument given at
 * construction. Buffers made by clone and RawImageType::create are malloc'd or calloc'd here, so
 * both pass std::free with the buffer as its own argument. Paths that hand out write access send a
 * data change message first.
 */
#include "graphics/RawImage.h"

#include <cstdlib>
#include <cstring>

RawImage::RawImage(juce::Image::PixelFormat format, int width, int height, int stride, unsigned char *pixels,
                   FreeFunction freeFn, void *freeArg)
    : juce::ImagePixelData(format, width, height),
      pixelStride(pixelStrideFor(format)),
      lineStride(stride),
      data(pixels),
      freeFunction(freeFn),
      freeArgument(freeArg) {}

RawImage::~RawImage() {
  // A null free function leaves the buffer with its supplier, which must keep it alive as long as
  // this store.
  if (freeFunction) freeFunction(freeArgument);
}

std::unique_ptr<juce::LowLevelGraphicsContext> RawImage::createLowLevelContext() {
  sendDataChangeMessage();
  // The Image made from this object holds a reference, so the pixels outlive the caller's handle
  // while the renderer is in use.
  return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
}

juce::ImagePixelData::Ptr RawImage::clone() {
  const size_t bytes = (size_t)height * (size_t)lineStride;
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  auto *copy = static_cast<unsigned char *>(std::malloc(bytes ? bytes : 1));
  if (!copy) throw std::bad_alloc();
  for (int row = 0; row < height; ++row)
    std::memcpy(copy + (size_t)row * lineStride, data + (size_t)row * lineStride, (size_t)lineStride);
  return *new RawImage(pixelFormat, width, height, lineStride, copy, std::free, copy);
}

std::unique_ptr<juce::ImageType> RawImage::createType() const { return std::make_unique<RawImageType>(); }

void RawImage::initialiseBitmapData(juce::Image::BitmapData &bitmap, int x, int y,
                                    juce::Image::BitmapData::ReadWriteMode mode) {
  // For RGB at x = 2, y = 3 with a line stride of 300, the offset is 2 * 3 + 3 * 300 = 906; size
  // is what remains of the buffer from there.
  const size_t offset = (size_t)x * (size_t)pixelStride + (size_t)y * (size_t)lineStride;
  bitmap.data = data + offset;
  bitmap.size = (size_t)lineStride * (size_t)height - offset;
  bitmap.pixelFormat = pixelFormat;
  bitmap.lineStride = lineStride;
  bitmap.pixelStride = pixelStride;
  if (mode != juce::Image::BitmapData::readOnly) sendDataChangeMessage();
}

juce::ImagePixelData::Ptr RawImageType::create(juce::Image::PixelFormat format, int width, int height,
                                               bool shouldClearImage) const {
  const int pixelStride = RawImage::pixelStrideFor(format);
  // A zero width or height still allocates room for one pixel in that direction. The line stride
  // has no padding: 10 RGB pixels take 30 bytes.
  const size_t bytes = (size_t)pixelStride * (size_t)std::max(1, width) * (size_t)std::max(1, height);
  auto *pixels = static_cast<unsigned char *>(shouldClearImage ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (!pixels) throw std::bad_alloc();
  return *new RawImage(format, width, height, pixelStride * width, pixels, std::free, pixels);
}
