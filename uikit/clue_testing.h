// The Clue window's test seam (uikit_links_clue.cpp): tests set entries
// that answer first and read the last texts written. Included by tests and
// by uikit_links_clue.cpp only; the Clue calls themselves are in
// zel/host/jclue.h.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

#include "zel/geometry.h"
#include "zel/host/jclue.h"
#include "zel/zel_types.h"

// The Clue window's texts: the entries tests set are answered first, then
// the Clue's own; the last text written is kept.
namespace zel::uikit::links {
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text);
// What the Clue window shows now (empty texts when cleared).
std::pair<std::string, std::string> clueShown();
}  // namespace zel::uikit::links
