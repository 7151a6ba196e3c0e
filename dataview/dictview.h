// "dict.view" (alias "dictionaryview"): a box showing a named dictionary as
// a read-only tree, one DictionaryViewComponent per patcher view (the view
// owns it). "dvwindow": keeps one dictionary and opens a window with a
// "dict.view" box showing it on a double click. Main thread, except that
// "dictionary" may arrive on the scheduler's thread: the swap is under the
// box's lock and the rebuild runs on the main thread (queue element).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/jbox.h"
#include "zel/jgraphics.h"
#include "zel/qelem.h"
#include "zel/systhread.h"

class DictionaryViewComponent;
class BranchItem;

struct t_dict_view {
  t_jbox box;
  // View -> its component; the views own the components, so a freed one
  // reads as null here.
  std::map<t_object *, juce::Component::SafePointer<DictionaryViewComponent>> *components;
  t_object *dictionary;  // retained, or null
  t_symbol *name;        // the empty symbol until a "dictionary"
  t_object *attached;    // the dictionary the box listens to, or null
  t_systhread_mutex lock;
  t_qelem *refresh;
  t_jrgba bgcolor;
  t_jrgba stripecolor;
  t_jrgba textcolor;
};

struct t_dvwindow {
  t_object ob;
  t_object *patcher;     // the window's, or null
  t_object *view;        // its first view, or null
  t_object *box;         // the "dict.view" box in it
  t_dictionary *dictionary;  // owned
};

class DictionaryViewComponent : public juce::Component {
 public:
  explicit DictionaryViewComponent(t_dict_view *box);
  ~DictionaryViewComponent() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void regenerateTree();
  // Level: branches of depth 1..level open, deeper ones closed.
  void expandToLevel(int level);
  void expandKey(const juce::StringArray &keys, bool open, bool path);

  juce::TreeView &getTree() { return *tree_; }
  BranchItem &getRoot() { return *root_; }
  t_dict_view *getBox() const { return box; }
  // The box is being freed: the component shows nothing more of it.
  void forgetBox() { box = nullptr; }
  juce::Colour boxColour(const char *attr) const;

 private:
  void addDictionaryToItem(t_dictionary *d, juce::TreeViewItem *parent, std::vector<t_object *> &path);
  void addAtomArrayToItem(t_atomarray *a, const juce::String &key, juce::TreeViewItem *parent,
                          std::vector<t_object *> &path);

  t_dict_view *box;
  std::unique_ptr<juce::TreeView> tree_;
  std::unique_ptr<BranchItem> root_;
};

class LeafItem : public juce::TreeViewItem {
 public:
  LeafItem(const juce::String &key, const t_atom &value);
  ~LeafItem() override;
  bool mightContainSubItems() override { return false; }
  juce::String getUniqueName() const override { return key; }
  int getItemWidth() const override { return -1; }
  int getItemHeight() const override { return 20; }
  bool canBeSelected() const override { return true; }
  void paintItem(juce::Graphics &g, int width, int height) override;
  // The key and value as painted: "key: " and the value text.
  juce::String keyText() const;
  juce::String valueText() const;

 private:
  juce::String key;
  t_atom value;
};

class BranchItem : public juce::TreeViewItem {
 public:
  BranchItem(const juce::String &name, long count);
  bool mightContainSubItems() override { return true; }
  int getItemWidth() const override { return -1; }
  int getItemHeight() const override { return 20; }
  bool canBeSelected() const override { return true; }
  void paintItem(juce::Graphics &g, int width, int height) override;
  void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour background,
                            bool isMouseOver) override;
  void itemClicked(const juce::MouseEvent &e) override;
  juce::String getUniqueName() const override { return name; }
  const juce::String &getName() const { return name; }
  void expandToLevel(int level);
  bool expandKey(const juce::StringArray &keys, int position, bool open, bool path);

 private:
  juce::String name;
};

// An item's depth: its ancestors, the hidden root counted.
int dictview_depth(const juce::TreeViewItem *item);
// The component of the box in a view, or null.
DictionaryViewComponent *dictview_component(t_object *box, t_object *view);

extern "C" {
// Registers "dict.view" (with "dictionaryview") and "dvwindow".
void dictionaryview_initclass(void);
void demowindow_initclass(void);
}
