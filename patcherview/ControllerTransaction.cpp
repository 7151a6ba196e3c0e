// A controller transaction as a scope object.
#include "patcherview/ControllerTransaction.h"

#include "patcheredit/jpatchercontroller.h"
#include "zel/jpatchercontroller.h"

ControllerTransaction::ControllerTransaction(t_object *controller, const char *text) : controller_(controller) {
  if (controller_) jpatchercontroller_begintransaction(controller_, text);
}

ControllerTransaction::ControllerTransaction(t_object *controller, t_symbol *name, Name kind)
    : controller_(controller) {
  // Without a controller the object starts out closed, and every later call does nothing.
  if (!controller_) return;
  if (kind == Name::Command)
    jpatchercontroller_begintransaction_command(controller_, name);
  else
    jpatchercontroller_begintransaction_localized(controller_, name);
}

// Does nothing when end() or cancel() ran before, since both clear the controller.
ControllerTransaction::~ControllerTransaction() { end(); }

void ControllerTransaction::end() {
  // The member is cleared before the call, so isOpen() is already false while the controller
  // closes the step, and a nested or second end() or cancel() cannot close it twice.
  if (t_object *c = controller_) {
    controller_ = nullptr;
    jpatchercontroller_endtransaction(c);
  }
}

void ControllerTransaction::cancel(bool rollback) {
  if (t_object *c = controller_) {
    controller_ = nullptr;
    jpatchercontroller_canceltransaction(c, rollback ? 1 : 0);
  }
}

void ControllerTransaction::rename(t_symbol *name) {
  if (controller_) jpatchercontroller_renametransaction_localized(controller_, name);
}
