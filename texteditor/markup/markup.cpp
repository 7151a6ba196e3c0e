// The markup box (see markup.h).

#include "texteditor/markup/markup.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataview/uiboxes.h"
#include "zel/host/jgraphics.h"
#include "texteditor/markup/layout.h"
#include "tools/console/consoleview.h"
#include "uikit/markupmakers.h"
#include "zel/atom.h"
#include "zel/atombuf.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object.h"
#include "zel/host/object_attr.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

// Keeps a box's markup as one owned string and rebuilds its hypertext view from that string.
// Messages and the "text" setter replace the string through setText, and all but appendset then
// call markup_layout, which returns at once while no view has given the box a component, so text
// may arrive before a view does. Tag definitions sit in a table that each layout is handed, so a
// change to them shows at the next layout. Clicks come back through action, which picks a
// destination from the href flags. markup_initclass has to run before a box can be made, since
// markupNew allocates from g_class.
t_class *g_class = nullptr;

using zel::asMethod;

// Upper bound for the help text written by assist, terminator included; the caller's buffer has to
// be at least this large.
constexpr size_t kAssistSize = 500;

// ---- text ----

std::string atomsText(long argc, t_atom *argv, long flags) {
  if (argc <= 0 || !argv) return {};
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(argc, argv, &size, &text, flags) != KERR_NONE || !text) return {};
  std::string s = text;
  sysmem_freeptr(text);
  return s;
}

// Replaces the owned text without laying it out. The copy is made before the old block is freed,
// so when memory runs out the box keeps its previous text. Pointers taken from x->text earlier are
// invalid afterwards.
void setText(t_markup *x, const std::string &s) {
  char *copy = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (!copy) return;
  std::memcpy(copy, s.c_str(), s.size() + 1);
  sysmem_freeptr(x->text);
  x->text = copy;
}

std::string currentText(t_markup *x) { return x->text ? x->text : ""; }

// With no atoms the text becomes an empty string, not null, so markup_layout still runs and the
// old content doesn't stay as it was.
void set(t_markup *x, t_symbol *, long argc, t_atom *argv) {
  setText(x, atomsText(argc, argv, 0));
  markup_layout(x);
}

// Adds the atoms after one space and returns whether anything was added, which lets append skip a
// needless layout. The space is put in even when the box has no text yet: "foo" then gives " foo".
bool appendAtoms(t_markup *x, long argc, t_atom *argv) {
  if (argc <= 0) return false;
  setText(x, currentText(x) + " " + atomsText(argc, argv, atomtext_rawsymbols));
  return true;
}

void append(t_markup *x, t_symbol *, long argc, t_atom *argv) {
  if (appendAtoms(x, argc, argv)) markup_layout(x);
}

// Changes the text but leaves the view as it is; a later bang or any other layout shows the
// result.
void appendset(t_markup *x, t_symbol *, long argc, t_atom *argv) { appendAtoms(x, argc, argv); }

// Puts front before rest with one space between them, and no trailing space when rest is empty:
// "a" and "b" give "a b", "a" and "" give "a".
std::string joined(const std::string &front, const std::string &rest) {
  return rest.empty() ? front : front + " " + rest;
}

void prepend(t_markup *x, t_symbol *, long argc, t_atom *argv) {
  setText(x, joined(atomsText(argc, argv, atomtext_rawsymbols), currentText(x)));
  markup_layout(x);
}

// The same as prepend for callers that hold a C string; null counts as an empty text.
void prepend2(t_markup *x, const char *text) {
  setText(x, joined(text ? text : "", currentText(x)));
  markup_layout(x);
}

void bang(t_markup *x) { markup_layout(x); }

// ---- element definitions ----

void freeElements(t_hashtab *table) {
  if (!table) return;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *e = nullptr;
    if (hashtab_lookup(table, keys[i], &e) == KERR_NONE) sysmem_freeptr(e);
  }
  if (keys) sysmem_freeptr(keys);
  hashtab_chuck(table);
}

