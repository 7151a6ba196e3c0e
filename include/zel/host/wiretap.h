// A cord's watchpoint, as the canvas and the cord code reach it: the
// watchpoint tools make and keep it (tools/wiretap.cpp). Main thread only.
#pragma once

#include <cstdint>

#include "zel/zel_types.h"

extern "C" {

// A new watchpoint on the outlet's connection to receiver (the requested id
// when it is 1 to 1000 and free, else the lowest free one, else 0).
t_object *wiretap_new(void *outlet, t_object *source, t_object *destination, void *receiver, t_object *patcher,
                      t_object *cord, t_atom_long id, uint32_t flags);
// Takes its monitor off the outlet's connection.
void wiretap_remove(t_object *tap);
t_atom_long wiretap_get_id(t_object *tap);
uint32_t wiretap_get_flags(t_object *tap);
void wiretap_set_flags(t_object *tap, uint32_t flags);
// The last message as text ("" when none), kept until the next message.
const char *wiretap_get_lastmessage(t_object *tap);
}
