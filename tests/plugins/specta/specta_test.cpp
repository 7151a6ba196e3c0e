// "specta~" and "ispecta~" as a patch meets them: creation arguments and
// their messages, the phase at DSP start, the perform routine each set of
// cords chooses, frame timing, round trips, and the class's own texts.

#include <dlfcn.h>

#include <cmath>
#include <random>

#include "tests/plugins/specta/signal_testing.h"

namespace zel::test::specta {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Dft {
  std::vector<double> re, im;
};

// The plain quadratic sum with a negative exponent and no scaling, used as a reference: 512
// samples of 1 give 512 in bin 0.
Dft dft(const std::vector<double> &re, const std::vector<double> &im) {
  const size_t n = re.size();
  Dft out{std::vector<double>(n), std::vector<double>(n)};
  for (size_t k = 0; k < n; ++k)
    for (size_t j = 0; j < n; ++j) {
      // Reducing j * k modulo n leaves the angle equivalent but below one turn, which keeps cos
      // and sin accurate. For n = 64 and j = k = 63, 3969 becomes 1.
      const double a = -2 * kPi * static_cast<double>((j * k) % n) / static_cast<double>(n);
      out.re[k] += re[j] * std::cos(a) - im[j] * std::sin(a);
      out.im[k] += re[j] * std::sin(a) + im[j] * std::cos(a);
    }
  return out;
}

std::vector<double> noise(size_t n) {
  // The fixed seed gives the same samples in every run, so a failure can be repeated.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<double> v(n);
  for (double &x : v) x = d(gen);
  return v;
}

// The caller must make sure that from + n stays within the vector; the iterators are not checked.
std::vector<double> slice(const std::vector<double> &v, size_t from, size_t n) {
  return std::vector<double>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

// The same formula as "tsrc sine" from position 0, so the two can be compared sample by sample.
std::vector<double> sine(double bin, size_t size, size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::sin(2 * kPi * bin * static_cast<double>(i) / static_cast<double>(size));
  return v;
}

// Stops at the first point that differs. A tolerance of 0 asks for exact equality.
void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tol) << "point " << i;
}

class Specta : public SignalTest {
 protected:
  // Tests also call this just to throw away earlier messages before the step they check.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
    return out;
  }
  TestConsole console_;
};

struct Measured {
  long size = 0, interval = 0;
};

// Size and interval as the index outlet shows them: a ramp 0 to size - 1
// starting once per interval.
Measured measure(const std::vector<double> &index) {
  Measured m;
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < index.size(); ++i) {
    // A lone 0 proves nothing, since the outlet is also 0 between frames. In 0 0 0 1 2 the ramp
    // starts at the third 0, the one followed by 1.
    if (index[i] == 0 && index[i + 1] == 1) starts.push_back(i);
    m.size = std::max(m.size, static_cast<long>(index[i]) + 1);
  }
  // With fewer than two ramps the interval stays 0, which no case expects.
  if (starts.size() >= 2) m.interval = static_cast<long>(starts[1] - starts[0]);
  return m;
}

