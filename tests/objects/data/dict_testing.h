// Helpers of the dict tests: a fixture that reaches a dict box's shared
// dictionary, renders stored values, finds console lines, and a client that
// counts the "modified" notices of what it is attached to.
#pragma once

#include <string>
#include <vector>

#include "tests/objects/data/data_testing.h"

namespace zel::test {

// Attached to an object, counts its "modified" notices.
class ModifiedClient {
 public:
  explicit ModifiedClient(t_object *watched);
  ~ModifiedClient();
  long count() const;

 private:
  t_object *client_;
  t_object *watched_;
};

class DictTest : public DataTest {
 protected:
  // Senders, then boxes, then listeners: nothing is freed while a cord from
  // a living outlet still leads to it.
  void TearDown() override;
  // The dictionary registered under the name (not retained: boxes hold it).
  static t_dictionary *dictNamed(const char *name);
  // The values stored under a key as text ("" when missing).
  static std::string valuesOf(t_dictionary *d, const char *key);
  static bool isArray(t_dictionary *d, const char *key);
  // Sends "parse" with the JSON text as one atom.
  static void parseJson(t_object *x, const char *json);
  // Console lines so far containing the text, forgotten when taken.
  long linesWith(const std::string &text);
  std::vector<ConsoleLine> lines_;
};

}  // namespace zel::test
