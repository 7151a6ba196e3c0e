// GLX framebuffer configurations and contexts: core-profile contexts made
// by attributes and shared between the engine's contexts, pbuffers for
// off-screen drawing (a framebuffer object inside a tiny pbuffer when a
// pbuffer of the size cannot be had), child windows, make-current on the
// calling thread, swaps and swap control.
//
// A context records the thread it is current on: GLX leaves destroying a
// context current on another thread undefined, so the engine asks first.
#define GL_GLEXT_PROTOTYPES 1
// Without this define glxext.h declares no prototypes for extension calls such as
// glXCreateContextAttribsARB and glXSwapIntervalEXT, which are called directly below, so it has to
// stand before the GLX headers.
#define GLX_GLXEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/gl_platform_internal.h"
#include "engine/core/glx_internal.h"

namespace vek::glplatform {

// Core versions asked for, highest first; the first the server gives wins.
constexpr int kVersions[][2] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}, {3, 2}};
// The pbuffer that holds a framebuffer object.
constexpr int kTinyPbuffer = 1;

// What was asked for together with the configuration it led to. depth and samples hold the
// requested numbers, not values read back from the configuration, and newContext copies them from
// here.
struct PixelFormat {
  GLXFBConfig config;
  bool core;
  bool doubleBuffer;
  int depth;
  int samples;
};

// A context draws either to a child window (window, glxWindow and colormap set) or to a pbuffer,
// with fbo set as well when the pbuffer is only the tiny holder. Unused handles stay 0, and
// destroy, resize and drawableOf choose their path by testing them.
struct Context {
  GLXContext glx;
  GLXFBConfig config;
  GLXPbuffer pbuffer;
  Window window;
  GLXWindow glxWindow;
  Colormap colormap;
  int width, height;
  GLuint fbo, colorBuffer, depthBuffer;
  bool doubleBuffer;
  int depth, samples;
  // The default id means current on no thread. Only makeCurrent writes it; withCurrent does not,
  // because it puts the former context back before it returns.
  std::atomic<std::thread::id> thread;
};

namespace {

using glx::display;
using glx::ErrorTrap;

// The context that makeCurrent last set on this thread, kept so that its thread record can be
// cleared when another one takes its place.
thread_local Context *t_current = nullptr;

// Our attribute list as GLX attributes (one table: our code, its GLX
// attributes). The profile is asked for when the context is made.
std::vector<int> glxAttributes(const int32_t *list, PixelFormat *format, int drawables) {
  // Each pair here is an attribute and its value, and None closes the list. The drawables mask
  // comes from the caller, which tries a wider and then a narrower one.
  std::vector<int> out = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, drawables, GLX_X_RENDERABLE, True};
  for (const int32_t *a = list; *a; ++a) {
    switch (*a) {
      case kPfaAccelerated:    // every renderer GLX offers is taken as it is
      case kPfaClosestPolicy:  // GLX sorts the closest configuration first
      case kPfaMultisample:
        break;
      case kPfaProfile:
        // Codes that carry a value step over it with ++a. A new code with a value needs its own
        // case, since the default case skips one entry only and the value would then be read as a
        // code.
        format->core = *++a == kProfileVersion3_2Core;
        break;
      case kPfaDoubleBuffer:
        out.insert(out.end(), {GLX_DOUBLEBUFFER, True});
        format->doubleBuffer = true;
        break;
      case kPfaDepthSize:
        format->depth = *++a;
        out.insert(out.end(), {GLX_DEPTH_SIZE, format->depth});
        break;
      case kPfaColorSize: {
        const int bits = *++a;
        // The total is split over the channels: 32 bits give 8 for each of red, green, blue and
        // alpha; 24 give 8 for three channels and ask for no alpha; 16 give 5, as the division
        // drops the rest.
        const int channel = bits >= 32 ? bits / 4 : bits / 3;
        out.insert(out.end(), {GLX_RED_SIZE, channel, GLX_GREEN_SIZE, channel, GLX_BLUE_SIZE, channel});
        if (bits >= 32) out.insert(out.end(), {GLX_ALPHA_SIZE, channel});
        break;
      }
      case kPfaSampleBuffers:
        out.insert(out.end(), {GLX_SAMPLE_BUFFERS, *++a});
        break;
      case kPfaSamples:
        format->samples = *++a;
        out.insert(out.end(), {GLX_SAMPLES, format->samples});
        break;
      default:
        break;
    }
  }
  out.push_back(None);
  return out;
}

