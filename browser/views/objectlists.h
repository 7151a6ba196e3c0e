// Lists of object classes in collapsible sections, one per category, drawn
// by the sectioned list box: "obc" (the hits of a filter over the object
// table, grouped by category), "querylist" (thirteen fixed categories
// filtered by a typed text) and "refbar" (the sections of one class's
// documentation, or any categorised list handed to it). Each row is an
// "obc_objectinfo". Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

#include "uikit/HierarchicalListBox.h"
#include "zel/jbox.h"

// One row: a class or documented name, its kind (the drag role) and its
// one-line description.
struct t_obcinfo {
  t_object ob;
  t_symbol *name;
  t_symbol *dragrole;     // the kind: "object", "attribute", "pfft_patcher", ...
  t_symbol *digest;       // null when none
  t_symbol *nspace;       // null when none
  t_symbol *displayname;  // null when none
  t_symbol *link;         // null when none
  t_object *info;         // the class information once looked up, not owned
  long mark;              // passed the last filter
};

t_obcinfo *obcinfo_new(t_symbol *name, t_symbol *kind, t_symbol *digest);

// ---- obc ----

struct ObcCategory {
  t_symbol *name;
  std::vector<t_obcinfo *> rows;  // the box's, kept in its row cache
  bool open = true;
  bool showsAll = true;
};

class ObjectsByCategoryComponent;

struct t_obc {
  t_jbox box;
  t_symbol *selectedname;
  double scrollpos;
  t_symbol *dragrole;
  std::vector<ObcCategory *> *categories;
  // Row objects by class name for the life of the box: a filter reuses them,
  // so a drag taken before a new filter still names live objects.
  std::vector<t_obcinfo *> *cache;
  bool filled;  // the view's list was filled once
  juce::Component::SafePointer<ObjectsByCategoryComponent> *component;
};

class ObjectsByCategory : public HierarchicalListBoxModel {
 public:
  explicit ObjectsByCategory(t_obc *box) : box_(box) {}
  int getNumSections() override;
  void *getSectionAtIndex(int index) override;
  bool isSectionOpen(void *s) override;
  void sectionSetOpen(void *s, bool open) override;
  bool sectionShowsAll(void *s) override;
  void sectionSetShowsAll(void *s, bool all) override;
  bool isSectionHeaderVisible(void *s) override;
  int getNumRowsForSection(void *s) override;
  juce::String getSectionHeaderName(void *s) override;
  int getSectionDefaultShowingItemCount(void *s) override;
  void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                      juce::String &detail) override;
  void sectionItemClicked(void *s, int row, const juce::MouseEvent &e) override;
  void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &e) override;
  void selectedRowsChangedInSection(void *s, int row) override;
  bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height, bool selected) override;
  bool paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool selected) override;
  int getRowHeight() override { return 22; }
  juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override;

  // The header's text, "name (n)" or "name (10 of n)".
  juce::String headerText(void *s);

 private:
  t_obc *box_;
};

class ObjectsByCategoryComponent : public juce::Component {
 public:
  explicit ObjectsByCategoryComponent(t_obc *box);
  ~ObjectsByCategoryComponent() override;
  void resized() override;
  HierarchicalListBox &list() { return *list_; }
  ObjectsByCategory &model() { return *model_; }

 private:
  std::unique_ptr<ObjectsByCategory> model_;
  std::unique_ptr<HierarchicalListBox> list_;
};

// ---- querylist ----

struct QueryCategory {
  t_symbol *name;
  std::vector<t_obcinfo *> items;  // process-wide, never freed
  std::vector<int> passing;        // indices of the items that passed the filter
  bool open = false;
  bool showsAll = false;
};

class QueryListComponent;

struct t_querylist {
  t_jbox box;
  t_symbol *selectedname;
  double scrollpos;
  char contains[64];
  char startswith[64];
  juce::Component::SafePointer<QueryListComponent> *component;
};

