// What the owners of classes (objects, operators, code-export objects) and
// of package contents (synth modules, video modules, host-edition devices)
// keep beyond the file owners' record.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/categories/owners_internal.h"

namespace zel::categories {

// One package of the objects owner: its subcategories (name -> tag).
struct ObjectPackage {
  t_symbol *name = nullptr;
  std::map<std::string, std::string> subcategories;
  std::vector<t_symbol *> sorted;
};

struct ClassOwnerState {
  char built = 0;
  // Objects owner.
  t_symbol *lastClass = nullptr;
  t_dictionary *tabs = nullptr;  // the built filter-tab dictionary
  std::vector<ObjectPackage> packages;
  t_object *panel = nullptr;
  t_object *dataTree = nullptr;  // the "jdtquery" box
  t_object *panelView = nullptr;
  t_symbol *selectedPackage = nullptr;
  t_symbol *selectedSubcategory = nullptr;
  // Operators and code export: the name space, the sorted class names, the
  // remembered search and category, the rows of the last "results".
  t_symbol *space = nullptr;
  std::vector<t_symbol *> classes;
  t_symbol *search = nullptr, *category = nullptr;
  std::vector<t_symbol *> rows;
  // Operators: the category keys of the last "filtertab".
  std::vector<t_symbol *> categoryKeys;
  // Code export: category -> its classes, and the sorted category names.
  std::map<t_symbol *, std::vector<t_symbol *>> categoryTable;
  bool hasCategoryTable = false;
  std::vector<t_symbol *> categories;
  // Packages: the folder (or tag) names seen, and the sorted tab names.
  std::set<std::string> tabSet;
  std::vector<t_symbol *> tabNames;
};

ClassOwnerState &classState(t_fileowner *x);

// The most category tabs the operator owners offer besides "All".
constexpr long kMostOperatorCategories = 99;

}  // namespace zel::categories
