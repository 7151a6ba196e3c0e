// A JUCE pixel store over a plain byte buffer the caller supplies (or that
// RawImageType allocates), with the caller's line stride. The buffer's
// owner is told through the free function when the last image using the
// store lets go of it.
#pragma once

#include <juce_graphics/juce_graphics.h>

class RawImage : public juce::ImagePixelData {
 public:
  using FreeFunction = void (*)(void *);

  /** Pixel stride: 3 for RGB, 4 for every other format (single-channel too). */
  RawImage(juce::Image::PixelFormat format, int width, int height, int lineStride, unsigned char *data,
           FreeFunction freeFunction, void *freeArgument);
  ~RawImage() override;

  static int pixelStrideFor(juce::Image::PixelFormat format) { return format == juce::Image::RGB ? 3 : 4; }

  std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
  juce::ImagePixelData::Ptr clone() override;
  std::unique_ptr<juce::ImageType> createType() const override;
  void initialiseBitmapData(juce::Image::BitmapData &bitmap, int x, int y,
                            juce::Image::BitmapData::ReadWriteMode mode) override;

 private:
  int pixelStride, lineStride;
  unsigned char *data;
  FreeFunction freeFunction;
  void *freeArgument;

  JUCE_DECLARE_NON_COPYABLE(RawImage)
};

class RawImageType : public juce::ImageType {
 public:
  juce::ImagePixelData::Ptr create(juce::Image::PixelFormat format, int width, int height,
                                   bool shouldClearImage) const override;
  /** 101. */
  int getTypeID() const override { return 101; }
};
