// The text editor object (see jed.h): creation, text, files, the window and
// its places, the owner. Commands, find and errors are in jed_commands.cpp.
#include "texteditor/editor/jed.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "texteditor/editor/JedFrameComponent.h"
#include "texteditor/editor/jed_internal.h"
#include "texteditor/editor/jed_syntax.h"
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/attribute.h"
#include "zel/defer.h"
#include "zel/binbuf.h"
#include "zel/charset.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/filedialog.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/jgraphics_color.h"
#include "zel/jwind.h"
#include "zel/linklist.h"
#include "zel/loader.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/preferences.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"

namespace zel::jed {

// Builds, runs and tears down text editor objects that tie a frame, a text editor, a window and an
// optional owner together. Many operations ask the owner first through ownerHas and fall back to
// the window or a built-in answer when it lacks the method or declines. Text leaves as UTF-8 in a
// handle or pointer and enters through settextwithlength, which settles the encoding before the
// editor sees it. Window places and the default font are shared by the whole process, so one
// editor's changes reach the next. jedNew must run before the place functions can store anything,
// and destroy ends the object's life.
t_class *g_jedclass = nullptr;

namespace {

// Maps a window title or file name to four floats, the window's rectangle. It stays null until the
// first jedNew, which is why its users test it.
t_dictionary *g_locations = nullptr;
t_symbol *g_fontname = nullptr;
double g_fontsize = 12;

// Packs four letters with the first in the highest byte: "TEXT" becomes 0x54455854. The casts to
// unsigned char keep a letter above 127 from spreading its sign bit over the higher bytes. The
// array size of 5 makes the compiler reject strings that are not four letters plus the zero.
constexpr t_fourcc fourcc(const char (&c)[5]) {
  return ((t_fourcc)(unsigned char)c[0] << 24) | ((t_fourcc)(unsigned char)c[1] << 16) |
         ((t_fourcc)(unsigned char)c[2] << 8) | (t_fourcc)(unsigned char)c[3];
}
constexpr t_fourcc kText = fourcc("TEXT");
constexpr t_fourcc kBinary = fourcc("zelb");

// Treats a null symbol and the symbol of an empty name alike, so callers need only one test.
bool empty(t_symbol *s) { return !s || !s->s_name[0]; }

}  // namespace

// Looked up on first use and then kept; setDefaultFont may have put another name there before.
t_symbol *defaultFontName() {
  if (!g_fontname) g_fontname = gensym(juce::Font::getDefaultMonospacedFontName().toRawUTF8());
  return g_fontname;
}
double defaultFontSize() { return g_fontsize; }
// An empty name or a size of 0 or less leaves that half of the default as it was.
void setDefaultFont(t_symbol *name, double size) {
  if (!empty(name)) g_fontname = name;
  if (size > 0) g_fontsize = size;
}

// The class is compared before the cast, so any other object gives null, as does a call made
// before the class exists.
JedTextEditor *editorOf(t_object *x) {
  return x && g_jedclass && object_class(x) == g_jedclass ? reinterpret_cast<t_jed *>(x)->editor : nullptr;
}

// False without an owner, so callers may use x->owner freely once this has returned true.
bool ownerHas(t_jed *x, const char *message) { return x->owner && hasMethod(x->owner, message); }

// A lookup that yields method_false counts as no method; testing for null alone would report a
// method that is not there.
bool hasMethod(t_object *o, const char *message) {
  method m = o ? object_getmethod(o, gensym(message)) : nullptr;
  return m && m != asMethod(method_false);
}

// ---- text ----

juce::String textOf(t_jed *x) { return x->editor ? x->editor->getDocument().getAllContent() : juce::String(); }

// Returns a new handle that the caller must free, and its length in bytes without a closing zero.
// Empty text gives an empty handle, not null, so null means that memory ran out; saveto and
// jedFree report it as such.
char **textHandle(t_jed *x, t_ptr_size *length) {
  const juce::String text = textOf(x);
  const size_t bytes = text.getNumBytesAsUTF8();
  char **h = sysmem_newhandle(0);
  if (!h) return nullptr;
  if (bytes && sysmem_ptrandhand(text.toRawUTF8(), h, (t_ptr_size)bytes) != KERR_NONE) {
    sysmem_freehandle(h);
    return nullptr;
  }
  *length = (t_ptr_size)bytes;
  return h;
}

t_zel_err settextwithlength(t_jed *x, const char *text, long length, t_symbol *encoding) {
  if (!x->editor || !text) return -1;
  // A length of 0 or less means "measure it", which needs zero-terminated text. Callers with a
  // counted buffer must therefore not pass 0 for an empty one.
  const t_ptr_size n = length > 0 ? (t_ptr_size)length : (t_ptr_size)std::strlen(text);
  // Without a stated encoding, bytes that form valid UTF-8 are taken as UTF-8 and others as Mac
  // Roman. A lone byte 0x8E, for example, is not valid UTF-8 and so goes through the conversion.
  if (empty(encoding)) encoding = charset_isvalidutf8(text, n, nullptr) ? ps_utf_8 : ps_macroman;
  const char *utf8 = text;
  t_ptr_size utf8length = n;
  char *converted = nullptr;
  if (encoding != ps_utf_8) {
    t_ptr_size outlength = 0;
    const t_zel_err err = charset_convert(encoding, text, n, ps_utf_8, &converted, &outlength);
    if (err != KERR_NONE) return err;
    utf8 = converted;
    // The converted text's zero is counted in its length.
    utf8length = outlength > 0 && converted[outlength - 1] == 0 ? outlength - 1 : outlength;
  }
  // Checked after the conversion, so stated encodings pass the same test as guessed ones. On
  // failure the editor keeps its present text, and the converted copy is freed on both ways out.
  const t_symbol *kind = charset_whichencoding(utf8, utf8length, nullptr);
  if (kind == ps_binary || !charset_isvalidutf8(utf8, utf8length, nullptr)) {
    object_error(x->owner ? x->owner : &x->ob, "invalid text data, could not display in editor window");
    if (converted) sysmem_freeptr(converted);
    return -1;
  }
  x->editor->setText(juce::String::fromUTF8(utf8, (int)utf8length), false, true);
  if (converted) sysmem_freeptr(converted);
  return KERR_NONE;
}

// Unlike settextwithlength, this does not guess: a null or empty encoding is taken as UTF-8. A
// failed conversion inserts nothing and posts nothing.
void inserttext(t_jed *x, const char *text, t_symbol *encoding) {
  if (!x->editor || !text) return;
  char *converted = nullptr;
  const char *utf8 = text;
  if (!empty(encoding) && encoding != ps_utf_8) {
    t_ptr_size outlength = 0;
    if (charset_convert(encoding, text, (t_ptr_size)std::strlen(text), ps_utf_8, &converted, &outlength) != KERR_NONE)
      return;
    utf8 = converted;
  }
  x->editor->getCodeEditor().insertTextAtCaret(juce::String::fromUTF8(utf8));
  if (converted) sysmem_freeptr(converted);
}

// ---- rectangles and places ----

long getrect(t_jed *x, double *r) {
  // An owner of the ps_rvx_gl_slab class is passed over even if it has "getrect". The order is
  // owner, window, then the stored rectangle, so r is filled in by the last step at the latest and
  // the result is 1 in every case.
  if (x->owner && object_classname(x->owner) != ps_rvx_gl_slab && ownerHas(x, "getrect") &&
      object_method(x->owner, ps_getrect, x, r))
    return 1;
  if (x->wind && object_method(x->wind, ps_getrect, r)) return 1;
  std::memcpy(r, x->rect, sizeof x->rect);
  return 1;
}

void setrect(t_jed *x, double *r) {
  if (ownerHas(x, "setrect") && object_method(x->owner, ps_setrect, x, r)) return;
  if (x->wind) {
    // The window gets a copy, so the caller's four numbers stay as they were whatever the window's
    // method does with its argument.
    double copy[4] = {r[0], r[1], r[2], r[3]};
    object_method(x->wind, ps_setrect, copy);
    return;
  }
  // Reached only without a window and when the owner did not take the rectangle; getrect reads it
  // back under similar conditions.
  std::memcpy(x->rect, r, sizeof x->rect);
}

bool fullscreen(t_jed *x) { return x->wind && object_attr_getlong(x->wind, ps_fullscreen) != 0; }

void savewindowlocation(t_jed *x, t_symbol *key) {
  // A full-screen window's rectangle is not stored, so the place remembered from before full
  // screen survives.
  if (empty(key) || fullscreen(x) || !g_locations) return;
  double r[4] = {0, 0, 0, 0};
  if (!(ownerHas(x, "getwindowrect") && object_method(x->owner, ps_getwindowrect, x, r))) getrect(x, r);
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
  dictionary_appendatoms(g_locations, key, 4, a);
}

void restorewindowlocation(t_jed *x) {
  if (!x->wind || fullscreen(x) || !g_locations) return;
  // The title wins over the file name as the key, so a place stored under the file name is found
  // only while the title is empty or equal to it.
  t_symbol *key = !empty(x->title) ? x->title : x->filename;
  if (empty(key)) return;
  long argc = 0;
  t_atom *argv = nullptr;
  if (dictionary_getatoms(g_locations, key, &argc, &argv) != KERR_NONE || argc < 1) return;
  double r[4] = {0, 0, 0, 0};
  // A short entry leaves the remaining numbers at zero: two atoms 10 and 20 give 10, 20, 0, 0.
  for (long i = 0; i < 4 && i < argc; ++i) r[i] = atom_getfloat(argv + i);
  if (ownerHas(x, "setwindowrect") && object_method(x->owner, ps_setwindowrect, x, r)) return;
  object_method(x->wind, ps_setrect, r);
}

t_dictionary *locations() { return g_locations; }

// ---- showing ----

void vis(t_jed *x) {
  // The place is restored before the window is shown, so it does not appear in one spot and then
  // jump to another.
  if (!empty(x->title)) restorewindowlocation(x);
  if (x->wind) object_method(x->wind, ps_vis);
  x->visible = (char)0xFF;
  if (x->editor) x->editor->getCodeEditor().grabKeyboardFocus();
}

void invis(t_jed *x) {
  // Hiding an editor that is already hidden, or has no window, does nothing, so jedFree and
  // visibleSet may call this freely.
  if (!x->wind || !x->visible) return;
  object_method(x->wind, ps_invis);
  x->visible = 0;
}

// ---- font ----

void setfont(t_jed *x) {
  if (!x->editor) return;
  // Bit 1 of fontface is bold and bit 2 italic, so 3 gives both.
  const int style = (x->fontface & 1 ? juce::Font::bold : 0) | (x->fontface & 2 ? juce::Font::italic : 0);
  juce::Font font(juce::String::fromUTF8(x->fontname ? x->fontname->s_name : ""), 1.0f, style);
  // Only the drawn height is scaled: size 12 at a font scale of 1.5 is drawn at 18, while
  // x->fontsize stays 12. Storing the scaled value would scale it again on the next call.
  font.setHeight((float)(x->fontsize * jgraphics_getfontscale()));
  x->editor->getCodeEditor().setFont(font);
  // The font of the editor set last becomes the one new editors start with.
  setDefaultFont(x->fontname, x->fontsize);
}

void fontinfochanged(t_jed *x) {
  t_symbol *name = nullptr;
  t_atom_long face = 0;
  double size = 0;
  zel::font::fontpanel_clientwindow_getfontinfo(&x->font, &name, &face, &size);
  // An empty name or a size of 0 from the panel keeps the present value; the face is taken over as
  // given, since 0 there means plain.
  if (!empty(name)) x->fontname = name;
  x->fontface = (char)face;
  if (size > 0) x->fontsize = size;
  setfont(x);
}

// ---- syntax ----

t_symbol *computesyntax(t_jed *x) {
  t_symbol *s = nullptr;
  jed_getsyntax(&x->ob, x->owner, x->filename ? x->filename->s_name : nullptr, &s);
  // Turns a null answer into the empty symbol, so x->syntax can be compared and handed out without
  // a null test.
  return s ? s : ps_;
}

void reconstructeditor(t_jed *x) {
  if (!x->frame) return;
  // The text must be read before the components are made anew, because textOf goes through
  // x->editor. That pointer is then fetched again, and the font, text and annotations are put back
  // on the new editor.
  const juce::String text = textOf(x);
  x->frame->makeEditorComponents();
  x->editor = &x->frame->getEditor();
  setfont(x);
  x->editor->setText(text, false, true);
  rebuildAnnotations(x);
}

void updatesyntax(t_jed *x) {
  t_symbol *s = computesyntax(x);
  // Symbols of equal name are the same pointer, so this comparison is enough. It spares the costly
  // rebuild when a new file name leads to the same syntax.
  if (s == x->syntax) return;
  x->syntax = s;
  reconstructeditor(x);
}

// ---- files ----

t_zel_err saveto(t_jed *x, const char *name, short path) {
  if (!name) return -1;
  t_ptr_size length = 0;
  char **h = textHandle(x, &length);
  if (!h) {
    object_error(&x->ob, "%s: error allocating memory to write file", name);
    return -1;
  }
  t_zel_err result = KERR_NONE;
  bool written = false;
  // An owner without "edcansave" counts as consenting. One that answers 0 stops the save before
  // "edsave" or the file is tried.
  t_atom_long canSave = 1;
  if (ownerHas(x, "edcansave"))
    canSave = (t_atom_long)(intptr_t)object_method(x->owner, ps_edcansave, h, (void *)(intptr_t)length, (void *)name,
                                                   (void *)(intptr_t)path);
  if (!canSave) {
    result = -1;
  } else if (ownerHas(x, "edsave") &&
             object_method(x->owner, ps_edsave, h, (void *)(intptr_t)length, (void *)name, (void *)(intptr_t)path)) {
    // A nonzero answer to "edsave" means the owner has stored the text itself, so no file is
    // written here.
    written = true;
  } else {
    result = writeBesideAndReplace(&x->ob, name, path, h);
    written = result == KERR_NONE;
  }
  sysmem_freehandle(h);
  t_symbol *newname = gensym(name);
  // The place is stored under the new name before the title changes. titleSet restores the place
  // kept under the new title, so it finds the current one and the window stays where it is.
  savewindowlocation(x, newname);
  x->filename = newname;
  x->path = path;
  object_attr_setsym(x, ps_title, newname);
  // Only text that was really stored clears the dirty flag, moves the save point and is announced
  // with "eddidsave".
  if (written) {
    object_attr_setchar(x, ps_dirty, 0);
    if (x->editor) x->editor->getDocument().setSavePoint();
    if (ownerHas(x, "eddidsave")) object_method(x->owner, ps_eddidsave, (void *)name, (void *)(intptr_t)path);
  }
  // The syntax depends on the file name, so this must follow the change of x->filename.
  updatesyntax(x);
  return result;
}

// The text goes into a new file beside the target first; only a complete
// write replaces the target, so a failed one never truncates it.
t_zel_err writeBesideAndReplace(t_object *poster, const char *name, short path, char **h) {
  char target[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(path, name, target, 1) != 0 || !target[0]) {
    object_error(poster, "%s: error %d creating file", name, -1);
    return -1;
  }
  // Adding the suffix to the full path keeps both files in one folder, so the rename does not
  // cross volumes: "/a/b.txt" is written as "/a/b.txt.zelsave~".
  const std::string temporary = std::string(target) + ".zelsave~";
  t_filehandle f = nullptr;
  // Clears away a file of that name left by a save that was cut short; when there is none, the
  // failure does not matter.
  std::remove(temporary.c_str());
  if (path_createsysfile(temporary.c_str(), 0, kText, &f) != 0 || !f) {
    object_error(poster, "%s: error %d creating file", name, -1);
    return -1;
  }
  const t_zel_err err = sysfile_writetextfile(f, h, TEXT_LB_NATIVE);
  // Closed before the error test, so both the removal and the rename work on a file that is no
  // longer open.
  sysfile_close(f);
  if (err != KERR_NONE) {
    object_error(poster, "%s: error %d writing file", name, (int)err);
    std::remove(temporary.c_str());
    return err;
  }
  if (std::rename(temporary.c_str(), target) != 0) {
    // errno is copied at once, since posting the error or removing the file may change it.
    const int code = errno;
    object_error(poster, "%s: error %d writing file", name, code);
    std::remove(temporary.c_str());
    return code ? code : -1;
  }
  return KERR_NONE;
}

void setfilename(t_jed *x, const char *name, short path) {
  x->filename = gensym(name ? name : "");
  x->path = path;
  object_attr_setsym(x, ps_title, x->filename);
}

// Needs a name as well as an existing file, so an untitled editor is never on disk.
bool fileOnDisk(t_jed *x) { return !empty(x->filename) && path_exists(x->path, x->filename->s_name); }

// The place must be stored first, because it is read from the window that goes with the object. x
// is invalid once this returns.
void destroy(t_jed *x, bool rememberPlace) {
  if (rememberPlace) savewindowlocation(x, x->title);
  object_free(&x->ob);
}

// Frees x, so a caller must return without touching it, as openwindow does.
void handToExternalEditor(t_jed *x) {
  if (x->wind) object_method(x->wind, ps_openexternaleditor);
  destroy(x, true);
}

// Gives 1 or 2 from the remembered choice or the dialog, -1 when dialogs are suppressed, or
// another dialog answer. openwindow acts on 1 alone, by offering to save.
long askExternalChoice() {
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) == 0 && folder) {
    t_dictionary *d = nullptr;
    if (dictionary_read(kExternalTextPrefs, folder, &d) == KERR_NONE && d) {
      t_atom_long answer = 0;
      dictionary_getlong(d, ps_defaultresponse, &answer);
      freeobject(reinterpret_cast<t_object *>(d));
      // Any other stored value is ignored and the question is asked again.
      if (answer == 1 || answer == 2) return answer;
    }
  }
  if (jdialog_getsuppress()) return -1;
  char ticked = 0;
  const long answer = jdialog_showtext_withtoggle(
      symbol_tr(gensym("The contents are unsaved. Would you like to save them now?"))->s_name,
      symbol_tr(gensym("Only files on disk can be opened using the external editor"))->s_name,
      symbol_tr(gensym("Remember this choice and don't show this dialog again."))->s_name,
      JDIALOG_FLAG_NOFIELD | JDIALOG_FLAG_YESNO | JDIALOG_FLAG_CHECKBOX, nullptr, &ticked);
  // Only answers 1 and 2 are remembered, so ticking the box and then dismissing the dialog in
  // another way stores nothing.
  if ((answer == 1 || answer == 2) && ticked) {
    short made = 0;
    if (preferences_path(nullptr, 0, &made) == 0 && made) {
      t_dictionary *d = dictionary_new();
      if (d) {
        dictionary_appendlong(d, ps_defaultresponse, answer);
        dictionary_write(d, kExternalTextPrefs, made);
        freeobject(reinterpret_cast<t_object *>(d));
      }
    }
  }
  return answer;
}

