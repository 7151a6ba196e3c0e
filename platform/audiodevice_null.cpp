// The "Null" device type: always there, touches no hardware. Its device
// calls the callback from a thread of its own at the block period, with
// silent inputs, and reads back what the callback wrote. Start and stop
// follow JUCE's devices: the start notice comes on the starting thread
// before the first block, and stop returns once no block runs.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/jaudiowrapper_internal.h"
#include "platform/jaudiowrapper_testing.h"

namespace zel::platform::audio {
namespace null {
namespace {

// Held while the knobs are copied or reset, so a device or type that takes its copy does not see a
// reset half done.
std::mutex g_knobsLock;
Knobs g_knobs;
Counters g_counters;

}  // namespace

Knobs &knobs() { return g_knobs; }
void resetKnobs() {
  std::lock_guard<std::mutex> hold(g_knobsLock);
  g_knobs = Knobs();
}
Counters &counters() { return g_counters; }
void resetCounters() {
  g_counters.opens = g_counters.starts = g_counters.stops = g_counters.closes = g_counters.blocks = 0;
  g_counters.lastOutputSample = 0;
  g_counters.outputBuffer = nullptr;
  g_counters.inputBuffer = nullptr;
}

Knobs knobsCopy() {
  std::lock_guard<std::mutex> hold(g_knobsLock);
  return g_knobs;
}

}  // namespace null

namespace {

// Both tables run in ascending order and are also used by index: open() clamps to kSizes[0] and
// kSizes[5], and getAvailableSampleRates() lists three entries. Adding a value means changing
// those places too.
const double kRates[] = {44100, 48000, 96000};
const int kSizes[] = {64, 128, 256, 512, 1024, 2048};
constexpr int kDefaultSize = 512;
constexpr double kDefaultRate = 44100;

// The worker thread lives from open() to close(), not from start() to stop(); start and stop only
// set and clear callback_. While no callback is set the thread keeps waking each period and does
// nothing.
class NullDevice : public juce::AudioIODevice {
 public:
  NullDevice(const juce::String &name, bool hasInput, bool hasOutput)
      : juce::AudioIODevice(name, "Null") {
    // Channel names are fixed here for the life of the device, while open() reads the knobs again
    // for size and rate offset. A direction that was not asked for keeps an empty name list, and
    // so gets no buffers.
    const null::Knobs k = null::knobsCopy();
    if (hasInput) inputNames_ = k.inputChannels;
    if (hasOutput) outputNames_ = k.outputChannels;
  }
  ~NullDevice() override { close(); }

  juce::StringArray getOutputChannelNames() override { return outputNames_; }
  juce::StringArray getInputChannelNames() override { return inputNames_; }
  juce::Array<double> getAvailableSampleRates() override { return {kRates[0], kRates[1], kRates[2]}; }
  juce::Array<int> getAvailableBufferSizes() override {
    juce::Array<int> sizes;
    for (int s : kSizes) sizes.add(s);
    return sizes;
  }
  int getDefaultBufferSize() override { return kDefaultSize; }

  juce::String open(const juce::BigInteger &inputs, const juce::BigInteger &outputs, double rate,
                    int size) override {
    // The old thread must be joined first: assigning to a joinable std::thread ends the program,
    // and that thread would still be using the buffers replaced below.
    close();
    const null::Knobs k = null::knobsCopy();
    activeInputs_ = onlyExisting(inputs, inputNames_.size());
    activeOutputs_ = onlyExisting(outputs, outputNames_.size());
    // A positive openSize knob wins over the request and is not clamped. Otherwise 5000 becomes
    // 2048, 100 stays 100 as sizes are not rounded to the table, and 0 gives 512.
    const int frames =
        k.openSize > 0 ? k.openSize : (size > 0 ? std::clamp(size, kSizes[0], kSizes[5]) : kDefaultSize);
    rate_ = nearestRate(rate) + k.rateOffset;
    size_ = frames;
    // One buffer per named channel, whichever channels are active, so the callback is handed the
    // full channel count.
    inputs_.assign(static_cast<size_t>(inputNames_.size()), std::vector<float>(static_cast<size_t>(frames), 0.0f));
    outputs_.assign(static_cast<size_t>(outputNames_.size()), std::vector<float>(static_cast<size_t>(frames), 0.0f));
    inputPointers_.clear();
    outputPointers_.clear();
    for (auto &b : inputs_) inputPointers_.push_back(b.data());
    for (auto &b : outputs_) outputPointers_.push_back(b.data());
    null::counters().inputBuffer = inputPointers_.empty() ? nullptr : inputPointers_[0];
    null::counters().outputBuffer = outputPointers_.empty() ? nullptr : outputPointers_[0];
    open_ = true;
    quit_ = false;
    // Comes after the rate, size, buffers and quit_ are set, because run() works out its period
    // once, at its beginning.
    thread_ = std::thread([this] { run(); });
    ++null::counters().opens;
    return {};
  }

