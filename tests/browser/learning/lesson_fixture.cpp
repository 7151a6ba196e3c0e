#include "tests/browser/learning/lesson_fixture.h"

#include <cstddef>

#include "browser/learning/lessonwindow.h"
#include "dataview/uiboxes.h"
#include "zel/host/method.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

// Set at the end of the first registration; a non-null value makes later calls return early.
t_class *g_movie = nullptr;
// Copied by movieNew, so a change reaches players made afterwards and leaves existing ones alone.
FakeMovieSetup g_setup;
// Borrowed from the running test. It is null before SetUp and after TearDown, and a player made
// then drops its log lines.
std::vector<std::string> *g_log = nullptr;

void *movieNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  // Without a dictionary among the arguments nothing is allocated, so there is nothing to free on
  // this path.
  if (!d) return nullptr;
  auto *x = static_cast<FakeMovie *>(object_alloc(g_movie));
  if (jbox_new(&x->box.ob, boxflag_nodrawbox, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  // The box is its own object, which is what lets movieOf get from the box back to this struct.
  x->box.object = &x->box.ob;
  x->name = gensym("");
  x->duration = g_setup.duration;
  x->dim[0] = g_setup.width;
  x->dim[1] = g_setup.height;
  x->fraction = 0;
  x->playing = 0;
  x->log = g_log;
  // Runs after the defaults above so that a saved "name" or "moviedim" overrides them; the other
  // fields are not attributes.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void logged(FakeMovie *x, const std::string &line) {
  if (x->log) x->log->push_back(line);
}

void movieRegister() {
  if (g_movie) return;
  t_class *c = class_new("imovie", zel::asMethod(movieNew), zel::asMethod(+[](FakeMovie *x) { jbox_free(&x->box.ob); }),
                         sizeof(FakeMovie), nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, zel::asMethod(+[](FakeMovie *x, double *out) { *out = x->duration; }), "getdurationms",
                  atomtype_cant, 0);
  // Reports the flag that pause and resume flip and the last fraction "pos" stored; the third
  // output is set to 0.
  class_addmethod(c, zel::asMethod(+[](FakeMovie *x, long *playing, double *fraction, double *spare) {
                    *playing = x->playing;
                    *fraction = x->fraction;
                    *spare = 0;
                  }),
                  "getplaystate", atomtype_cant, 0);
  // The fraction is stored as given, without clamping. The text uses %g, six significant digits,
  // so a third is logged as "pos 0.333333".
  class_addmethod(c, zel::asMethod(+[](FakeMovie *x, double f) {
                    x->fraction = f;
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "pos %g", f);
                    logged(x, buf);
                  }),
                  "pos", atomtype_float, 0);
  class_addmethod(c, zel::asMethod(+[](FakeMovie *x) {
                    x->playing = 0;
                    logged(x, "pause");
                  }),
                  "pause", 0);
  class_addmethod(c, zel::asMethod(+[](FakeMovie *x) {
                    x->playing = 1;
                    logged(x, "resume");
                  }),
                  "resume", 0);
  class_addmethod(c, zel::asMethod(jbox_notify), "notify", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(FakeMovie, name)));
  // Two doubles starting at dim: width first, then height.
  class_addattr(c, attr_offset_array_new("moviedim", gensym("float64"), 2, 0, nullptr, nullptr, 0,
                                         (long)offsetof(FakeMovie, dim)));
  uibox_setdefaultsize(c, 320, 240);
  class_register(gensym("box"), c);
  g_movie = c;
}

struct FakeWeb {
  t_jbox box;
  std::vector<std::string> *log;
};
t_class *g_web = nullptr;
std::vector<std::string> *g_webLog = nullptr;

// Serves both "url" and "readfile": the message's own name starts the line. A first argument that
// is not a symbol is left out, so "url" with a number logs just "url".
void webLog(FakeWeb *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) line += std::string(" ") + atom_getsym(argv)->s_name;
  if (x->log) x->log->push_back(line);
}

