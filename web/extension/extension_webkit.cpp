// The page side of the browser, loaded by WebKit into each web process. It
// receives the program's version text; the bridge objects come later.

#include <webkit2/webkit-web-extension.h>

#include <string>

namespace {
std::string g_programVersion;
}

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension *, const GVariant *data) {
  if (data && g_variant_is_of_type(const_cast<GVariant *>(data), G_VARIANT_TYPE_STRING))
    g_programVersion = g_variant_get_string(const_cast<GVariant *>(data), nullptr);
}
