// What the text editor's files share (see jed.h). Main thread only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedTextEditor.h"
#include "texteditor/editor/jed.h"

// Declared by name only, which is enough for the pointer that locations returns, so files that
// include this header need not take in the dictionary header.
struct _dictionary;

namespace zel::jed {

// Null until jed_initclass has registered the class; that function also uses it to tell that its
// work is done.
extern t_class *g_jedclass;

bool hasMethod(t_object *o, const char *message);
// Asked by command and updatecommand before they call the owner, so an owner without the method is
// passed over.
bool ownerHas(t_jed *x, const char *message);
void setDefaultFont(t_symbol *name, double size);

// The text as one string. findnext and findprev use an index into it directly as a position in the
// editor.
juce::String textOf(t_jed *x);
char **textHandle(t_jed *x, t_ptr_size *length);
t_zel_err settextwithlength(t_jed *x, const char *text, long length, t_symbol *encoding);
void inserttext(t_jed *x, const char *text, t_symbol *encoding);
t_zel_err saveto(t_jed *x, const char *name, short path);
t_zel_err writeBesideAndReplace(t_object *poster, const char *name, short path, char **h);
void setfilename(t_jed *x, const char *name, short path);
bool fileOnDisk(t_jed *x);
void openwindow(t_jed *x);
// Does not stand for the save question: openexternaleditorCommand asks it before calling here.
void handToExternalEditor(t_jed *x);
void destroy(t_jed *x, bool rememberPlace);

long getrect(t_jed *x, double *r);
void setrect(t_jed *x, double *r);
void savewindowlocation(t_jed *x, t_symbol *key);
void restorewindowlocation(t_jed *x);
struct _dictionary *locations();

void vis(t_jed *x);
void invis(t_jed *x);
void setfont(t_jed *x);
void fontinfochanged(t_jed *x);
t_symbol *computesyntax(t_jed *x);
void updatesyntax(t_jed *x);

// Errors (jed_commands.cpp).
void rebuildAnnotations(t_jed *x);
// Frees the stored dictionaries only. The "clearerrors" message clears the annotations first and
// then calls this.
void clearErrorList(t_jed *x);

// Messages and attributes (jed.cpp), registered in jed_commands.cpp.
void filenameMessage(t_jed *x, const char *name, short path);
long settextMessage(t_jed *x, const char *text, t_symbol *encoding);
long settextwithlengthMessage(t_jed *x, const char *text, long length, t_symbol *encoding);
void gettextMessage(t_jed *x, char **out);
// Here, as in getwind and getcomponent, the answer is written through the out pointer and nothing
// is returned.
void getpath(t_jed *x, short *out);
void getwind(t_jed *x, t_object **out);
void getcomponent(t_jed *x, juce::Component **out);
long getfiletypelist(t_jed *x, void *list);
void gettypelist(t_jed *x, short *count, t_fourcc **types);
void getdefext(t_jed *x, char *ext);
void getdeftype(t_jed *x, t_fourcc *type);
void normalizeMessage(t_jed *x);
void okclose(t_jed *x, char *prompt, short *answer);
void closeMessage(t_jed *x);
void wclose(t_jed *x);
void errorstatuschanged(t_jed *x);
void geterrorstatus(t_jed *x, const char **out);
void notify(t_jed *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
// Attribute setters receive a count and atoms to read, while the getters below receive pointers to
// both, so that they can supply the atoms themselves.
t_zel_err visibleSet(t_jed *x, t_object *, long argc, t_atom *argv);
t_zel_err filenameSet(t_jed *x, t_object *, long argc, t_atom *argv);
t_zel_err titleSet(t_jed *x, t_object *, long argc, t_atom *argv);
t_zel_err syntaxGet(t_jed *x, t_object *, long *argc, t_atom **argv);
t_zel_err filepathGet(t_jed *x, t_object *, long *argc, t_atom **argv);
t_zel_err rectGet(t_jed *x, t_object *, long *argc, t_atom **argv);
t_zel_err rectSet(t_jed *x, t_object *, long argc, t_atom *argv);
t_zel_err windowrectGet(t_jed *x, t_object *, long *argc, t_atom **argv);
t_zel_err windowrectSet(t_jed *x, t_object *, long argc, t_atom *argv);
t_zel_err dummycolorSet(t_jed *x, t_object *, long argc, t_atom *argv);
// Registered with raw C arguments, so the creator passes the owner and the flags directly and not
// as atoms.
void *jedNew(t_object *owner, long flags);
void jedFree(t_jed *x);

// Find: the match's start, or -1; the selection is left when none.
int findnext(t_jed *x);
// Wraps to the last match when none lies before the selection or caret.
int findprev(t_jed *x);

// Code boxes (codebox.cpp).
void codebox_initclasses();

}  // namespace zel::jed
