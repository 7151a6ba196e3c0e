// The client of the save-by-name bar that duplicates a project.
#pragma once

#include "zel/zel.h"

extern "C" {
void projectsave_initclass(void);
// A client for the bar of the patcher view bar (sent "showsavebyname"),
// telling window "commandupdate" once done; null within a second of the
// last bar's disappearance or when no bar takes it.
t_object *projectsave_new(t_object *window, t_object *bar, t_symbol *command, t_object *project);
}
