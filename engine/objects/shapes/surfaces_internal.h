// What the textured-surface objects (the video plane, the corner pin and
// the volume) share with their tests.
#pragma once

#include "zel/zel.h"

namespace vek::surfaces {

// The class the video plane and the corner pin make their texture from;
// a test names a class that does not exist to see them do without one.
t_symbol *&textureClass();

}  // namespace vek::surfaces

struct t_rvx_gl_context;

namespace vek::surfaces {

// Makes the GL context of the object's destination current for an upload
// between frames: the one current already, else its render's. The
// destructor gives the previous one back.
class UploadContext {
 public:
  explicit UploadContext(t_object *x);
  ~UploadContext();
  UploadContext(const UploadContext &) = delete;
  UploadContext &operator=(const UploadContext &) = delete;

 private:
  t_rvx_gl_context *previous_;
  bool switched_;
};

}  // namespace vek::surfaces
