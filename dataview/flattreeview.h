// The tree view the dictionary view and the playlist stand on: no indent,
// branches open, the root item hidden, one row selected at a time and no
// background of its own.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

std::unique_ptr<juce::TreeView> makeFlatTreeView(juce::TreeViewItem &root);
