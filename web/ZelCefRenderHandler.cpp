#include "web/ZelCefRenderHandler.h"
#include "web/webengine_testing.h"

#include <cmath>
#include <limits>

#include "zel/host/method.h"

namespace {

// Nearest, ties to even (the default rounding mode), saturated.
int roundToInt(double d) {
  if (!(d == d)) return 0;
  const double r = std::nearbyint(d);
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

struct Target {
  method m = nullptr;
  void *object = nullptr;
  explicit operator bool() const { return m && object; }
};

Target lookUp(t_object *owner, const char *selector) {
  Target t;
  if (!owner) return t;
  t_symbol *s = gensym(selector);
  t.m = object_method_direct_getmethod(owner, s);
  t.object = object_method_direct_getobject(owner, s);
  return t;
}

}  // namespace

void (*zel::web::standin::failBlock)(bool *fail) = nullptr;

ZelCefRenderHandler::ZelCefRenderHandler(void *context, t_object *owner) : context_(context), owner_(owner) {
  systhread_mutex_new(&mutex_, 0);
}

ZelCefRenderHandler::~ZelCefRenderHandler() {
  if (block_) sysmem_freeptr(block_);
  if (mutex_) systhread_mutex_free(mutex_);
}

void ZelCefRenderHandler::clearOwner() {
  MyAutoLock hold(mutex_);
  owner_ = nullptr;
}

t_object *ZelCefRenderHandler::owner() {
  MyAutoLock hold(mutex_);
  return owner_;
}

bool ZelCefRenderHandler::GetRootScreenRect(void *, CefRect &rect) {
  MyAutoLock hold(mutex_);
  if (!owner_) return false;
  double r[4] = {0, 0, 0, 0};
  if (Target t = lookUp(owner_, "getrootscreenrect"))
    zel::invoke<void *, method, void *, void *, double *>(t.m, t.object, context_, r);
  rect = CefRect{roundToInt(r[0]), roundToInt(r[1]), roundToInt(r[2]), roundToInt(r[3])};
  return true;
}

void ZelCefRenderHandler::GetViewRect(void *, CefRect &rect) {
  MyAutoLock hold(mutex_);
  rect = CefRect{};
  if (!owner_) return;
  double r[4] = {0, 0, 0, 0};
  if (Target t = lookUp(owner_, "getviewrect"))
    zel::invoke<void *, method, void *, void *, double *>(t.m, t.object, context_, r);
  rect = CefRect{roundToInt(r[0]), roundToInt(r[1]), roundToInt(r[2]), roundToInt(r[3])};
}

bool ZelCefRenderHandler::GetScreenPoint(void *, int viewX, int viewY, int &screenX, int &screenY) {
  MyAutoLock hold(mutex_);
  if (!owner_) return false;
  double p[2] = {0, 0};
  if (Target t = lookUp(owner_, "getscreenpoint"))
    zel::invoke<void *, method, void *, void *, double *, double, double>(t.m, t.object, context_, p, viewX, viewY);
  screenX = roundToInt(p[0]);
  screenY = roundToInt(p[1]);
  return true;
}

void ZelCefRenderHandler::OnPopupShow(void *, bool show) {
  MyAutoLock hold(mutex_);
  if (Target t = lookUp(owner_, "onpopupshow"))
    zel::invoke<void *, method, void *, void *, long>(t.m, t.object, context_, show ? 1 : 0);
}

void ZelCefRenderHandler::OnPopupSize(void *, const CefRect &rect) {
  MyAutoLock hold(mutex_);
  if (Target t = lookUp(owner_, "onpopupsize"))
    zel::invoke<void *, method, void *, void *, double, double, double, double>(t.m, t.object, context_, rect.x, rect.y,
                                                                                      rect.width, rect.height);
}

bool ZelCefRenderHandler::ensureBlock(size_t doubles) {
  bool fail = false;
  if (zel::web::standin::failBlock) zel::web::standin::failBlock(&fail);
  if (fail) return false;
  if (doubles == 0) doubles = 1;
  if (block_ && blockDoubles_ >= doubles) return true;
  void *grown = block_ ? sysmem_resizeptr(block_, doubles * sizeof(double)) : sysmem_newptr(doubles * sizeof(double));
  if (!grown) return false;
  block_ = static_cast<double *>(grown);
  blockDoubles_ = doubles;
  return true;
}

void ZelCefRenderHandler::OnPaint(void *, PaintElementType type, const std::vector<CefRect> &dirtyRects,
                                  const void *buffer, int width, int height) {
  MyAutoLock hold(mutex_);
  Target t = lookUp(owner_, "onpaint");
  if (!t) return;
  // One block per handler: a frame costs no allocation once it has grown.
  if (!ensureBlock(dirtyRects.size() * 4)) return;
  for (size_t i = 0; i < dirtyRects.size(); ++i) {
    block_[i * 4] = dirtyRects[i].x;
    block_[i * 4 + 1] = dirtyRects[i].y;
    block_[i * 4 + 2] = dirtyRects[i].width;
    block_[i * 4 + 3] = dirtyRects[i].height;
  }
  zel::invoke<void *, method, void *, void *, long, long, double *, const void *, long, long>(
      t.m, t.object, context_, type == PET_POPUP ? 1 : 0, static_cast<long>(dirtyRects.size()), block_, buffer, width,
      height);
}
