/* A plug-in for the code editor tests: at load it adds names to be coloured
   through the exported syntax_addtoken, as plug-ins that bring script
   functions do, and registers the empty class "zeltestsyntax" ("nobox"). */
#include "zel/zel.h"

typedef struct {
  t_object ob;
} t_zeltestsyntax;

static t_class *s_class;

static void *zeltestsyntax_new(void) { return object_alloc(s_class); }

ZEL_API void ext_main(void *bundle) {
  t_class *c;
  (void)bundle;
  syntax_addtoken(gensym(".js"), "pluginCoreName", 0);
  syntax_addtoken(gensym(".js"), "pluginObjectName", 1);
  syntax_addtoken(gensym(".expr"), "pluginExprName", 0);
  c = class_new("zeltestsyntax", (method)(void (*)(void))zeltestsyntax_new, NULL, sizeof(t_zeltestsyntax), NULL, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}
