// The least sound-file wrapper "jsoundfile" ("nobox", made by class name
// without arguments) over JUCE's audio formats (WAV, AIFF, FLAC, Ogg
// Vorbis). "open" (path id, file name) answers 0 once the file's format
// was read, else -1; "getsr", "getbitspersample" and "getchannelcount"
// answer the facts as integers and "getlength64" writes the frame count
// through a 64-bit pointer. It only reads a file's facts.
#pragma once

extern "C" {
void jsoundfile_initclass(void);
}
