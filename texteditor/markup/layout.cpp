// The markup layout parser (see layout.h).

#include "texteditor/markup/layout.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "zel/host/jgraphics.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

t_class *g_class = nullptr;

using zel::asMethod;

// All four parts at zero stand for "no colour given" in a font tag, so the colour below it
// applies.
bool isZero(const t_jrgba &c) { return c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 0; }

// Tag names are compared in lower case.
t_symbol *lowerName(const char *name) {
  char buf[512];
  // Names are cut at 511 bytes to leave room for the closing zero.
  size_t n = 0;
  for (; name[n] && n < sizeof buf - 1; ++n) {
    const unsigned char c = (unsigned char)name[n];
    // Bytes from 0x80 up are copied unchanged, since they are parts of UTF-8 characters and not
    // letters that tolower could handle one by one.
    buf[n] = (char)(c < 0x80 ? std::tolower(c) : c);
  }
  buf[n] = 0;
  return gensym(buf);
}

bool equalsIgnoringCase(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// The null left behind makes a second call harmless and makes parse refuse to run.
void freeFonts(t_layout *x) {
  delete x->fonts;
  x->fonts = nullptr;
}

// A font tag as it applies: what it leaves out comes from the tag below, so
// the top of the stack is the current style and no run walks the stack.
t_fonttag resolved(const std::vector<t_fonttag> &fonts, t_symbol *face, int32_t size, const t_jrgba &color) {
  // With face F, size 12 and black below, a tag that gives only size 18 becomes F, 18, black. The
  // empty face, size -1 and the all-zero colour are the marks for "left out".
  t_fonttag f{face ? face : ps_, size, color};
  if (fonts.empty()) return f;
  const t_fonttag &below = fonts.back();
  if (!f.face->s_name[0]) f.face = below.face;
  if (f.size == -1) f.size = below.size;
  if (isZero(f.color)) f.color = below.color;
  return f;
}

// Running out of memory is reported as false, so this push throws nothing into the parser that
// called startElement.
bool pushFont(t_layout *x, t_symbol *face, int32_t size, const t_jrgba &color) {
  if (!x->fonts) return false;
  try {
    x->fonts->push_back(resolved(*x->fonts, face, size, color));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// In link mode, bold and underline come from the link style and not from the open "b" and "u"
// tags; italic follows the open "i" tags in both modes.
juce::Font currentFont(t_layout *x, bool linkMode) {
  const t_fonttag *top = x->fonts && !x->fonts->empty() ? &x->fonts->back() : nullptr;
  t_symbol *face = top && top->face && top->face->s_name[0] ? top->face : x->initialfontname;
  const long size = top && top->size != -1 ? (long)top->size : (long)x->initialfontsize;
  int style = juce::Font::plain;
  if (linkMode ? x->linkbold != 0 : x->boldcount != 0) style |= juce::Font::bold;
  if (x->italiccount != 0) style |= juce::Font::italic;
  if (linkMode ? x->linkunderline != 0 : x->underlinecount != 0) style |= juce::Font::underlined;
  const juce::String name = face && face->s_name[0] ? juce::String::fromUTF8(face->s_name)
                                                    : juce::Font::getDefaultSansSerifFontName();
  // The 12.0 is only a starting height, replaced by the point size; a size of 0 or less is raised
  // to 1.
  return juce::Font(name, 12.0f, style).withPointHeight((float)std::max(1L, size));
}

// The first rule that fits decides: an open element, then link mode, then the top of the font
// stack. With none of them the colour stays fully transparent.
juce::Colour currentColour(t_layout *x, bool linkMode) {
  t_jrgba c{0, 0, 0, 0};
  if (x->element) {
    c = x->element->hascolor ? x->element->color : x->linkcolor;
  } else if (linkMode) {
    c = x->linkcolor;
  } else if (x->fonts && !x->fonts->empty()) {
    c = x->fonts->back().color;
  }
  return juce_color_from_jrgba(&c);
}

juce::String utf8(const std::string &s) { return juce::String::fromUTF8(s.data(), (int)s.size()); }

void appendRun(t_layout *x, const std::string &s, const juce::Font &font, juce::Colour colour) {
  if (x->component) x->component->getLayout()->appendText(utf8(s), font, colour);
}

// The visible text is whatever linktext has gathered, so callers clear it afterwards.
void appendLink(t_layout *x, const juce::Font &font, juce::Colour colour, const std::string &target,
                const std::string &title) {
  if (x->component)
    x->component->getLayout()->appendLink(utf8(*x->linktext), utf8(target), utf8(title), font, colour);
}

// Sends out the waiting text in the style in force now, so it must run before a tag changes that
// style. In "a<b>c</b>", "a" goes out plain at the start tag before boldcount rises, and "c" goes
// out bold at the end tag before it falls.
void flush(t_layout *x) {
  if (x->pending->empty()) return;
  appendRun(x, *x->pending, currentFont(x, false), currentColour(x, false));
  x->pending->clear();
}

// The pattern with its first "%s" replaced by the text; the pattern is the
// patch's, so it is never a format.
std::string fillPattern(const char *pattern, const std::string &text) {
  // "open %s now" with "foo" gives "open foo now"; a pattern without "%s" comes back unchanged.
  std::string p = pattern ? pattern : "";
  const size_t at = p.find("%s");
  if (at == std::string::npos) return p;
  return p.substr(0, at) + text + p.substr(at + 2);
}

void startElement(void *data, const XML_Char *name, const XML_Char **atts) {
  auto *x = static_cast<t_layout *>(data);
  t_symbol *tag = lowerName(name);
  flush(x);
  const std::string t = tag->s_name;
  if (t == "b") {
    ++x->boldcount;
  } else if (t == "i") {
    ++x->italiccount;
  } else if (t == "u") {
    ++x->underlinecount;
  } else if (t == "a") {
    ++x->acount;
    x->linktext->clear();
    x->linktitle->clear();
    // An "a" without an href must not click through to the previous link.
    x->linktarget->clear();
    // The parser passes names and values by turns, with a null after the last pair, hence the step
    // of 2.
    for (int i = 0; atts && atts[i]; i += 2) {
      if (equalsIgnoringCase(atts[i], "href"))
        *x->linktarget = atts[i + 1];
      else if (std::strcmp(atts[i], "title") == 0)
        *x->linktitle = atts[i + 1];
    }
  } else if (t == "font") {
    t_symbol *face = ps_;
    int32_t size = -1;
    t_jrgba color{0, 0, 0, 0};
    for (int i = 0; atts && atts[i]; i += 2) {
      if (std::strcmp(atts[i], "face") == 0) {
        face = gensym(atts[i + 1]);
      } else if (std::strcmp(atts[i], "size") == 0) {
        size = (int32_t)std::strtol(atts[i + 1], nullptr, 10);
      } else if (std::strcmp(atts[i], "color") == 0) {
        // A colour that cannot be read is set back to all zero, so it counts as left out and is
        // inherited.
        if (!zel::markup::parseColour(atts[i + 1], &color)) color = t_jrgba{0, 0, 0, 0};
      }
    }
    pushFont(x, face, size, color);
  } else if (t == "link") {
    ++x->linkcount;
    // The target is rebuilt from the attributes in their order, each name followed by its value as
    // mayquote returns it. Each part ends in a space, so the target does too.
    std::string target = "link ";
    for (int i = 0; atts && atts[i]; i += 2) {
      target += atts[i];
      target += ' ';
      target += mayquote(atts[i + 1]);
      target += ' ';
    }
    *x->linktarget = target;
    x->linktext->clear();
    x->linktitle->clear();
  } else {
    t_object *found = nullptr;
    // A tag that is not in the table changes nothing by itself, and its text is handled like the
    // text around it.
    if (x->elements && hashtab_lookup(x->elements, tag, &found) == KERR_NONE && found) {
      auto *e = reinterpret_cast<markup_element *>(found);
      x->linktext->clear();
      x->linktitle->clear();
      x->element = e;
      if (e->bold) ++x->boldcount;
      if (e->italic) ++x->italiccount;
      if (e->underline) ++x->underlinecount;
    }
  }
}

void endElement(void *data, const XML_Char *name) {
  auto *x = static_cast<t_layout *>(data);
  t_symbol *tag = lowerName(name);
  flush(x);
  const std::string t = tag->s_name;
  if (t == "b") {
    --x->boldcount;
  } else if (t == "i") {
    --x->italiccount;
  } else if (t == "u") {
    --x->underlinecount;
  } else if (t == "a") {
    // The count guards against an end tag with no link open; the text gathered since the start tag
    // then becomes the link.
    if (x->acount > 0) {
      --x->acount;
      t_jrgba c = x->element && x->element->hascolor ? x->element->color : x->linkcolor;
      appendLink(x, currentFont(x, true), juce_color_from_jrgba(&c), *x->linktarget, *x->linktitle);
      x->linktext->clear();
    }
  } else if (t == "br") {
    // The break is sent at the end tag, which the parser also reports for "<br/>", so each break
    // comes out once.
    appendRun(x, "\r", currentFont(x, false), currentColour(x, false));
  } else if (t == "font") {
    // The bottom entry is the initial font pushed by initparsing. It stays, so there is a style to
    // fall back on after the last font tag closes.
    if (x->fonts->size() >= 2) x->fonts->pop_back();
  } else if (t == "link") {
    if (x->linkcount > 0) {
      --x->linkcount;
      appendLink(x, currentFont(x, true), currentColour(x, true), *x->linktarget, std::string());
      x->linktext->clear();
    }
  } else if (x->element && x->element->tag == tag) {
    markup_element *e = x->element;
    if (e->islink) {
      // The target of an element link is made from its visible text: the pattern "open %s" around
      // the text "foo" sends "open foo".
      const std::string target = fillPattern(e->pattern ? e->pattern->s_name : "", *x->linktext);
      appendLink(x, currentFont(x, false), currentColour(x, true), target, std::string());
    } else {
      std::string s = *x->linktext;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      appendRun(x, s, currentFont(x, false), currentColour(x, false));
    }
    x->linktext->clear();
    // Lowered only after the text has gone out, since currentFont reads these counts.
    if (e->bold) --x->boldcount;
    if (e->italic) --x->italiccount;
    if (e->underline) --x->underlinecount;
    x->element = nullptr;
  }
}

// The parser may deliver one stretch of text in several calls, and the text has no closing zero,
// so each piece is taken by its length and appended.
void characterData(void *data, const XML_Char *s, int len) {
  auto *x = static_cast<t_layout *>(data);
  const juce::String folded = zel::markup::layout_fix_whitespace(juce::String::fromUTF8(s, len));
  // Text inside a link or an element waits in linktext for its end tag; other text waits in
  // pending for the next flush.
  std::string &to = (x->acount > 0 || x->linkcount > 0 || x->element) ? *x->linktext : *x->pending;
  to += folded.toStdString();
}

void *layoutNew() {
  auto *x = static_cast<t_layout *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->justification = 0;
  x->fonts = nullptr;
  x->parser = nullptr;
  x->wrapped = nullptr;
  x->component = nullptr;
  x->initialfontname = ps_;
  x->initialfontsize = 12;
  x->initialcolor = t_jrgba{0, 0, 0, 1};
  x->linkbold = 0;
  x->linkunderline = 1;
  x->linkcolor = t_jrgba{0, 0, 1, 1};
  x->boldcount = x->italiccount = x->underlinecount = x->acount = x->linkcount = 0;
  // The strings are held by pointer and made here; layoutFree deletes them.
  x->linktarget = new std::string;
  x->linktext = new std::string;
  x->pending = new std::string;
  x->linktitle = new std::string;
  x->element = nullptr;
  x->elements = nullptr;
  return x;
}

// The component and the element table are only borrowed, so they are not freed here.
void layoutFree(t_layout *x) {
  freeFonts(x);
  if (x->parser) XML_ParserFree(x->parser);
  x->parser = nullptr;
  sysmem_freeptr(x->wrapped);
  x->wrapped = nullptr;
  delete x->linktarget;
  delete x->linktext;
  delete x->pending;
  delete x->linktitle;
}

// 1 is centred and 2 is right; any other value, including the initial 0, is left.
juce::Justification justificationOf(long j) {
  if (j == 1) return juce::Justification::centred;
  if (j == 2) return juce::Justification::right;
  return juce::Justification::left;
}

void setjustification(t_layout *x, long j) {
  x->justification = (int32_t)j;
  if (x->component) x->component->getLayout()->setJustification(justificationOf(j));
}

// Without a component, parsing still runs but its runs and links go nowhere, so it is set before
// initparsing.
void setcomponent(t_layout *x, MarkupComponent *c) { x->component = c; }

// The font becomes the bottom of the font stack at the next initparsing, so it is set before that
// call. A null colour keeps the earlier one.
void setinitialfont(t_layout *x, t_symbol *name, long size, const t_jrgba *color) {
  x->initialfontname = name ? name : ps_;
  x->initialfontsize = size;
  if (color) x->initialcolor = *color;
}

void setlinkstyle(t_layout *x, long bold, long underline, const t_jrgba *color) {
  x->linkbold = bold;
  x->linkunderline = underline;
  if (color) x->linkcolor = *color;
}

// Sets everything back for one parse: parser, text copy, style counts, font stack and the
// component's old content. It must come before each call of parse, and the element table has to
// live until that parse is over.
void initparsing(t_layout *x, const char *text, t_hashtab *elements) {
  // A parser that has been given its final piece takes no more text, so each run gets a new one.
  if (x->parser) XML_ParserFree(x->parser);
  x->parser = XML_ParserCreate(nullptr);
  if (x->parser) {
    XML_SetElementHandler(x->parser, startElement, endElement);
    XML_SetCharacterDataHandler(x->parser, characterData);
    XML_SetUserData(x->parser, x);
  }
  sysmem_freeptr(x->wrapped);
  const size_t n = text ? std::strlen(text) : 0;
  // The wrapper needs 5 characters before the text, 6 after it and a closing zero, 12 in all, so
  // the 16 extra bytes are enough.
  x->wrapped = static_cast<char *>(sysmem_newptr((t_ptr_size)(n + 16)));
  // XML wants a single root element, and the wrapper lets a text such as "a <b>c</b>" be parsed.
  // Its end tag also reaches endElement, which flushes the text after the last inner tag.
  if (x->wrapped) std::snprintf(x->wrapped, n + 16, "<foo>%s</foo>", text ? text : "");
  x->linktext->clear();
  x->pending->clear();
  x->linktitle->clear();
  x->boldcount = x->italiccount = x->underlinecount = x->acount = x->linkcount = 0;
  x->linktarget->clear();
  x->element = nullptr;
  freeFonts(x);
  x->fonts = new (std::nothrow) std::vector<t_fonttag>();
  // Without a base font the stack is dropped altogether, and parse then returns 0.
  if (x->fonts && !pushFont(x, x->initialfontname, (int32_t)x->initialfontsize, x->initialcolor)) freeFonts(x);
  x->elements = elements;
  if (x->component) {
    if (juce::Viewport *v = x->component->getViewport()) v->setViewPosition(0, 0);
    x->component->getLayout()->clear();
  }
}

long parse(t_layout *x) {
  if (!x->parser || !x->wrapped || !x->fonts) return 0;
  // The 1 marks the text as complete, so a tag left open is an error. Runs sent out before an
  // error stay in the component.
  return XML_Parse(x->parser, x->wrapped, (int)std::strlen(x->wrapped), 1) != XML_STATUS_ERROR ? 1 : 0;
}

void setbgcolor(t_layout *x, const t_jrgba *color) {
  if (x->component && color) x->component->setBackgroundColor(juce_color_from_jrgba(color));
}

}  // namespace

namespace zel::markup {

// Turns each run of whitespace into one space: a space, a line break and a tab between "a" and "b"
// become "a b".
juce::String layout_fix_whitespace(const juce::String &text) {
  juce::String out;
  out.preallocateBytes(text.getNumBytesAsUTF8());
  bool inBlank = false;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p) {
    const juce::juce_wchar c = *p;
    if (juce::CharacterFunctions::isWhitespace(c)) {
      // A run at the start or the end is kept as one space too, since it may separate words on the
      // two sides of a tag.
      if (!inBlank) out << ' ';
      inBlank = true;
    } else {
      out << juce::String::charToString(c);
      inBlank = false;
    }
  }
  return out;
}

}  // namespace zel::markup

extern "C" void layout_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("layout", asMethod(layoutNew), asMethod(layoutFree), sizeof(t_layout), nullptr, 0);
  if (!c) return;
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(setjustification, "setjustification");
  cant(setcomponent, "setcomponent");
  cant(setinitialfont, "setinitialfont");
  cant(setlinkstyle, "setlinkstyle");
  cant(initparsing, "initparsing");
  cant(parse, "parse");
  cant(setbgcolor, "setbgcolor");
  class_register(ps_nobox, c);
  // layoutNew allocates from this class, and a non-null value makes later calls of
  // layout_initclass return at once.
  g_class = c;
}
