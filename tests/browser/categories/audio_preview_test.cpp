// The audio owner's play buttons over recording stand-ins of the player,
// the output and the position snapshot: the preview patcher, play, pause,
// resume, the end of a file, switching files, progress and close.
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "browser/categories/owners_internal.h"
#include "dataview/PlayCircleComponent.h"
#include "tests/browser/categories/owners_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/ui_support.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/outlet.h"
#include "zel/proxy.h"
#include "zel/sndfile.h"

extern "C" void jsoundfile_initclass(void);

namespace zel::test {
namespace {

using zel::categories::t_fileowner;

std::vector<std::string> g_heard;  // "<class> <message> [argument]"

struct StandIn {
  t_object ob;
  void *proxy;
  t_atom_long in;
  const char *name;
};

// A blank goes before each argument, so "open" with the symbol a.wav is heard as "sfplay~ open
// a.wav". Atoms that are neither symbols nor longs, floats for example, leave no trace in the
// line.
std::string argText(long argc, t_atom *argv) {
  std::string out;
  for (long i = 0; i < argc; ++i) {
    if (atom_gettype(argv + i) == atomtype_sym) out += std::string(" ") + atom_getsym(argv + i)->s_name;
    if (atom_gettype(argv + i) == atomtype_long) out += " " + std::to_string(atom_getlong(argv + i));
  }
  return out;
}

template <int Outlets, int Inlets>
t_class *standIn(const char *name) {
  static const char *s_name = name;
  t_class *c = class_new(
      name, zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
        t_class *k = class_findbyname(gensym("box"), gensym(s_name));
        auto *x = static_cast<StandIn *>(object_alloc(k));
        x->name = s_name;
        for (int i = 1; i < Inlets; ++i) x->proxy = proxy_new(x, i, &x->in);
        for (int i = 0; i < Outlets; ++i) outlet_new(x, nullptr);
        return x;
      }),
      nullptr, sizeof(StandIn), nullptr, atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(+[](StandIn *x, t_atom_long v) {
                    g_heard.push_back(std::string(x->name) + " int " + std::to_string(v));
                  }),
                  "int", atomtype_long, 0);
  for (const char *m : {"open", "resume", "pause"}) {
    class_addmethod(c, zel::asMethod(+[](StandIn *x, t_symbol *s, long argc, t_atom *argv) {
                      g_heard.push_back(std::string(x->name) + " " + s->s_name + argText(argc, argv));
                    }),
                    m, atomtype_gimme, 0);
  }
  class_register(gensym("box"), c);
  return c;
}

// Plays the audio engine when bound to the symbol "dsp". Its "getsr" method reports the rate
// field, which a test can change between presses.
struct Engine {
  t_object ob;
  double rate;
};

