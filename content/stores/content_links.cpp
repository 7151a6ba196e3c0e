// The calls content takes from the units above it (see
// zel/host/content_links.h): one table each, handed over once at program
// load.

#include "zel/host/content_links.h"

#include <utility>

namespace zel::content::links {
namespace {

// A preview at screen resolution, as a PNG file (the graphics' format 0).
constexpr long kPreviewDpi = 72;
constexpr long kPng = 0;

// Each table is kept by pointer, not copied, so it must stay alive until another one is set. The
// pointers start null, and the forwarders below test them before use, so a call made before
// program load has finished gets a plain failure value.
const EditorCalls *g_editor = nullptr;
const ViewCalls *g_view = nullptr;
const SearchCalls *g_search = nullptr;
const DataviewCalls *g_dataview = nullptr;

}  // namespace

// The exchange answers the table that was set before, which lets a caller put it back later.
// Passing null returns the calls to their unset state.
const EditorCalls *set_editor_calls(const EditorCalls *calls) { return std::exchange(g_editor, calls); }
const SearchCalls *set_search_calls(const SearchCalls *calls) { return std::exchange(g_search, calls); }
const ViewCalls *set_view_calls(const ViewCalls *calls) { return std::exchange(g_view, calls); }
const DataviewCalls *set_dataview_calls(const DataviewCalls *calls) { return std::exchange(g_dataview, calls); }
// Hands out the table itself, which is null until one is set, so the caller has to test it.
const DataviewCalls *dataview_calls() { return g_dataview; }

void jpatchercontroller_setpatcherview(t_object *controller, t_object *view) {
  if (g_editor) g_editor->jpatchercontroller_setpatcherview(controller, view);
}

t_zel_err jpatchercontroller_pastefileat(t_object *controller, const char *filename, double x, double y) {
  return g_editor ? g_editor->jpatchercontroller_pastefileat(controller, filename, x, y) : KERR_GENERIC;
}

long jpatcher_getnumdependencies(t_object *patcher) {
  return g_editor ? g_editor->jpatcher_getnumdependencies(patcher) : 0;
}

// Without an editor the outputs are cleared as well, so a caller that ignores the -1 does not read
// old values.
long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type) {
  if (g_editor) return g_editor->jpatcher_getdependencyat(patcher, index, name, type);
  if (name) *name = nullptr;
  if (type) *type = 0;
  return -1;
}

// size must not be null: it is set to 0 before the first check, so every early return leaves an
// empty length.
void *patcherview_exportimage_png(t_object *view, long count, t_atom *boxes, size_t *size) {
  *size = 0;
  if (!g_view || !view) return nullptr;
  struct _jsurface *image =
      g_view->patcherview_getexportimagesurface_ex(view, kPreviewDpi, count, boxes, 0, 0, t_rect{0, 0, 0, 0});
  if (!image) return nullptr;
  void *data = nullptr;
  // data starts as null, so a write that leaves it alone makes the whole call answer null. The
  // surface is needed only until the file data is made, and is destroyed on this one path past the
  // null check.
  g_view->jgraphics_write_image_surface_to_filedata(image, kPng, &data, size);
  g_view->jgraphics_surface_destroy(image);
  return data;
}

long unibrowser_search_dosearch(const char *text, struct _dictionary *result) {
  return g_search ? g_search->unibrowser_search_dosearch(text, result) : -1;
}

}  // namespace zel::content::links
