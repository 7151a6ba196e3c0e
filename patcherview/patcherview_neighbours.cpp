// Least forms of the canvas's neighbours; see patcherview_neighbours_internal.h.
#include "patcherview/patcherview_neighbours_internal.h"

#include <algorithm>

#include "zel/host/jfont.h"
#include "zel/host/jgraphics.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/simpleprefs.h"
#include "zel/linklist.h"
#include "zel/atom.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_names.h"
#include "zel/object_attr.h"
#include "zel/parameter.h"

namespace zel::patcherview::neighbours {

namespace {
int g_maxDeferredPaintRects = 0;
}  // namespace

// least form until the toolkit's peer patch
void set_max_deferred_paint_rects(int n) { g_maxDeferredPaintRects = n; }
int max_deferred_paint_rects() { return g_maxDeferredPaintRects; }

}  // namespace zel::patcherview::neighbours
