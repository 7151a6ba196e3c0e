// The caption's test seam. Included by tests and by caption.cpp only.
#pragma once

#include "zel/zel.h"

class ToolbarCaptionComponent;

// The caption the object shows now, or null.
ToolbarCaptionComponent *caption_getshown(t_object *caption);