void openwindow(t_jed *x) {
  // The built-in window is used while files are being dropped in, when the preference is off, or
  // when the owner's ps_embed attribute is set.
  if (loader_in_dropload() || !preferences_getchar("useexternaleditor") ||
      (x->owner && object_attr_getlong(x->owner, ps_embed))) {
    vis(x);
    return;
  }
  if (!empty(x->filename)) {
    if (fileOnDisk(x)) handToExternalEditor(x);
    return;
  }
  // Nothing is on disk: the editor never goes without the user's text.
  const long answer = askExternalChoice();
  if (answer == 1) {
    if (x->wind) object_method(x->wind, ps_saveas);
    // A save dialog can be cancelled or a save can fail, so the hand-over requires both a file on
    // disk and a clean editor. Otherwise the built-in window opens with the text intact.
    if (fileOnDisk(x) && !x->dirty) {
      handToExternalEditor(x);
      return;
    }
  }
  vis(x);
}

// ---- messages ----

void filenameMessage(t_jed *x, const char *name, short path) { setfilename(x, name, path); }

// Passes 0 as the length, so the text must end in a zero.
long settextMessage(t_jed *x, const char *text, t_symbol *encoding) {
  return settextwithlength(x, text, 0, encoding);
}
long settextwithlengthMessage(t_jed *x, const char *text, long length, t_symbol *encoding) {
  return settextwithlength(x, text, length, encoding);
}

