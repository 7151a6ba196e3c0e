// The canvas's calls handed to content below it (see
// zel/host/content_links.h), at program load.

#include "zel/host/content_links.h"
#include "zel/jgraphics_surface.h"
#include "zel/patcherview_image.h"

namespace {

const zel::content::links::ViewCalls kCalls = {
    patcherview_getexportimagesurface_ex,
    jgraphics_write_image_surface_to_filedata,
    jgraphics_surface_destroy,
};

const bool g_handedOver = [] {
  zel::content::links::set_view_calls(&kCalls);
  return true;
}();

}  // namespace
