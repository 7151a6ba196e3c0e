// Least forms of the patcher library's start-up steps.

#include "app/leastforms.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "zel/jpatcher.h"
#include "zel/loadbang.h"
#include "zel/zellogger.h"

namespace zel::app::leastforms {

std::vector<std::string> &boxTexts() {
  static std::vector<std::string> texts;
  return texts;
}

}  // namespace zel::app::leastforms

extern "C" {

void fontinfo_init(void) {}
void boxcolor_init(void) {}
void jclue_show(void) {}

t_object *newobject_sprintf(t_object *, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char text[4096];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  zel::app::leastforms::boxTexts().push_back(text);
  return nullptr;
}

}  // extern "C"
