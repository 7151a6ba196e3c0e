// "svgcolor": an SVG picture recoloured by state (global, mouse over, mouse
// down, on, off), the icon button of the program's own windows. Each view
// gets an SvgButtonComponent (owned by the view, looked up by the box).
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>

#include "graphics/DrawableRemapper.h"
#include "zel/jbox.h"

class SvgButtonComponent;

constexpr int kSvgRemapEntries = 8;
enum SvgRemapState { kRemapGlobal = 0, kRemapMouseOver, kRemapMouseDown, kRemapOn, kRemapOff, kRemapStates };

struct SvgRemapTable {
  int count;
  double source[kSvgRemapEntries][4];
  double target[kSvgRemapEntries][4];
};

struct t_svgcolor {
  t_jbox box;
  t_symbol *filename;
  t_symbol *dataname;
  t_atom_long dataindex;
  t_symbol *dragrole;
  char togglemode;
  char draggable;
  char freesize;
  char visible;
  t_atom_long bordersize;
  char drawcontentarea;
  double remapAttr[4];  // what reading the four "*_remap" attributes gives
  t_atom_long state;
  char pulsating;
  t_object *dictionary;  // retained
  SvgRemapTable tables[kRemapStates];
  std::unordered_map<t_object *, juce::Component::SafePointer<SvgButtonComponent>> *views;
};

class SvgButtonComponent : public juce::Component, public juce::Timer, public juce::TooltipClient {
 public:
  SvgButtonComponent(t_svgcolor *box, t_object *view, t_symbol *filename);
  ~SvgButtonComponent() override;

  void paint(juce::Graphics &g) override;
  void timerCallback() override;
  juce::String getTooltip() override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

  void setFile(t_symbol *name);
  void reload();
  void startPulsing(bool on);
  // Loads the remapper with the entries that apply now; the table chosen.
  int chooseRemaps();
  // The rectangle the picture is fitted into.
  juce::Rectangle<float> targetArea() const;

  bool toggleMode = false;
  bool onState = false;
  bool keepSquare = true;
  bool contentArea = false;
  float opacity = 1.0f;
  float opacityStep = 0.05f;

 private:
  friend struct SvgButtonsTesting;  // the test seam (svgcolor_testing.h)
  // The press and pointer state the chooser reads.
  bool pressed = false;
  bool over = false;
  t_svgcolor *box;
  t_object *view;
  t_symbol *file;
  juce::Drawable *drawable_ = nullptr;  // the SVG cache's
  std::unique_ptr<DrawableRemapper> remapper_;
  bool dragged_ = false;
  bool dragging_ = false;
};

extern "C" void svgcolor_initclass(void);
