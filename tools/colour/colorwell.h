// The colour well box "colorwell": a small colour sample, a disc or a
// recoloured preview picture, that opens the colour pop-up when clicked,
// hands its colour to the system colour panel through a colour proxy and
// reports every change of colour to its clients. It has no outlets. Each
// view draws it with one ColorWellComponent, which the view owns. Main
// thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "graphics/DrawableRemapper.h"
#include "zel/jbox.h"
#include "zel/style.h"

class ColorWellComponent;

namespace zel::colour {
struct t_colorproxy;
}

struct t_colorwell {
  t_jbox box;
  ColorWellComponent *component;  // the view's
  t_object *view;                 // the view the well is attached to
  t_symbol *colorattrname;        // also "label"
  zel::colour::t_colorproxy *proxy;  // owned
  t_atom_long popupoffset;
  t_symbol *preview;
  t_jrgba bgcolor;
  t_jrgba pickercolor;
  t_fillspec fill;
  t_symbol *dragrole;
  char draggable;
  char isfillattr;
  t_symbol *captiontext;
  t_object *caption;  // owned; null while no caption class is registered
  t_object *captionview;
  t_object *popup;  // owned
  t_symbol *stylemapname;
  double popupclosetime;  // milliseconds of the monotonic clock
  double popuprect[4];
  char enable;
  char dynamiccolor_enable;
  t_symbol *dynamiccolor;
  char dynamiccolor_on;
  char dynamiccolor_fillgradient;
  // A proxy the panel let go of: freed later, never from its own callback.
  zel::colour::t_colorproxy *retired;
};

class ColorWellComponent : public juce::Component {
 public:
  explicit ColorWellComponent(t_colorwell *owner);
  ~ColorWellComponent() override;

  void getPreview();
  void paint(juce::Graphics &g) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  juce::var getDragSourceDescription();
  void showColorPopup();

  // Sets the active flag; repaints only when it changed (and when asked).
  void setActive(bool on, bool repaintIfChanged = true);
  bool isActive() const { return active != 0; }

  t_fillspec fillcopy{};

 private:
  t_colorwell *owner;
  char active = 0;
  int mouseDownX = 0;
  juce::Drawable *previewDrawable = nullptr;  // the picture cache's
  std::unique_ptr<DrawableRemapper> remapper;
  juce::Colour background;
};

extern "C" {
/* Registers the box class "colorwell" once. */
void colorwell_initclass(void);
}
