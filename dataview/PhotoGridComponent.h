// The drag list's grid of square pictures: a viewport over a content that
// holds one PhotoComponent per media item of the drag list's client. Cells
// are about 80 pixels, one item at a time is selected, pictures come from
// the items' files, and a client may paint items and take their mouse
// events itself. A picture is read at the item's first paint, scaled down
// to its cell and dropped, so only pictures shown are ever read and only
// one full-size picture is held at a time. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PhotoGridContentComponent;

class PhotoComponent : public juce::Component, private juce::Timer {
 public:
  PhotoComponent(PhotoGridContentComponent &content, int index, const juce::String &name, short path);
  ~PhotoComponent() override;

  void paint(juce::Graphics &g) override;
  // As painted, optionally without the selection frame (the drag image).
  void paintItem(juce::Graphics &g, bool withFrame);

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;

  int getIndex() const { return index; }
  const juce::String &getItemName() const { return name; }
  short getItemPath() const { return path; }
  bool hasThumbnail() const { return thumbnail.isValid(); }
  unsigned getPictureWidth() const { return pictureWidth; }
  unsigned getPictureHeight() const { return pictureHeight; }
  double getPaintedWidth() const { return paintedWidth; }
  bool isDragging() const { return dragging != 0; }

  // The name's tooltip, shown after the mouse rested on the item; null
  // while none shows.
  void showTooltip();
  juce::Component *getTooltip() const { return tip.get(); }
  // Centred under the item, its top half its height below the item's
  // bottom edge, within the area and no larger than it.
  static juce::Rectangle<int> placeTooltip(juce::Rectangle<int> item, juce::Point<int> size,
                                           juce::Rectangle<int> area);

 private:
  void timerCallback() override;
  void send(const char *message, const juce::MouseEvent &e);
  void readPicture();
  void hideTooltip();

  PhotoGridContentComponent &content;
  t_object *client;
  int index;
  char mouseIsDown = 0, dragging = 0;
  juce::String name;
  short path;
  bool pictureRead = false;
  juce::Image thumbnail;
  unsigned pictureWidth = 0, pictureHeight = 0;
  double paintedWidth = 0;
  std::unique_ptr<juce::Component> tip;
};

class PhotoGridContentComponent : public juce::Component {
 public:
  PhotoGridContentComponent(t_object *box, t_object *client, t_object *view);
  ~PhotoGridContentComponent() override;

  void paint(juce::Graphics &g) override;
  void resized() override;

  void addItem(const juce::String &name, short path);
  void removeAll();
  // Sets the columns and the height for a width; places the items.
  void layout(int width);

  int getNumItems() const { return (int)items.size(); }
  PhotoComponent *getItem(int i) const { return i >= 0 && i < getNumItems() ? items[(size_t)i].get() : nullptr; }
  int getColumns() const { return columns; }
  int getSelectedIndex() const { return selected; }
  void select(int index);

  t_object *const box;
  t_object *const client;
  t_object *const view;

 private:
  int columns = 2;
  std::vector<std::unique_ptr<PhotoComponent>> items;
  int selected = -1;
};

class PhotoGridComponent : public juce::Viewport {
 public:
  PhotoGridComponent(t_object *box, t_object *client, t_object *view);
  ~PhotoGridComponent() override;

  void resized() override;
  // The client's items again, each once.
  void regenerateContent();
  PhotoGridContentComponent &getContent() { return *content; }

  void mouseDown(const juce::MouseEvent &) override {}
  void mouseUp(const juce::MouseEvent &) override {}
  void mouseDrag(const juce::MouseEvent &) override {}

 private:
  t_object *box, *client, *view;
  PhotoGridContentComponent *content;  // the viewport owns it
};