void gettextMessage(t_jed *x, char **out) {
  if (!out) return;
  // The caller receives a new sysmem block holding the text and its closing zero, one byte more
  // than the UTF-8 count: "é" takes 2 bytes and a block of 3. On failed allocation *out is null.
  const juce::String text = textOf(x);
  const size_t bytes = text.getNumBytesAsUTF8();
  *out = static_cast<char *>(sysmem_newptr((t_ptr_size)bytes + 1));
  if (*out) std::memcpy(*out, text.toRawUTF8(), bytes + 1);
}

void getpath(t_jed *x, short *out) {
  if (out) *out = x->path;
}
void getwind(t_jed *x, t_object **out) {
  if (out) *out = x->wind;
}
void getcomponent(t_jed *x, juce::Component **out) {
  if (out) *out = x->frame;
}

long getfiletypelist(t_jed *x, void *list) {
  if (ownerHas(x, "getfiletypelist")) return (long)(intptr_t)object_method(x->owner, ps_getfiletypelist, list);
  return -1;
}
// Without an owner's answer the list is a new block holding the one type TEXT, which passes to the
// caller. If it cannot be allocated, the count is left untouched.
void gettypelist(t_jed *x, short *count, t_fourcc **types) {
  if (ownerHas(x, "gettypelist")) {
    object_method(x->owner, ps_gettypelist, count, types);
    return;
  }
  if (!count || !types) return;
  *types = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  if (!*types) return;
  **types = kText;
  *count = 1;
}
void getdefext(t_jed *x, char *ext) {
  if (ownerHas(x, "getdefext")) {
    object_method(x->owner, ps_getdefext, ext);
    return;
  }
  // The buffer needs room for at least five bytes, the closing zero included.
  if (ext) std::strcpy(ext, ".txt");
}
void getdeftype(t_jed *x, t_fourcc *type) {
  if (ownerHas(x, "getdeftype")) {
    object_method(x->owner, ps_getdeftype, type);
    return;
  }
  if (type) *type = kText;
}

