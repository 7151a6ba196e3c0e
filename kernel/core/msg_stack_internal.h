// The message stack's records and the debugger state that outlet delivery
// reads on every message: a relaxed load of the tracing switch while it is
// off, nothing more.
#pragma once

#include <atomic>

#include "zel/class.h"
#include "zel/host/msgdebug.h"
#include "zel/msg_stack.h"
#include "zel/systhread.h"

struct t_msg_stack_node {
  t_object ob;
  t_msg_stack_node *prev;
  t_msg_stack_node *next;
  t_symbol *message;
  t_atom_long argc;
  t_atom *argv;
  t_object *sender;
  t_object *receiver;
  t_atom_long outletIndex;
  t_atom_long watchpoint;
};

struct t_msg_stack {
  t_object ob;
  t_systhread thread;
  t_atom_long clients;
  t_msg_stack_node *base;
  t_msg_stack_node *top;
  t_systhread_mutex mutex;
};

// A statistics record: no part of the system makes one yet, but plug-ins
// may find the class "msg_stack_stats" by name.
struct t_msg_stack_stats {
  t_object ob;
  t_class *objectclass;
  t_atom_long value;
  long count;
  t_atom atoms[4];
  t_object *held;  // freed with the record
};

namespace zel::msgdebug {

// The calling thread serves the main thread's messages: the main thread,
// or any thread while overdrive is off and the plain scheduler set-up runs.
bool servesMainThread();

}  // namespace zel::msgdebug
