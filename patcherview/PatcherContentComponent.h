// The component the viewport scrolls: it holds the canvas's layers, paints
// the background, device area and grid under them and the rubber band and
// drop highlight over them, and hands its mouse, key and tooltip events to
// the canvas.
#pragma once

#include <cmath>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/patcherview_neighbours_internal.h"
#include "uikit/ObjectComponent.h"

class PatcherComponent;

class PatcherContentComponent : public juce::Component, public juce::TooltipClient, public zel::uikit::ObjectComponent {
 public:
  explicit PatcherContentComponent(PatcherComponent &canvas);
  /** The canvas's patcher. */
  t_object *getShownObject() const override;

  // Every layer covers the whole content.
  void resized() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  void paintGridWithTiledImage(juce::Graphics &g);
  // Remakes the grid tile when its cell, lines flag or background changed.
  void makeGridBrushImageCurrent();
  std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;
  bool keyStateChanged(bool isKeyDown) override;
  juce::String getTooltip() override;

  // The tile as last made (invalid when there is none), for inspection.
  const juce::Image &getGridTile() const { return tile_; }
  double getCellWidth() const { return cellW_; }
  double getCellHeight() const { return cellH_; }
  double getResidueX() const { return residueX_; }
  double getResidueY() const { return residueY_; }

  // A colour attribute of the patcher; false when it cannot be read.
  static bool patcherColour(t_object *patcher, t_symbol *name, juce::Colour &out);
  // Half-way values round upward (16.5 -> 17, -16.5 -> -16).
  static int roundHalfUp(double v) { return (int)std::floor(v + 0.5); }

 private:
  juce::Colour editingBackground() const;
  // The rectangle the grid fills: the visible area (or the scroll target).
  juce::Rectangle<int> gridArea() const;

  PatcherComponent &canvas_;
  juce::Image tile_;
  double cellW_ = 0, cellH_ = 0;
  double residueX_ = 0, residueY_ = 0;
  juce::Colour tileBackground_ = juce::Colours::white;
  bool tileLines_ = false;
  bool tileOpaque_ = false;
  bool wantOpaqueTile_ = false;
};
