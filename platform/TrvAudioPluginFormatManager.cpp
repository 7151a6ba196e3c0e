#include "platform/TrvAudioPluginFormatManager.h"

JUCE_IMPLEMENT_SINGLETON(TrvAudioPluginFormatManager)