  void close() override {
    if (!open_) return;
    stop();
    {
      // Setting quit_ under the lock keeps the worker from missing the wake-up between testing
      // quit_ and going to sleep. The lock is released before the join, since the worker needs it
      // to leave its wait.
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    open_ = false;
    rate_ = 0;
    size_ = 0;
    ++null::counters().closes;
  }

  bool isOpen() override { return open_; }

  void start(juce::AudioIODeviceCallback *callback) override {
    if (!open_ || !callback || isPlaying()) return;
    ++null::counters().starts;
    // Called without lock_, which is not recursive: the notice may itself call isPlaying(), stop()
    // or close(). callback_ is set only afterwards, so no block can come before the notice.
    callback->audioDeviceAboutToStart(this);
    // The start notice may have closed or restarted us.
    if (!open_ || isPlaying()) return;
    std::lock_guard<std::mutex> hold(lock_);
    callback_ = callback;
  }

  // Returns once the device's thread is out of the callback.
  void stop() override {
    juce::AudioIODeviceCallback *old = nullptr;
    {
      // block() runs with this lock held, so getting it means the current block has ended, and
      // clearing callback_ prevents another. For the same reason a callback must not call stop()
      // or isPlaying() from inside a block: it would wait for its own thread.
      std::lock_guard<std::mutex> hold(lock_);
      old = callback_;
      callback_ = nullptr;
    }
    // Without a callback there is neither a notice nor a count, so a second stop() in a row has no
    // effect.
    if (!old) return;
    ++null::counters().stops;
    old->audioDeviceStopped();
  }

  bool isPlaying() override {
    std::lock_guard<std::mutex> hold(lock_);
    return callback_ != nullptr;
  }
  juce::String getLastError() override { return {}; }
  int getCurrentBufferSizeSamples() override { return size_.load(); }
  double getCurrentSampleRate() override { return rate_.load(); }
  int getCurrentBitDepth() override { return 32; }
  juce::BigInteger getActiveOutputChannels() const override { return activeOutputs_; }
  juce::BigInteger getActiveInputChannels() const override { return activeInputs_; }
  int getOutputLatencyInSamples() override { return 0; }
  int getInputLatencyInSamples() override { return 0; }

 private:
  static juce::BigInteger onlyExisting(juce::BigInteger bits, int count) {
    // With channels 0 to 3 asked for and a count of 2, extra is 3 + 1 - 2 = 2 and bits 2 and 3 are
    // cleared. An empty set has highest bit -1, so nothing is cleared.
    const int extra = bits.getHighestBit() + 1 - count;
    if (extra > 0) bits.setRange(count, extra, false);
    return bits;
  }

  static double nearestRate(double asked) {
    // Written as a negation so that NaN, like zero and negative rates, gives the default.
    if (!(asked > 0)) return kDefaultRate;
    double best = kRates[0];
    // 88200 gives 96000, being 7800 away from it and 40200 from 48000. On a tie the lower rate
    // stays, as the comparison is strict.
    for (double r : kRates)
      if (std::abs(r - asked) < std::abs(best - asked)) best = r;
    return best;
  }

  void run() {
    using clock = std::chrono::steady_clock;
    // 512 frames at 44100 Hz make a period of about 11.6 ms.
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(static_cast<double>(size_.load()) / rate_.load()));
    auto next = clock::now() + period;
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
      // The wait releases lock_, which is what lets start() and stop() in between blocks. It
      // returns true only when quit_ is set; reaching the deadline returns false and goes on to
      // the block.
      if (wake_.wait_until(hold, next, [this] { return quit_; })) break;
      next += period;
      // Behind by more than a block (a stopped debugger, a loaded machine):
      // start the clock again rather than run a burst of blocks.
      if (clock::now() > next) next = clock::now() + period;
      if (callback_) block();
    }
  }