void *webNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<FakeWeb *>(object_alloc(g_web));
  if (jbox_new(&x->box.ob, boxflag_nodrawbox, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->log = g_webLog;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

}  // namespace

void fakeweb_register(std::vector<std::string> *log) {
  // Stored before the early return, so a later test gets its own log although the class is
  // registered once.
  g_webLog = log;
  if (g_web) return;
  t_class *c = class_new("jweb", zel::asMethod(webNew), zel::asMethod(+[](FakeWeb *x) { jbox_free(&x->box.ob); }),
                         sizeof(FakeWeb), nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, zel::asMethod(webLog), "url", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(webLog), "readfile", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(jbox_notify), "notify", atomtype_cant, 0);
  uibox_setdefaultsize(c, 320, 240);
  class_register(gensym("box"), c);
  g_web = c;
}

void fakemovie_register(const FakeMovieSetup &setup) {
  // Kept even when the class already exists, so each test can choose the next player's length and
  // size.
  g_setup = setup;
  movieRegister();
}

void LessonTest::SetUp() {
  CalendarUiTest::SetUp();
  // folderPath resolves this file's full name to get the folder's id, so the file has to exist
  // before the call below.
  folder.write("probe.txt", "");
  previousDefault_ = path_getdefault();
  path_setdefault(folderPath(), 0);
  g_log = &movieLog;
}

void LessonTest::TearDown() {
  for (t_lesson *l : lessons)
    if (!object_isnogood(l)) {
      // The work patcher goes first, while its lesson still exists, with a settle between the two.
      if (l->workpatcher && !object_isnogood(l->workpatcher)) freeobject(l->workpatcher);
      settle();
      freeobject(&l->ob);
    }
  lessons.clear();
  g_log = nullptr;
  path_setdefault(previousDefault_, 0);
  CalendarUiTest::TearDown();
}

// The ASSERT leaves this helper alone: a failed write marks the test as failed, but the caller
// carries on.
void LessonTest::put(const std::string &name, const std::string &text) { ASSERT_TRUE(folder.write(name, text)); }

short LessonTest::folderPath() const {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  path_frompathname(folder.file("probe.txt").c_str(), &path, name);
  return path;
}

t_lesson *LessonTest::read(const std::string &name, const std::string &json) {
  folder.write(name, json);
  t_lesson *l = lesson_open(name.c_str(), folderPath(), 0);
  // Recorded so that TearDown frees it; a null result goes back to the caller unrecorded.
  if (l) lessons.push_back(l);
  return l;
}

void LessonTest::putPatcher(const std::string &name) {
  put(name, R"({ "patcher" : { "rect" : [ 40, 40, 600, 400 ], "boxes" : [ ], "lines" : [ ] } })");
}

FakeMovie *LessonTest::movieOf(t_lesson *l) {
  if (!l || !l->window) return nullptr;
  t_object *box = zel::learning::lessonwindow_box(l->window, "media");
  t_object *o = box ? jbox_get_object(box) : nullptr;
  // The class name is what stands between the box and the cast, so this relies on "imovie" being
  // the fake class.
  return o && object_classname(o) == gensym("imovie") ? reinterpret_cast<FakeMovie *>(o) : nullptr;
}

t_lesson *LessonTest::showVideoLesson(const std::string &name, const std::vector<std::pair<double, double>> &steps,
                                      const std::string &extraMetadata) {
  std::string list;
  for (size_t i = 0; i < steps.size(); ++i) {
    list += i ? "," : "";
    list += "{\"start\":" + std::to_string(steps[i].first);
    // A negative stop leaves the key out: {1000, -1} becomes a step with "start":1000.000000 and
    // no "stop".
    if (steps[i].second >= 0) list += ",\"stop\":" + std::to_string(steps[i].second);
    list += ",\"description\":\"Do step " + std::to_string(i + 1) + "\",\"comment\":\"Comment " +
            std::to_string(i + 1) + "\"}";
  }
  putPatcher("start.zelpat");
  putPatcher("end.zelpat");
  // extraMetadata is pasted inside the metadata object after another entry, so it has to begin
  // with a comma when not empty.
  put(name, "{\"metadata\":{\"title\":\"Video\",\"description\":\"A video lesson\"" + extraMetadata +
                "},\"files\":{\"start_patcher\":\"start.zelpat\",\"end_patcher\":\"end.zelpat\","
                "\"movie\":\"v.webm\"},\"steps\":[" + list + "]}");
  t_lesson *l = lesson_open(name.c_str(), folderPath(), 0);
  if (!l) return nullptr;
  lessons.push_back(l);
  lesson_show(l);
  settle();
  return l;
}

std::vector<std::string> LessonTest::entriesOn(uint64_t seconds) {
  t_datetime d{};
  systime_secondstodate(seconds, &d);
  std::vector<std::string> out;
  // A day without entries can give null here, and the result is then an empty list.
  if (const auto *entries = zel::learning::calendar_dayentries(d.year, d.month, d.day))
    for (const t_datedevent *e : *entries) out.push_back(std::string(e->kind->s_name) + ":" + e->name);
  return out;
}

}  // namespace zel::test::learning
