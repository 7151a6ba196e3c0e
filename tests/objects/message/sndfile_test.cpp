// sndfile_info over a wrapper of this program's own: what it derives from
// the wrapper's answers (the real wrapper is tested with real files in
// tests/platform).
#include <cstring>

#include "tests/objects/message/message_testing.h"
#include "zel/host/method.h"
#include "zel/sndfile.h"

namespace zel::test {
namespace {

struct Shape {
  t_atom_long sr, bits, channels, open;
  int64_t frames;
};
Shape g_shape;

struct Fake {
  t_object ob;
};
void *fakeNew() { return object_alloc(class_findbyname(gensym("nobox"), gensym("jsoundfile"))); }
t_atom_long fakeOpen(Fake *, short, const char *) { return g_shape.open; }
t_atom_long fakeSr(Fake *) { return g_shape.sr; }
t_atom_long fakeBits(Fake *) { return g_shape.bits; }
t_atom_long fakeChannels(Fake *) { return g_shape.channels; }
// The length goes back through the pointer, unlike the other answers, which are return values.
void fakeLength(Fake *, int64_t *frames) { *frames = g_shape.frames; }

class SndfileInfo : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // The class outlives a test, so a later SetUp finds it by name and leaves it alone.
    if (class_findbyname(gensym("nobox"), gensym("jsoundfile"))) return;
    t_class *c = class_new("jsoundfile", asMethod(fakeNew), nullptr, sizeof(Fake), nullptr, 0);
    class_addmethod(c, asMethod(fakeOpen), "open", atomtype_cant, 0);
    class_addmethod(c, asMethod(fakeSr), "getsr", atomtype_cant, 0);
    class_addmethod(c, asMethod(fakeLength), "getlength64", atomtype_cant, 0);
    class_addmethod(c, asMethod(fakeBits), "getbitspersample", atomtype_cant, 0);
    class_addmethod(c, asMethod(fakeChannels), "getchannelcount", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
  }
};

TEST_F(SndfileInfo, DerivedFieldsTable) {
  const t_fourcc type = 0x41494646;  // given, so no look-up
  struct Case {
    const char *name;
    Shape shape;
    short rc;
    int64_t bytes, framesize, datasize, framecount;
  };
  // First row: 16 / 8 = 2 bytes a sample, times 2 channels = 4 a frame, times 44100 frames =
  // 176400. With 4 bits the whole-number division gives 0, and a frame size of 0 brings the frame
  // count to 0 too, although the wrapper reports 10.
  const Case cases[] = {
      {"stereo 16 bits", {44100, 16, 2, 0, 44100}, 0, 2, 4, 176400, 44100},
      {"mono 24 bits", {48000, 24, 1, 0, 10}, 0, 3, 3, 30, 10},
      {"no channels", {44100, 16, 0, 0, 10}, 0, 2, 0, 0, 0},
      {"fewer than 8 bits", {44100, 4, 2, 0, 10}, 0, 0, 0, 0, 0},
      {"open fails", {44100, 16, 2, -7, 10}, -7, 99, 99, 99, 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_shape = c.shape;
    t_sndfileinfo info;
    std::memset(&info, 0, sizeof info);
    // The 99s tell a field that was set to 0 from one never written: a failed open must leave all
    // four as they were.
    info.bytespersample = info.framesize = info.datasize = info.framecount = 99;
    EXPECT_EQ(sndfile_info("any.aif", 0, type, &info), c.rc);
    EXPECT_EQ(info.bytespersample, c.bytes);
    EXPECT_EQ(info.framesize, c.framesize);
    EXPECT_EQ(info.datasize, c.datasize);
    EXPECT_EQ(info.framecount, c.framecount);
    if (c.rc == 0) EXPECT_EQ(info.filetype, type);
  }
}

}  // namespace
}  // namespace zel::test