// Asks for exactly this version and returns null when it is refused. A refusal comes as an X
// error, which would end the process without the trap.
GLXContext makeGlx(GLXFBConfig config, Context *share, int major, int minor) {
  Display *dpy = display();
  const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, major, GLX_CONTEXT_MINOR_VERSION_ARB, minor,
                            GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  ErrorTrap trap(dpy);
  GLXContext c = glXCreateContextAttribsARB(dpy, config, share ? share->glx : nullptr, True, attributes);
  if (trap.failed()) {
    // A handle can come back although the server reported an error, so the error decides and the
    // handle is given up.
    if (c) glXDestroyContext(dpy, c);
    return nullptr;
  }
  return c;
}

// Walks kVersions downwards from the remembered index. If the server refuses 4.6 and 4.5 but gives
// 4.4, first becomes 2 and the next call starts at 4.4. The index can move further down later but
// not up again, and null means that nothing from there on was given.
GLXContext makeBestGlx(GLXFBConfig config, Context *share) {
  // Once the server has given a version, later contexts start there.
  static std::atomic<int> first{0};
  const int count = sizeof kVersions / sizeof kVersions[0];
  for (int i = first.load(); i < count; ++i) {
    if (GLXContext c = makeGlx(config, share, kVersions[i][0], kVersions[i][1])) {
      first.store(i);
      return c;
    }
  }
  return nullptr;
}

// GLX_LARGEST_PBUFFER is not asked for, so a size the server cannot give is a failure and not a
// smaller pbuffer. attachOffscreen relies on this to notice that it must fall back to a
// framebuffer object.
GLXPbuffer makePbuffer(GLXFBConfig config, int width, int height) {
  Display *dpy = display();
  const int attributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True,
                            None};
  ErrorTrap trap(dpy);
  GLXPbuffer p = glXCreatePbuffer(dpy, config, attributes);
  if (trap.failed()) {
    if (p) glXDestroyPbuffer(dpy, p);
    return 0;
  }
  return p;
}

// A child window has no pbuffer and an off-screen context has no GLX window, so this one test
// finds the drawable of both kinds.
GLXDrawable drawableOf(const Context *c) { return c->glxWindow ? c->glxWindow : c->pbuffer; }

// Runs f with the context current on this thread, then puts back what was.
template <typename F>
bool withCurrent(Context *c, F f) {
  // Returns what f returns, or false without running f when the context cannot be made current. It
  // works on GLX directly and leaves t_current alone, which stays right because the earlier
  // context is current again at the end.
  Display *dpy = display();
  GLXContext oldContext = glXGetCurrentContext();
  // Draw and read drawables can differ, so both are kept and restored.
  GLXDrawable oldDraw = glXGetCurrentDrawable(), oldRead = glXGetCurrentReadDrawable();
  if (!glXMakeContextCurrent(dpy, drawableOf(c), drawableOf(c), c->glx)) return false;
  const bool ok = f();
  if (oldContext)
    glXMakeContextCurrent(dpy, oldDraw, oldRead, oldContext);
  else
    glXMakeContextCurrent(dpy, None, None, nullptr);
  return ok;
}

