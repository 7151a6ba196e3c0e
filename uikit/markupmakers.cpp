// See markupmakers.h.
#include "uikit/markupmakers.h"

namespace zel::uikit {

namespace {
const MarkupMakers *g_makers = nullptr;
}

void setMarkupMakers(const MarkupMakers *makers) { g_makers = makers; }

const MarkupMakers *markupMakers() { return g_makers; }

}  // namespace zel::uikit