  // Under lock_, so stop waits for the block to end.
  void block() {
    // Only the inputs are cleared. An output channel the callback does not write keeps the samples
    // of the block before.
    for (auto &b : inputs_) std::fill(b.begin(), b.end(), 0.0f);
    callback_->audioDeviceIOCallbackWithContext(inputPointers_.data(), static_cast<int>(inputPointers_.size()),
                                                outputPointers_.data(), static_cast<int>(outputPointers_.size()),
                                                size_.load(std::memory_order_relaxed), {});
    if (!outputs_.empty()) null::counters().lastOutputSample = outputs_[0][0];
    ++null::counters().blocks;
  }

  juce::StringArray inputNames_, outputNames_;
  juce::BigInteger activeInputs_, activeOutputs_;
  // Read by worker threads that join while the device runs.
  std::atomic<double> rate_{0};
  std::atomic<int> size_{0};
  bool open_ = false;
  std::vector<std::vector<float>> inputs_, outputs_;
  std::vector<const float *> inputPointers_;
  std::vector<float *> outputPointers_;
  // Guards callback_ and quit_, and is held for the whole of each block.
  std::mutex lock_;
  std::condition_variable wake_;
  bool quit_ = false;
  juce::AudioIODeviceCallback *callback_ = nullptr;
  std::thread thread_;
};

class NullType;
std::mutex g_typesLock;
std::set<NullType *> g_types;

class NullType : public juce::AudioIODeviceType {
 public:
  NullType() : juce::AudioIODeviceType("Null") {
    std::lock_guard<std::mutex> hold(g_typesLock);
    g_types.insert(this);
  }
  ~NullType() override {
    std::lock_guard<std::mutex> hold(g_typesLock);
    g_types.erase(this);
  }

  // The list is a snapshot: until the first scan it is empty, the default index is -1 and
  // createDevice() answers null.
  void scanForDevices() override { devices_ = null::knobsCopy().devices; }
  juce::StringArray getDeviceNames(bool) const override { return devices_; }
  int getDefaultDeviceIndex(bool) const override { return devices_.isEmpty() ? -1 : 0; }
  int getIndexOfDevice(juce::AudioIODevice *device, bool) const override {
    return device ? devices_.indexOf(device->getName()) : -1;
  }
  bool hasSeparateInputsAndOutputs() const override { return true; }

  // An empty name is the default device, "None" no device.
  juce::AudioIODevice *createDevice(const juce::String &output, const juce::String &input) override {
    // An empty output name with "None" as input gives 0 and, unless a device has that name, -1:
    // the first device, with outputs only. When both are found, the device takes the output's
    // name.
    const int out = indexOf(output), in = indexOf(input);
    if (out < 0 && in < 0) return nullptr;
    return new NullDevice(devices_[out >= 0 ? out : in], in >= 0, out >= 0);
  }

  void announce() { callDeviceChangeListeners(); }

 private:
  int indexOf(const juce::String &name) const {
    if (name.isEmpty()) return devices_.isEmpty() ? -1 : 0;
    return devices_.indexOf(name);
  }

  juce::StringArray devices_;
};

}  // namespace

std::unique_ptr<juce::AudioIODeviceType> createNullAudioDeviceType() { return std::make_unique<NullType>(); }

namespace null {

void announceDeviceListChange() {
  std::vector<NullType *> types;
  {
    // The lock covers only the copying of the list. Listeners run without it, as one that creates
    // a type would otherwise block in the NullType constructor.
    std::lock_guard<std::mutex> hold(g_typesLock);
    types.assign(g_types.begin(), g_types.end());
  }
  for (NullType *t : types) t->announce();
}

long liveTypes() {
  std::lock_guard<std::mutex> hold(g_typesLock);
  return static_cast<long>(g_types.size());
}

}  // namespace null
}  // namespace zel::platform::audio
