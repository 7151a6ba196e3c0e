// The start-up and shut-down steps of the pixel image object and the pixel
// and scripted drawing classes, which the graphics library offers the rest
// of the program but not plug-ins (never included by plug-ins or by
// zel/zel.h). Main thread only.
#pragma once

extern "C" {

void sketch_image_init(void);
void bitwrap_init(void);
void bitwrap_quit(void);
void mgraphics_initclass(void);

}  // extern "C"