// The context must be current with c->fbo bound, because the completeness check looks at the bound
// framebuffer. New storage goes into the same two renderbuffers, so their attachments stay valid
// and a resize need not attach them again.
bool sizeFramebuffer(Context *c, int width, int height) {
  glBindRenderbuffer(GL_RENDERBUFFER, c->colorBuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, c->depthBuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Errors from a refused storage size are drained so that they do not turn up in a later,
  // unrelated glGetError. The answer rests on completeness alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  return ok;
}

// Builds the image that stands in for a pbuffer of the wanted size. The framebuffer binding is
// context state, so it lasts after withCurrent has switched back.
bool makeFramebuffer(Context *c, int width, int height) {
  return withCurrent(c, [&] {
    glGenFramebuffers(1, &c->fbo);
    glGenRenderbuffers(1, &c->colorBuffer);
    glGenRenderbuffers(1, &c->depthBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, c->fbo);
    // glGenRenderbuffers only reserves a name; the first bind creates the object, which must exist
    // before it can be attached.
    glBindRenderbuffer(GL_RENDERBUFFER, c->colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, c->depthBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, c->depthBuffer);
    return sizeFramebuffer(c, width, height);
  });
}

Context *newContext(PixelFormat *format, GLXContext glx, int width, int height) {
  // The parentheses zero every handle. destroy depends on that, since it may get a context that
  // was only partly built.
  auto *c = new Context();
  c->glx = glx;
  c->config = format->config;
  c->width = width;
  c->height = height;
  c->doubleBuffer = format->doubleBuffer;
  c->depth = format->depth;
  c->samples = format->samples;
  return c;
}

// A pbuffer of the size, else a framebuffer object of the size in a tiny one.
bool attachOffscreen(Context *c, int width, int height) {
  // On failure the handles made so far stay in the context, and the caller frees them through
  // destroy.
  c->pbuffer = makePbuffer(c->config, width, height);
  if (c->pbuffer) return true;
  c->pbuffer = makePbuffer(c->config, kTinyPbuffer, kTinyPbuffer);
  return c->pbuffer && makeFramebuffer(c, width, height);
}

// Takes over glx: it ends up in the returned context or is destroyed along with it on failure. A
// null glx, from a refused version, passes through as null.
Context *offscreen(PixelFormat *format, GLXContext glx, int width, int height) {
  if (!glx) return nullptr;
  Context *c = newContext(format, glx, width, height);
  if (!attachOffscreen(c, width, height)) {
    destroy(c);
    return nullptr;
  }
  return c;
}

}  // namespace

// The caller owns the result and frees it with destroyPixelFormat. Contexts copy what they need
// from it, so it need not outlive them.
PixelFormat *choosePixelFormat(const int32_t *attributes) {
  Display *dpy = display();
  if (!dpy || !attributes) return nullptr;
  auto *format = new PixelFormat{};
  // Windows and pbuffers from one configuration where the server has one.
  for (int drawables : {GLX_WINDOW_BIT | GLX_PBUFFER_BIT, GLX_PBUFFER_BIT}) {
    std::vector<int> list = glxAttributes(attributes, format, drawables);
    int count = 0;
    ErrorTrap trap(dpy);
    GLXFBConfig *configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), list.data(), &count);
    const bool failed = trap.failed();
    if (configs && count > 0 && !failed) format->config = configs[0];
    // This frees the array only; the configuration handle taken from it belongs to the display and
    // stays valid.
    if (configs) XFree(configs);
    if (format->config) return format;
  }
  delete format;
  return nullptr;
}

void destroyPixelFormat(PixelFormat *format) { delete format; }

Context *createOffscreen(PixelFormat *format, Context *share, int width, int height) {
  if (!display() || !format || width < 1 || height < 1) return nullptr;
  return offscreen(format, makeBestGlx(format->config, share), width, height);
}

// Unlike createOffscreen it tries the one version given, with no step down, and does not touch the
// index makeBestGlx remembers.
Context *createOffscreenVersion(PixelFormat *format, Context *share, int width, int height, int major,
                                int minor) {
  if (!display() || !format || width < 1 || height < 1) return nullptr;
  return offscreen(format, makeGlx(format->config, share, major, minor), width, height);
}

