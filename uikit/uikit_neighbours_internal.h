// What the toolkit needs of parts of the system that are not built yet, each
// in its least form (uikit_neighbours_clue.cpp). When the part arrives, its
// body replaces the least form here; callers stay as they are.
//
//   the Clue window   its texts, until the documentation windows are built
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

#include "zel/geometry.h"
#include "zel/zel_types.h"

// The Clue window and its texts (not built yet): the texts tests set are
// answered, the last text written is kept.
namespace zel::uikit::neighbours {
// The title and text of the Clue entry, or false when there is none.
bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text);
void jclue_writetext(long kind, const char *title, const char *text);
void jclue_clear();
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text);
// What the Clue window shows now (empty texts when cleared).
std::pair<std::string, std::string> clueShown();
}  // namespace zel::uikit::neighbours
