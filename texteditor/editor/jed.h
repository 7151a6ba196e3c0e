// The text editor object "jed": one editor window (a jwind around a
// JedFrameComponent) on one text, stand-alone or for an owner object that
// is asked first for syntax, rectangles, file types, saving and commands,
// and hears "eddidsave" and "edclose". Also the process-wide editor font
// and the start-up of the editor classes (the code boxes among them).
// Main thread only.
#pragma once

#include "tools/font/fontpanel.h"
#include "zel/zel_types.h"

class JedFrameComponent;
class JedTextEditor;
struct _linklist;

struct t_jed {
  t_object ob;
  void *obex;
  t_object *owner;  // attached: forgotten on its "free"
  t_object *wind;
  JedFrameComponent *frame;
  JedTextEditor *editor;
  t_symbol *filename;
  t_symbol *title;
  short path;
  double rect[4];
  char dirty;
  char visible;
  char scratch;
  t_symbol *fontname;
  double fontsize;
  char fontface;
  t_symbol *syntax;
  struct _linklist *errors;
  double dummycolor[4];
  zel::font::FontClient font;
};

extern "C" {

/** Registers "jed", its preferences, the syntax table and the code boxes;
    once. */
void jed_initclass(void);
/** A new editor; bit 1 of the flags keeps the window hidden. */
t_object *jed_new(t_object *owner, long flags);
/** The open dialog for text-like files; the chosen file opens. */
void jed_open(void);
/** 0, or -1 when the file cannot be read. */
t_zel_err jed_openfile(const char *name, short path);
/** A stand-alone editor on the message list's text. */
void jed_binbuf(t_object *binbuf);

}  // extern "C"

namespace zel::jed {

/** The font new editors and code boxes start with. */
t_symbol *defaultFontName();
double defaultFontSize();

/** The editor's current JUCE editor (null for anything else). */
JedTextEditor *editorOf(t_object *jed);

/** The file name "zelexttextprefs.json" in the settings folder. */
inline constexpr const char *kExternalTextPrefs = "zelexttextprefs.json";

}  // namespace zel::jed
