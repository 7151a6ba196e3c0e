// The download box "zelurl" (zelurl.cpp) and the project download of "zel"
// over it (supportinfo.cpp).
#pragma once

#include "zel/zel.h"

extern "C" {

// What "set_dictionary" calls on the main thread when the request is done:
// the zelurl object, the response ("status", "body",
// "content_length_download"; empty when nothing was fetched) and the file
// name given with the request.
typedef void (*t_zelurl_completion)(t_object *x, t_dictionary *response, t_symbol *filename);

void zelurl_initclass(void);
// Tests: the PEM file of the certificate to trust instead of the system's.
void zelurl_settrustedcertificate(const char *pemfile);

// Downloads the https address into filename in the temporary folder and
// calls completion. 0; -1 with an error posted for a name that is not a
// plain file name or when no download object can be made.
long zel_openurl(const char *address, const char *filename, t_zelurl_completion completion);
// The completion of "openprojecturl": unpacks a fetched archive in the
// temporary folder.
void zel_urlcompletion_project(t_object *x, t_dictionary *response, t_symbol *filename);

}  // extern "C"
