#include "dataview/flattreeview.h"

std::unique_ptr<juce::TreeView> makeFlatTreeView(juce::TreeViewItem &root) {
  auto tree = std::make_unique<juce::TreeView>();
  tree->setIndentSize(0);
  tree->setDefaultOpenness(true);
  tree->setRootItem(&root);
  tree->setRootItemVisible(false);
  tree->setMultiSelectEnabled(false);
  tree->setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
  return tree;
}
