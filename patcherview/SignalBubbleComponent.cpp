/*
 * Draws one page of a signal cord's channels through whatever visualiser function is bound at run
 * time, puts lines of text under them, and turns key presses into page or visualiser changes. The
 * framework is looked up by symbol name at each call, so an unbound function gives an empty name,
 * a skipped activation or a blank bubble. The visualiser index is static and shared between
 * bubbles, while the page belongs to one bubble. A handled key changes this state, repaints and
 * calls activate() again; the constructor does not, so the creator of a bubble makes the first
 * activate() call.
 */
#include "patcherview/SignalBubbleComponent.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "zel/host/jgraphics.h"
#include "patcherview/patcherview_links_internal.h"
#include "uikit/theme.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/simpleprefs.h"
#include "zel/symbol.h"

namespace pvlinks = zel::patcherview::links;

int SignalBubbleComponent::visualiserIndex = -1;

namespace {

constexpr int kNameBytes = 512;

using ActivateFn = void *(*)(void *, t_atom_long, t_atom_long, t_atom_long);
using PaintFn = void *(*)(t_jgraphics *, t_atom_long, t_atom_long, t_jrgba *, t_jrgba *, t_atom_long, t_atom_long,
                          t_atom_long, t_atom_long);
using NameFn = void *(*)(void *, t_atom_long, char *, t_atom_long);

// What is bound to the name when it is a function: anything can be bound
// to a symbol (a receive binds its name), and calling an object would
// crash. A function is no kernel object and lies in a loaded image.
void *boundFunction(const char *name) {
  t_object *thing = gensym(name)->s_thing;
  // A valid object is the reason to refuse here, the reverse of the test in visualiserCount().
  if (!thing || !object_isnogood(thing)) return nullptr;
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(thing), &info) || !info.dli_fname) return nullptr;
  return reinterpret_cast<void *>(thing);
}


// The translated format's "%d" in order, and nothing else of it read as a
// format: a translation cannot make it read arguments that are not there.
juce::String fillNumbers(const juce::String &format, std::initializer_list<int> numbers) {
  juce::String out;
  auto next = numbers.begin();
  for (int i = 0; i < format.length(); ++i) {
    // With {17, 32, 40}, "%d - %d of %d" becomes "17 - 32 of 40". A "%d" beyond the last number is
    // copied as plain text, and numbers without a placeholder are dropped.
    if (format[i] == '%' && i + 1 < format.length() && format[i + 1] == 'd' && next != numbers.end()) {
      out << *next++;
      ++i;
    } else {
      out << juce::String::charToString(format[i]);
    }
  }
  return out;
}

}  // namespace

int SignalBubbleComponent::visualiserCount() {
  t_object *list = ps___visualizers_list__->s_thing;
  // The class name is asked only of a valid object, so the order of these tests matters. Whatever
  // else is bound to the symbol counts as no visualisers.
  if (!list || object_isnogood(list) || object_classname(list) != ps_linklist) return 0;
  return (int)linklist_getsize(reinterpret_cast<t_linklist *>(list));
}

SignalBubbleComponent::SignalBubbleComponent(int shown, int total)
    : shown_(shown), total_(total), font_(zel::uikit::interfaceFont(10.f).withPointHeight(10.f)) {
  lineHeight_ = (int)std::ceil(font_.getHeight() + 2);
  visualisers_ = visualiserCount();
  if (visualiserIndex == -1) visualiserIndex = (int)pvlinks::simplepref_long("visualizer_index", 0);
  // A stored index may come from a machine with more visualisers.
  if (visualisers_ > 0 && (visualiserIndex < 0 || visualiserIndex >= visualisers_)) {
    // With 3 visualisers a stored 7 becomes 2 and is written back. When none are listed the index
    // is neither clamped nor stored here.
    visualiserIndex = std::clamp(visualiserIndex, 0, visualisers_ - 1);
    storeIndex();
  }
  setFadeTimes(250, 250);
  setRound(6);
  horizontalInset = 7;
  verticalInset = 7;
  extraHeight = 0;
  minimumWidth = 90;
}

SignalBubbleComponent::~SignalBubbleComponent() = default;

void SignalBubbleComponent::storeIndex() {
  if (t_dictionary *d = simpleprefs_dictionary()) dictionary_appendlong(d, ps_visualizer_index, visualiserIndex);
}

void SignalBubbleComponent::activate() {
  if (auto fn = reinterpret_cast<ActivateFn>(boundFunction("visualizers_activate")))
    zel::invoke<void *>(fn, nullptr, (t_atom_long)visualiserIndex, (t_atom_long)first_,
                        (t_atom_long)std::min(shown_, total_ - first_));
}

void SignalBubbleComponent::showAtPoint(juce::Point<int> screen) {
  setPosition(screen.x, screen.y, juce::Rectangle<int>(screen.x - 4, screen.y - 4, 8, 8));
  appear();
}

