// The Clue window's texts as the toolkit offers them to the rest of the
// program but not plug-ins (never included by plug-ins or by zel/zel.h):
// reading an entry, writing a text or an entry, clearing. Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::uikit::links {
// The title and text of the Clue entry, or false when there is none.
bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text);
void jclue_writetext(long kind, const char *title, const char *text);
// The entry's title and text, when there is an entry.
void jclue_writemessage(t_symbol *category, t_symbol *name);
void jclue_clear();
}  // namespace zel::uikit::links
