// Which syntax a text is coloured as: the table from file suffix to syntax,
// the syntax of an editor (its owner's choice first, then its file name) and
// the tokeniser of each syntax. Main thread.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "zel/zel_types.h"

/** Builds the suffix table once. */
void jed_initsyntax();

/** The syntax of a file name by its suffix from the last "."; the empty
    symbol when the suffix is not in the table (exact match) or the table
    is not built. */
t_symbol *jed_syntaxforfilename(const char *filename);

/** The syntax of an editor: the owner's answer to "getsyntax" (symbol out,
    the editor) when it gives one, else that of the file name (may be null);
    the empty symbol otherwise. */
void jed_getsyntax(t_object *jed, t_object *owner, const char *filename, t_symbol **out);

namespace zel::jed {

/** The tokeniser of a syntax; null for plain text. */
std::unique_ptr<juce::CodeTokeniser> createTokeniserForSyntax(t_symbol *syntax);

}  // namespace zel::jed