class QueryList : public HierarchicalListBoxModel {
 public:
  explicit QueryList(t_querylist *box) : box_(box) {}
  int getNumSections() override;
  void *getSectionAtIndex(int index) override;
  bool isSectionOpen(void *s) override;
  void sectionSetOpen(void *s, bool open) override;
  bool sectionShowsAll(void *s) override;
  void sectionSetShowsAll(void *s, bool all) override;
  bool isSectionHeaderVisible(void *s) override;
  int getNumRowsForSection(void *s) override;
  juce::String getSectionHeaderName(void *s) override;
  int getSectionDefaultShowingItemCount(void *s) override;
  void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                      juce::String &detail) override;
  void sectionItemClicked(void *s, int row, const juce::MouseEvent &e) override;
  void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &e) override;
  void selectedRowsChangedInSection(void *s, int row) override;
  bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height, bool selected) override;
  bool paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool selected) override;
  int getRowHeight() override { return 22; }
  juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override;

  t_obcinfo *item(void *s, int row);

 private:
  t_querylist *box_;
};

class QueryListComponent : public juce::Component {
 public:
  explicit QueryListComponent(t_querylist *box);
  ~QueryListComponent() override;
  void resized() override;
  HierarchicalListBox &list() { return *list_; }

 private:
  std::unique_ptr<QueryList> model_;
  std::unique_ptr<HierarchicalListBox> list_;
};

// The thirteen categories, in order; empty until the first box is made.
const std::vector<QueryCategory *> &querylistCategories();

// ---- refbar ----

struct RefSection {
  t_symbol *key;
  t_symbol *header;
  long visible = 0;
  std::vector<t_obcinfo *> items;  // owned
  std::vector<int> marked;         // indices of the marked items
  bool open = true;
  bool showsAll = false;
};

class refbarComponent;

struct t_refbar {
  t_jbox box;
  char contains[64];
  char prefix[64];
  t_symbol *selectedname;
  t_symbol *fontname;
  double scrollpos;
  t_symbol *objectname;
  t_symbol *classnamespace;
  t_atom selecteditem[2];
  std::vector<RefSection *> *sections;
  std::map<t_symbol *, RefSection *> *table;  // by section key, the later one kept
  // Items of replaced sections: kept to the box's end, since a drag taken
  // from them may still name them.
  std::vector<t_obcinfo *> *retired;
  juce::Component::SafePointer<refbarComponent> *component;
};

class refbar : public HierarchicalListBoxModel {
 public:
  explicit refbar(t_refbar *box) : box_(box) {}
  int getNumSections() override;
  void *getSectionAtIndex(int index) override;
  bool isSectionOpen(void *s) override;
  void sectionSetOpen(void *s, bool open) override;
  bool sectionShowsAll(void *s) override;
  void sectionSetShowsAll(void *s, bool all) override;
  bool isSectionHeaderVisible(void *s) override;
  int getNumRowsForSection(void *s) override;
  juce::String getSectionHeaderName(void *s) override;
  int getSectionDefaultShowingItemCount(void *s) override;
  juce::Font getSectionHeaderFont(void *s) override;
  void getSectionItem(void *s, int row, juce::Image &icon, juce::Image *second, juce::String &text,
                      juce::String &detail) override;
  void sectionItemDoubleClicked(void *s, int row, const juce::MouseEvent &e) override;
  void selectedRowsChangedInSection(void *s, int row) override;
  bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int width, int height, bool selected) override;
  bool paintSectionHeader(void *s, juce::Graphics &g, int width, int height, bool selected) override;
  juce::Colour getSectionHeaderBackgroundColour(void *s, bool selected) override;
  juce::Colour getSectionHeaderTextColour(void *s, bool selected) override;
  juce::Colour getSectionItemTextColour(void *s, int row, bool selected) override;
  int getRowHeight() override { return 24; }
  juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override;

  t_obcinfo *item(void *s, int row);

 private:
  t_refbar *box_;
};

class refbarComponent : public juce::Component {
 public:
  explicit refbarComponent(t_refbar *box);
  ~refbarComponent() override;
  void resized() override;
  HierarchicalListBox &list() { return *list_; }

 private:
  std::unique_ptr<refbar> model_;
  std::unique_ptr<HierarchicalListBox> list_;
};

extern "C" {
void obc_initclass(void);
void querylist_initclass(void);
void refbar_initclass(void);
}
