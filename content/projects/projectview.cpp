// See projectview.h.
#include "content/projects/projectview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zel/filekind.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/jgraphics_surface.h"
#include "zel/jmenu.h"
#include "zel/preferences.h"
#include "zel/projects.h"
#include "zel/stringutils.h"

namespace {

using zel::asMethod;

// Set as the last step of projectview_initclass, so a non-null value means the methods and
// attributes are all in place.
t_class *g_class = nullptr;
// One height for the item rows of all boxes, changed by the "size" message and rounded where a row
// reports its height.
double g_itemHeight = 24;
// The live components. A box remembers just the newest one made for it, so projectviewFree walks
// this set to reach the others that still point at the box.
std::set<ProjectViewComponent *> g_views;

juce::Colour colourNamed(const char *name) {
  juce::Colour c;
  jcolor_getjucecolor(gensym(name), c);
  return c;
}

juce::Font systemFont(float size, bool bold, bool slanted) {
  t_symbol *name = preferences_getsystemfontname_style(bold ? 1 : 0, slanted ? 1 : 0);
  int style = (bold ? juce::Font::bold : 0) | (slanted ? juce::Font::italic : 0);
  return name && name->s_name[0] ? juce::Font(name->s_name, size, style) : juce::Font(size, style);
}

// A kind without an icon falls back to the icon of "file"; when that is missing too, the image is
// invalid and paintItem draws none. The surface belongs to this function and is destroyed once the
// image has been taken from it.
juce::Image iconOf(t_symbol *kind) {
  auto *surface = static_cast<t_jsurface *>(filekind_nametoicon(kind));
  if (!surface) surface = static_cast<t_jsurface *>(filekind_nametoicon(gensym("file")));
  if (!surface) return {};
  juce::Image image = jgraphics_image_from_surface(surface);
  jgraphics_surface_destroy(surface);
  return image;
}

// Drops white space and lowers case, so that filter and name compare in one form: "My Patch"
// becomes "mypatch", and the filter "Y p" becomes "yp", which is found in it. Null gives an empty
// pattern.
std::string pattern(const char *text) {
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return out;
}

// Both sides must have gone through pattern(): the caller does it once for the filter, this does
// it for the name. An empty filter passes everything, a null name counts as empty.
bool passes(const std::string &pat, t_symbol *name) {
  return pat.empty() || pattern(name ? name->s_name : "").find(pat) != std::string::npos;
}

// Neither symbol may be null.
bool caselessLess(t_symbol *a, t_symbol *b) { return juce::String(a->s_name).compareIgnoreCase(b->s_name) < 0; }

// Sends a question to the project with up to five untyped arguments; integers have to go through
// arg(). Without a project the answer is -1, which callers that compare with 0 take as failure.
t_atom_long ask(t_object *project, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr,
                void *d = nullptr, void *e = nullptr) {
  if (!project) return -1;
  return reinterpret_cast<t_atom_long>(object_method(project, gensym(selector), a, b, c, d, e));
}

void *arg(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

// Rows counted over the whole tree, for the stripes.
int rowIndexOf(juce::TreeViewItem &item) { return item.getRowNumberInTree(); }

bool isPopup(const juce::MouseEvent &e) { return e.mods.isPopupMenu(); }

// The drag description of the item, or empty.
juce::var dragOf(ProjectViewComponent &owner, const void *category, t_symbol *item) {
  // The drag's source is the box, not the row, so the role and name of the dragged item are stored
  // on the box before the drag is made. They stay there until the next drag or "setname" replaces
  // them.
  if (!owner.box || !item) return {};
  t_symbol *name = nullptr, *role = nullptr;
  // Without a project ask() gives -1, which is not zero; the test of name is what ends the
  // function in that case.
  if (!ask(owner.project, "getdragdescription", const_cast<void *>(category), item, &name, &role) || !name)
    return {};
  object_attr_setsym(&owner.box->box.ob, ps_dragrole, role ? role : ps_);
  owner.box->name = name;
  _jdrag *drag = jdrag_new();
  jdrag_addsource(drag, &owner.box->box.ob, 0);
  return juce::String(jdrag_tostring(drag));
}

// Turns the paths into symbol atoms for the project. The result points into the caller's vector,
// which must outlive the question it is passed to and must not be resized meanwhile.
t_atom *fileAtoms(const juce::StringArray &files, std::vector<t_atom> &atoms) {
  atoms.assign(static_cast<size_t>(files.size()), t_atom{});
  for (int i = 0; i < files.size(); ++i) {
    const std::string text = files[i].toStdString();
    char *conformed = nullptr;
    // Plain ASCII paths are used as they are. Others are conformed first, and if that fails the
    // raw path is used instead. The conformed block is ours to free once its symbol exists.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    if (!ascii && zelstring_conform(text.c_str(), text.size(), &conformed, nullptr) && conformed) {
      atom_setsym(&atoms[static_cast<size_t>(i)], gensym(conformed));
      sysmem_freeptr(conformed);
    } else {
      atom_setsym(&atoms[static_cast<size_t>(i)], gensym(text.c_str()));
    }
  }
  return atoms.data();
}

}  // namespace

