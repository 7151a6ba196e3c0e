// "draglist" (name space "nobox"): a client box's list of equal-height rows,
// one PlaylistComponent per patcher view (the view owns it). The client
// paints the rows and answers every count, menu, hint and drop decision;
// the list holds no item data. Texts and arrays a client hands back
// ("getcontextualmenu" symbols, "getitemhint" text) stay the client's: the
// list copies what it shows and frees nothing. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/jgraphics.h"
#include "zel/zel_types.h"

class PlaylistComponent;
class DoubleHolderComponent;

struct t_draglist {
  t_object ob;
  t_object *client;  // not owned; outlives the components
  t_object *view;    // the most recent "newpatcherview"
  char photogrid;
  // The most recent view's components; they belong to the views, so a
  // closed view's read as null.
  juce::Component::SafePointer<PlaylistComponent> *list;
  juce::Component::SafePointer<DoubleHolderComponent> *holder;
  juce::Component::SafePointer<juce::Component> *grid;
  double itemheight;
};

class PlaylistComponent;

class PlaylistItem : public juce::TreeViewItem {
 public:
  PlaylistItem(PlaylistComponent *list, t_object *client, t_object *view, int index);
  int getIndex() const { return index; }
  int getItemHeight() const override;
  std::unique_ptr<juce::Component> createItemComponent() override;
  void itemSelectionChanged(bool isNowSelected) override;
  juce::String getTooltip() override;
  juce::var getDragSourceDescription() override;
  bool isInterestedInFileDrag(const juce::StringArray &files) override;
  void filesDropped(const juce::StringArray &files, int insertIndex) override;
  bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details) override;
  void itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int insertIndex) override;
  bool mightContainSubItems() override { return false; }
  bool canBeSelected() const override { return true; }
  int getItemWidth() const override { return -1; }
  bool customComponentUsesTreeViewMouseHandler() const override { return true; }
  void setDragFromHandle(bool on) { dragFromHandle = on; }

 protected:
  PlaylistComponent *list;
  t_object *client;
  t_object *view;
  int index;
  bool acceptedByView = false;
  bool dragFromHandle = false;
};

class PlaylistRootItem : public PlaylistItem {
 public:
  PlaylistRootItem(PlaylistComponent *list, t_object *client, t_object *view) : PlaylistItem(list, client, view, -1) {}
  bool mightContainSubItems() override { return true; }
  int getItemHeight() const override { return 0; }
};

class PlaylistItemComponent : public juce::Component {
 public:
  PlaylistItemComponent(PlaylistItem *item, PlaylistComponent *list, t_object *client, t_object *view, int index);
  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;

 private:
  void send(const char *msg, const juce::MouseEvent &e);
  PlaylistItem *item_;
  PlaylistComponent *list;
  t_object *client;
  t_object *view;
  int index;
  int lastWidth_ = 0;
};

class PlaylistComponent : public juce::Component, public juce::DragAndDropContainer {
 public:
  PlaylistComponent(t_object *view, t_draglist *draglist, t_object *client);
  ~PlaylistComponent() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  bool keyPressed(const juce::KeyPress &) override { return false; }
  void regenerateTree();
  void setItemHeight(double h);
  double getItemHeight() const { return itemHeight; }
  void setBackground(const t_jrgba &c) { background = c; }
  juce::TreeView &getTree() { return *tree_; }
  PlaylistRootItem &getRoot() { return *root_; }
  t_object *getView() const { return view; }

 private:
  std::unique_ptr<PlaylistRootItem> root_;
  std::unique_ptr<juce::TreeView> tree_;
  t_object *view;
  t_draglist *draglist;
  t_object *client;
  t_jrgba background{0, 0, 0, 0};
  t_jrgba element_{0, 0, 0, 0};
  double itemHeight = 30.0;
};

// Holds the list and the photo grid, both over its whole bounds.
class DoubleHolderComponent : public juce::Component {
 public:
  DoubleHolderComponent(juce::Component *first, juce::Component *second);
  ~DoubleHolderComponent() override;
  void resized() override;
  juce::Component *getFirst() const { return first; }
  juce::Component *getSecond() const { return second; }

 private:
  juce::Component *first;
  juce::Component *second;
};

extern "C" void draglist_initclass(void);
