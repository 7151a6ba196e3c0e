// "photogrid": file-browser results as a scrolling grid of square
// thumbnails (pictures, snippets, SVG icons, video with live previews),
// loaded one result per main-queue pass. Items live in one program-wide
// cache keyed by folder and name, so a refreshed or another grid reuses a
// thumbnail already made; every item has exactly one owner (the cache, or
// for dropped files the grid) and is shown by at most one grid, which is
// told before the item moves away or dies. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/DrawableRemapper.h"
#include "zel/jbox.h"
#include "zel/qelem.h"

class PhotoGrid2Component;
class PhotoGrid2ContentComponent;

struct t_photogrid {
  t_jbox box;
  juce::Component::SafePointer<PhotoGrid2Component> *view;
  t_object *patcherview;
  t_object *controller;
  t_symbol *controllername;
  t_object *imagesupplier;
  t_jrgba bgcolor;
  t_jrgba imagebgcolor;
  t_symbol *kind;
  t_atom_long itemsize;
  char centeringmode;
  char scalingmode;
  char playpreview;
  char readpending;
  char multiselect;
  long resultcount;
  long nextresult;
  t_qelem *qelem;
};

// The largest base64 "image" text a snippet file may give a thumbnail.
constexpr size_t kSnippetImageTextLimit = 8 * 1024 * 1024;

class Photo2Component : public juce::Component, public juce::Timer {
 public:
  Photo2Component(t_photogrid *box, const juce::String &name, short path);
  ~Photo2Component() override;

  void paint(juce::Graphics &g) override;
  void timerCallback() override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

  // Paints the item as a drag shows it: no overlay, no selection frame.
  void paintPlain(juce::Graphics &g);
  bool overPlayButton(juce::Point<int> p) const;
  t_photogrid *boxOf() const;

  PhotoGrid2ContentComponent *content = nullptr;
  int index = 0;
  bool mouseIsDown = false, dragging = false;
  juce::String name;
  short path = 0;
  juce::Image thumbnail;
  int sourceWidth = 0, sourceHeight = 0;
  bool failed = false, isSvg = false, hover = false, previewStarted = false, playing = false;
  bool previewEnabled = false, overButton = false;
  float overlayAlpha = 0, overlayStep = 0;
  juce::Drawable *drawable = nullptr;  // the SVG cache's
  std::unique_ptr<DrawableRemapper> remapper;
  t_photogrid *madeFor;  // the box whose settings made the thumbnail

 private:
  void paintItem(juce::Graphics &g, bool plain);
  void drawSVG(juce::Graphics &g);
  void drawBogus(juce::Graphics &g);
  void drawTitle(juce::Graphics &g);
  void drawPlayPause(juce::Graphics &g);
};

// The program's one item cache. It owns what it holds; replacing or
// dropping an entry first takes the item out of the grid showing it.
class Photo2ComponentCache {
 public:
  static Photo2ComponentCache &get();
  // Destroys every cached item; at shut-down, before the toolkit goes.
  static void shutdown();
  Photo2Component *find(t_symbol *key) const;
  void store(t_symbol *key, std::unique_ptr<Photo2Component> item);
  size_t size() const { return items_.size(); }

 private:
  std::unordered_map<t_symbol *, std::unique_ptr<Photo2Component>> items_;
};

// The key of a file's item: its folder and name.
t_symbol *photogrid2_cachekey(short path, const char *name);

class PhotoGrid2ContentComponent : public juce::Component {
 public:
  explicit PhotoGrid2ContentComponent(t_photogrid *box);
  ~PhotoGrid2ContentComponent() override;

  void paint(juce::Graphics &g) override;
  void layout(int width);
  // Shows an item at the end (taking it from the grid that showed it).
  void append(Photo2Component *item);
  // Takes the item out of this grid; the ones after it move up.
  void forget(Photo2Component *item);
  void removeAll();
  void addOwned(std::unique_ptr<Photo2Component> item);

  juce::Image getImage(Photo2Component &item, int w, int h);
  juce::Image rescaleImagePreservingSquareness(const juce::Image &source, int w, int h) const;
  void selectItemsBasedOnModifierKeys(int index, juce::ModifierKeys mods);
  void flipItemSelection(int index);
  void selectItemInternal(int index);
  void setSelection(const std::vector<int> &indices);
  std::vector<int> selectedIndices() const;
  bool isSelected(int index) const { return selection.contains(index); }
  void playPreview(Photo2Component &item, bool play);
  juce::Image dragImage(Photo2Component &clicked, juce::Point<int> &offset);
  int cellSize() const;

  t_photogrid *box;
  t_object *patcherview = nullptr;
  int columns = 2;
  std::vector<Photo2Component *> items;
  juce::SparseSet<int> selection;
  int playingIndex = -1;
  int anchor = -1;
  char multiselect = 1;

 private:
  std::vector<std::unique_ptr<Photo2Component>> owned_;  // dropped files, not cached
};

class PhotoGrid2Component : public juce::Viewport, public juce::DragAndDropContainer {
 public:
  explicit PhotoGrid2Component(t_photogrid *box);
  void resized() override;
  void layout();
  PhotoGrid2ContentComponent &content() { return *gridContent_; }

 private:
  t_photogrid *box_;
  PhotoGrid2ContentComponent *gridContent_;  // owned by the viewport
};

extern "C" void photogrid2_initclass(void);
