// The engine's X connection, the trap of X errors around GLX requests, and
// what GLX tells of the screens' renderers.
#define GLX_GLXEXT_PROTOTYPES 1
#include <GL/glx.h>
#include <GL/glxext.h>

#include <algorithm>
#include <cstring>

#include "engine/core/gl_platform_internal.h"
#include "engine/core/glx_internal.h"

namespace vek::glx {
namespace {

// Xlib has one error handler for the whole process, so a trap holds this lock for its lifetime,
// and a second thread waits before it can install its own.
std::mutex g_trap_mutex;
int g_trapped_error = 0;

// Replaces the handler that would end the process. Xlib ignores the return value, and of several
// errors the last code is kept.
int recordError(Display *, XErrorEvent *event) {
  g_trapped_error = event ? event->error_code : 1;
  return 0;
}

}  // namespace

// The static is filled once even when two threads arrive together. A failed open is kept too, so
// later calls return null without trying again.
Display *display() {
  static Display *dpy = [] {
    // The draw thread and the main thread both reach this connection.
    XInitThreads();
    return XOpenDisplay(nullptr);
  }();
  return dpy;
}

// hold_ is initialised first, so the lock is taken before the shared error code and handler
// change. The sync delivers errors of earlier requests to the former handler, so they are not
// blamed on the trapped ones.
ErrorTrap::ErrorTrap(Display *dpy) : hold_(g_trap_mutex), dpy_(dpy) {
  if (dpy_) XSync(dpy_, False);
  g_trapped_error = 0;
  previous_ = XSetErrorHandler(recordError);
}

// Errors still under way must reach recordError before the former handler returns. The lock is
// released after this body, when the members are destroyed.
ErrorTrap::~ErrorTrap() {
  if (dpy_) XSync(dpy_, False);
  XSetErrorHandler(previous_);
}

// Does not reset the code, so it can be asked several times in one trap, and an early error still
// shows in the last answer.
bool ErrorTrap::failed() {
  if (dpy_) XSync(dpy_, False);
  return g_trapped_error != 0;
}

bool hasExtension(int screen, const char *name) {
  Display *dpy = display();
  if (!dpy || !name) return false;
  const char *list = glXQueryExtensionsString(dpy, screen);
  const size_t n = std::strlen(name);
  for (const char *p = list; p && *p;) {
    while (*p == ' ') ++p;
    const char *end = std::strchr(p, ' ');
    size_t len = end ? (size_t)(end - p) : std::strlen(p);
    // Length and text must both match, so "GLX_EXT_swap_control" is not found in a list that has
    // only "GLX_EXT_swap_control_tear".
    if (len == n && std::strncmp(p, name, n) == 0) return true;
    if (!end) break;
    p = end;
  }
  return false;
}

}  // namespace vek::glx

namespace vek::glplatform {
namespace {

using glx::display;

// The largest value of an attribute over the screen's configurations.
long maxConfigValue(Display *dpy, int screen, int attribute) {
  // Stays 0 when the screen has no configurations or none of them answers for the attribute.
  int count = 0;
  GLXFBConfig *configs = glXGetFBConfigs(dpy, screen, &count);
  long best = 0;
  for (int i = 0; i < count; ++i) {
    int value = 0;
    if (glXGetFBConfigAttrib(dpy, configs[i], attribute, &value) == Success) best = std::max(best, (long)value);
  }
  if (configs) XFree(configs);
  return best;
}

// The three maxima belong to the screen, so its renderers all get the same ones. Without the Mesa
// query the screen number serves as the id, and acceleration and memory stay 0.
Renderer describe(Display *dpy, int screen, int index, bool mesa) {
  Renderer r = {};
  r.screen = screen;
  r.maxSampleBuffers = maxConfigValue(dpy, screen, GLX_SAMPLE_BUFFERS);
  r.maxSamples = maxConfigValue(dpy, screen, GLX_SAMPLES);
  r.maxAuxBuffers = maxConfigValue(dpy, screen, GLX_AUX_BUFFERS);
  if (!mesa) {
    r.id = (uint64_t)screen;
    return r;
  }
  unsigned vendor = 0, device = 0, accelerated = 0, memory = 0;
  glXQueryRendererIntegerMESA(dpy, screen, index, GLX_RENDERER_VENDOR_ID_MESA, &vendor);
  glXQueryRendererIntegerMESA(dpy, screen, index, GLX_RENDERER_DEVICE_ID_MESA, &device);
  glXQueryRendererIntegerMESA(dpy, screen, index, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
  glXQueryRendererIntegerMESA(dpy, screen, index, GLX_RENDERER_VIDEO_MEMORY_MESA, &memory);
  // The vendor fills the upper half and the device the lower: vendor 0x12 with device 0x34 gives
  // 0x0000001200000034.
  r.id = ((uint64_t)vendor << 32) | device;
  r.accelerated = accelerated;
  r.videoMemoryMB = memory;
  // GLX has no separate texture memory: textures live in the video memory.
  r.textureMemoryMB = memory;
  return r;
}

}  // namespace

bool available() {
  Display *dpy = display();
  if (!dpy) return false;
  int major = 0, minor = 0;
  if (!glXQueryVersion(dpy, &major, &minor)) return false;
  // Framebuffer configurations and pbuffers became part of GLX in 1.3, so 1.2 is refused while 1.3
  // and 1.4 pass.
  if (major < 1 || (major == 1 && minor < 3)) return false;
  return glx::hasExtension(DefaultScreen(dpy), "GLX_ARB_create_context_profile");
}

// Lists at most max renderers over the screens, and nothing without a display.
std::vector<Renderer> renderers(int max) {
  std::vector<Renderer> out;
  Display *dpy = display();
  if (!dpy) return out;
  for (int screen = 0; screen < ScreenCount(dpy) && (int)out.size() < max; ++screen) {
    const bool mesa = glx::hasExtension(screen, "GLX_MESA_query_renderer");
    for (int index = 0; (int)out.size() < max; ++index) {
      unsigned probe = 0;
      // There is no call for the number of renderers, so the first index whose query fails ends
      // the screen. Without the extension a screen counts as one renderer.
      if (mesa && !glXQueryRendererIntegerMESA(dpy, screen, index, GLX_RENDERER_VENDOR_ID_MESA, &probe)) break;
      if (!mesa && index > 0) break;
      Renderer r = describe(dpy, screen, index, mesa);
      // A renderer that serves two screens has the same id on both and is listed once, with the
      // values of the first screen.
      bool seen = std::any_of(out.begin(), out.end(), [&](const Renderer &o) { return o.id == r.id; });
      if (!seen) out.push_back(r);
    }
  }
  return out;
}

}  // namespace vek::glplatform
