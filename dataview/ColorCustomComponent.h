// The colour cell of a data view's table: a capsule swatch of the cell's
// colour, fill or theme colour, the colour pop-up over a hidden colour well,
// and colour swatches dragged out and dropped in. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "dataview/DataTableComponent.h"
#include "zel/geometry.h"
#include "zel/style.h"

struct _jdrag;

class ColorCustomComponent;

// The hidden object that hears the well and the pop-up for one cell.
struct t_colorcomponentproxy {
  t_object ob;
  ColorCustomComponent *cell;
  uint32_t hidTime;  // when the cell's pop-up last hid, 0 before
  char inTransaction;
  char popupFreed;
};

class ColorCustomComponent : public DataTableComponent, public juce::DragAndDropTarget {
 public:
  ColorCustomComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~ColorCustomComponent() override;

  void setState() override;
  bool returnKeyPressed() override;
  void ownerClosing(bool) override;

  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;

  bool isInterestedInDragSource(const SourceDetails &) override;
  void itemDragEnter(const SourceDetails &) override;
  void itemDragExit(const SourceDetails &) override;
  void itemDropped(const SourceDetails &) override;

  void handleColorChange(const t_jrgba &colour, bool themeOn, t_symbol *themeName);
  void handleGradientColorChange(const t_fillspec &fill, bool inWellTransaction);
  void handleDynamicColorChangeNotification(t_symbol *themeName);
  void handleDynamicColorValue(const t_atom *atoms);
  void popUpColourSelector();
  juce::Image createColorBox() const;

  // Told by the proxy.
  void wellBeganTransaction();
  void wellEndedTransaction();
  void popupHiding();
  void popupFreed();
  void clickInScreen();

  /** The swatch's area in the cell. */
  juce::Rectangle<float> swatchArea() const;
  juce::Colour shownColour() const;

  int getKind() const { return kind_; }
  bool isGradient() const { return gradient_; }
  bool isPopupOpen() const { return popupOpen_; }
  bool isDragHovering() const { return dragHover_; }
  t_object *getWell() const { return well_; }
  t_object *getPopup() const { return popup_; }
  t_colorcomponentproxy *getProxy() const { return proxy_; }
  const t_jrgba &getColour() const { return colour_; }
  t_symbol *getThemeName() const { return themeName_; }
  bool isThemeOn() const { return themeOn_; }

 private:
  void readValue();
  void updateWell(const t_atom *value, long count);
  void sendBegin();
  void sendEnd();
  void freePopup();
  void freeWell();
  void forgetPopupAndScreen();
  bool acceptsDrag(const juce::String &description, _jdrag **drag) const;

  t_jrgba colour_{1, 1, 1, 1};
  t_jrgba themeColour_{0, 0, 0, 1};
  int kind_ = 0;
  t_symbol *themeName_;
  t_symbol *humanName_ = nullptr;
  bool themeOn_ = false;
  bool gradient_ = false;
  t_fillspec fill_{};
  bool themeGradientFill_ = false;
  bool inChange_ = false, popupOpen_ = false, dragHover_ = false, dragStarted_ = false;
  // The well lives in a patcher of its own, which no window shows and no
  // document saves.
  t_object *wellPatcher_ = nullptr;
  t_object *well_ = nullptr;
  t_object *popup_ = nullptr;
  t_colorcomponentproxy *proxy_ = nullptr;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorCustomComponent)
};
