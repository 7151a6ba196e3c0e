// "results": a one-column list whose every row, colour, preview, menu and
// drag is asked of a controller object through selectors made from the
// box's "prefix" ("results_count", "filtertab_getitem"). The box keeps no
// rows. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "zel/hashtab.h"
#include "zel/jbox.h"

class ResultsComponent;

struct t_results {
  t_jbox box;
  t_symbol *prefix;
  t_symbol *kind;
  t_symbol *controllername;
  char multiselect;
  t_object *controller;  // bound at creation, not owned
  juce::Component::SafePointer<ResultsComponent> *component;  // the latest view's
};

// The list model: every question goes to the controller.
class Results : public juce::ListBoxModel {
 public:
  Results(t_object *controller, t_results *box, ResultsComponent *component);
  ~Results() override;

  // The cached selector "<prefix>_<verb>", built on its verb's first use.
  t_symbol *selector(const char *verb);
  method controllerMethod(const char *verb);

  int getNumRows() override;
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
  void selectedRowsChanged(int lastRowSelected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
  void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;

  void paintRow(juce::Graphics &g, int row, int width, int height, bool selected, int previewWidth);
  // Shows the row's sub-menu when the press is within the mark; true when shown.
  bool checkSubmenu(int row, int x);
  void contextMenu(int row, juce::Point<int> screen);
  // The text form of a drag of the selected rows, empty without objects.
  juce::String dragDescription(const juce::SparseSet<int> &rows);
  long submenuCount(int row);

  bool quietSelection = false;
  int lastWidth = 0;
  t_object *controller;
  t_results *box;
  ResultsComponent *component;

 private:
  t_hashtab *selectors_;
};

class ResultsComponent : public juce::Component {
 public:
  ResultsComponent(t_object *controller, t_results *box);
  ~ResultsComponent() override;
  void resized() override;
  juce::ListBox &list() { return *listBox; }
  Results &model() { return *resultsModel_; }

 private:
  std::unique_ptr<Results> resultsModel_;
  std::unique_ptr<juce::ListBox> listBox;
};

class ResultsRowComponent : public juce::Component {
 public:
  ResultsRowComponent(t_object *controller, t_results *box, ResultsComponent *owner, Results *model,
                      juce::Component *preview);
  void setRow(int row, bool selected);
  int getRow() const { return row_; }
  juce::Component *getPreview() const { return preview_.get(); }
  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  t_object *controller;
  t_results *box;
  ResultsComponent *owner;
  Results *model_;
  std::unique_ptr<juce::Component> preview_;
  int row_ = -1;
  bool selected_ = false;
  bool dragStarted_ = false;
};

extern "C" void results_initclass(void);
