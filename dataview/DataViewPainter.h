// The painting of a data view's table: row and section backgrounds, cells
// through the client's texts, colours and styles, custom-painted cells and
// icons, and the measures that follow from the cell font. It reads the
// component only through its public face. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dataview/jdataview_internal.h"

class DataViewComponent;

class DataViewPainter {
 public:
  explicit DataViewPainter(DataViewComponent &owner);

  // The cell font and the row height.
  juce::Font font() const { return font_; }
  void setFontName(t_symbol *name);
  // Back to the system font (a view made visible again starts from it).
  void resetFontName();
  void setFontSize(float size);
  void useCharHeight();
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }

  void paintBackground(juce::Graphics &g, int width, int height);
  juce::Colour rowColour(void *row, int listRow);
  void paintRowBackground(juce::Graphics &g, int listRow, int width, int height, bool selected);
  void paintCell(juce::Graphics &g, int listRow, int columnId, int width, int height);
  void paintSectionCell(juce::Graphics &g, t_jdv_section *s, t_atom_long row, t_jcolumn *c, int width, int height);
  void paintOverChildren(juce::Graphics &g, int width, int height);
  void customPaint(t_symbol *message, juce::Graphics &g, t_jdv_section *s, t_atom_long row, int columnId, int width,
                   int height, bool selected);
  void paintCellIcon(juce::Graphics &g, t_symbol *column, void *row, int width, int height);
  int drawTextInCell(juce::Graphics &g, const juce::Colour &colour, const char *text, double x, double width,
                     double height, long style, bool roomForInfoButton) const;

  void cellTextColour(t_jdv_section *s, t_atom_long row, int columnId, juce::Colour &out);
  long cellTextStyle(t_jdv_section *s, t_atom_long row, int columnId);
  double cellIndent(t_jdv_section *s, t_atom_long row, int columnId);
  float cellTextWidth(t_jdv_section *s, t_atom_long row, int columnId);
  int autoSizeWidth(t_jdv_section *s, int columnId);

 private:
  t_jdataview *view() const;
  void rebuildFont();
  void paintSectionHeader(juce::Graphics &g, t_jdv_section *s, int width, int height);
  void paintSectionRowBackground(juce::Graphics &g, t_jdv_section *s, t_atom_long row, int listRow, int width,
                                 int height, bool selected);

  DataViewComponent &owner_;
  juce::Font font_;
  t_symbol *fontName_ = nullptr;
  float fontSize_ = 14;
  bool sizeIsFontHeight_ = true;
  double rowHeight_ = 18;
};