// Makes an X window inside parent and a GLX window on top of it. A failure at any step undoes the
// earlier ones and returns null.
Context *createChild(PixelFormat *format, Context *share, unsigned long parent, int x, int y, int width,
                     int height) {
  Display *dpy = display();
  if (!dpy || !format || !parent || width < 1 || height < 1) return nullptr;
  // A configuration that serves pbuffers only may have no visual, and no X window can be made from
  // it.
  XVisualInfo *visual = glXGetVisualFromFBConfig(dpy, format->config);
  if (!visual) return nullptr;
  GLXContext glx = makeBestGlx(format->config, share);
  if (!glx) {
    XFree(visual);
    return nullptr;
  }
  Context *c = newContext(format, glx, width, height);
  {
    // The inner block ends this trap before destroy below takes its own; both lock the same mutex,
    // so overlapping them would block the thread forever.
    ErrorTrap trap(dpy);
    c->colormap = XCreateColormap(dpy, (Window)parent, visual->visual, AllocNone);
    XSetWindowAttributes wa = {};
    // The visual may differ from the parent's. X then refuses the window unless it gets a colormap
    // of that visual and a border pixel of its own.
    wa.colormap = c->colormap;
    wa.border_pixel = 0;
    c->window = XCreateWindow(dpy, (Window)parent, x, y, width, height, 0, visual->depth, InputOutput,
                              visual->visual, CWColormap | CWBorderPixel, &wa);
    // Xlib hands out the window id before the server has answered, so a nonzero id proves nothing;
    // failed() waits for the answer before GLX builds on the window.
    if (!trap.failed() && c->window) {
      c->glxWindow = glXCreateWindow(dpy, format->config, c->window, nullptr);
      XMapWindow(dpy, c->window);
    }
    // An error from the GLX window or from mapping is turned into a zero glxWindow, which the test
    // below takes as failure.
    if (trap.failed()) c->glxWindow = 0;
  }
  XFree(visual);
  if (!c->glxWindow) {
    destroy(c);
    return nullptr;
  }
  return c;
}

// Accepts null and partly built contexts. The caller must ask currentElsewhere first, since
// nothing here checks it. GL objects go first while the context still exists, then the context,
// then its drawables, with the GLX window before the X window it wraps.
void destroy(Context *c) {
  if (!c) return;
  Display *dpy = display();
  // Otherwise t_current would keep pointing at freed memory, and the next makeCurrent would write
  // to it.
  if (t_current == c) makeCurrent(nullptr);
  ErrorTrap trap(dpy);
  if (c->fbo && c->pbuffer) {
    // Renderbuffers belong to the whole group of sharing contexts and would outlive this one, so
    // they are deleted explicitly, which needs the context current.
    withCurrent(c, [&] {
      glDeleteFramebuffers(1, &c->fbo);
      glDeleteRenderbuffers(1, &c->colorBuffer);
      glDeleteRenderbuffers(1, &c->depthBuffer);
      return true;
    });
  }
  if (c->glx) glXDestroyContext(dpy, c->glx);
  if (c->pbuffer) glXDestroyPbuffer(dpy, c->pbuffer);
  if (c->glxWindow) glXDestroyWindow(dpy, c->glxWindow);
  if (c->window) XDestroyWindow(dpy, c->window);
  if (c->colormap) XFreeColormap(dpy, c->colormap);
  delete c;
}

// Answers from the engine's own record, not from GLX. A context current on the calling thread, or
// on none, gives false.
bool currentElsewhere(const Context *c) {
  if (!c) return false;
  const std::thread::id owner = c->thread.load();
  return owner != std::thread::id() && owner != std::this_thread::get_id();
}

