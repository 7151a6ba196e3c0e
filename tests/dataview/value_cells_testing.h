// The world of the colour and menu cell tests: a client whose rows hold a
// text, value atoms, a menu and a help text and which logs every value and
// notice it is sent; a colour well box and a colour pop-up that record what
// they are told and notify as the real ones do; a drag object with items;
// and font lists a test sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/dataview/dataview_testing.h"
#include "zel/jdrag.h"
#include "zel/style.h"

namespace zel::test::dataview {

struct ValueRow {
  std::string text;
  std::vector<t_atom> value;
  std::string help;
};

struct ValueClient {
  t_object ob;
  std::vector<std::string> *log;
  long type, flags;               // answer of the row component message
  t_symbol *menuColumn;           // a column whose cells are index menus
  std::vector<t_atom> *menu;      // "getcellmenu" items
  std::vector<char> *enabled;     // their flags (none when empty)
  long ticked;
  long claimedCount;              // when positive, the count "getcellmenu" claims
  std::vector<std::pair<std::string, std::string>> *captions;  // column name -> caption
};

// The records of the test well and pop-up, the last made of each.
struct ColourWellRecord {
  t_object *well = nullptr;
  t_object *popup = nullptr;
  long popupFlags = -1;
  std::vector<std::string> said;  // what the well and the pop-up were told
};
ColourWellRecord &colourRecord();
void registerColourTestClasses();
// The well tells its clients as the real one does.
void wellNotify(t_object *well, const char *message, void *data);

// The shared drag object carrying the objects (their "dragrole" gives each
// item's role), and its token.
juce::String dragOf(const std::vector<t_object *> &objects);
// Swatches have the role "color" unless one is given.
t_object *newSwatch(double r, double g, double b, double a, t_symbol *themeName = nullptr, long on = 0,
                    t_symbol *role = nullptr);
t_object *newNoColourObject();

// Font lists for the menu cell.
struct FontLists {
  std::vector<t_symbol *> recent, fixedRecent, favorites;
  std::vector<std::string> added;
};
void bindFontLists(FontLists *lists);

std::string atomsText(long n, const t_atom *a);

class ValueCells : public DataViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  ValueRow *addRow(const std::string &text);
  DataViewComponent *shownWith(long type, long flags, int width = 300);
  template <typename T>
  T *cellOf(DataViewComponent *c, int i) {
    return dynamic_cast<T *>(c->getSectionCellComponent(section(), col->id, i));
  }
  t_jdv_section *section();
  std::vector<std::string> said(std::initializer_list<const char *> prefixes) const;
  static void setAtoms(ValueRow *r, std::initializer_list<double> numbers);

  ValueClient *vc = nullptr;
  t_object *v = nullptr;
  t_jcolumn *col = nullptr;
  std::vector<std::unique_ptr<ValueRow>> valueRows;
  std::vector<std::string> clog;
  std::vector<t_atom> menu;
  std::vector<char> enabled;
  std::vector<std::pair<std::string, std::string>> captions;
};

}  // namespace zel::test::dataview
