// The parts around a canvas that belong to the view object, gathered for
// callers that use several of them: the scrolling viewport, the scrolled
// content component, the focus traverser and the gesture listeners. Each
// lives in its own file pair.
#pragma once

#include "patcherview/AssistanceComponent.h"
#include "patcherview/AssistancePatcherComponentListener.h"
#include "patcherview/BoxIOComponentListener.h"
#include "patcherview/EventProbePatcherComponentListener.h"
#include "patcherview/PatcherComponentListener.h"
#include "patcherview/PatcherContentComponent.h"
#include "patcherview/PatcherKeyboardFocusTraverser.h"
#include "patcherview/PatcherViewport.h"
#include "patcherview/PatchlinePatcherComponentListener.h"
#include "patcherview/SignalProbePatcherComponentListener.h"
#include "patcherview/SizingPatcherComponentListener.h"
