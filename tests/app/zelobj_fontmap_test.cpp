// The application object's four font-map messages, end to end: what the
// patcher later asks of the map.
#include <gtest/gtest.h>

#include <string>

#include "objects/message/internals.h"
#include "tests/app/zel_app_testing.h"

namespace zel::test {
namespace {

class ZelFontMap : public ZelApp {};

TEST_F(ZelFontMap, MessagesFillTheMapThePatcherAsks) {
  struct Case {
    const char *message, *asked, *answer;
    long found;
  } cases[] = {
      {"fontmap zfmOld One", "zfmOld", "One", 1},
      {"fontmap zfmOld Two", "zfmOld", "Two", 1},
      {"genericfontmap zfmOld Three", "zfmOld", "Three", 1},
      {"genericfontmap zfmGeneric Sans", "zfmGeneric", "Sans", 1},
      {"savefontmap zfmSaved Serif", "zfmSaved", "zfmSaved", 0},
      {"genericsavefontmap zfmSaved Mono", "zfmSaved", "zfmSaved", 0},
      {"fontmap zfmCase Lower", "ZFMCASE", "ZFMCASE", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    send(c.message);
    long found = -1;
    EXPECT_EQ(fontmap_getmapping(gensym(c.asked), &found), gensym(c.answer));
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace zel::test
