// The editor's test seam over its neighbours: labels for commands and menus
// the interface file does not have, the last text the editor sent the Clue
// window and the last error bar it showed. Included by tests and by patcheredit_links.cpp only.
#pragma once

#include <string>
#include <utility>

#include "zel/zel.h"

namespace zel::patcheredit::links {

// Gives a command or menu a label (null removes it).
void setLabel(t_symbol *name, const char *label);
// The last headline and text sent to the Clue window.
std::pair<std::string, std::string> clueLastText();
// The text and identifier of the last error bar shown.
const std::pair<std::string, t_symbol *> &lastErrorBar();

}  // namespace zel::patcheredit::links