void normalizeMessage(t_jed *x) {
  if (x->editor) x->editor->normalize();
}

void okclose(t_jed *x, char *prompt, short *answer) {
  // The default is set before the owner is asked, so an owner that leaves the answer alone gets it
  // and one that writes to it overrides it.
  if (answer) *answer = x->scratch ? 3 : 0;
  if (!ownerHas(x, "okclose")) return;
  object_method(x->owner, ps_okclose, prompt, answer);
}

// Frees the editor straight away after storing its place, whereas wclose leaves the closing to the
// window.
void closeMessage(t_jed *x) { destroy(x, true); }
void wclose(t_jed *x) {
  if (x->wind) object_method(x->wind, ps_close);
}

void errorstatuschanged(t_jed *x) {
  if (x->frame) x->frame->getLineComponent().repaint();
}
// Without such an owner method *out is not written, so the caller must set it beforehand.
void geterrorstatus(t_jed *x, const char **out) {
  if (ownerHas(x, "geterrorstatus")) object_method(x->owner, ps_geterrorstatus, out);
}

void notify(t_jed *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // An owner freed first leaves a stand-alone editor behind.
  if (msg == ps_free && sender && sender == x->owner) {
    object_detach_byptr(x, x->owner);
    // With the owner null, ownerHas is false from here on. Saving, rectangles and file types then
    // take their built-in ways, and jedFree sends no "edclose" to a freed object.
    x->owner = nullptr;
  }
}