// Definitions are plain blocks: the table never frees them, the box does.
void storeElement(t_markup *x, markup_element *e) {
  t_object *old = nullptr;
  if (hashtab_lookup(x->elements, e->tag, &old) == KERR_NONE && old) {
    hashtab_chuckkey(x->elements, e->tag);
    sysmem_freeptr(old);
  }
  hashtab_storeflags(x->elements, e->tag, reinterpret_cast<t_object *>(e), 1);
}

// Gives any atom as a symbol: a symbol atom as it is, another one by its text, so the number 5
// becomes the symbol "5". This lets a tag or a colour such as 102030 arrive as a number.
t_symbol *symbolOf(const t_atom *a) {
  if (a->a_type == atomtype_sym) return atom_getsym(a);
  return gensym(atomsText(1, const_cast<t_atom *>(a), atomtext_rawsymbols).c_str());
}

// Arguments in order: tag, pattern, link, bold, italic, underline, and an optional colour. For
// example "note %s 0 1 0 0 ff8000" defines a bold run coloured (1.0, 0.502, 0). The view isn't
// laid out here, so text already shown keeps its look until the next layout.
void defineElement(t_markup *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 6) {
    object_error(&x->box.ob, "not enough arguments for define_element");
    return;
  }
  t_jrgba colour{0, 0, 0, 0};
  if (argc >= 7) {
    const std::string text = symbolOf(argv + 6)->s_name;
    // An unreadable colour is set back to all zeros, which element_new takes as "no colour"; the
    // definition is still stored.
    if (!zel::markup::parseColour(text.c_str(), &colour)) colour = t_jrgba{0, 0, 0, 0};
  }
  markup_element *e = element_new(symbolOf(argv), symbolOf(argv + 1), atom_getlong(argv + 2) != 0,
                                  atom_getlong(argv + 3) != 0, atom_getlong(argv + 4) != 0,
                                  atom_getlong(argv + 5) != 0, &colour);
  if (e) storeElement(x, e);
}

// An unknown tag is ignored. As in storeElement, the key goes first and the block after it.
void undefineElement(t_markup *x, t_symbol *name) {
  t_object *old = nullptr;
  if (!name || hashtab_lookup(x->elements, name, &old) != KERR_NONE || !old) return;
  hashtab_chuckkey(x->elements, name);
  sysmem_freeptr(old);
}

// ---- developer check ----

void developerTest(t_markup *x) {
  if (!x->component) return;
  HypertextComponent *h = x->component->getLayout();
  const juce::Colour c(0xff3a5f8a);
  const juce::Font plain = juce::Font("Arial", 12.0f, juce::Font::plain).withPointHeight(13.0f);
  h->clear();
  h->appendText("foo", plain, c);
  h->appendText("bar", plain.boldened(), c);
  h->appendText("bas", plain, c);
  h->relayout();
  jbox_redraw(&x->box.ob);
}

// ---- messages by pointer ----

void escapedtext(t_markup *, const char *text, char **result) { markup_escapedtext_util(text, result); }

// Answers for "text" alone and leaves the outputs untouched for other names. The pointer is the
// box's own buffer, not a copy: the caller must not free it, nor use it after the next setText.
// The length is in bytes without the terminator.
void getattrtext(t_markup *x, t_symbol *name, void *, long *length, char **text) {
  if (name != ps_text || !length || !text) return;
  // Gives a box without text a valid, writable, empty string that outlives the call.
  static char empty[1] = {0};
  *text = x->text ? x->text : empty;
  *length = (long)std::strlen(*text);
}

// ---- link output ----

struct Atoms {
  long count = 0;
  t_atom *atoms = nullptr;
  explicit Atoms(const char *text) { atom_setparse(&count, &atoms, text ? text : ""); }
  ~Atoms() {
    if (atoms) sysmem_freeptr(atoms);
  }
  Atoms(const Atoms &) = delete;
  Atoms &operator=(const Atoms &) = delete;
};

