// Fonts for the kernel's text measuring.

#include "app/zelapp_jfont.h"

#include "zel/zel.h"

// Forwards font requests to the global functions. The interface carries a font as an untyped void
// *, so the other two members must receive a real t_jfont pointer: their casts check nothing.
void *zelapp_jfont::jfont_create(const char *family, int slant, int weight, double size) {
  return ::jfont_create(family, slant, weight, size);
}
void zelapp_jfont::jfont_destroy(void *font) { ::jfont_destroy(static_cast<t_jfont *>(font)); }
double zelapp_jfont::jfont_get_heighttocharheightratio(void *font) {
  return ::jfont_get_heighttocharheightratio(static_cast<t_jfont *>(font));
}
