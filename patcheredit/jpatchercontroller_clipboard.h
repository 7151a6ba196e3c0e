// Copy, cut, paste and duplicate as operations of the editing controller.
// Box lists are atoms naming boxes (objects, monikers or ids). Every
// operation but copy is one transaction, ended on every path.
#pragma once

#include "zel/zel.h"

extern "C" {

// A new fragment: "boxes", "lines" among them (absent when none). -1 for no
// boxes; the caller frees the dictionary.
t_zel_err jpatchercontroller_copytodictionary(t_object *controller, long count, t_atom *boxes, t_dictionary **out);
t_zel_err jpatchercontroller_copyboxes(t_object *controller, long count, t_atom *boxes, long compressed);
t_zel_err jpatchercontroller_copyboxes_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes);
t_zel_err jpatchercontroller_cutboxes(t_object *controller, long count, t_atom *boxes);
t_zel_err jpatchercontroller_cutboxes_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes);
// 0, -1 when the clipboard holds no patcher data, else the clipboard's error.
t_zel_err jpatchercontroller_paste(t_object *controller);
t_zel_err jpatchercontroller_paste_imp(t_object *controller, t_symbol *selector, long argc, t_atom *argv);
t_zel_err jpatchercontroller_pasteat(t_object *controller, double x, double y);
t_zel_err jpatchercontroller_pastefromdictionary(t_object *controller, t_dictionary *d, long flags);
t_zel_err jpatchercontroller_pastedictobjat(t_object *controller, t_dictionary *d, double x, double y);
t_zel_err jpatchercontroller_pastefrombinbuf(t_object *controller, t_binbuf *list, long headerfound, long flags);
t_zel_err jpatchercontroller_processnewgroups(t_object *controller);
t_zel_err jpatchercontroller_duplicateboxes(t_object *controller, long count, t_atom *boxes);
t_zel_err jpatchercontroller_duplicateboxes_imp(t_object *controller, t_symbol *selector, long count, t_atom *boxes);
t_zel_err jpatchercontroller_pastereplaceboxes_imp(t_object *controller, t_symbol *selector, long count,
                                                   t_atom *boxes);
t_zel_err jpatchercontroller_replaceboxes(t_object *controller, t_dictionary *d, long count, t_atom *boxes,
                                          long flags);
// The file pastes (jpatchercontroller_pastefileat and _pastefileintoobject
// are in zel/jpatchercontroller.h); with asgroup the file's boxes become one
// new group named after the file.
t_zel_err jpatchercontroller_dopastefileat(t_object *controller, const char *filename, void *unused, char asgroup,
                                           double x, double y);

}  // extern "C"

namespace zel::patcheredit {
void addClipboardEdits(t_class *c);
}