// Sends a clicked link's target on. "evaluatehref" is tested first and wins over "preservehref";
// with both off the target is parsed and goes to a named receiver, the listener or the outlet.
void action(t_markup *x, const char *target) {
  if (!target) return;
  if (x->evaluatehref) {
    Atoms parsed(target);
    if (parsed.count < 3) return;
    // The third atom carries the message as text and is parsed a second time: when it is the
    // symbol "foo 1", the message evaluated is foo with the argument 1. Targets of fewer than
    // three atoms do nothing.
    const std::string third = atomsText(1, parsed.atoms + 2, atomtext_rawsymbols);
    Atoms message(third.c_str());
    if (message.count <= 0) return;
    if (t_atombuf *b = atombuf_new(message.count, message.atoms)) {
      atombuf_set(b, 0, 0);
      atombuf_eval(b, 0, nullptr, nullptr);
      atombuf_free(b);
    }
    return;
  }
  if (x->preservehref) {
    // The whole target goes out unparsed. The listener gets it as a C string here but as a count
    // and an atom array further down, so its method has to match the box's "preservehref" setting.
    if (x->listener && !object_isnogood(x->listener)) {
      object_method(x->listener, x->listenermessage ? x->listenermessage : ps_, target);
    } else {
      // Without a usable listener the target becomes the message name itself, spaces included,
      // with no arguments.
      outlet_anything(x->outlet, gensym(target), 0, nullptr);
    }
    return;
  }
  Atoms parsed(target);
  if (parsed.count <= 0) return;
  // The parser may deliver the semicolon as its own atom type or as a plain symbol, so both are
  // accepted.
  const bool semicolon = parsed.atoms[0].a_type == atomtype_semi ||
                         (parsed.atoms[0].a_type == atomtype_sym && atom_getsym(parsed.atoms) == ps_semicolon);
  if (!semicolon) {
    if (x->listener && !object_isnogood(x->listener)) {
      object_method(x->listener, x->listenermessage ? x->listenermessage : ps_, (void *)(intptr_t)parsed.count,
                    parsed.atoms);
    } else {
      outlet_atoms(x->outlet, (short)parsed.count, parsed.atoms);
    }
    return;
  }
  if (parsed.count < 3) return;
  // For "; foo bar 1 2" the five atoms give the receiver foo, the message bar and 5 - 3 = 2
  // arguments, starting at the fourth atom. If nothing valid is bound to the name, the click has
  // no effect.
  t_symbol *name = atom_getsym(parsed.atoms + 1);
  t_object *receiver = name ? name->s_thing : nullptr;
  if (!receiver || object_isnogood(receiver)) return;
  object_method_typed(receiver, atom_getsym(parsed.atoms + 2), parsed.count - 3, parsed.atoms + 3, nullptr);
}

// ---- views ----

void newpatcherview(t_markup *x, t_object *view) {
  auto *c = new MarkupComponent(&x->box.ob, !x->noviewport);
  c->setVisible(true);
  // The component starts with a border of its own, 2, so the box's value has to be passed on
  // before the first layout.
  c->setBorderSize(x->border);
  c->resized();
  c->repaint();
  x->component = c;
  x->componentview = view;
  zel::console::view::setcontainedcomponent(view, &x->box.ob, c);
  // Layout waits until the component sits in its view, and is skipped if x->component no longer is
  // the one made here.
  if (x->component == c && x->text) markup_layout(x);
}

// The view deletes its component with itself: the box lets go of it, and
// an older view keeps showing its last layout.
void freepatcherview(t_markup *x, t_object *view) {
  // Closing an older view must not clear the pointers, as they belong to the newest one.
  if (view != x->componentview) return;
  x->component = nullptr;
  x->componentview = nullptr;
}

void nothing(t_markup *, t_object *) {}

void assist(t_markup *, void *, long kind, long index, char *s) {
  if (!s || index != 0) return;
  if (kind == 1) std::snprintf(s, kAssistSize, "%s", gensym_tr("Messages to Set or Modify Text")->s_name);
  if (kind == 2) std::snprintf(s, kAssistSize, "%s", gensym_tr("Output When Link Clicked")->s_name);
}

