// Playback for the framework's audio thread: reader source, transport and
// resampler render into a ring of one playback block, copied out as
// doubles. Nothing here allocates or locks once the chain is built.

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <cstring>

#include "platform/jsoundfile_object_internal.h"
#include "zel/class.h"
#include "zel/host/method.h"

namespace zel::platform::soundfile {
namespace {

using zel::asMethod;

void prepare(Jsoundfile *x, int blockSize) {
  const double rate = x->samplerate > 0 ? x->samplerate : (x->reader ? x->reader->sampleRate : 44100.0);
  x->resampler->prepareToPlay(std::max(1, blockSize), rate > 0 ? rate : 44100.0);
}

void jsoundfile_start(Jsoundfile *x) {
  if (!x->transport) return;
  x->transport->setPosition(0);
  x->transport->start();
  x->started = 1;
}

void jsoundfile_stop(Jsoundfile *x) {
  if (x->transport) x->transport->stop();
}

void jsoundfile_resume(Jsoundfile *x) {
  if (x->transport) x->transport->start();
}

void jsoundfile_loop(Jsoundfile *x, long onoff) {
  if (x->transport) x->transport->setLooping(onoff != 0);
  if (x->readerSource) x->readerSource->setLooping(onoff != 0);
}

void jsoundfile_speed(Jsoundfile *x, double *ratio) {
  if (x->resampler && ratio && *ratio > 0) x->resampler->setResamplingRatio(*ratio);
}

void jsoundfile_getposition(Jsoundfile *x, double *position) {
  if (!position) return;
  *position = 0;
  if (!x->transport) return;
  const double length = x->transport->getLengthInSeconds();
  if (length > 0) *position = std::clamp(x->transport->getCurrentPosition() / length, 0.0, 1.0);
}

void jsoundfile_preparetoplay(Jsoundfile *x, long blockSize, double *rate) {
  x->blocksize = (uint32_t)std::max(0L, blockSize);
  if (rate) x->samplerate = (int32_t)*rate;
  if (x->resampler && x->blocksize) prepare(x, (int)x->blocksize);
}

void jsoundfile_setcallback(Jsoundfile *x, t_object *owner, void (*fn)(t_object *)) {
  x->callbackOwner = owner;
  x->callback = fn;
}

// Renders into the ring up to its end, wraps and renders the rest, so a
// count that does not divide the block never writes past the buffer.
void jsoundfile_playsamples(Jsoundfile *x, long channels, long frames, double **outputs) {
  if (!outputs || channels < 0 || frames <= 0) return;
  if (!x->resampler) {
    for (long c = 0; c < channels; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + frames, 0.0);
    return;
  }
  juce::AudioBuffer<float> &buf = *x->playBuffer;
  juce::AudioSourceChannelInfo &info = *x->info;
  const int length = buf.getNumSamples();
  const long playChannels = buf.getNumChannels();
  long done = 0;
  while (done < frames) {
    const int n = (int)std::min<long>(frames - done, length - info.startSample);
    info.numSamples = n;
    x->resampler->getNextAudioBlock(info);
    for (long c = 0; c < channels; ++c) {
      if (!outputs[c]) continue;
      double *out = outputs[c] + done;
      if (c < playChannels) {
        const float *in = buf.getReadPointer((int)c, info.startSample);
        for (int i = 0; i < n; ++i) out[i] = in[i];
      } else {
        std::fill(out, out + n, 0.0);
      }
    }
    done += n;
    info.startSample += n;
    if (info.startSample >= length) info.startSample -= length;
  }
  if (!x->transport->isPlaying() && x->started && x->opened) {
    x->started = 0;
    if (x->callback) x->callback(x->callbackOwner);
  }
}

}  // namespace

void buildPlayback(Jsoundfile *x, long channels, long blockSize) {
  if (!x->reader || blockSize <= 0) return;
  if (channels < 0) channels = (long)x->reader->numChannels;
  channels = std::max(1L, channels);
  x->readerSource = new juce::AudioFormatReaderSource(x->reader, false);
  x->transport = new juce::AudioTransportSource();
  // JUCE's transport dereferences the read-ahead thread whenever a
  // read-ahead size is given; there is no thread here, so none.
  x->transport->setSource(x->readerSource, 0, nullptr, 0.0, 2);
  x->resampler = new juce::ResamplingAudioSource(x->transport, false, 2);
  x->playBuffer = new juce::AudioBuffer<float>((int)channels, (int)blockSize);
  x->playBuffer->clear();
  x->info = new juce::AudioSourceChannelInfo(x->playBuffer, 0, (int)blockSize);
  x->transport->setPosition(0);
  // An unprepared resampler must not be run: prepare with the open's block
  // size until "preparetoplay" gives one.
  prepare(x, x->blocksize ? (int)x->blocksize : (int)blockSize);
}

void freePlayback(Jsoundfile *x) {
  if (x->transport) x->transport->setSource(nullptr);
  delete x->resampler;
  x->resampler = nullptr;
  delete x->transport;
  x->transport = nullptr;
  delete x->readerSource;
  x->readerSource = nullptr;
  delete x->info;
  x->info = nullptr;
  delete x->playBuffer;
  x->playBuffer = nullptr;
  x->started = 0;
}

void addPlaybackMethods(t_class *c) {
  struct Entry {
    method fn;
    const char *name;
  } entries[] = {
      {asMethod(jsoundfile_start), "start"},         {asMethod(jsoundfile_stop), "stop"},
      {asMethod(jsoundfile_stop), "pause"},          {asMethod(jsoundfile_resume), "resume"},
      {asMethod(jsoundfile_loop), "loop"},           {asMethod(jsoundfile_speed), "speed"},
      {asMethod(jsoundfile_getposition), "getposition"}, {asMethod(jsoundfile_preparetoplay), "preparetoplay"},
      {asMethod(jsoundfile_playsamples), "playsamples"}, {asMethod(jsoundfile_setcallback), "setcallback"},
  };
  for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, atomtype_cant, 0);
}

}  // namespace zel::platform::soundfile
