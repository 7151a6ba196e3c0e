#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_internal.h"
namespace zel::patcheredit {
void addArrangementEdits(t_class *) {}
}