// Lays out again when one of the box's own attributes marked "paint" changes. This is how the
// colour and link style attributes, which have no setter that does it, reach the view.
t_zel_err notify(t_markup *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_attr_modified && sender == x && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    // "text" is left out because textSet has already laid the new text out.
    if (name && name != ps_text && object_attr_attr_getlong(x, name, ps_paint) != 0) markup_layout(x);
  }
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- attributes ----

t_zel_err textGet(t_markup *x, t_object *, long *argc, t_atom **argv) {
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  // Callers clone what a getter gives (saving a patcher does): the box
  // keeps the string object and frees it with itself.
  const char *text = x->text ? x->text : "";
  if (x->textobject)
    string_setvaluetext(x->textobject, text);
  else
    x->textobject = string_new(text);
  if (!x->textobject) return KERR_OUTOFMEM;
  atom_setobj(*argv, x->textobject);
  *argc = 1;
  return KERR_NONE;
}

// Accepts a string object, a single symbol or a list of atoms. The first two are copied character
// for character; only a list goes through the atom to text conversion. The string object stays the
// caller's.
t_zel_err textSet(t_markup *x, t_object *, long argc, t_atom *argv) {
  if (argc == 1 && argv[0].a_type == atomtype_obj && argv[0].a_w.w_obj &&
      object_classname(argv[0].a_w.w_obj) == ps_string) {
    const char *t = static_cast<const char *>(object_method(argv[0].a_w.w_obj, ps_getptr));
    setText(x, t ? t : "");
  } else if (argc == 1 && argv[0].a_type == atomtype_sym) {
    setText(x, atom_getsym(argv)->s_name);
  } else {
    setText(x, atomsText(argc, argv, 0));
  }
  markup_layout(x);
  return KERR_NONE;
}

// Without a component the value is just stored, and newpatcherview passes it on later. Without an
// argument the current value is applied again.
t_zel_err borderSet(t_markup *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv) x->border = (int32_t)atom_getlong(argv);
  if (x->component) x->component->setBorderSize(x->border);
  markup_layout(x);
  return KERR_NONE;
}

// 1 centres, 2 aligns right, and any other value aligns left. With no component the number is kept
// and markup_layout hands it to the layout object later.
t_zel_err justificationSet(t_markup *x, t_object *, long argc, t_atom *argv) {
  if (argc > 0 && argv) x->justification = (int32_t)atom_getlong(argv);
  if (x->component) {
    const long j = x->justification;
    x->component->getLayout()->setJustification(j == 1   ? juce::Justification::centred
                                                : j == 2 ? juce::Justification::right
                                                         : juce::Justification::left);
  }
  return KERR_NONE;
}

// Adds the descriptive properties to an attribute; a null text or a false flag leaves that
// property out. The attribute must already have been added to the class under this name.
struct Describe {
  t_class *c;
  void operator()(const char *name, const char *category, const char *style, const char *label, bool save,
                  bool paint, const char *deflt) const {
    if (category) class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", gensym_tr(category));
    if (style) class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", gensym(style));
    if (label) class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", gensym_tr(label));
    if (save) class_attr_addattr_parse(c, name, "save", ps_long, 0, "1");
    if (paint) class_attr_addattr_parse(c, name, "paint", ps_long, 0, "1");
    if (deflt) class_attr_addattr_parse(c, name, "default", ps_atom, 0, deflt);
  }
};

// Exposes a t_jrgba field as an array of four doubles, so its members have to stay four
// consecutive doubles.
void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0, (long)offset));
}

// Builds the box from its dictionary and gives null when there is none. Fields get their defaults
// first and the saved attributes afterwards, so that saved values win.
void *markupNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_markup *>(object_alloc(g_class));
  if (!x) return nullptr;
  // These are cleared before jbox_new because its failure path frees the object, and markupFree
  // then reads all three.
  x->elements = nullptr;
  x->text = nullptr;
  x->textobject = nullptr;
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  // Has to be null before the dictionary is processed: the saved "text" and "border" run their
  // setters, which test this pointer and call markup_layout.
  x->component = nullptr;
  x->componentview = nullptr;
  x->outlet = outlet_new(x, nullptr);
  x->border = 0;
  x->bgcolor = t_jrgba{0, 0, 0, 0};
  x->textcolor = t_jrgba{0, 0, 0, 1};
  x->linkcolor = t_jrgba{0, 0, 1, 1};
  x->listener = nullptr;
  x->listenermessage = ps_;
  x->justification = 0;
  x->linkunderline = 1;
  x->linkbold = 0;
  x->preservehref = 0;
  x->noviewport = 0;
  x->evaluatehref = 0;
  x->elements = hashtab_new(59);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

