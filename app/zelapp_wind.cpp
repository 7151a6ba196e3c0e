// Windows: the save question, the clean marks and quitting.

#include "app/zelapp_wind.h"

#include "zel/zel.h"

// Forwards window requests to the global functions, returning the answer to the save question as
// it comes. The :: prefix prevents each member from calling itself.
short zelapp_wind::wind_advise_explain(t_object *x, const char *message, const char *explanation,
                                       const char *b1, const char *b2, const char *b3) {
  return ::wind_advise_explain(x, message, explanation, b1, b2, b3);
}
void zelapp_wind::wind_clean(t_object *x) { ::wind_clean(x); }
void zelapp_wind::wind_allclean() { ::wind_allclean(); }
void zelapp_wind::wind_quit() { ::wind_quit(); }
