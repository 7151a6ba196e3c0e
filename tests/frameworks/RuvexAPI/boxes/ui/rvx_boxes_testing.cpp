/*
 * Brings up one kernel, patcher and GUI per process and gives the tests probes into it, from
 * patchers and their boxes down to raw X pixels. The patcher and engine helpers depend on the
 * classes and search path that start() sets up, so it has to run before them. A typical path loads
 * a fixture, picks a box by class, goes through engineOf to the engine object, and hands the
 * window id from drawableOf to xRow. Box, engine and pixel lookups that fail give null, 0 or an
 * empty row, which callers check before going on.
 */
#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "objects/message/message_internal.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/application.h"
#include "zel/jwind.h"
#include "zel/pathcache.h"
#include "zel/patcherview.h"

namespace rvxbox::test {

void start() {
  // The initialiser of a static runs on the first call only, so a SetUp can call this before each
  // test; the EXPECTs inside report in the test that gets here first.
  static bool started = [] {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      jpatcher_initclass();
      parameter_init();
    });
    m_obj_init();
    zel::test::ui::startGui();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    zel::message::messagebox_initclass();
    // The test program's own folder holds other tests' stand-in bundles of
    // the same box names; the program's search path walks the program's
    // folder, which holds the real ones.
    path_removetree(path_getapppath());
    short id = 0;
    char name[MAX_FILENAME_CHARS] = "";
    EXPECT_EQ(path_frompathname(ZEL_RVX_BOXES_DIR, &id, name), 0);
    EXPECT_EQ(path_addpath(id, 1, 0), 0);
    // As the program does once its search path is set up.
    path_buildcache();
    return true;
  }();
  (void)started;
}

short fixtures() {
  const std::string folder = std::string(std::getenv("ZEL_TEST_FIXTURES")) + "/ruvex";
  short id = 0;
  char name[MAX_FILENAME_CHARS] = "";
  path_frompathname(folder.c_str(), &id, name);
  return id;
}

t_object *loadFixture(const char *file) { return jpatcher_load(file, fixtures(), 0, nullptr); }

t_object *objectOfClass(t_object *patcher, const char *cls) {
  // A null patcher gives null, and boxes without an object are passed over.
  for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (o && object_classname(o) == gensym(cls)) return o;
  }
  return nullptr;
}

t_object *engineOf(t_object *box) {
  t_object *ruvex = gensym("ruvex")->s_thing;
  auto get = ruvex ? reinterpret_cast<void *(*)(void *)>(zgetfn(ruvex, gensym("exp_zel_rvx_obex_rvxob_get"))) : nullptr;
  return get ? static_cast<t_object *>(get(box)) : nullptr;
}

std::vector<std::array<int, 3>> xRow(unsigned long window, int y, int width) {
  std::vector<std::array<int, 3>> row;
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) return row;
  XSync(dpy, False);
  if (XImage *img = XGetImage(dpy, window, 0, y, (unsigned)width, 1, AllPlanes, ZPixmap)) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(img, x, 0);
      // Takes the pixel as 8 bits per channel with red on top: 0x33ccff becomes {51, 204, 255}.
      row.push_back({(int)((p >> 16) & 0xff), (int)((p >> 8) & 0xff), (int)(p & 0xff)});
    }
    XDestroyImage(img);
  }
  XCloseDisplay(dpy);
  return row;
}

unsigned long drawableOf(t_object *windowBox) {
  t_object *window = engineOf(windowBox);
  t_object *gl = window ? static_cast<t_object *>(object_method(window, gensym("getglwindow"))) : nullptr;
  unsigned long child = 0;
  if (gl) object_method(gl, gensym("getnative_drawable"), &child);
  return child;
}

std::vector<std::string> texts(const zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (const auto &line : console.lines()) out.push_back(line.text);
  return out;
}

bool has(const zel::test::TestConsole &console, const std::string &text) {
  for (const auto &line : console.lines())
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace rvxbox::test