// Releases what the box owns: definitions, text and the string object, which exists only once the
// "text" getter has been called. The component is merely forgotten, since its view deletes it.
void markupFree(t_markup *x) {
  jbox_free(&x->box.ob);
  freeElements(x->elements);
  x->elements = nullptr;
  sysmem_freeptr(x->text);
  x->text = nullptr;
  if (x->textobject) freeobject(reinterpret_cast<t_object *>(x->textobject));
  x->textobject = nullptr;
  x->component = nullptr;
}

}  // namespace

namespace zel::markup {

// One leading "#" is skipped, then each pair of digits becomes a channel from 0 to 1: "#ff8000"
// gives 255, 128, 0, so 1.0, 0.502, 0. "#fff" has three digits left and therefore gives opaque
// black. When the result is false, *out isn't written.
bool parseColour(const char *text, t_jrgba *out) {
  if (!text || !out) return false;
  if (*text == '#') ++text;
  if (std::strlen(text) != 6) {
    *out = t_jrgba{0, 0, 0, 1};
    return true;
  }
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
    if (!std::isxdigit((unsigned char)pair[0]) || !std::isxdigit((unsigned char)pair[1])) return false;
    v[i] = (int)std::strtol(pair, nullptr, 16);
  }
  *out = t_jrgba{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, 1.0};
  return true;
}

}  // namespace zel::markup