double projectview_itemheight() { return g_itemHeight; }

// ---- the tree view

ProjectViewTreeView::ProjectViewTreeView(ProjectViewComponent &o, t_object *pv) : patcherview(pv), owner(o) {
  // No indentation from the tree: the rows place their icons, arrows and text at fixed x positions
  // themselves, so an indent here would shift them all a second time.
  setIndentSize(0);
  setDefaultOpenness(true);
  // The root is never drawn; it exists to hold the category headers and to take files dropped
  // outside them.
  setRootItemVisible(false);
  setMultiSelectEnabled(false);
  setColour(juce::TreeView::selectedItemBackgroundColourId, colourNamed("inspector_selectedrow"));
}

void ProjectViewTreeView::mouseDown(const juce::MouseEvent &e) {
  // Only clicks on the empty part of the tree arrive here.
  if (!isPopup(e) || !patcherview) return;
  if (_jmenu *menu = jmenu_lookup(gensym("addprojectitem"))) {
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    object_method(patcherview, ps_popupmenu, menu, arg(at.x), arg(at.y));
  }
}

// ---- category rows

ProjectCategoryHeaderItem::ProjectCategoryHeaderItem(ProjectViewComponent &o, const void *c, bool r)
    : category(c), isRoot(r), owner(o) {
  setLinesDrawnForSubItems(false);
}

// The category pointer serves as the name, which tells headers apart even when their titles are
// equal. It means nothing beyond the life of the category, so it should not be stored.
juce::String ProjectCategoryHeaderItem::getUniqueName() const {
  return juce::String::toHexString(reinterpret_cast<juce::pointer_sized_int>(category));
}

void ProjectCategoryHeaderItem::paintItem(juce::Graphics &g, int width, int height) {
  if (width <= 0 || height <= 0) return;
  g.setColour(colourNamed("inspector_header_background"));
  g.fillRect(0, 0, width, height);
  g.setColour(colourNamed("inspector_headerline"));
  g.fillRect(0, 0, width, 1);
  if (isRoot) return;
  t_symbol *title = nullptr;
  ask(owner.project, "getcategoryheadername", const_cast<void *>(category), &title);
  if (!title || !title->s_name[0]) return;
  g.setColour(colourNamed("zelwindow_posttext"));
  g.setFont(systemFont(15, true, false));
  // Text starts at 29 to clear the open/close triangle, which reaches x 18 at most. One pixel of
  // height is left out at the bottom.
  g.drawText(juce::String::fromUTF8(title->s_name), 29, 0, width - 29, height - 1, juce::Justification::centredLeft,
             true);
}

void ProjectCategoryHeaderItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area,
                                                     juce::Colour, bool) {
  g.setColour(colourNamed("inspector_header_background"));
  g.fillRect(area);
  // The vertical middle of the row. The triangle points down from c - 4 to c + 4 when open, and
  // right from x 10 to x 17 when closed.
  const float c = getItemHeight() / 2.0f;
  juce::Path p;
  if (isOpen())
    p.addTriangle(9, c - 4, 13.5f, c + 4, 18, c - 4);
  else
    p.addTriangle(10, c - 4.5f, 17, c, 10, c + 4.5f);
  g.setColour(juce::Colours::white);
  g.fillPath(p);
}

