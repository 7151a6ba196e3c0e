// "layout" (nobox): one parse of a markup text into a MarkupComponent's
// hypertext view. The text is wrapped in a root element and read with
// expat; a stack of resolved fonts and counters of open style tags follow the tags,
// and a run or a link is appended whenever a tag starts or ends. Made for
// one layout and freed right after; main thread only.
#pragma once

#include <expat.h>

#include <string>
#include <vector>

#include "texteditor/markup/markup.h"
#include "zel/linklist.h"

struct t_fonttag {
  t_symbol *face;  // the empty symbol when not given
  int32_t size;    // -1 when not given
  t_jrgba color;   // all 0 when not given
};

struct t_layout {
  t_object ob;
  int32_t justification;
  // The font tags open, each with what it leaves out taken from the one
  // below; the first is the initial font, never removed.
  std::vector<t_fonttag> *fonts;
  XML_Parser parser;
  char *wrapped;  // owned copy of the source text inside the root element
  MarkupComponent *component;  // not owned
  t_symbol *initialfontname;
  t_atom_long initialfontsize;
  t_jrgba initialcolor;
  t_atom_long linkbold;
  t_atom_long linkunderline;
  t_jrgba linkcolor;
  t_atom_long boldcount;
  t_atom_long italiccount;
  t_atom_long underlinecount;
  t_atom_long acount;
  t_atom_long linkcount;
  // Grown as needed: a long paragraph between two tags is kept whole.
  std::string *linktarget;
  std::string *linktext;
  std::string *pending;
  std::string *linktitle;
  markup_element *element;  // the open defined element, or null
  t_hashtab *elements;      // the box's, not owned
};

extern "C" {
void layout_initclass(void);
}

namespace zel::markup {
// The white-space runs of a piece of text folded to one space each.
juce::String layout_fix_whitespace(const juce::String &text);
}  // namespace zel::markup