extern "C" {

// Null text is treated as empty and still yields an allocated string. Text that is already escaped
// gets escaped again, because its "&" is replaced like any other.
void markup_escapedtext_util(const char *text, char **result) {
  if (!result) return;
  std::string s = text ? text : "";
  if (s.find_first_of("&<>") != std::string::npos) {
    auto replaceAll = [&s](char what, const char *with) {
      std::string out;
      out.reserve(s.size());
      for (char c : s) {
        if (c == what)
          out += with;
        else
          out += c;
      }
      s.swap(out);
    };
    // "&" must come first, since the other two replacements contain one: done last, it would turn
    // "&#0060;" into "&#0038;#0060;". In this order "a<b&c" becomes "a&#0060;b&#0038;c".
    replaceAll('&', "&#0038;");
    replaceAll('<', "&#0060;");
    replaceAll('>', "&#0062;");
  }
  char *copy = static_cast<char *>(sysmem_newptr((t_ptr_size)s.size() + 1));
  if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
  *result = copy;
}

// Italic comes before underline in the parameters but after it in the struct, so the fields are
// set by name. The block starts zeroed, so a null colour leaves all components 0 and means no
// colour.
markup_element *element_new(t_symbol *tag, t_symbol *pattern, t_atom_long islink, t_atom_long bold,
                            t_atom_long italic, t_atom_long underline, const t_jrgba *color) {
  auto *e = static_cast<markup_element *>(sysmem_newptrclear(sizeof(markup_element)));
  if (!e) return nullptr;
  e->tag = tag ? tag : ps_;
  e->pattern = pattern ? pattern : ps_;
  e->islink = islink;
  e->bold = bold;
  e->italic = italic;
  e->underline = underline;
  if (color) e->color = *color;
  // Alpha counts too: opaque black (0, 0, 0, 1) is a colour, while all zeros is not.
  e->hascolor = e->color.red != 0 || e->color.green != 0 || e->color.blue != 0 || e->color.alpha != 0;
  return e;
}

// Creates a "layout" object for this one pass, gives it the component, justification, initial font
// and link style, then the text with the tag table, and parses. The settings go in before the text
// because the layout builds on them.
void markup_layout(t_markup *x) {
  if (!x || !x->component || !x->text) return;
  auto *layout = static_cast<t_layout *>(object_new(ps_nobox, ps_layout));
  if (!layout) return;
  MarkupComponent *c = x->component;
  object_method(layout, ps_setcomponent, c);
  t_jrgba bg{0, 0, 0, 0};
  object_attr_getjrgba(x, ps_bgcolor, &bg);
  c->setBackgroundColor(juce_color_from_jrgba(&bg));
  object_method(layout, ps_setjustification, (void *)(intptr_t)x->justification);
  t_symbol *fontname = object_attr_getsym(x, ps_fontname);
  // The size is cut to a whole number, so 13.7 becomes 13; anything below 1 ends as 0 and falls
  // back to 12.
  const long fontsize = (long)object_attr_getfloat(x, ps_fontsize);
  object_method(layout, ps_setinitialfont, fontname, (void *)(intptr_t)(fontsize > 0 ? fontsize : 12), &x->textcolor);
  object_method(layout, ps_setlinkstyle, (void *)(intptr_t)x->linkbold, (void *)(intptr_t)x->linkunderline,
                &x->linkcolor);
  object_method(layout, ps_initparsing, x->text, x->elements);
  const bool ok = object_method(layout, ps_parse) != nullptr;
  c->resized();
  if (ok) {
    freeobject(&layout->ob);
    jbox_redraw(&x->box.ob);
    return;
  }
  // The line number and error code live in the expat parser, so they are read before the layout
  // object is freed.
  const long line = layout->parser ? (long)XML_GetCurrentLineNumber(layout->parser) : 0;
  const char *why = layout->parser ? XML_ErrorString(XML_GetErrorCode(layout->parser)) : "no parser";
  object_error(&x->box.ob, "parsing error at line %ld: %s", line, why ? why : "");
  object_error(&x->box.ob, "text: %s", x->text);
  freeobject(&layout->ob);
}

// Registers both classes once; later calls return at the first test. g_class is set at the very
// end, after all methods and attributes are in place.
void markup_initclass(void) {
  if (g_class) return;
  // markup_layout creates its helper object by class name, so that class is registered ahead of
  // the box.
  layout_initclass();
  // Lets code elsewhere make and adjust these components without knowing their type. The table is
  // static because a pointer to it is handed over. The two setters ignore a component of another
  // type.
  static const zel::uikit::MarkupMakers makers = {
      [](t_object *owner, bool scrollable) -> juce::Component * { return new MarkupComponent(owner, scrollable); },
      [](juce::Component *c, int size) {
        if (auto *m = dynamic_cast<MarkupComponent *>(c)) m->setBorderSize(size);
      },
      [](juce::Component *c, juce::Colour colour) {
        if (auto *m = dynamic_cast<MarkupComponent *>(c)) m->setBackgroundColor(colour);
      },
      [](t_symbol *tag, t_symbol *pattern, t_atom_long islink, t_atom_long bold, t_atom_long italic,
         t_atom_long underline, const t_jrgba *colour) -> void * {
        return element_new(tag, pattern, islink, bold, italic, underline, colour);
      }};
  zel::uikit::setMarkupMakers(&makers);
  t_class *c =
      class_new("markup", asMethod(markupNew), asMethod(markupFree), sizeof(t_markup), nullptr, atomtype_gimme, 0);
  if (!c) return;
  // markupNew takes its arguments as a dictionary and fails without one.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0x40000);
  // "cant" methods take plain C arguments and are called by pointer, not from a patch; "gimme"
  // methods receive a symbol, a count and atoms.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  auto gimme = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_gimme, 0); };
  gimme(set, "set");
  gimme(append, "append");
  gimme(appendset, "appendset");
  gimme(prepend, "prepend");
  class_addmethod(c, asMethod(bang), "bang", 0);
  gimme(defineElement, "define_element");
  class_addmethod(c, asMethod(undefineElement), "undefine_element", atomtype_sym, 0);
  class_addmethod(c, asMethod(developerTest), "__test", 0);
  cant(prepend2, "prepend2");
  cant(escapedtext, "escapedtext");
  cant(getattrtext, "getattrtext");
  cant(action, "action");
  cant(notify, "notify");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(nothing, "patcherview_vis");
  cant(nothing, "patcherview_invis");
  cant(assist, "assist");

  const Describe describe{c};
  uibox_setdefaultsize(c, 200, 200);
  class_addattr(c,
                attr_offset_new("border", ps_int32, 0, nullptr, asMethod(borderSet), (long)offsetof(t_markup, border)));
  describe("border", "Appearance", nullptr, "Border Size", true, true, "0");
  class_addattr(c, attribute_new("text", ps_atom, 0, asMethod(textGet), asMethod(textSet)));
  describe("text", "Text", "text_large_stringobject", "Source Text", true, true, nullptr);
  class_attr_addattr_parse(c, "text", "basic", ps_long, 0, "1");
  struct Colour {
    const char *name, *label, *deflt;
    size_t offset;
  };
  // The default texts repeat the values markupNew assigns; change both together, or a new box
  // won't match its declared defaults.
  const Colour colours[] = {{"bgcolor", "Background Color", "0. 0. 0. 0.", offsetof(t_markup, bgcolor)},
                            {"textcolor", "Text Color", "0. 0. 0. 1.", offsetof(t_markup, textcolor)},
                            {"linkcolor", "Link Color", "0. 0. 1. 1.", offsetof(t_markup, linkcolor)}};
  for (const Colour &k : colours) {
    addColour(c, k.name, k.offset);
    describe(k.name, "Color", "rgba", k.label, true, true, k.deflt);
    class_attr_addattr_parse(c, k.name, "basic", ps_long, 0, "1");
  }
  class_addattr(c, attr_offset_new("listener", ps_object, 0x200, nullptr, nullptr, (long)offsetof(t_markup, listener)));
  class_attr_addattr_parse(c, "listener", "invisible", ps_long, 0, "1");
  class_addattr(
      c, attr_offset_new("listenermessage", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_markup, listenermessage)));
  class_attr_addattr_parse(c, "listenermessage", "invisible", ps_long, 0, "1");
  struct Flag {
    const char *name, *label, *deflt;
    size_t offset;
    bool paint;
  };
  // The two href flags matter only on a click, so they aren't marked "paint" and changing them
  // causes no layout. The fields are single chars, matching the type the loop registers.
  const Flag flags[] = {{"linkunderline", "Underline Links", "1", offsetof(t_markup, linkunderline), true},
                        {"linkbold", "Links in Boldface", "0", offsetof(t_markup, linkbold), true},
                        {"preservehref", "Output HREFs as Symbols", "0", offsetof(t_markup, preservehref), false},
                        {"evaluatehref", "Evaluate HREFs as Messages", "0", offsetof(t_markup, evaluatehref), false}};
  for (const Flag &k : flags) {
    class_addattr(c, attr_offset_new(k.name, ps_char, 0, nullptr, nullptr, (long)k.offset));
    describe(k.name, "Text", "onoff", k.label, true, k.paint, k.deflt);
  }
  class_addattr(c, attr_offset_new("justification", ps_int32, 0, nullptr, asMethod(justificationSet),
                                   (long)offsetof(t_markup, justification)));
  describe("justification", "Text", "enumindex", "Justification", true, true, "0");
  // The order of the words is the stored number, 0 left, 1 centre, 2 right, and must agree with
  // justificationSet.
  const std::string justifications = std::string(gensym_tr("left")->s_name) + " " + gensym_tr("center")->s_name +
                                     " " + gensym_tr("right")->s_name;
  class_attr_addattr_parse(c, "justification", "enumvals", ps_atom, 0, justifications.c_str());
  // Hidden from the inspector but saved, so a reopened box builds its component the same way.
  class_addattr(c, attr_offset_new("noviewport", ps_char, 0, nullptr, nullptr, (long)offsetof(t_markup, noviewport)));
  class_attr_addattr_parse(c, "noviewport", "invisible", ps_long, 0, "1");
  class_attr_addattr_parse(c, "noviewport", "save", ps_long, 0, "1");
  class_register(ps_box, c);
  g_class = c;
}

}  // extern "C"
