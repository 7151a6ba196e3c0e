// The program's one plug-in format manager: JUCE's default formats (VST3
// and LV2 here), deleted by JUCE at shut-down.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TrvAudioPluginFormatManager : public juce::DeletedAtShutdown {
 public:
  TrvAudioPluginFormatManager();
  ~TrvAudioPluginFormatManager() override { clearSingletonInstance(); }

  juce::AudioPluginFormatManager manager;

  JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(TrvAudioPluginFormatManager)
};
