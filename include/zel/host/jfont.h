// The font calls the graphics library offers the rest of the program but
// not plug-ins (never included by plug-ins or by zel/zel.h): a font's JUCE
// font and the typeface resolver a look-and-feel hands JUCE's typeface hook.
#pragma once

#include "zel/jfont.h"

namespace juce {
class Font;
class Typeface;
template <class ObjectType>
class ReferenceCountedObjectPtr;
}  // namespace juce

namespace zel::graphics {

// The installed typeface that draws the font (a juce::Typeface::Ptr):
// families JUCE does not know are matched by fontconfig ("Arial" is drawn
// by "Liberation Sans"). A juce::LookAndFeel takes JUCE's typeface hook, so
// the application's look-and-feel calls this from its getTypefaceForFont.
juce::ReferenceCountedObjectPtr<juce::Typeface> typefaceForFont(const juce::Font &font);

}  // namespace zel::graphics

const juce::Font &jfont_get_juce_font(t_jfont *font);
