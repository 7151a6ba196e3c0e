// Host colours sent by a peer: the dictionary travels as the payload of a
// remote request, and the parameters read it through the server's content.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "app/remote/remote_internal.h"
#include "parameters/parameters_links_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/parameters/param_testing.h"
#include "tests/support/free_port.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

void oneName(long *count, t_symbol ***names) {
  *count = 1;
  *names = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
  (*names)[0] = gensym("trelo_surface_bg");
}
t_symbol *noLabel(t_symbol *) { return nullptr; }
void ignoreSet(t_symbol *, const t_jrgba *) {}
const links::ThemeColours kOneColour = {oneName, noLabel, ignoreSet};

class RemoteColours : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    param_global_forget_nametable();
    links::set_theme_colours(&kOneColour);
  }
  void TearDown() override {
    param_global_initializecolors();
    param_global_forget_nametable();
    links::set_theme_colours(nullptr);
    ParamTest::TearDown();
  }
};

TEST_F(RemoteColours, ARemoteRequestsDictionaryPayloadChangesTheHostColours) {
  trelo_default_color_count();
  param_global_getinstance();
  zelremote_prepare(nullptr, 2);
  t_object *server = zelserver_new();
  const long port = zel::test::freeLoopbackPort();
  t_atom p;
  atom_setlong(&p, port);
  zelserver_start(server, 1, &p);
  drainQueues();

  t_dictionary *d = dictionary_new();
  t_jrgba red{1, 0, 0, 1};
  dictionary_appendjrgba(d, gensym("surface_bg"), &red);
  t_handle blob = sysmem_newhandle(0);
  ASSERT_EQ(dictionary_serializeblob(d, &blob), 0);
  object_free(d);

  const std::string address = "zelremote://127.0.0.1:" + std::to_string(port);
  t_object *proxy = remote_object_get(address.c_str(), gensym("param_global_instance"), 0, nullptr);
  ASSERT_NE(proxy, nullptr);
  t_atom rv;
  EXPECT_EQ(remote_object_method_typed(proxy, gensym("colors_changed_remote"), 0, nullptr, &rv,
                                       (t_atom_long)sysmem_handlesize(blob), *blob),
            0);
  sysmem_freehandle(blob);
  object_free(proxy);
  zelserver_free(server);
  drainQueues();

  t_jrgba c{};
  ASSERT_EQ(object_parameter_color_get(nullptr, gensym("surface_bg"), &c), 0);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 0);
  EXPECT_EQ(c.blue, 0);
}

}  // namespace
}  // namespace zel::test
