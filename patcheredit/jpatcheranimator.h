// The patcher animator: one per patcher, made on first use and kept in the
// patcher's extension store (freed with it), that calls each task's target
// "animate" (target, user data, done flag, progress 0..1) on one main-thread
// clock every 33 ms until the task's duration has passed. The patcher's
// views hear "jpatcheranimator_begin" when the first task starts and
// "jpatcheranimator_end" when a tick finds none left. Main thread only.
#pragma once

#include "zel/zel_types.h"

/** The patcher's animator, made and stored when missing; null for a null
    patcher or without memory. */
t_object *jpatcheranimator_get(t_object *patcher);
/** A new animator of the patcher (not stored); null without memory. */
t_object *jpatcheranimator_new(t_object *patcher);
/** The class destructor: frees the clock and the tasks. */
void jpatcheranimator_free(t_object *animator);
/** Appends a task starting now; the target's "animate" is looked up once
    here. The only task sets the clock at once and tells the views. 0. */
long jpatcheranimator_addtask(t_object *animator, t_object *target, void *data, double duration);
/** Removes every task of the target without calling it. */
void jpatcheranimator_canceltasks(t_object *animator, t_object *target);
/** One step of every task, as the clock runs it. */
void jpatcheranimator_tick(t_object *animator);
/** The number of tasks the animator holds. */
long jpatcheranimator_taskcount(t_object *animator);