class AudioPreview : public OwnerWorld {
 protected:
  void SetUp() override {
    OwnerWorld::SetUp();
    ui::startGui();
    // SetUp runs before every test, but the classes and the file format belong to the whole
    // process, so a function-local static registers them on the first run only.
    static bool once = [] {
      standIn<4, 1>("sfplay~");
      standIn<0, 2>("dac~");
      standIn<1, 1>("snapshot~");
      jsoundfile_initclass();
      fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), nullptr);
      return true;
    }();
    (void)once;
    g_heard.clear();
    t_object *o = nullptr;
    ASSERT_EQ(zel::categories::categoryowner_lookup(gensym("browser_audio"), gensym("box"), &o), 0);
    owner = reinterpret_cast<t_fileowner *>(o);
    st = owner->st;
  }
  void TearDown() override {
    // The fixture deletes the buttons it was handed, before the base fixture takes its world down.
    for (PlayCircleComponent *b : buttons) delete b;
    gensym("dsp")->s_thing = nullptr;
    OwnerWorld::TearDown();
  }
  PlayCircleComponent *button(const char *file) {
    void *made = nullptr;
    // The owner writes the new button to made, which stays null if it makes none. The component
    // name set below is the file the button plays: pressing "a.wav" sends that text with "open".
    object_method(&owner->ob, gensym("createpreviewcomponent"), nullptr, &made);
    auto *b = static_cast<PlayCircleComponent *>(made);
    if (b) {
      b->setName(file);
      b->setSize(20, 20);
      buttons.push_back(b);
    }
    return b;
  }
  // A press as the user gives it.
  static void press(PlayCircleComponent *b) {
    juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, b, b,
                       juce::Time::getCurrentTime(), {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1, false);
    b->mouseDown(e);
    b->mouseUp(e);
  }
  // What the position snapshot sends the position box.
  void position(double ms) {
    t_atom a;
    atom_setfloat(&a, ms);
    object_method_typed(st->positionBox, gensym("float"), 1, &a, nullptr);
  }
  void end() { object_method(st->endSignal, gensym("bang")); }
  long heard(const std::string &line) const { return (long)std::count(g_heard.begin(), g_heard.end(), line); }
  // Writes a silent mono 16-bit file with a 44100 Hz header. At two bytes a frame, 44100 frames
  // give 88200 data bytes and a RIFF size of 88236. The integers are written byte by byte, lowest
  // first, so the result does not depend on the machine's byte order.
  std::string wav(const char *name, uint32_t frames) {
    std::string s = "RIFF";
    auto put = [&s](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) s += (char)((v >> (8 * i)) & 0xFF);
    };
    const uint32_t data = frames * 2;
    put(36 + data, 4);
    s += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    s += "data";
    put(data, 4);
    s.append(data, '\0');
    const std::string path = tmp.file(name);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << s;
    return path;
  }

  t_fileowner *owner = nullptr;
  zel::categories::OwnerState *st = nullptr;
  std::vector<PlayCircleComponent *> buttons;
};

TEST_F(AudioPreview, TheFirstButtonMakesThePreviewPatcherOfFiveConnectedBoxes) {
  EXPECT_EQ(st->previewPatcher, nullptr);
  ASSERT_NE(button("a.wav"), nullptr);
  ASSERT_NE(st->previewPatcher, nullptr);
  t_object *patcher = st->previewPatcher;
  ASSERT_NE(button("b.wav"), nullptr);
  EXPECT_EQ(st->previewPatcher, patcher) << "one patcher for the owner's life";
  std::vector<std::string> classes;
  long boxes = 0;
  // The box is only the frame in the patcher; its class comes from the object inside. Sorting
  // afterwards keeps the test independent of the order in which the boxes were made.
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b), ++boxes)
    classes.push_back(object_classname(jbox_get_object(b))->s_name);
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, (std::vector<std::string>{"bbbang", "dac~", "flonum", "sfplay~", "snapshot~"}));
  long lines = 0;
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) ++lines;
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(boxes, 5);
}

TEST_F(AudioPreview, PressingPlaysPausesResumesAndAfterTheEndPlaysFromTheStart) {
  PlayCircleComponent *b = button("a.wav");
  press(b);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"dac~ int 1", "sfplay~ open a.wav", "sfplay~ int 1"}));
  EXPECT_TRUE(b->isPlaying());
  position(250);
  g_heard.clear();
  press(b);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"sfplay~ pause"}));
  g_heard.clear();
  press(b);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"sfplay~ resume"})) << "from the same position";
  // The end clears the current file at once, but the button changes only when the main queue is
  // drained. That is why the two checks stand on either side of drainQueues().
  end();
  EXPECT_EQ(st->currentFile, gensym(""));
  drainQueues();
  EXPECT_FALSE(b->isPlaying()) << "the button resets at the end";
  g_heard.clear();
  press(b);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"dac~ int 1", "sfplay~ open a.wav", "sfplay~ int 1"}));
  // The earlier 250 ms must not carry over into the new playback.
  EXPECT_EQ(st->position.load(), 0);
}

TEST_F(AudioPreview, ASecondFileResetsTheFirstButtonAndTheFirstFilesEndKeepsTheNewFile) {
  PlayCircleComponent *a = button("a.wav"), *b = button("b.wav");
  press(a);
  position(100);
  // Pressing b while a plays leaves one end report of a still to come. The owner has to swallow
  // that one and act on the next; otherwise the first end() below would clear b.wav.
  press(b);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_EQ(st->currentFile, gensym("b.wav"));
  end();  // the player reports the end of a.wav
  EXPECT_EQ(st->currentFile, gensym("b.wav"));
  drainQueues();
  EXPECT_TRUE(b->isPlaying());
  end();  // now b.wav ended
  EXPECT_EQ(st->currentFile, gensym(""));
}

