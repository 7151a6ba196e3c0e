// The signal probe's bubble: the audio framework's visualiser draws up to
// 16 channels of the cord into it; Space and the arrows page through the
// channels and switch the visualiser. The framework's functions are the
// ones bound to "visualizers_activate", "visualizers_paintchannels" and
// "visualizers_getname", called only when what is bound there is a function
// of a loaded library, never a kernel object; the list bound to
// "__visualizers_list__" gives the visualiser count.
#pragma once

#include "uikit/MyBubbleContentComponent.h"
#include "zel/zel_types.h"

class SignalBubbleComponent : public MyBubbleContentComponent, public juce::KeyListener {
 public:
  static constexpr int kMaxShown = 16;
  static constexpr int kContentWidth = 100;

  SignalBubbleComponent(int shown, int total);
  ~SignalBubbleComponent() override;

  bool keyPressed(const juce::KeyPress &key);
  bool keyPressed(const juce::KeyPress &key, juce::Component *) override { return keyPressed(key); }
  void getContentSize(int &width, int &height) override;
  void paintContent(juce::Graphics &g, int width, int height) override;

  /** Tells the framework which visualiser and channels are shown. */
  void activate();
  /** Places the bubble beside the 8 by 8 screen square centred on the
      point and fades it in. */
  void showAtPoint(juce::Point<int> screen);

  int getShown() const { return shown_; }
  int getTotal() const { return total_; }
  int getFirst() const { return first_; }
  int getLineHeight() const { return lineHeight_; }
  int getVisualiserCount() const { return visualisers_; }
  /** The texts of the lines under the channels, as painted. */
  juce::StringArray getTextLines();

  /** The visualiser shown by every bubble (-1 until the first bubble reads
      the simple preference "visualizer_index"). */
  static int visualiserIndex;
  /** The number of visualisers the framework lists, 0 when none is bound. */
  static int visualiserCount();

 private:
  juce::String visualiserName(int index);
  void storeIndex();

  int contentWidth_ = kContentWidth;
  int lineHeight_;
  int shown_, total_, first_ = 0;
  juce::Font font_;
  int visualisers_;
};