void SignalBubbleComponent::getContentSize(int &width, int &height) {
  width = contentWidth_;
  // One row for each shown channel and one for the visualiser's name, plus two when there are more
  // channels than rows: 16 of 40 gives 17 + 2 = 19 rows. This must match the number of lines
  // getTextLines() returns.
  height = lineHeight_ * (shown_ + 1) + (total_ > shown_ ? 2 * lineHeight_ : 0);
}

juce::String SignalBubbleComponent::visualiserName(int index) {
  auto fn = reinterpret_cast<NameFn>(boundFunction("visualizers_getname"));
  if (!fn) return {};
  char name[kNameBytes] = {0};
  zel::invoke<void *>(fn, nullptr, (t_atom_long)index, name, (t_atom_long)kNameBytes);
  // The buffer starts zeroed, so a function that writes nothing yields an empty name, and the last
  // byte is forced to zero so that a name filling the buffer still ends.
  name[kNameBytes - 1] = 0;
  return juce::String::fromUTF8(name);
}

juce::StringArray SignalBubbleComponent::getTextLines() {
  juce::StringArray lines;
  const int count = std::min(shown_, total_ - first_);
  if (total_ > shown_) {
    lines.add(fillNumbers(juce::String::fromUTF8(str_tr("%d - %d of %d")), {first_ + 1, first_ + count, total_}));
    lines.add(juce::String::fromUTF8(str_tr("Press Space for More")));
  }
  juce::String name = visualiserName(visualiserIndex);
  // Names the visualiser the down key would switch to, wrapping as keyPressed() does: with 3
  // visualisers, index 2 is followed by 0. The test for two or more also keeps the modulo from
  // dividing by zero.
  if (visualisers_ >= 2)
    name += juce::String::fromUTF8(" (\xe2\x86\x93 ") + visualiserName((visualiserIndex + 1) % visualisers_) + ")";
  lines.add(name);
  return lines;
}

void SignalBubbleComponent::paintContent(juce::Graphics &g, int, int) {
  auto paint = reinterpret_cast<PaintFn>(boundFunction("visualizers_paintchannels"));
  if (!paint) return;
  const juce::Colour audio = zel::uikit::themeColour("audiocolor");
  const juce::Colour text = zel::uikit::themeColour("zelwindow_posttext");
  t_jrgba audioRgba = jrgba_from_juce_color(audio), textRgba = jrgba_from_juce_color(text);
  g.saveState();
  g.setOrigin(horizontalInset / 2, verticalInset / 2);
  int cw = 0, ch = 0;
  getContentSize(cw, ch);
  const int count = std::min(shown_, total_ - first_);
  // Without a drawing context only the channels are left out; the text below is still painted.
  if (t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), cw, ch)) {
    zel::invoke<void *>(paint, jg, (t_atom_long)first_, (t_atom_long)count, &audioRgba, &textRgba, (t_atom_long)cw,
                        (t_atom_long)ch, (t_atom_long)lineHeight_, (t_atom_long)visualiserIndex);
    jgraphics_destroy(jg);
  }
  g.setFont(font_);
  const juce::StringArray lines = getTextLines();
  auto baseline = [&](int k) {
    return (int)std::lround(font_.getAscent() + (float)(lineHeight_ * k) + font_.getDescent());
  };
  // Text starts below all the channel rows, even on a short last page, so the lines stay in place
  // while paging.
  int k = shown_;
  for (int i = 0; i < lines.size(); ++i, ++k) {
    const bool paging = total_ > shown_ && i == 0;
    g.setColour(paging ? text : text.withAlpha(0.8f));
    g.drawSingleLineText(lines[i], 0, baseline(k));
  }
  g.restoreState();
}

bool SignalBubbleComponent::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::rightKey) {
    // 40 channels shown 16 at a time page through 0, 16, 32 and back to 0.
    if (total_ > shown_) first_ = first_ + shown_ < total_ ? first_ + shown_ : 0;
  } else if (code == juce::KeyPress::leftKey) {
    // Going back past the start lands on the last full page, not on the last forward stop: with 40
    // channels, 0 goes to 24, then 8, then 24 again.
    if (total_ > shown_) first_ = first_ - shown_ < 0 ? total_ - shown_ : first_ - shown_;
  } else if (code == juce::KeyPress::upKey) {
    const int was = visualiserIndex--;
    if (visualisers_ != 0 && was <= 0) visualiserIndex = visualisers_ - 1;
    storeIndex();
  } else if (code == juce::KeyPress::downKey) {
    ++visualiserIndex;
    if (visualisers_ != 0 && visualiserIndex >= visualisers_) visualiserIndex = 0;
    storeIndex();
  } else {
    // An unused key is reported as not handled, so the component that has the focus can still act
    // on it.
    return false;
  }
  repaint();
  activate();
  return true;
}
