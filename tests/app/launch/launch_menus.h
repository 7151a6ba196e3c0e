// The menus of a launched program's windows, used as a person uses them:
// a click on a title of the window's menu bar opens its menu, a click on a
// row chooses the item. Titles and rows are found in the pixels: the inked
// groups along the bar, and the text bands of the menu window that shows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "tests/app/launch/launch_program.h"
#include "tests/support/ui_x11.h"

namespace zel::test::launch {

// The menu bar is the window's top strip; its titles are written on these
// rows (window coordinates).
inline constexpr int kBarTextTop = 5, kBarTextBottom = 19, kBarMiddle = 12;
// Titles stand further apart than the letters of one title.
inline constexpr int kTitleGap = 9;
// A menu's separators are thin lines; its item texts are taller than this.
inline constexpr int kLeastRowHeight = 5;

// The x middles of the titles along the window's menu bar, left first. The
// bar's colour is read on each row at its empty right end.
inline std::vector<int> menuTitles(unsigned long window) {
  const zel::test::ui::Pixels p = zel::test::ui::windowPixels(window);
  std::vector<int> middles;
  if (p.width < 60 || p.height < kBarTextBottom) return middles;
  int start = -1, last = -1;
  for (int x = 2; x < p.width - 8; ++x) {
    bool ink = false;
    for (int y = kBarTextTop; y <= kBarTextBottom && !ink; ++y) ink = p.at(x, y) != p.at(p.width - 3, y);
    if (!ink) continue;
    if (start >= 0 && x - last > kTitleGap) {
      middles.push_back((start + last) / 2);
      start = -1;
    }
    if (start < 0) start = x;
    last = x;
  }
  if (start >= 0) middles.push_back((start + last) / 2);
  return middles;
}

// The commonest colour of the pixels inside the rectangle.
inline uint32_t backgroundOf(const zel::test::ui::Pixels &p, int x0, int y0, int x1, int y1) {
  std::map<uint32_t, int> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[p.at(x, y)];
  uint32_t best = 0;
  int most = -1;
  for (const auto &[colour, n] : counts)
    if (n > most) most = n, best = colour;
  return best;
}

// The middles of the bands of text between rows y0 and y1 and columns x0
// and x1 of the pixels, top first (thin lines are not text).
inline std::vector<int> textBands(const zel::test::ui::Pixels &p, int x0, int y0, int x1, int y1) {
  const uint32_t background = backgroundOf(p, x0, y0, x1, y1);
  std::vector<int> middles;
  int start = -1;
  for (int y = y0; y <= y1; ++y) {
    bool ink = false;
    for (int x = x0; x < x1 && !ink && y < y1; ++x) ink = p.at(x, y) != background;
    if (ink && start < 0) start = y;
    if (!ink && start >= 0) {
      if (y - start >= kLeastRowHeight) middles.push_back((start + y - 1) / 2);
      start = -1;
    }
  }
  return middles;
}

// The rows of a menu window, top first (its items, separators left out).
inline std::vector<int> menuRows(unsigned long menu) {
  const zel::test::ui::Pixels p = zel::test::ui::windowPixels(menu);
  return textBands(p, 8, 2, p.width - 8, p.height - 2);
}

// A top-level window that shows now and was not among those before.
inline unsigned long newWindowAmong(const std::vector<unsigned long> &before) {
  for (unsigned long w : zel::test::ui::topLevelWindows())
    if (std::find(before.begin(), before.end(), w) == before.end()) return w;
  return 0;
}

// The menu window that shows after the action, once it has rows; else 0.
template <typename Action>
unsigned long menuAfter(Action action) {
  const std::vector<unsigned long> before = zel::test::ui::topLevelWindows();
  action();
  unsigned long menu = 0;
  waitFor([&] { return (menu = newWindowAmong(before)) != 0 && !menuRows(menu).empty(); }, 5.0);
  return menu && !menuRows(menu).empty() ? menu : 0;
}

// Opens the menu of the window's title at that index with a click.
inline unsigned long openMenu(unsigned long window, size_t title) {
  const std::vector<int> titles = menuTitles(window);
  int x = 0, y = 0;
  if (title >= titles.size() || !zel::test::ui::rootOrigin(window, x, y)) return 0;
  return menuAfter([&] { zel::test::ui::xtestClick(x + titles[title], y + kBarMiddle); });
}

// Clicks the menu's row at that index. The pointer rests on the row first:
// a menu takes a click only on the item it has lit under the pointer.
inline bool chooseRow(unsigned long menu, size_t row) {
  const std::vector<int> rows = menuRows(menu);
  int x = 0, y = 0;
  if (row >= rows.size() || !zel::test::ui::rootOrigin(menu, x, y)) return false;
  zel::test::ui::xtestGlide(x + 20, y + rows[row], x + 30, y + rows[row]);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  zel::test::ui::xtestClick(x + 30, y + rows[row]);
  return true;
}

// Clicks the menu's row at that index, which opens a submenu; the submenu.
inline unsigned long openSubmenu(unsigned long menu, size_t row) {
  return menuAfter([&] { chooseRow(menu, row); });
}

}  // namespace zel::test::launch