TEST_F(AudioPreview, ProgressIsPositionOverLengthWithTheEnginesRateOr44100) {
  // The length follows the engine's rate and not the file's header: 44100 frames last 2000 ms at
  // 22050 Hz. Rates of 0 and below fall back to 44100, giving 1000 ms.
  struct Case {
    double rate;
    double length;
  } cases[] = {{0, 1000}, {-5, 1000}, {22050, 2000}};
  const std::string file = wav("tone.wav", 44100);
  t_class *engine = class_new("audiopreview_engine", nullptr, nullptr, sizeof(Engine), nullptr, 0);
  class_addmethod(engine, zel::asMethod(+[](Engine *e, double *sr) { *sr = e->rate; }), "getsr", atomtype_cant, 0);
  auto *dsp = static_cast<Engine *>(object_alloc(engine));
  gensym("dsp")->s_thing = &dsp->ob;
  for (const Case &c : cases) {
    dsp->rate = c.rate;
    PlayCircleComponent *b = button(file.c_str());
    press(b);
    EXPECT_DOUBLE_EQ(st->length, c.length) << c.rate;
    position(c.length / 4);
    drainQueues();
    EXPECT_NEAR(b->getProgress(), 0.25, 1e-9) << c.rate;
    // Closing forgets the current file, so the next case opens it again and measures it at the new
    // rate.
    object_method(&owner->ob, gensym("close"));
  }
  // The symbol is unbound before its object goes, and the object is freed before its class.
  gensym("dsp")->s_thing = nullptr;
  freeobject(&dsp->ob);
  class_free(engine);
}

// The owner is new, so the length it keeps is 0. Dividing 300 by that would give infinity, so
// progress has to stay at 0.
TEST_F(AudioPreview, AnUnreadableFileKeepsTheLengthAndALengthOfZeroShowsNoProgress) {
  PlayCircleComponent *b = button("missing.wav");
  press(b);
  EXPECT_EQ(st->length, 0);
  position(300);
  drainQueues();
  EXPECT_EQ(b->getProgress(), 0) << "no NaN";
}

TEST_F(AudioPreview, CloseStopsThePlayerTurnsTheOutputOffAndKeepsThePatcher) {
  PlayCircleComponent *b = button("a.wav");
  press(b);
  g_heard.clear();
  object_method(&owner->ob, gensym("close"));
  EXPECT_EQ(heard("sfplay~ pause"), 1);
  EXPECT_EQ(heard("dac~ int 0"), 1);
  EXPECT_NE(st->previewPatcher, nullptr);
  EXPECT_EQ(st->currentFile, gensym(""));
  EXPECT_EQ(st->position.load(), 0);
}

TEST_F(AudioPreview, PositionsFromAnotherThreadOnlyReachTheButtonThroughTheMainThread) {
  const std::string file = wav("long.wav", 441000);  // 10 s
  PlayCircleComponent *b = button(file.c_str());
  press(b);
  ASSERT_DOUBLE_EQ(st->length, 10000);
  // The position snapshot reports from the scheduler's thread while the
  // main thread runs its queue.
  std::thread audio([this] {
    // The last report is 2000 * 2.5 = 5000 ms, half of the 10000 ms file. Earlier ones may be
    // merged or overtaken in the queue, so exact values are checked only after the join and one
    // more drain.
    for (int i = 1; i <= 2000; ++i) position(i * 2.5);
  });
  for (int i = 0; i < 200; ++i) drainQueues();
  audio.join();
  // A number equals itself unless it is NaN, so this holds for whatever position the button has
  // reached by now.
  EXPECT_EQ(b->getProgress(), b->getProgress()) << "no NaN";
  drainQueues();
  EXPECT_DOUBLE_EQ(st->position.load(), 5000);
  EXPECT_NEAR(b->getProgress(), 0.5, 1e-9) << "the last position, shown by the main thread";
}

}  // namespace
}  // namespace zel::test