// ---- attributes ----

t_zel_err visibleSet(t_jed *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  if (atom_getlong(argv))
    vis(x);
  else
    invis(x);
  return KERR_NONE;
}

t_zel_err filenameSet(t_jed *x, t_object *, long argc, t_atom *argv) {
  x->filename = argc > 0 && argv ? atom_getsym(argv) : ps_;
  // The file name serves as the key only while the title is empty; otherwise this looks up the
  // title again.
  restorewindowlocation(x);
  return KERR_NONE;
}

t_zel_err titleSet(t_jed *x, t_object *, long argc, t_atom *argv) {
  x->title = argc > 0 && argv ? atom_getsym(argv) : ps_;
  restorewindowlocation(x);
  return KERR_NONE;
}

t_zel_err syntaxGet(t_jed *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  // Asked afresh at each read, because the answer may depend on the owner as well as the file
  // name.
  x->syntax = computesyntax(x);
  atom_setsym(*argv, x->syntax);
  *argc = 1;
  return KERR_NONE;
}

t_zel_err filepathGet(t_jed *x, t_object *, long *argc, t_atom **argv) {
  char made = 0;
  if (atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  t_symbol *s = x->filename ? x->filename : ps_;
  char text[MAX_PATH_CHARS] = "";
  // With path 0, or if the full path cannot be formed, the bare name is returned: "a.txt" stays
  // "a.txt".
  if (!empty(x->filename) && x->path && path_toabsoluteplatformpath(x->path, x->filename->s_name, text, 0) == 0 && text[0])
    s = gensym(text);
  atom_setsym(*argv, s);
  *argc = 1;
  return KERR_NONE;
}

// The shared last step of both rectangle getters; it has the caller's atoms allocated if needed
// and always hands back four.
t_zel_err fourDoubles(long *argc, t_atom **argv, const double *r) {
  char made = 0;
  if (atom_alloc_array(4, argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setdouble_array(4, *argv, 4, r);
  *argc = 4;
  return KERR_NONE;
}

t_zel_err rectGet(t_jed *x, t_object *, long *argc, t_atom **argv) {
  double r[4];
  getrect(x, r);
  return fourDoubles(argc, argv, r);
}
t_zel_err rectSet(t_jed *x, t_object *, long argc, t_atom *argv) {
  // Fewer than four numbers is an error and changes nothing, instead of setting a partial
  // rectangle.
  if (argc < 4 || !argv) return KERR_GENERIC;
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(argv + i);
  setrect(x, r);
  return KERR_NONE;
}
t_zel_err windowrectGet(t_jed *x, t_object *, long *argc, t_atom **argv) {
  double r[4] = {0, 0, 0, 0};
  if (!(ownerHas(x, "getwindowrect") && object_method(x->owner, ps_getwindowrect, x, r))) getrect(x, r);
  return fourDoubles(argc, argv, r);
}
// Sets the rectangle of the whole window through the owner or the window. Unlike setrect it does
// not store the numbers in x->rect, so without either they are dropped.
t_zel_err windowrectSet(t_jed *x, t_object *, long argc, t_atom *argv) {
  if (argc < 4 || !argv) return KERR_GENERIC;
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(argv + i);
  if (ownerHas(x, "setwindowrect") && object_method(x->owner, ps_setwindowrect, x, r)) return KERR_NONE;
  if (x->wind) object_method(x->wind, ps_setrect, r);
  return KERR_NONE;
}

void updateColours(t_jed *x) {
  if (x->editor) x->editor->getCodeEditor().updateColors();
}
// The value itself is ignored; setting the attribute serves as the signal that colours changed.
// jedNew links it to the editor background colour, and the repaint is deferred until the current
// message is done.
t_zel_err dummycolorSet(t_jed *x, t_object *, long, t_atom *) {
  defer_low(x, asMethod(updateColours), nullptr, 0, nullptr);
  return KERR_NONE;
}

// ---- life ----

void *jedNew(t_object *owner, long flags) {
  auto *x = static_cast<t_jed *>(object_alloc(g_jedclass));
  if (!x) return nullptr;
  if (!g_locations) g_locations = dictionary_new();
  object_register(ps_nobox, symbol_unique(), x);
  x->owner = owner;
  // Attaching is what brings the owner's "free" to notify, which then clears x->owner.
  if (owner) object_attach_byptr_register(x, owner, ps_nobox);
  x->wind = nullptr;
  x->filename = ps_;
  x->title = ps_;
  x->path = 0;
  x->syntax = ps_;
  // Needs the owner and file name set just above, since computesyntax reads both.
  x->syntax = computesyntax(x);
  x->frame = new JedFrameComponent(&x->ob);
  x->editor = &x->frame->getEditor();
  x->dirty = x->visible = x->scratch = 0;
  x->rect[0] = x->rect[1] = 0;
  x->rect[2] = 640;
  x->rect[3] = 480;
  x->errors = linklist_new();
  x->fontname = defaultFontName();
  x->fontsize = defaultFontSize();
  x->fontface = 0;
  zel::font::fontpanel_clientwindow_setfontinfo(&x->ob, &x->font, x->fontname, 0, x->fontsize);
  x->font.isfixedwidth = 1;
  t_atom a;
  atom_setobj(&a, x);
  // The window gets this object as its one argument. The frame and editor already exist by then,
  // so a getcomponent sent back during creation finds the frame.
  x->wind = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jwind, 1, &a));
  jcolor_linkcolor(&x->ob, ps_jed_background, ps_dummycolor);
  setfont(x);
  // jed_openfile sets this bit so that the text is loaded before anything is shown.
  if (!(flags & 1)) vis(x);
  return x;
}

void jedFree(t_jed *x) {
  if (x->visible) invis(x);
  if (x->owner) {
    t_ptr_size length = 0;
    // Must happen while the editor still exists, since the text is read from it. The handle is
    // freed right after "edclose", so an owner that wants to keep the text has to copy it during
    // the call.
    char **h = textHandle(x, &length);
    if (!h) {
      object_error(&x->ob, "jed_free: error allocating memory");
    } else {
      if (ownerHas(x, "edclose")) object_method(x->owner, ps_edclose, h, (void *)(intptr_t)length, x);
      sysmem_freehandle(h);
    }
    object_detach_byptr(x, x->owner);
    x->owner = nullptr;
  }
  // Cleared before the frame that holds the editor is deleted, so code reached during the deletion
  // sees null and not a dying editor.
  x->editor = nullptr;
  delete x->frame;
  x->frame = nullptr;
  if (x->wind) object_free(x->wind);
  x->wind = nullptr;
  object_unregister(x);
  // The entries are cleared first, while the list that holds them still exists.
  clearErrorList(x);
  if (x->errors) object_free(x->errors);
  x->errors = nullptr;
}

}  // namespace zel::jed

