// The open, save-as and folder dialogs for the kernel.
// Only what the application does is overridden; every other operation is
// the kernel's least form.
#pragma once

#include "kernel/core/interface_defaults.h"

class zelapp_dialog final : public zel::DefaultDialogInterface {
 public:
  short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count) override;
  void saveas_promptset(const char *prompt) override;
  void saveas_autoextension(bool on) override;
  void saveas_setselectedtype(t_fourcc type) override;
  short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                              short count) override;
  short saveasdialog_extended_filetypelist(char *name, short *path, void *type, void *typelist) override;
  short getfolder(short *path) override;
  void dialog_setkey(uint32_t key) override;};
