// Reading back what a hypertext view was handed: its runs (the separating
// blanks the view inserts between words left out) with their style, and
// the link each run carries. The view joins neighbouring runs of one font
// and colour into one.
#pragma once

#include <string>
#include <vector>

#include "texteditor/markup/markup.h"

namespace zel::test::markup {

struct Run {
  std::string text;
  bool bold = false, italic = false, underline = false;
  std::string face;
  float height = 0;  // the font's height
  juce::Colour colour;
  std::string target, title;  // a link's, empty for plain text
  bool link = false;
};

inline std::vector<Run> runsOf(const HypertextComponent &h) {
  std::vector<Run> out;
  const juce::AttributedString &s = h.getText();
  for (int i = 0; i < s.getNumAttributes(); ++i) {
    const juce::AttributedString::Attribute &a = s.getAttribute(i);
    const juce::String text = s.getText().substring(a.range.getStart(), a.range.getEnd());
    if (text == " ") continue;
    Run r;
    r.text = text.toStdString();
    r.bold = a.font.isBold();
    r.italic = a.font.isItalic();
    r.underline = a.font.isUnderlined();
    r.face = a.font.getTypefaceName().toStdString();
    r.height = a.font.getHeight();
    r.colour = a.colour;
    for (int k = 0; k < h.getNumLinks(); ++k) {
      const auto *l = h.getLink(k);
      if (l->start == a.range.getStart()) {
        r.link = true;
        r.target = l->target.toStdString();
        r.title = l->tooltip.toStdString();
      }
    }
    out.push_back(r);
  }
  return out;
}

inline std::string joinedText(const HypertextComponent &h) { return h.getText().getText().toStdString(); }

// The height a font of that face has at that point size.
inline float heightAt(const std::string &face, float points) {
  return juce::Font(face, 12.0f, juce::Font::plain).withPointHeight(points).getHeight();
}

}  // namespace zel::test::markup
