// The least forms of dataview_neighbours_internal.h.
#include "dataview/dataview_neighbours_internal.h"

#include "uikit/uikit_neighbours_internal.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

//==============================================================================
namespace zel::dataview::neighbours {
namespace {
t_object *g_fontpanel = nullptr;
}

t_object *fontpanel_getinstance() { return g_fontpanel; }
void setFontPanelInstance(t_object *panel) { g_fontpanel = panel; }

void jclue_writemessage(const char *category, const char *key) {
  t_symbol *title = nullptr, *text = nullptr;
  if (zel::uikit::neighbours::jclue_getmessage(gensym(category), gensym(key), &title, &text))
    zel::uikit::neighbours::jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}

void jclue_writetext(long usertext, const char *title, const char *text) {
  zel::uikit::neighbours::jclue_writetext(usertext, title, text);
}
}  // namespace zel::dataview::neighbours
