// The open, save-as and folder dialogs for the kernel.

#include "app/zelapp_dialog.h"

#include "zel/zel.h"

// Each override hands its arguments to the global function of the same name and returns what that
// function returns, so the object keeps no state. The leading :: is essential: inside a member the
// bare name would find the member itself and recurse without end.
short zelapp_dialog::open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                 short count) {
  return ::open_dialog(name, path, type, typelist, count);
}
void zelapp_dialog::saveas_promptset(const char *prompt) { ::saveas_promptset(prompt); }
// The global function takes a number, so on is spelled out as 1 and off as 0.
void zelapp_dialog::saveas_autoextension(bool on) { ::saveas_autoextension(on ? 1 : 0); }
void zelapp_dialog::saveas_setselectedtype(t_fourcc type) { ::saveas_setselectedtype(type); }
short zelapp_dialog::saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                           short count) {
  return ::saveasdialog_extended(name, path, type, typelist, count);
}
short zelapp_dialog::saveasdialog_extended_filetypelist(char *name, short *path, void *type, void *typelist) {
  // The interface declares both file-type arguments as void *. The static_cast checks nothing at
  // run time, so callers must really pass a t_filetypelist_entry and a t_filetypelist.
  return ::saveasdialog_extended_filetypelist(name, path, static_cast<t_filetypelist_entry *>(type),
                                              static_cast<const t_filetypelist *>(typelist));
}
short zelapp_dialog::getfolder(short *path) { return ::getfolder(path); }
void zelapp_dialog::dialog_setkey(uint32_t key) { ::dialog_setkey(key); }
