// The nobox class "refbarwindow": the Reference tab of a patcher window's
// sidebar. It follows the window's current tab and its selection and shows
// the selected object's reference (a heading, the "refbar" section box and
// a markup details pane) or, in a class name space bound to an operator
// dictionary, that dictionary's operators, with a back and forward history.
// Made by name with (object name, reference name, ignored, owner view).
#pragma once

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

void refbarwindow_initclass(void);

ZEL_END_DECLS
