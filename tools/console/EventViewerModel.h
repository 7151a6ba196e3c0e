// What the console's list draws: the rows of a console model that pass the
// console's filters, measured at the current font so that the list knows
// how many text lines each needs, with their colours, badges and ages.
// The owner (the viewer box) answers the colours and hears the events.
// Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/console/postrow.h"
#include "tools/console/zelwindow.h"

namespace zel::console {

class EventViewerModel {
 public:
  virtual ~EventViewerModel() = default;
  virtual void getNumRows(int &count) = 0;
  virtual int getCachedNumRows() = 0;
  virtual void getDataForRow(int index, juce::String &deviceName, juce::String &name, juce::String &text) = 0;
  virtual void getBadgeForRow(int index, t_atom_long &badge) = 0;
  virtual int getLinesForRow(int index) = 0;
  virtual void getBackgroundRowColor(int index, juce::Colour &colour) = 0;
  virtual void getSelectedBackgroundRowColor(int index, juce::Colour &colour) = 0;
  virtual void getBackgroundColor(juce::Colour &colour) = 0;
  virtual void getTextRowColor(int index, juce::Colour &colour) = 0;
  virtual void getObjectTextColor(int index, bool hover, juce::Colour &colour) = 0;
  virtual void updateData() = 0;
  virtual juce::Font getFont() = 0;
  virtual void setFont(const juce::Font &font) = 0;
  virtual void setDestinationWidth(int width) = 0;
  virtual void selectionChanged() = 0;
  virtual void rowClicked(int index, const juce::MouseEvent &e) = 0;
  virtual void rowDoubleClicked(int index) = 0;
  virtual void mouseIsOverRow(int index) = 0;
  virtual void openFiles(const juce::StringArray &paths) = 0;
  virtual bool getShowTimes() = 0;
  virtual float getTimeStampWidth() = 0;
  virtual juce::String getTimeStampForRow(int index) = 0;
  virtual void recalculateLastRow() = 0;
};

// The measurement of one row at the current font.
struct PRCache {
  float titleWidth;  // badge, device name and name with their separators
  int32_t textWidth;  // the widest line of the text
};

class ZelWindowEventViewerModel : public EventViewerModel {
 public:
  ZelWindowEventViewerModel(t_zelwindow *consoleModel, t_object *owner);
  ~ZelWindowEventViewerModel() override;

  void getNumRows(int &count) override;
  int getCachedNumRows() override { return cachedRowCount; }
  void getDataForRow(int index, juce::String &deviceName, juce::String &name, juce::String &text) override;
  void getBadgeForRow(int index, t_atom_long &badge) override;
  int getLinesForRow(int index) override;
  void getBackgroundRowColor(int index, juce::Colour &colour) override;
  void getSelectedBackgroundRowColor(int index, juce::Colour &colour) override;
  void getBackgroundColor(juce::Colour &colour) override;
  void getTextRowColor(int index, juce::Colour &colour) override;
  void getObjectTextColor(int index, bool hover, juce::Colour &colour) override;
  void updateData() override;
  juce::Font getFont() override { return font; }
  void setFont(const juce::Font &newFont) override;
  void setDestinationWidth(int width) override;
  void selectionChanged() override;
  void rowClicked(int index, const juce::MouseEvent &e) override;
  void rowDoubleClicked(int index) override;
  void mouseIsOverRow(int index) override;
  void openFiles(const juce::StringArray &paths) override;
  bool getShowTimes() override { return showTimes; }
  float getTimeStampWidth() override { return timeStampWidth; }
  juce::String getTimeStampForRow(int index) override;
  void recalculateLastRow() override;

  // ---- for the viewer box and the console controller ----
  bool performFilter(Postrow *row);
  void setTextFilter(const juce::String &text);
  void add(Postrow *row);
  // The console-model rows from "examined" on that pass the filters.
  void addIncrementally();
  void checkForRegularExpression();
  void makeRow(Postrow *row, const PRCache &measurement);
  PRCache measure(Postrow *row);
  PRCache measureFixedWidth(Postrow *row, PRCache measurement);
  int calculateRowLines(Postrow *row, const PRCache &measurement);
  void fontChanged();
  Postrow *rowAt(int index) const;
  // The age text of a row posted at that logical time, now being "now".
  static juce::String ageText(double rowTime, double now);

  t_zelwindow *consoleModel;
  t_object *owner;
  std::vector<Postrow *> rows;
  std::vector<int32_t> lineCounts;
  std::unordered_map<const Postrow *, PRCache> measurements;
  std::unordered_map<t_symbol *, float> titleWidths;
  juce::Font font;
  bool fixedWidth = false;
  float emWidth = 0;
  int32_t examined = 0;
  juce::String textFilter;
  int32_t kindFilter = -1;
  std::vector<t_object *> patcherList;
  std::vector<t_symbol *> classList;
  std::vector<t_object *> objectList;
  std::vector<t_object *> deviceList;
  t_object *sidebarPatcher = nullptr;
  int32_t cachedRowCount = 0;
  int32_t destinationWidth = 0;
  t_object *regularExpression = nullptr;
  bool showTimes = false;
  float timeStampWidth = 0;

 private:
  bool textMatches(const char *text);
  void recountLines();
  // Drops the measurements of rows the console model no longer holds.
  void dropStaleMeasurements();
  void rebuild(bool dropStale);
  bool patternFailed_ = false;  // the pattern hit the match limits once
  bool filterIsAscii_ = true;
};

// " • ": what follows a device or object name in a row's title.
const juce::String &eventviewer_separator();

// A font of the family as the graphics layer resolves it (fontconfig's
// aliases), with its point height.
juce::Font eventviewer_font(const juce::String &family, float pointHeight);

}  // namespace zel::console
