// The floating caption class "caption" ("nobox") in its least form, until
// the toolkit's own lands: "show" (view, rectangle on the screen, text,
// text colour or null, background colour or null, position code, flag)
// shows a ToolbarCaptionComponent beside the rectangle, in the theme's
// caption colours unless colours are given; "hide" deletes it. Main
// thread only.
#pragma once

#include "patcherframe/ToolbarCaptionComponent.h"
#include "zel/geometry.h"
#include "zel/zel_types.h"

struct t_captionleast {
  t_object ob;
  ToolbarCaptionContainer *container;  // owned
};

// Registers the class unless a "caption" class exists already.
void caption_leastform_initclass();
// The caption shown now, or null.
ToolbarCaptionComponent *caption_leastform_shown(t_object *caption);