void ProjectCategoryHeaderItem::itemClicked(const juce::MouseEvent &e) {
  if (isPopup(e)) {
    t_object *pv = owner.patcherview;
    _jmenu *menu = jmenu_lookup(gensym("addprojectitem"));
    if (!pv || !menu) return;
    const juce::Point<int> at = e.getScreenPosition();
    object_method(pv, ps_popupmenu, menu, arg(at.x), arg(at.y));
    return;
  }
  // The left 24 pixels hold the triangle. A click there toggles the header and is still reported
  // to the project like a click elsewhere on the row.
  if (e.x < 24) setOpen(!isOpen());
  if (!isRoot) ask(owner.project, "headeritemclicked", const_cast<void *>(category));
}

void ProjectCategoryHeaderItem::itemSelectionChanged(bool selected) {
  if (selected && !isRoot) ask(owner.project, "headeritemselected", const_cast<void *>(category));
}

// The project's first item, taken in the project's own order, so neither the filter nor the
// sorting of the view affects it. The atoms are a block the caller frees, even when the question
// failed.
t_symbol *ProjectCategoryHeaderItem::firstItem() const {
  long n = 0;
  t_atom *atoms = nullptr;
  t_symbol *first = nullptr;
  if (ask(owner.project, "getitemsforcategory", const_cast<void *>(category), &n, &atoms) == 0 && n > 0)
    first = atom_getsym(atoms);
  if (atoms) sysmem_freeptr(atoms);
  return first;
}

// The row now at the insertion point, or null when there is none: with three rows, index 3 (a drop
// below the last) gives null, and the project then gets no item to go by.
t_symbol *ProjectCategoryHeaderItem::itemAt(int insertIndex) const {
  if (insertIndex < 0 || insertIndex >= getNumSubItems()) return nullptr;
  auto *row = dynamic_cast<ProjectItem *>(getSubItem(insertIndex));
  return row ? row->item : nullptr;
}

// Dragging a header drags the first item of its category; an empty category cannot be dragged.
juce::var ProjectCategoryHeaderItem::getDragSourceDescription() {
  if (isRoot) return {};
  t_symbol *first = firstItem();
  return first ? dragOf(owner, category, first) : juce::var();
}

// No insertion index is known while hovering, so the category's first item stands in for the
// target. The drop itself names the row found by itemAt().
bool ProjectCategoryHeaderItem::isInterestedInFileDrag(const juce::StringArray &files) {
  if (isRoot) return true;
  std::vector<t_atom> atoms;
  t_atom *a = fileAtoms(files, atoms);
  return ask(owner.project, "candropfiles", const_cast<void *>(category), firstItem(), arg(files.size()), a) != 0;
}

void ProjectCategoryHeaderItem::filesDropped(const juce::StringArray &files, int insertIndex) {
  std::vector<t_atom> atoms;
  t_atom *a = fileAtoms(files, atoms);
  const long done = isRoot ? ask(owner.project, "dropfiles", nullptr, nullptr, arg(files.size()), a)
                           : ask(owner.project, "dropfiles", const_cast<void *>(category), itemAt(insertIndex),
                                 arg(files.size()), a);
  // The rebuild deletes the headers and rows, this header included, so it has to stay the last
  // thing done here. The same holds in itemDropped().
  if (done) owner.rebuild();
}

bool ProjectCategoryHeaderItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &d) {
  if (isRoot) return false;
  // The description is the text form dragOf() produced; a drag whose text cannot be read back as a
  // jdrag is declined.
  _jdrag *drag = jdrag_fromstring(d.description.toString().toRawUTF8());
  if (!drag) return false;
  return ask(owner.project, "item_acceptsdrag", const_cast<void *>(category), firstItem(), drag) != 0;
}