TEST_F(Specta, CreationArgumentsAreCorrectedWithTheirMessages) {
  struct Case {
    const char *args;
    long size, interval;
    std::vector<std::string> posted;
  };
  // Covers rounding down to a power of two (600 to 512), both size limits, an interval shorter
  // than the frame, a float argument and negative ones. An argument that is wrong in two ways
  // posts two messages, in this order.
  const Case cases[] = {
      {"", 512, 512, {}},
      {"600", 512, 512, {"specta~: power of two required for size and interval"}},
      {"8", 16, 16, {"specta~: minimum size 16", "specta~: interval must be at least one frame, setting to 16"}},
      {"8192", 4096, 8192, {"specta~: maximum size 4096"}},
      {"512 256", 512, 512, {"specta~: interval must be at least one frame, setting to 512"}},
      {"512. 1024", 512, 1024, {}},
      {"-8", 512, 512, {"specta~: power of two required for size and interval"}},
      {"64 -100", 64, 64, {"specta~: power of two required for size and interval"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    texts();
    t_object *x = make(std::string("specta~ ") + c.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(texts(), c.posted);
    t_object *index = make("tsink 1");
    connect(x, 2, index, 0);
    zelaudio_startchain(44100, 64);
    // Long enough for two ramp starts and a complete ramp. For 512 1024 that is 3584 samples, with
    // ramps starting at 512 and 1536.
    run(3 * c.interval + c.size);
    zelaudio_stopchain();
    const Measured m = measure(recorded(index));
    EXPECT_EQ(m.size, c.size);
    EXPECT_EQ(m.interval, c.interval);
  }
}

TEST_F(Specta, APhaseNotAMultipleOfTheVectorIsCorrectedAtDspStart) {
  // Phases are rounded down to a multiple of the vector, except that 30 becomes 64 and not 0.
  const std::pair<long, std::vector<std::string>> cases[] = {
      {100, {"specta~: phase must be multiple of 64, setting to 64"}},
      {30, {"specta~: phase must be multiple of 64, setting to 64"}},
      {128, {}},
  };
  for (const auto &[phase, posted] : cases) {
    SCOPED_TRACE(phase);
    t_object *box = nullptr;
    ASSERT_NE(make("specta~ 512 1024 " + std::to_string(phase), &box), nullptr);
    // Drops what creation posted, so that the comparison covers the DSP start alone.
    texts();
    zelaudio_startchain(44100, 64);
    EXPECT_EQ(texts(), posted);
    zelaudio_stopchain();
    // Removed so that the next start involves just the next case's object.
    jpatcher_deleteobj(patcher_, box);
  }
  // The "phase" message takes effect at the next start.
  t_object *x = make("specta~ 512 1024");
  object_method_long(x, gensym("phase"), 100, nullptr);
  texts();
  zelaudio_startchain(44100, 64);
  EXPECT_EQ(texts(), (std::vector<std::string>{"specta~: phase must be multiple of 64, setting to 64"}));
}

class Routines : public Specta {
 protected:
  void SetUp() override {
    Specta::SetUp();
    // Four frames of 64 samples; the source is silent after them.
    g_table = noise(4 * 64);
  }
};

TEST_F(Routines, OnlyTheRealOutletGivesTheHalfComplexSpectrum) {
  t_object *src = make("tsrc 1 table"), *x = make("specta~ 64"), *out = make("tsink 2");
  connect(src, 0, x, 0);
  connect(x, 0, out, 0);
  zelaudio_startchain(44100, 64);
  run(128);
  // The first frame plays out while the second is collected.
  const Dft want = dft(slice(g_table, 0, 64), std::vector<double>(64));
  std::vector<double> hc(64);
  for (int k = 0; k <= 32; ++k) hc[k] = want.re[k];
  // Bins 0 to 32 give their real parts in order, and the imaginary parts run backwards after them:
  // sample 63 is -im[1] and sample 33 is -im[31]. For real input this equals the imaginary part of
  // the bin with the sample's own number. Bins 0 and 32 have no imaginary part to store.
  for (int k = 1; k < 32; ++k) hc[64 - k] = -want.im[k];
  expectNear(slice(recorded(out), 64, 64), hc, 1e-9);
  // Before a whole frame has been collected the output must be exactly 0, hence the tolerance of
  // 0.
  expectNear(slice(recorded(out), 0, 64), std::vector<double>(64), 0);
}

// The cord on the second outlet is what changes the format: the real outlet now carries all 64
// bins, including the mirrored upper half.
TEST_F(Routines, TheImaginaryOutletGivesTheFullSpectrum) {
  t_object *src = make("tsrc 1 table"), *x = make("specta~ 64");
  t_object *re = make("tsink 2"), *im = make("tsink 3");
  connect(src, 0, x, 0);
  connect(x, 0, re, 0);
  connect(x, 1, im, 0);
  zelaudio_startchain(44100, 64);
  run(128);
  const Dft want = dft(slice(g_table, 0, 64), std::vector<double>(64));
  expectNear(slice(recorded(re), 64, 64), want.re, 1e-9);
  expectNear(slice(recorded(im), 64, 64), want.im, 1e-9);
}

TEST_F(Routines, AnImaginaryInputGivesTheComplexTransform) {
  // The second source is a sine of 3 cycles per 64 samples, matched below by sine(3, 64, 64) as
  // the imaginary part of the reference.
  t_object *src = make("tsrc 1 table"), *imag = make("tsrc 4 sine 3 64"), *x = make("specta~ 64");
  t_object *re = make("tsink 2"), *im = make("tsink 3");
  connect(src, 0, x, 0);
  connect(imag, 0, x, 1);
  connect(x, 0, re, 0);
  connect(x, 1, im, 0);
  zelaudio_startchain(44100, 64);
  run(128);
  const Dft want = dft(slice(g_table, 0, 64), sine(3, 64, 64));
  expectNear(slice(recorded(re), 64, 64), want.re, 1e-9);
  expectNear(slice(recorded(im), 64, 64), want.im, 1e-9);
}

TEST_F(Routines, TheInverseOfTheForwardGivesBackTheFrame) {
  // The first pass sends the half-complex format over one cord, the second the full spectrum over
  // two. Both must return the frame at its original level, so no factor of 64 may remain.
  for (bool imaginary : {false, true}) {
    SCOPED_TRACE(imaginary);
    t_object *src = make("tsrc 1 table"), *fwd = make("specta~ 64"), *inv = make("ispecta~ 64");
    t_object *out = make("tsink 2");
    connect(src, 0, fwd, 0);
    connect(fwd, 0, inv, 0);
    if (imaginary) connect(fwd, 1, inv, 1);
    connect(inv, 0, out, 0);
    zelaudio_startchain(44100, 64);
    run(4 * 64);
    zelaudio_stopchain();
    // Each object delays by one frame.
    expectNear(slice(recorded(out), 128, 128), slice(g_table, 0, 128), 1e-12);
  }
}

TEST_F(Specta, BetweenFramesAllOutletsAreZeroAndTheIndexRampsOncePerFrame) {
  t_object *src = make("tsrc 1 const 1"), *x = make("specta~ 512 1024");
  t_object *re = make("tsink 2"), *im = make("tsink 3"), *index = make("tsink 4");
  connect(src, 0, x, 0);
  connect(x, 0, re, 0);
  connect(x, 1, im, 0);
  connect(x, 2, index, 0);
  zelaudio_startchain(44100, 64);
  run(4096);
  const auto &r = recorded(re), &i = recorded(im), &k = recorded(index);
  for (size_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    // With a frame of 512 every 1024 samples, the frame plays in the second half of each interval:
    // for frame 1, samples 1024 to 1535 are silent and 1536 to 2047 carry the ramp.
    const size_t waiting = frame * 1024, playing = waiting + 512;
    expectNear(slice(r, waiting, 512), std::vector<double>(512), 0);
    expectNear(slice(i, waiting, 512), std::vector<double>(512), 0);
    expectNear(slice(k, waiting, 512), std::vector<double>(512), 0);
    for (size_t j = 0; j < 512; ++j) ASSERT_EQ(k[playing + j], static_cast<double>(j));
    // A constant's spectrum is all in bin 0, from the second frame on.
    if (frame > 0) EXPECT_NEAR(r[playing], 512.0, 1e-9);
  }
}

TEST_F(Specta, AFrameSmallerThanTheVectorMakesSeveralFramesPerVector) {
  t_object *x = make("specta~ 16"), *index = make("tsink 1");
  connect(x, 2, index, 0);
  zelaudio_startchain(44100, 64);
  run(64);
  std::vector<double> want;
  // A 64-sample vector holds exactly four 16-sample ramps, without gaps.
  for (int f = 0; f < 4; ++f)
    for (int j = 0; j < 16; ++j) want.push_back(j);
  EXPECT_EQ(recorded(index), want);
}

TEST_F(Specta, ASineAtBinFourPeaksInBinFourOfEveryFrame) {
  t_object *src = make("tsrc 1 sine 4 64"), *x = make("specta~ 64");
  t_object *re = make("tsink 2"), *im = make("tsink 3");
  connect(src, 0, x, 0);
  connect(x, 0, re, 0);
  connect(x, 1, im, 0);
  zelaudio_startchain(44100, 64);
  run(64 * 6);
  // Frame 0 is left out because it plays before any input has been transformed.
  for (size_t frame = 1; frame < 6; ++frame) {
    SCOPED_TRACE(frame);
    for (size_t k = 0; k < 64; ++k) {
      const double m = std::hypot(recorded(re)[frame * 64 + k], recorded(im)[frame * 64 + k]);
      // A real sine of amplitude 1 splits evenly between its bin and the mirrored one, 64 - 4 =
      // 60, with 64 / 2 = 32 in each. Four whole cycles fit the frame, so nothing leaks into the
      // other bins.
      if (k == 4 || k == 60)
        EXPECT_NEAR(m, 32.0, 1e-9) << k;
      else
        EXPECT_LT(m, 1e-9) << k;
    }
  }
}

TEST_F(Specta, AssistanceAndHelpName) {
  t_object *x = make("ispecta~");
  struct Case {
    long io, index;
    const char *text;
  };
  // io is 1 for inlets and 2 for outlets. For an index past the last one, the method must leave
  // the caller's buffer as it was.
  const Case cases[] = {
      {1, 0, "(signal) Real Input"},
      {1, 1, "(signal) Imaginary Input"},
      {2, 0, "(signal) Real Output"},
      {2, 1, "(signal) Imaginary Output"},
      {2, 2, "(signal) Ramp from 0 to Number of Points - 1"},
      {1, 2, "untouched"},
      {2, 3, "untouched"},
  };
  method assist = zgetfn(x, gensym("assist"));
  ASSERT_NE(assist, nullptr);
  for (const Case &c : cases) {
    char text[512] = "untouched";
    // The method is called through its raw pointer, so this parameter list has to match the one it
    // was defined with.
    reinterpret_cast<void (*)(t_object *, void *, long, long, char *)>(reinterpret_cast<void (*)()>(assist))(
        x, nullptr, c.io, c.index, text);
    EXPECT_STREQ(text, c.text) << c.io << " " << c.index;
  }
  for (const char *name : {"specta~", "ispecta~"}) {
    t_object *y = make(name);
    char text[512] = "";
    reinterpret_cast<void (*)(t_object *, char *)>(
        reinterpret_cast<void (*)()>(zgetfn(y, gensym("helpname"))))(y, text);
    EXPECT_STREQ(text, name);
  }
}

TEST_F(Specta, ASecondRegistrationFindsTheClassesAndRegistersNothing) {
  t_class *forward = class_findbyname(gensym("box"), gensym("specta~"));
  t_class *inverse = class_findbyname(gensym("box"), gensym("ispecta~"));
  ASSERT_NE(forward, nullptr);
  ASSERT_NE(inverse, nullptr);
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this is the copy
  // that registered the classes, with its static state. The path is joined by literal
  // concatenation, so SPECTA_BUNDLE must be a string literal here.
  void *lib = dlopen(SPECTA_BUNDLE "/Contents/Linux/specta~.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  auto entry = reinterpret_cast<void (*)(void *)>(dlsym(lib, "ext_main"));
  ASSERT_NE(entry, nullptr);
  entry(nullptr);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("specta~")), forward);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("ispecta~")), inverse);
  // Gives back the reference that dlopen took; the one held since the bundle was loaded keeps the
  // library in place.
  dlclose(lib);
}

}  // namespace
}  // namespace zel::test::specta