// The position matters only for a child window. The recorded size changes after the resize has
// succeeded, so a false return leaves the old numbers in place.
bool resize(Context *c, int x, int y, int width, int height) {
  if (!c || width < 1 || height < 1) return false;
  if (c->window) {
    ErrorTrap trap(display());
    XMoveResizeWindow(display(), c->window, x, y, width, height);
    if (trap.failed()) return false;
  } else if (c->fbo) {
    if (!withCurrent(c, [&] {
          // Another framebuffer may be bound by now, and sizeFramebuffer would check that one
          // instead.
          glBindFramebuffer(GL_FRAMEBUFFER, c->fbo);
          return sizeFramebuffer(c, width, height);
        }))
      return false;
  } else if (width != c->width || height != c->height) {
    // A pbuffer cannot change its size, so a new one replaces it; the old image is not carried
    // over. The new one is made first, so a failure leaves the context with a working drawable.
    GLXPbuffer p = makePbuffer(c->config, width, height);
    if (!p) return false;
    const bool wasCurrent = isCurrent(c);
    GLXPbuffer old = c->pbuffer;
    c->pbuffer = p;
    // A current context is moved to the new pbuffer before the old one goes away beneath it.
    if (wasCurrent) glXMakeContextCurrent(display(), p, p, c->glx);
    glXDestroyPbuffer(display(), old);
  }
  c->width = width;
  c->height = height;
  return true;
}

void size(const Context *c, int *width, int *height) {
  if (width) *width = c ? c->width : 0;
  if (height) *height = c ? c->height : 0;
}

unsigned long window(const Context *c) { return c ? c->window : 0; }
// 0 means that the drawable's own framebuffer is the target. For a context in a tiny pbuffer this
// is the object that holds the real image.
unsigned framebuffer(const Context *c) { return c ? c->fbo : 0; }
// False for a pbuffer even when its format asked for two buffers, in keeping with swap, which does
// not exchange buffers there.
bool doubleBuffered(const Context *c) { return c && c->doubleBuffer && c->window; }

// Null releases whatever is current on this thread. A context held by another thread is refused,
// and a refusal or a GLX failure leaves the records of both contexts as they were.
bool makeCurrent(Context *c) {
  Display *dpy = display();
  if (!dpy) return false;
  if (!c) {
    glXMakeContextCurrent(dpy, None, None, nullptr);
    if (t_current) t_current->thread.store(std::thread::id());
    t_current = nullptr;
    return true;
  }
  if (currentElsewhere(c)) return false;
  if (!glXMakeContextCurrent(dpy, drawableOf(c), drawableOf(c), c->glx)) return false;
  // The former context is marked free only now, after GLX has switched, so that another thread may
  // take it.
  if (t_current && t_current != c) t_current->thread.store(std::thread::id());
  t_current = c;
  c->thread.store(std::this_thread::get_id());
  // Drawing would otherwise start in the 1 by 1 pbuffer instead of the image of the full size.
  if (c->fbo) glBindFramebuffer(GL_FRAMEBUFFER, c->fbo);
  return true;
}

// Asks GLX and not t_current, so it is also true while withCurrent has the context in place. Being
// current on another thread counts as false.
bool isCurrent(const Context *c) { return c && c->glx && glXGetCurrentContext() == c->glx; }

void swap(Context *c) {
  if (!c) return;
  // A pbuffer keeps its frame in its back buffer: swapping one makes the
  // software renderer put the image to a drawable that takes none.
  if (!c->window) {
    // glFlush acts on whichever context is current, so it is skipped when that is not this one.
    if (isCurrent(c)) glFlush();
    return;
  }
  glXSwapBuffers(display(), drawableOf(c));
}

// Tries the extension that works on a drawable first; if the screen has it, its answer is final
// and the other one is not tried.
bool setSwapInterval(Context *c, int interval) {
  Display *dpy = display();
  if (!dpy || !c) return false;
  const int screen = DefaultScreen(dpy);
  if (glx::hasExtension(screen, "GLX_EXT_swap_control")) {
    ErrorTrap trap(dpy);
    glXSwapIntervalEXT(dpy, drawableOf(c), interval);
    return !trap.failed();
  }
  // This extension sets the interval of the current context, hence the isCurrent condition. It
  // takes an unsigned number, so negative intervals are refused before the cast, and it returns 0
  // on success.
  if (glx::hasExtension(screen, "GLX_MESA_swap_control") && isCurrent(c)) {
    auto f = reinterpret_cast<int (*)(unsigned)>(glXGetProcAddress((const GLubyte *)"glXSwapIntervalMESA"));
    return f && interval >= 0 && f((unsigned)interval) == 0;
  }
  return false;
}

}  // namespace vek::glplatform
