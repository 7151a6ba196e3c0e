// Helpers the object lists share: icons of file kinds, translated texts,
// descriptions from the class information, and a filter text kept to 63
// bytes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/views/objectlists.h"

namespace zel::views {

// The icon of a file kind, cached by kind for the program's life; invalid
// when the kind has none.
juce::Image kindIcon(t_symbol *kind);
juce::String translatedText(const char *text);
juce::String textOf(t_symbol *s);
// The row's description: its stored one, else the class information's
// "digest" of (space or "box", name), kept with the row.
t_symbol *rowDigest(t_obcinfo *row);
// Copies at most 63 bytes of text (the empty text for null) into out[64].
void keepPattern(char *out, t_symbol *text);
// The box's attached clients hear message with data.
void notifyClients(t_object *box, const char *message, void *data);

}  // namespace zel::views