using namespace zel::jed;

extern "C" {

t_object *jed_new(t_object *owner, long flags) {
  // object_alloc in jedNew needs the registered class; repeated calls are harmless because
  // registration happens once.
  jed_initclass();
  return static_cast<t_object *>(jedNew(owner, flags));
}

void jed_open(void) {
  t_fourcc types[128];
  short count = 0;
  typelist_make(types, 1, &count);
  dialog_setkey(fourcc("otxt"));
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  // A result of 0 means a file was chosen; cancelling opens nothing.
  if (open_dialog(name, &path, &type, types, count) == 0) jed_openfile(name, path);
}

t_zel_err jed_openfile(const char *name, short path) {
  if (!name) return -1;
  t_fourcc type = 0;
  path_getzelfiletype(name, path, &type);
  char **h = nullptr;
  t_ptr_size length = 0;
  const bool binary = type == kBinary;
  if (binary) {
    t_binbuf *b = binbuf_new();
    if (!b) return -1;
    const short err = binbuf_read(b, name, path, 1);
    if (err) {
      object_error(nullptr, "%s: read failed error %d", name, (int)err);
      freeobject(reinterpret_cast<t_object *>(b));
      return -1;
    }
    h = sysmem_newhandle(0);
    if (!h || binbuf_totext(b, h, &length) != 0) {
      binbuf_set(b, nullptr, 0, nullptr);
      object_error(nullptr, "jed_openfile: binbuf_totext ran out of memory!");
      if (h) sysmem_freehandle(h);
      freeobject(reinterpret_cast<t_object *>(b));
      return -1;
    }
    freeobject(reinterpret_cast<t_object *>(b));
  } else {
    long size = 0;
    const short err = readtohandle(name, path, &h, &size);
    if (err || !h) {
      object_error(nullptr, "%s: can't open, error %d", name, err ? (int)err : -1);
      return -1;
    }
    length = (t_ptr_size)size;
  }
  auto *x = reinterpret_cast<t_jed *>(jed_new(nullptr, 1));
  if (!x) {
    sysmem_freehandle(h);
    return -1;
  }
  // Text files, and binary ones whose suffix could also stand for text, keep their name. Other
  // binary files open as untitled text with no file name or path, so the converted text is not
  // tied to the original file.
  if (!binary || fileformat_suffixcouldmap(name, kText)) {
    setfilename(x, name, path);
  } else {
    char title[MAX_FILENAME_CHARS];
    t_symbol *next = jwind_nextuntitled();
    std::snprintf(title, sizeof title, "%s", next ? next->s_name : "Untitled");
    x->filename = ps_;
    x->path = 0;
    object_attr_setsym(x, ps_title, gensym(title));
  }
  // Done before the text goes in, so a rebuild for the new syntax has only an empty editor to
  // carry over.
  updatesyntax(x);
  // The handle's text may hold no zero: its length says where it ends.
  const long n = (long)length;
  t_zel_err result = KERR_NONE;
  // An empty file must skip the call: settextwithlength takes 0 as "measure it" and would read
  // past a handle that has no closing zero.
  if (n > 0) {
    const t_symbol *enc = charset_isvalidutf8(*h, (t_ptr_size)n, nullptr) ? ps_utf_8 : ps_macroman;
    result = settextwithlength(x, *h, n, const_cast<t_symbol *>(enc));
  }
  sysmem_freehandle(h);
  // Comes last because it may hand the file to an external editor and free x; result is already
  // settled by then.
  openwindow(x);
  return result;
}

void jed_binbuf(t_object *b) {
  if (!b) return;
  char **h = sysmem_newhandle(0);
  t_ptr_size length = 0;
  if (!h || binbuf_totext(reinterpret_cast<t_binbuf *>(b), h, &length) != 0) {
    binbuf_set(reinterpret_cast<t_binbuf *>(b), nullptr, 0, nullptr);
    object_error(nullptr, "jed_binbuf: binbuf_totext ran out of memory!");
    if (h) sysmem_freehandle(h);
    return;
  }
  auto *x = reinterpret_cast<t_jed *>(jed_new(nullptr, 0));
  // The text is declared as UTF-8, so invalid bytes are reported and not reread as Mac Roman. Zero
  // length is skipped for the same reason as in jed_openfile, leaving an empty window.
  if (x && length > 0) settextwithlength(x, *h, (long)length, ps_utf_8);
  sysmem_freehandle(h);
}

}  // extern "C"
