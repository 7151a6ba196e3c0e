// The flat rows of a sectioned list: one entry per section with its start
// row, rebuilt when the list re-reads its model (getNumRows, which the list
// box's updateContent calls), and mapped by binary search. A mapped section
// is checked against the model's current section at its index, so a model
// that changed its sections without an update gives null, never a handle it
// has freed. Shared by the sectioned list box and the sectioned table, whose
// models are unrelated classes with the same section operations; the walks
// of the selection live here too. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "uikit/rowpainters.h"

namespace zel::uikit {

class SectionRows {
 public:
  struct Entry {
    void *section;
    int index;  // in the model's list when built
    int start;
    int size;
    bool header;
  };

  // Re-reads every section; returns the number of flat rows.
  template <class Model>
  int rebuild(Model *m) {
    entries_.clear();
    filled_.clear();
    byHandle_.clear();
    total_ = 0;
    const int n = m ? m->getNumSections() : 0;
    entries_.reserve((size_t)std::max(0, n));
    for (int i = 0; i < n; ++i) {
      void *s = m->getSectionAtIndex(i);
      Entry e{s, i, total_, 0, m->isSectionHeaderVisible(s)};
      e.size = (e.header ? 1 : 0) + shownItems(m, s);
      total_ += e.size;
      byHandle_.emplace(s, entries_.size());
      if (e.size > 0) filled_.push_back(entries_.size());
      entries_.push_back(e);
    }
    return total_;
  }

  int total() const { return total_; }

  // The entry whose rows hold the row, or null; stale entries give null.
  template <class Model>
  const Entry *find(Model *m, int row) const {
    if (row < 0 || row >= total_) return nullptr;
    auto it = std::upper_bound(filled_.begin(), filled_.end(), row,
                               [this](int r, size_t i) { return r < entries_[i].start; });
    if (it == filled_.begin()) return nullptr;
    const Entry &e = entries_[*(it - 1)];
    return current(m, e) ? &e : nullptr;
  }

  // The entry of a section handle, or null when the section is not present.
  template <class Model>
  const Entry *entryOf(Model *m, void *section) const {
    auto it = byHandle_.find(section);
    if (it == byHandle_.end()) return nullptr;
    const Entry &e = entries_[it->second];
    return current(m, e) ? &e : nullptr;
  }

  // Maps a flat row; leaves rowInSection alone when the row lies in no section.
  template <class Model>
  void map(Model *m, int row, void **section, int &rowInSection, bool &isHeader) const {
    isHeader = false;
    const Entry *e = find(m, row);
    if (section) *section = e ? e->section : nullptr;
    if (!e) return;
    isHeader = e->header && row == e->start;
    rowInSection = row - e->start - (e->header ? 1 : 0);
  }

  // The item rows a section shows: all, or its first rows while it shows
  // only part of them.
  template <class Model>
  static int shownItems(Model *m, void *s) {
    if (!m->isSectionOpen(s)) return 0;
    const int n = std::max(0, m->getNumRowsForSection(s));
    const int d = m->getSectionDefaultShowingItemCount(s);
    if (d > 0 && d < n && !m->sectionShowsAll(s)) return d;
    return n;
  }

 private:
  template <class Model>
  static bool current(Model *m, const Entry &e) {
    return m && e.index < m->getNumSections() && m->getSectionAtIndex(e.index) == e.section;
  }

  std::vector<Entry> entries_;
  std::vector<size_t> filled_;  // entries with rows, in row order
  std::unordered_map<void *, size_t> byHandle_;
  int total_ = 0;
};

// Converts flat rows into rows of one section (a range starting on a header
// starts at -1); the section is that of the first row of the last range.
template <class Model>
void transformSectionRows(const SectionRows &rows, Model *m, const juce::SparseSet<int> &in,
                          juce::SparseSet<int> &out, void **section) {
  out.clear();
  void *last = nullptr;
  for (int i = 0; i < in.getNumRanges(); ++i) {
    auto range = in.getRange(i);
    void *s = nullptr;
    int r = 0;
    bool header = false;
    rows.map(m, range.getStart(), &s, r, header);
    out.addRange({r, std::max(r, r + range.getLength())});
    last = s;
  }
  if (section) *section = last;
}

// The keyboard walks of the selection over a sectioned list. Box gives
// getSelectedRow, getNumRows, selectRow and deselectAllRows; selectable(i)
// says whether flat row i may take the selection; top() hands the focus to
// the element above the list. Each walk wraps at most once and stops on
// returning to its start, so it ends on a list without a selectable row.
template <class Box, class Selectable, class Top>
void walkSelectionDown(Box &box, bool circular, bool topSelectable, Selectable selectable, Top top) {
  const int cur = box.getSelectedRow(0);
  const int n = box.getNumRows();
  if (n <= 0) return;
  bool wrapped = false;
  for (int i = cur;;) {
    if (++i >= n) {
      if (!circular) return;
      if (topSelectable) {
        box.deselectAllRows();
        top();
        return;
      }
      if (wrapped) return;
      wrapped = true;
      i = 0;
    }
    if (selectable(i)) {
      box.selectRow(i, false, true);
      return;
    }
    if (i == cur) return;
  }
}

template <class Box, class Selectable, class Top>
void walkSelectionUp(Box &box, bool circular, bool topSelectable, Selectable selectable, Top top) {
  const int cur = box.getSelectedRow(0);
  const int n = box.getNumRows();
  if (n <= 0) return;
  bool wrapped = false;
  int i = cur;
  bool step = true;
  if (cur < 0) {
    if (!circular) return;
    i = n - 1;
    step = false;
  }
  for (;;) {
    if (step) {
      if (i <= 0) {
        if (topSelectable) {
          box.deselectAllRows();
          top();
          return;
        }
        if (!circular || wrapped) return;
        wrapped = true;
        i = n - 1;
      } else {
        --i;
      }
    }
    step = true;
    if (selectable(i)) {
      box.selectRow(i, false, true);
      return;
    }
    if (i == cur) return;
  }
}

}  // namespace zel::uikit
