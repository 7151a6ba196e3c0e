/* The message stack and the message debugger. While tracing is on, each
   thread that serves the main thread's messages keeps a stack of the outlet
   calls in progress; observers attach to it by its registered name (space
   "stack") and hear "modified". The debugger pauses in a nested event loop
   at break connections or while stepping. */
#ifndef ZEL_MSG_STACK_H
#define ZEL_MSG_STACK_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct t_msg_stack t_msg_stack;
typedef struct t_msg_stack_node t_msg_stack_node;

/* Makes the classes and binds "__MSG_STACK_CURRENT__"; runs once. */
ZEL_API void msg_stack_init(void);
/* The calling thread's stack, made and registered on first use. */
ZEL_API t_msg_stack *msg_stack_current(void);
ZEL_API t_msg_stack *msg_stack_new(void);
ZEL_API void msg_stack_free(t_msg_stack *x);
/* A new top node (at most 256 atoms copied); null when memory runs out. */
ZEL_API t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *message, long count,
                                         t_atom *atoms);
/* The top node now serves the connection (an outlet link); may pause. 0. */
ZEL_API long message_debug_outlet_target(t_msg_stack *x, void *ignored, void *connection);
/* Pops and frees the top node; 0. */
ZEL_API long message_debug_pop_outlet(t_msg_stack *x, void *outlet);
ZEL_API long msg_stack_obliterate(t_msg_stack *x);
ZEL_API t_msg_stack_node *msg_stack_getstackbase(t_msg_stack *x);
ZEL_API t_msg_stack_node *msg_stack_getstacktop(t_msg_stack *x);
ZEL_API long msg_stack_addclient(t_msg_stack *x);
ZEL_API long msg_stack_removeclient(t_msg_stack *x);

ZEL_API t_msg_stack_node *msg_stack_node_new(t_object *receiver, t_symbol *message, long count, t_atom *atoms);
ZEL_API void msg_stack_node_free(t_msg_stack_node *x);
/* Nodes from this one to the top, itself included. */
ZEL_API t_atom_long msg_stack_node_getsize(t_msg_stack_node *x);
/* The node index places above (0: itself); null past the top. */
ZEL_API t_msg_stack_node *msg_stack_node_getindex(t_msg_stack_node *x, t_atom_long index);
ZEL_API t_object *msg_stack_node_getsrc(t_msg_stack_node *x);
ZEL_API t_object *msg_stack_node_getdst(t_msg_stack_node *x);
/* Shows the node's patch cord in its patcher; the cord or null. */
ZEL_API t_object *msg_stack_node_hilite(t_msg_stack_node *x);

/* 1 when the calling thread's stack holds the object as sender of its base
   or receiver of any node. */
ZEL_API long msg_stack_contains_object(t_object *x);
ZEL_API t_atom_long msg_stack_objectcount(void);
ZEL_API void msg_stack_traceloop(t_msg_stack *x);

/* Debugger commands (main thread). */
ZEL_API void msg_debug_step(void);
ZEL_API void msg_debug_continue(void);
ZEL_API void msg_debug_autocontinue(void);
ZEL_API void msg_debug_abort(void);
ZEL_API void msg_debug_pause(void);
ZEL_API void msg_debug_setautostep(long flag);
ZEL_API void msg_debug_pollautostep(void);
ZEL_API long msg_debug_canstep(void);
ZEL_API long msg_debug_canpause(void);
/* The tracing switch (the application's trace command). */
ZEL_API void msg_debug_settrace(long on);
ZEL_API long msg_debug_gettrace(void);

ZEL_END_DECLS

#endif
