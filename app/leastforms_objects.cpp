// Least forms of the built-in objects' editor steps and of the classes the
// message objects do not hold yet.

#include "app/leastforms.h"

extern "C" {

void midicommon_ui_initclass(t_class *) {}
void send_ui_initclass(void) {}
void receive_ui_initclass(void) {}
void through_ui_initclass(void) {}

}  // extern "C"
