// The row and bar painters every list, bar and header of the program calls
// directly: bar backgrounds (the find bar, tab bars and toolbars), list rows,
// section headers and their disclosure triangles, and the outline with
// chosen rounded corners that buttons stroke. Colours come from the theme at
// each paint and are never kept, so a theme change shows at the next
// repaint. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::uikit {

/** The background of tab bars, toolbars and find bars: the inactive tab's
    colour between the tab's top and bottom lines. */
void paintBarBackground(juce::Graphics &, int width, int height, bool isMouseOver, bool isMouseDown);

/** The same over the whole of the bar's bounds. */
void paintBarBackground(juce::Component &bar, juce::Graphics &, bool active);

/** A row of a sectioned list: the row filled in the colour the caller set,
    a first icon at 18, 4, a second one at 36, 4, the text in bold from x 36
    (54 after a second icon) and the second text after it in the given font.
    Icons may be invalid images; dash puts " - " between the two texts. */
void paintRowItem(juce::Graphics &, int width, int height, bool isMouseOver, bool isMouseDown,
                  const juce::Font &font, const juce::Image &icon, const juce::Image *secondIcon,
                  const juce::String &text, const juce::String &secondText, bool dash);

/** A section header: its background, the triangle when it has one, the
    title and, while open, the second text at the right when both fit. */
void paintSectionHeader(juce::Graphics &, int width, int height, bool selected, const juce::String &title,
                        bool hasTriangle, bool open, const juce::Font &font, const juce::String &secondText,
                        bool bottomLine);

/** The header's gradient and its top line (and bottom line when asked),
    darker when darken is set. */
void fillHeaderBackground(juce::Graphics &, int width, int height, bool darken, bool bottomLine);

/** The disclosure triangle between x 9 and 18 around centreY: pointing
    down when open, right when closed. */
void fillDisclosureTriangle(juce::Graphics &, juce::Colour colour, float centreY, bool open);

/** The triangle of a header of that height, around its middle pixel row. */
void drawDisclosureTriangle(juce::Graphics &, juce::Colour colour, int width, int height, bool open);

/** The triangle in a header's triangle area, placed from the area's corner. */
void drawDisclosureTriangle(juce::Graphics &, juce::Rectangle<float> area, juce::Colour colour, bool open,
                            bool mouseOver);

/** Appends a closed outline with each corner curved or square. */
void createRoundedPath(juce::Path &path, float x, float y, float w, float h, float cornerSize, bool curveTopLeft,
                       bool curveTopRight, bool curveBottomLeft, bool curveBottomRight);

}  // namespace zel::uikit
