// Small helpers the learning windows share to write the box texts of their
// hidden patchers and to read theme colours.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "zel/jcolor.h"
#include "zel/symbol.h"

namespace zel::learning::boxtext {

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char *fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// A text as one atom of a box text: quoted when a blank, a separator or an
// "@" would otherwise split it or make it an attribute.
inline std::string quoted(const char *s) {
  std::string t = s ? s : "";
  if (!t.empty() && t.find_first_of(" \t\";,\\@") == std::string::npos) return t;
  std::string out = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace zel::learning::boxtext
