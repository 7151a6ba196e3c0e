// The program's look-and-feel classes belong to the application shell, above
// the canvas that makes them when JUCE starts. The shell gives its factories
// here before main; the canvas and the toolkit ask for the instances here.
// Without factories (a test program that links no shell) JUCE's own look
// stands in, keeping the program's typeface resolver.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::uikit {

using LookAndFeelFactory = juce::LookAndFeel *(*)();

/** Sets the makers of the application look-and-feel and of the patcher
    viewport's; either may be null (the stand-in). Call before JUCE starts. */
void setLookAndFeelFactories(LookAndFeelFactory application, LookAndFeelFactory patcher);

/** A new application look-and-feel, owned by the caller (main thread). */
juce::LookAndFeel *newApplicationLookAndFeel();

/** The patcher viewport's single look-and-feel, made on first use and
    deleted when JUCE shuts down (main thread). */
juce::LookAndFeel &patcherLookAndFeel();

/** Paints the background of a bar (the find bar, tab and toolbars) with
    the shell's look when the component uses it: false when it does not. */
using BarPainter = bool (*)(juce::Component &bar, juce::Graphics &, int width, int height, bool active);

/** The shell's bar painter (null: none). Call before JUCE starts. */
void setBarPainter(BarPainter painter);

/** Paints the bar: through the shell's painter when there is one (which
    draws nothing for a bar without the shell's look), else a flat light grey. */
void paintBarBackground(juce::Component &bar, juce::Graphics &, bool active);

/** Draws a section's disclosure triangle in a header's triangle area. */
using DisclosureTrianglePainter = void (*)(juce::Graphics &, juce::Colour colour, int width, int height, bool open,
                                           bool mouseOver);

/** The shell's triangle painter (null: none). Call before JUCE starts. */
void setDisclosureTrianglePainter(DisclosureTrianglePainter painter);

/** Draws the triangle into the area: the shell's when given, else a plain
    filled triangle pointing down when open, right when closed. */
void drawDisclosureTriangle(juce::Graphics &, juce::Rectangle<float> area, juce::Colour colour, bool open,
                            bool mouseOver);

}  // namespace zel::uikit
