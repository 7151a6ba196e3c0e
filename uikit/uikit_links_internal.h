// The toolkit's way to the Clue window (uikit_links_clue.cpp): the
// real Clue calls, with a seam for tests, which set entries that answer
// first and read the last texts written.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

#include "zel/geometry.h"
#include "zel/zel_types.h"

// The Clue window's texts: the entries tests set are answered first, then
// the Clue's own; the last text written is kept.
namespace zel::uikit::links {
// The title and text of the Clue entry, or false when there is none.
bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text);
void jclue_writetext(long kind, const char *title, const char *text);
// The entry's title and text, when there is an entry.
void jclue_writemessage(t_symbol *category, t_symbol *name);
void jclue_clear();
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text);
// What the Clue window shows now (empty texts when cleared).
std::pair<std::string, std::string> clueShown();
}  // namespace zel::uikit::links