void ProjectCategoryHeaderItem::itemDropped(const juce::DragAndDropTarget::SourceDetails &d, int insertIndex) {
  if (isRoot) return;
  _jdrag *drag = jdrag_fromstring(d.description.toString().toRawUTF8());
  if (!drag) return;
  if (ask(owner.project, "item_dragdrop", const_cast<void *>(category), itemAt(insertIndex), drag)) owner.rebuild();
}

// ---- item rows

ProjectItem::ProjectItem(ProjectViewComponent &o, const void *c, t_symbol *i) : category(c), item(i), owner(o) {}

juce::String ProjectItem::getUniqueName() const { return juce::String::fromUTF8(item->s_name); }

int ProjectItem::getItemHeight() const { return static_cast<int>(std::lround(g_itemHeight)); }

// Nothing about the item is cached in the row: name, kind and flags are asked for at each paint.
// When the project no longer answers, or gives an empty name, the row stays blank.
void ProjectItem::paintItem(juce::Graphics &g, int width, int height) {
  char name[MAX_PATH_CHARS] = "";
  t_symbol *kind = nullptr;
  long flags = 0;
  if (ask(owner.project, "getitemincategory", const_cast<void *>(category), item, name, &kind, &flags) != 0 || !name[0])
    return;
  if (!kind || !kind->s_name[0]) kind = gensym("file");
  juce::TreeView *tree = getOwnerView();
  // A selected row is drawn at full strength while the tree has the keyboard focus and at half
  // strength otherwise.
  const bool focused = tree && tree->hasKeyboardFocus(true);
  g.setColour(colourNamed(rowIndexOf(*this) % 2 ? "refbar_stripe2" : "inspector_background"));
  g.fillRect(0, 0, width, height);
  if (isSelected()) {
    g.setColour(colourNamed("inspector_selectedrow").withMultipliedAlpha(focused ? 1.0f : 0.5f));
    g.fillRect(0, 0, width, height);
  }
  // The flags steer the look: 1 bold, 2 explicit item, 4 upright instead of slanted, 8 error
  // colour, 16 warning colour, 32 a red frame. For example 3 is an explicit item in bold slanted
  // text.
  if (flags & 32) {
    g.setColour(juce::Colour(0xff8b0000));
    g.drawRect(0, 0, width, height, 2);
  }
  const char viewmode = static_cast<char>(object_attr_getchar(owner.project, ps_viewmode));
  const bool explicitItem = flags & 2;
  const juce::Image icon = iconOf(kind);
  const float opacity = explicitItem ? 1.0f : 0.7f;
  if (icon.isValid()) {
    g.setOpacity(opacity);
    // In the tree form, implicit items sit 10 pixels further right than explicit ones (icon 36
    // against 26, text 58 against 48). This replaces the tree's own indentation. In the flat form
    // all rows use the smaller offsets.
    g.drawImageAt(icon, viewmode || explicitItem ? 26 : 36, 4);
  }
  juce::Colour text = colourNamed("zelwindow_posttext");
  if (flags & 8) text = colourNamed("zelwindow_errortext");
  // Tested after the error flag, so a row with both 8 and 16 set shows the warning colour.
  if (flags & 16) text = colourNamed("zelwindow_warningtext");
  g.setColour(text.withMultipliedAlpha(opacity));
  g.setFont(systemFont(13, flags & 1, !(flags & 4)));
  const int x = explicitItem || viewmode ? 48 : 58;
  g.drawText(juce::String::fromUTF8(name), x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void ProjectItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour, bool) {
  // The flat form has no sub rows to open, and a row without any gets no arrow.
  if (object_attr_getchar(owner.project, ps_viewmode) || getNumSubItems() == 0) return;
  if (isSelected())
    g.setColour(colourNamed("inspector_selectedrow"));
  else
    g.setColour(colourNamed(rowIndexOf(*this) % 2 ? "refbar_stripe2" : "inspector_background"));
  g.fillRect(area);
  const float c = getItemHeight() / 2.0f;
  juce::Path p;
  if (isOpen()) {
    p.startNewSubPath(10.5f, c - 2);
    p.lineTo(13.5f, c + 2);
    p.lineTo(16.5f, c - 2);
  } else {
    p.startNewSubPath(11, c - 2.5f);
    p.lineTo(16, c);
    p.lineTo(11, c + 2.5f);
  }
  p.closeSubPath();
  g.setColour(juce::Colours::white);
  g.strokePath(p, juce::PathStrokeType(1.0f));
}

void ProjectItem::itemClicked(const juce::MouseEvent &e) {
  // Repaints all rows, not just this one: how a selected row looks depends on the focus, which a
  // click can move.
  if (juce::TreeView *tree = getOwnerView()) tree->repaint();
  if (isPopup(e)) {
    long n = 0;
    t_symbol **names = nullptr;
    // The project hands over a block of menu entries that has to be freed here, whether or not the
    // menu was shown. A negative choice means nothing was picked and is not reported.
    ask(owner.project, "getcontextualmenu", const_cast<void *>(category), item, &n, &names);
    if (n > 0 && names && owner.patcherview) {
      const juce::Point<int> at = e.getScreenPosition();
      const long chosen = jmenu_proxy_popup(n, names, owner.patcherview, at.x, at.y);
      if (chosen >= 0) ask(owner.project, "contextualmenuresult", const_cast<void *>(category), item, arg(chosen));
    }
    if (names) sysmem_freeptr(names);
    return;
  }
  // As with headers, a click in the arrow's 24 pixels toggles the row and still counts as a click
  // on the item.
  if (e.x < 24) setOpen(!isOpen());
  ask(owner.project, "categoryitemclicked", const_cast<void *>(category), item, nullptr);
}

void ProjectItem::itemDoubleClicked(const juce::MouseEvent &) {
  ask(owner.project, "categoryitemdoubleclicked", const_cast<void *>(category), item);
}

void ProjectItem::itemSelectionChanged(bool selected) {
  if (selected)
    ask(owner.project, "categoryitemselected", const_cast<void *>(category), item);
  else
    ask(owner.project, "categoryitemselected", nullptr, nullptr);
}

juce::String ProjectItem::getTooltip() {
  const char *text = nullptr;
  ask(owner.project, "getitempathname", const_cast<void *>(category), item, &text);
  // The answer lives in a buffer the next question overwrites.
  return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::var ProjectItem::getDragSourceDescription() { return dragOf(owner, category, item); }

// ---- the component

ProjectViewComponent::ProjectViewComponent(t_projectview *b, t_object *pv, t_object *p)
    : box(b), patcherview(pv), project(p) {
  root = std::make_unique<ProjectCategoryHeaderItem>(*this, nullptr, true);
  treeView = std::make_unique<ProjectViewTreeView>(*this, pv);
  treeView->setRootItem(root.get());
  addAndMakeVisible(*treeView);
  // The component leaves the keyboard focus to the tree inside it.
  setWantsKeyboardFocus(false);
  g_views.insert(this);
  rebuild();
}

// The box is told only if it still points here, since a newer view may have replaced this
// component. The tree has to let go of the root before the root is destroyed, or it would keep a
// dangling pointer.
ProjectViewComponent::~ProjectViewComponent() {
  g_views.erase(this);
  if (box && box->component == this) {
    box->component = nullptr;
    box->root = nullptr;
  }
  treeView->setRootItem(nullptr);
  treeView.reset();
  root.reset();
}

void ProjectViewComponent::resized() { treeView->setBounds(getLocalBounds()); }

void ProjectViewComponent::paint(juce::Graphics &g) {
  // The large plus is the sign of an empty list, which includes a filter that matches nothing. It
  // is left out when the box is less than 21 pixels high.
  if (root->getNumSubItems() > 0 || getHeight() < 21) return;
  g.setColour(colourNamed("toolbar_enabled_off"));
  g.setFont(systemFont(96, true, false));
  g.drawText("+", 4, 0, getWidth() - 4, getHeight(), juce::Justification::centred, false);
}

bool ProjectViewComponent::keyPressed(const juce::KeyPress &key) {
  if (key.getKeyCode() != juce::KeyPress::deleteKey && key.getKeyCode() != juce::KeyPress::backspaceKey) return false;
  if (ProjectItem *row = selectedItemRow()) {
    // Both values are copied out first, because a rebuild during "deleteitem" would delete the
    // row. Deselecting beforehand also keeps a rebuild from caching the item that is about to go.
    const void *category = row->category;
    t_symbol *item = row->item;
    row->setSelected(false, true);
    ask(project, "deleteitem", const_cast<void *>(category), item);
  }
  // The key is reported as unused even after a deletion, so it travels on to other handlers.
  return false;
}

ProjectItem *ProjectViewComponent::selectedItemRow() const {
  return treeView && treeView->getNumSelectedItems() > 0
             ? dynamic_cast<ProjectItem *>(treeView->getSelectedItem(0))
             : nullptr;
}

// Finds the header of the category and then the item by symbol identity among the header's direct
// rows; sub rows are not searched. False when either is absent, for instance because the filter
// hides it.
bool ProjectViewComponent::restoreSelection(const void *category, t_symbol *item) {
  for (int i = 0; i < root->getNumSubItems(); ++i) {
    auto *header = dynamic_cast<ProjectCategoryHeaderItem *>(root->getSubItem(i));
    if (!header || header->category != category) continue;
    for (int k = 0; k < header->getNumSubItems(); ++k) {
      auto *row = dynamic_cast<ProjectItem *>(header->getSubItem(k));
      if (row && row->item == item) {
        row->setSelected(true, true);
        return true;
      }
    }
    return false;
  }
  return false;
}

// Builds the whole tree anew from the project. All row pointers obtained earlier are invalid
// afterwards. The selection survives by way of the project, which is told of it before the rows go
// and asked to put it back at the end. Without a project the list ends up empty.
void ProjectViewComponent::rebuild() {
  if (!treeView) return;
  bool cached = false;
  if (ProjectItem *row = selectedItemRow()) {
    ask(project, "regenerate_cacheselection", const_cast<void *>(row->category), row->item);
    cached = true;
  }
  root->clearSubItems();
  rowCount = 0;
  const std::string pat = pattern(box && box->filtertext ? box->filtertext->s_name : "");
  // The flat form lists all items of a category side by side. The tree form lists the explicit
  // ones and hangs the implicit items each brings in below it.
  const bool flat = project && object_attr_getchar(project, ps_viewmode);
  const long categories = project ? ask(project, "getnumcategories") : 0;
  for (long i = 0; i < categories; ++i) {
    const t_atom_long sortmode = object_attr_getlong(project, ps_sortmode);
    auto *category = reinterpret_cast<void *>(ask(project, "getcategoryreference", arg(i)));
    if (!category) continue;
    long n = 0;
    t_atom *atoms = nullptr;
    if (ask(project, flat ? "getitemsforcategory" : "getexplicititemsforcategory", category, &n, &atoms) != 0 ||
        n <= 0) {
      // The block may have been allocated even when the question failed or found nothing.
      if (atoms) sysmem_freeptr(atoms);
      continue;
    }
    std::vector<std::unique_ptr<ProjectItem>> kept;
    for (long k = 0; k < n; ++k) {
      t_symbol *name = atom_getsym(atoms + k);
      auto row = std::make_unique<ProjectItem>(*this, category, name);
      bool subRows = false;
      if (!flat) {
        long m = 0;
        t_atom *pairs = nullptr;
        // The answer is two levels of memory to free: a block for each pair, and the block of
        // atoms that holds them. Pairs that the filter rejects are freed as well.
        if (ask(project, "getimplicititemsforcategoryitem", category, name, &m, &pairs) == 0 && pairs) {
          std::vector<std::pair<const void *, t_symbol *>> used;
          for (long j = 0; j < m; ++j) {
            auto *pair = static_cast<t_project_itempair *>(atom_getobj(pairs + j));
            if (!pair) continue;
            if (passes(pat, pair->name)) used.push_back({pair->category, pair->name});
            sysmem_freeptr(pair);
          }
          sysmem_freeptr(pairs);
          // Runs of one category, each sorted by name.
          for (size_t s = 0; s < used.size();) {
            // With categories A, A, B the runs are 0 to 2 and 2 to 3. The order of the runs stays
            // as the project gave it; only the names inside a run are sorted, always ascending and
            // whatever the sort mode.
            size_t e = s;
            while (e < used.size() && used[e].first == used[s].first) ++e;
            std::stable_sort(used.begin() + static_cast<long>(s), used.begin() + static_cast<long>(e),
                             [](const auto &a, const auto &b) { return caselessLess(a.second, b.second); });
            for (size_t j = s; j < e; ++j) {
              row->addSubItem(new ProjectItem(*this, used[j].first, used[j].second));
              ++rowCount;
              subRows = true;
            }
            s = e;
          }
        }
      }
      // A row also stays when one of its sub rows passed: with the filter "osc", the item "main"
      // is kept for its "osc1". The reverse does not hold, so a matching row still loses the sub
      // rows that do not match.
      if (pat.empty() || subRows || passes(pat, name)) kept.push_back(std::move(row));
    }
    sysmem_freeptr(atoms);
    // A category with nothing left to show gets no header either.
    if (kept.empty()) continue;
    // Mode 1 sorts ascending, 0 keeps the project's order, and other values sort descending. Equal
    // names keep their relative order in both directions.
    if (sortmode == 1)
      std::stable_sort(kept.begin(), kept.end(),
                       [](const auto &a, const auto &b) { return caselessLess(a->item, b->item); });
    else if (sortmode != 0)
      std::stable_sort(kept.begin(), kept.end(),
                       [](const auto &a, const auto &b) { return caselessLess(b->item, a->item); });
    auto *header = new ProjectCategoryHeaderItem(*this, category, false);
    for (auto &row : kept) {
      // Ownership passes to the header here, and to the root with the header below. Rows that were
      // not kept have already been freed by their unique_ptr.
      header->addSubItem(row.release());
      ++rowCount;
    }
    root->addSubItem(header);
    // The count takes in headers, rows and sub rows: a header with two rows and three sub rows
    // makes 6.
    ++rowCount;
  }
  // Asked only once the new rows hang in the tree, since restoreSelection() has to find them
  // there.
  if (cached) ask(project, "regenerate_restoreselection");
  treeView->getViewport()->repaint();
  repaint();
}

// ---- the box

namespace {

// Creates the box from its dictionary; without one there is no box. The component comes later, in
// newpatcherview().
void *projectviewNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_projectview *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->root = nullptr;
  x->component = nullptr;
  x->model = nullptr;
  // The defaults have to stand before the dictionary is processed, which may overwrite them with
  // saved attributes; setFiltertext() also compares with the current value.
  x->dragrole = x->name = x->filtertext = ps_;
  x->attached = nullptr;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void projectviewFree(t_projectview *x) {
  if (x->attached) object_detach_byptr(x, x->attached);
  x->attached = nullptr;
  // Components can outlive the box. They test the pointer before use, so clearing it in each of
  // them keeps rebuild(), dragOf() and the destructor from touching freed memory.
  for (ProjectViewComponent *v : g_views)
    if (v->box == x) v->box = nullptr;
  if (x->component) x->component->box = nullptr;
  jbox_free(&x->box.ob);
}

// Makes the component for a view and hands it over. The model may still be null, in which case the
// list starts empty and setModel() fills it. With several views the box refers to the newest
// component.
void newpatcherview(t_projectview *x, t_object *view) {
  void *peer = nullptr;
  object_method(view, ps_getcomponent, &peer);
  auto *c = new ProjectViewComponent(x, view, x->model);
  c->setVisible(true);
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  x->component = c;
  x->root = &c->rootItem();
}

void freepatcherview(t_projectview *, t_object *) {}

// The box watches one view at a time: a different view replaces the old one, and a repeated call
// for the same view changes nothing.
void vis(t_projectview *x, t_object *view) {
  if (x->attached == view) return;
  if (x->attached) object_detach_byptr(x, x->attached);
  x->attached = view;
  if (view) object_attach_byptr_register(x, view, ps_nobox);
}

void invis(t_projectview *x, t_object *view) {
  if (!x->attached || x->attached != view) return;
  object_detach_byptr(x, view);
  x->attached = nullptr;
}

t_zel_err notify(t_projectview *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // A view that is being freed is just forgotten. If the pointer stayed, projectviewFree() or
  // vis() would later detach from a dead object.
  if (msg == ps_free && sender == x->attached) x->attached = nullptr;
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

void size(t_projectview *x, double height) {
  g_itemHeight = height;
  // The tree has to be told, because it lays out its rows from the heights they last reported.
  if (x->component) x->component->tree().getRootItem()->treeHasChanged();
  jbox_redraw(&x->box.ob);
}

void refresh(t_projectview *x) {
  if (x->component) x->component->rebuild();
  jbox_redraw(&x->box.ob);
}

void getname(t_projectview *x, t_symbol **out) {
  if (out) *out = x->name;
}
void setname(t_projectview *x, t_symbol *name) { x->name = name ? name : ps_; }

// Answers the selected item and, where asked for, its category. Without a selection the answer is
// null and both outputs keep what they held.
t_symbol *getselection(t_projectview *x, const void **category, t_symbol **item) {
  ProjectItem *row = x->component ? x->component->selectedItemRow() : nullptr;
  if (!row) return nullptr;
  if (category) *category = row->category;
  if (item) *item = row->item;
  return row->item;
}

void restoreselection(t_projectview *x, const void *category, t_symbol *item) {
  // An incomplete description, such as an empty item name, leaves the current selection alone.
  if (!category || !item || !item->s_name[0] || !x->component) return;
  x->component->restoreSelection(category, item);
}

void deselect(t_projectview *x) {
  if (ProjectItem *row = x->component ? x->component->selectedItemRow() : nullptr) row->setSelected(false, true);
}

t_zel_err setFiltertext(t_projectview *x, t_object *, long argc, t_atom *argv) {
  // No argument, or one that is not a symbol, clears the filter. Symbols are compared by pointer,
  // so setting the same text again costs no rebuild.
  t_symbol *text = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : ps_;
  if (text == x->filtertext) return KERR_NONE;
  x->filtertext = text;
  if (x->component) x->component->rebuild();
  return KERR_NONE;
}

// Takes exactly an object atom and refuses anything else. The component keeps its own copy of the
// pointer, which must be updated before the rebuild that reads through it.
t_zel_err setModel(t_projectview *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_obj) return KERR_GENERIC;
  x->model = static_cast<t_object *>(atom_getobj(argv));
  if (x->component) {
    x->component->project = x->model;
    x->component->rebuild();
  }
  return KERR_NONE;
}

}  // namespace

extern "C" void projectview_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("projectview", asMethod(projectviewNew), asMethod(projectviewFree), sizeof(t_projectview),
                         nullptr, atomtype_gimme, 0);
  if (!c) return;
  // Matches projectviewNew(), which expects its arguments to carry a dictionary.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 67);
  // For methods that take raw pointers and so must not be reachable by typed messages. Just "size"
  // and "refresh" are registered as ordinary messages.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(vis, "patcherview_vis");
  cant(invis, "patcherview_invis");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  class_addmethod(c, asMethod(size), "size", atomtype_float, 0);
  class_addmethod(c, asMethod(refresh), "refresh", 0);
  cant(getname, "getname");
  cant(setname, "setname");
  cant(getselection, "getselection");
  cant(restoreselection, "restoreselection");
  cant(deselect, "deselect");
  class_addattr(c, attr_offset_new("model", ps_object, 0, nullptr, asMethod(setModel),
                                   static_cast<long>(offsetof(t_projectview, model))));
  class_attr_addattr_parse(c, "model", "invisible", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_projectview, dragrole))));
  class_addattr(c, attr_offset_new("filtertext", ps_symbol, 0, nullptr, asMethod(setFiltertext),
                                   static_cast<long>(offsetof(t_projectview, filtertext))));
  class_attr_addattr_parse(c, "patching_rect", "default", ps_float64, 0, "0. 0. 200. 200.");
  class_register(ps_box, c);
  g_class = c;
}
