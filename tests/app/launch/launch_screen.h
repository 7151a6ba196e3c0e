// What a launched copy of Zel shows and saves, read as a person reads
// it: a saved document's boxes and cords, and a patcher window's canvas
// on the screen (where it starts, what is drawn where).
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ui_x11.h"

namespace zel::test::launch {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Box {
  std::string id, text, zelclass;
  Rect rect;
};

struct Cord {
  std::string from, to;
  int outlet = -1, inlet = -1;
  bool operator==(const Cord &o) const { return from == o.from && to == o.to && outlet == o.outlet && inlet == o.inlet; }
};

struct Document {
  bool parsed = false;
  std::vector<Box> boxes;
  std::vector<Cord> cords;
  std::string problem;  // what was not in the saved form, "" when all was
};

inline Document readDocument(const std::string &text) {
  Document doc;
  const juce::var root = juce::JSON::parse(juce::String::fromUTF8(text.c_str()));
  const juce::var patcher = root.getProperty("patcher", {});
  if (!patcher.isObject()) return doc;
  doc.parsed = true;
  if (const auto *boxes = patcher.getProperty("boxes", {}).getArray()) {
    for (const auto &entry : *boxes) {
      const juce::var box = entry.getProperty("box", {});
      Box b;
      b.id = box.getProperty("id", "").toString().toStdString();
      b.text = box.getProperty("text", "").toString().toStdString();
      b.zelclass = box.getProperty("zelclass", "").toString().toStdString();
      if (const auto *r = box.getProperty("patching_rect", {}).getArray(); r && r->size() == 4)
        b.rect = {(int)(double)(*r)[0], (int)(double)(*r)[1], (int)(double)(*r)[2], (int)(double)(*r)[3]};
      else
        doc.problem += "box " + b.id + " has no patching_rect; ";
      doc.boxes.push_back(b);
    }
  }
  if (const auto *lines = patcher.getProperty("lines", {}).getArray()) {
    for (const auto &entry : *lines) {
      const juce::var line = entry.getProperty("patchline", {});
      const auto *source = line.getProperty("source", {}).getArray();
      const auto *destination = line.getProperty("destination", {}).getArray();
      if (!source || !destination || source->size() != 2 || destination->size() != 2 || !(*source)[0].isString() ||
          !(*destination)[0].isString() || !(*source)[1].isInt() && !(*source)[1].isInt64()) {
        doc.problem += "a line without [id, n] source and destination; ";
        continue;
      }
      doc.cords.push_back({(*source)[0].toString().toStdString(), (*destination)[0].toString().toStdString(),
                           (int)(*source)[1], (int)(*destination)[1]});
    }
  }
  return doc;
}

inline const Box *boxWithText(const Document &doc, const std::string &text) {
  for (const auto &b : doc.boxes)
    if (b.text == text) return &b;
  return nullptr;
}

// The patcher window as the test sees it: where it is on the screen and
// where its canvas starts inside it (below the menu bar).
class Screen {
 public:
  explicit Screen(unsigned long window) : window_(window) {}

  // Finds the canvas: its colour is the one at the window's empty right
  // middle, and it starts at the first row of that colour.
  bool locateCanvas() {
    zel::test::ui::Pixels p = zel::test::ui::windowPixels(window_);
    if (p.width < 100 || p.height < 100) return false;
    const uint32_t background = p.at(p.width - 20, p.height / 2);
    canvas_.clear();
    for (int y = 0; y < p.height / 2; ++y)
      if (p.at(p.width - 20, y) == background && p.at(p.width - 20, y + 1) == background) {
        top_ = y;
        learnCanvas(p);
        return zel::test::ui::rootOrigin(window_, originX_, originY_);
      }
    return false;
  }

  // The colours of the empty canvas (its background, and the grid while
  // unlocked), read from its empty right middle at every look.
  void learnCanvas(const zel::test::ui::Pixels &p) const {
    for (int y = p.height / 2 - 30; y < p.height / 2 + 30; ++y)
      for (int x = p.width - 60; x < p.width - 10; ++x)
        if (std::find(canvas_.begin(), canvas_.end(), p.at(x, y)) == canvas_.end()) canvas_.push_back(p.at(x, y));
  }
  bool isCanvas(uint32_t c) const { return std::find(canvas_.begin(), canvas_.end(), c) != canvas_.end(); }

  // Root coordinates of a canvas point.
  int rootX(int x) const { return originX_ + x; }
  int rootY(int y) const { return originY_ + top_ + y; }

  zel::test::ui::Pixels pixels() const {
    zel::test::ui::Pixels p = zel::test::ui::windowPixels(window_);
    learnCanvas(p);
    return p;
  }

  // A box is drawn at the rectangle when its left and right edges show
  // along the middle row and its text shows inside.
  bool boxAt(const zel::test::ui::Pixels &p, const Rect &r) const {
    const int midY = top_ + r.y + r.h / 2;
    auto edge = [&](int x) {
      for (int dx = -1; dx <= 1; ++dx)
        if (!isCanvas(p.at(x + dx, midY))) return true;
      return false;
    };
    return edge(r.x) && edge(r.x + r.w - 1) && inked(p, {r.x + 3, r.y + 4, r.w / 2, r.h - 8});
  }
  bool boxAt(const Rect &r) const { return boxAt(pixels(), r); }

  // Anything but canvas inside the rectangle.
  bool inked(const zel::test::ui::Pixels &p, const Rect &r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (!isCanvas(p.at(x, top_ + y))) return true;
    return false;
  }
  bool empty(const Rect &r) const { return !inked(pixels(), r); }

  // A cord shows halfway between its ends: straight or curved with
  // vertical ends, a cord passes through that point.
  bool cordBetween(const zel::test::ui::Pixels &p, int x0, int y0, int x1, int y1) const {
    const int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    return inked(p, {x - 3, y - 3, 7, 7});
  }

  // Writes the window as a PPM file into ZEL_UI_SNAPSHOTS, when it is set,
  // for looking at a failed run.
  void keep(const char *name) const {
    const char *folder = std::getenv("ZEL_UI_SNAPSHOTS");
    if (!folder) return;
    const zel::test::ui::Pixels p = pixels();
    std::ofstream out(std::filesystem::path(folder) / (std::string(name) + ".ppm"), std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (uint32_t c : p.rgb) out << (char)(c >> 16) << (char)(c >> 8 & 0xFF) << (char)(c & 0xFF);
  }

 private:
  unsigned long window_;
  mutable std::vector<uint32_t> canvas_;
  int top_ = 0, originX_ = 0, originY_ = 0;
};

}  // namespace zel::test::launch
