// The world of the preset box tests: box classes that answer "preset" in
// the ways objects do, a recorder of numbers, an outside storage object, and
// a fixture that loads patchers holding them.
#pragma once

#include <string>
#include <vector>

#include "parameters/jpreset_internal.h"
#include "tests/parameters/param_testing.h"

namespace zel::test {

// A user-interface box ("prtestbox") with two inlets. Its "preset" answers
// with `answer`: 0 preset_int(value), 1 preset_store("ossf", ..., "float",
// 0.1), 2 nothing. "int" sets value and counts; with `reenter` set it sends
// that message (with `reenterArg`) to `preset` from inside the "int".
struct PrBox {
  t_jbox box;
  void *proxy;
  t_atom_long inlet;
  t_atom_long value;
  t_atom_long level;  // a class attribute
  long ints;
  long asks;
  long answer;
  double lastfloat;
  long floats;
  t_object *preset;
  t_symbol *reenter;
  t_atom_long reenterArg;
};
t_class *prBoxClass();
// A user-interface box without "preset" ("prsilent") that records the
// numbers reaching it.
struct PrRecorder {
  t_jbox box;
  std::vector<t_atom_long> *heard;
};
t_class *prRecorderClass();

// The outside storage object ("prstorage"): a box recording what reaches it.
struct PrStorage {
  t_jbox box;
  std::vector<std::string> *calls;
  std::vector<t_atom_long> *used;  // answered by "usedslotlist"
};
t_class *prStorageClass();

// One box of a document: id, class, rect and extra JSON members.
struct DocBox {
  std::string id;
  std::string zelclass;
  double x, y, w, h;
  std::string extra;
};
// One cord: source id and outlet, destination id and inlet.
struct DocLine {
  std::string from;
  int outlet;
  std::string to;
  int inlet;
};
// extra: more members of the patcher dictionary.
std::string patcherJson(const std::vector<DocBox> &boxes, const std::vector<DocLine> &lines = {},
                        const std::string &extra = "");
// What marks a document as one from before styles.
constexpr const char *kLegacyDocument = R"("appversion":{"major":6,"minor":1})";

class PresetTest : public ParamTest {
 protected:
  void SetUp() override;
  t_object *load(const std::string &json);
  t_object *load(const std::vector<DocBox> &boxes, const std::vector<DocLine> &lines = {}) {
    return load(patcherJson(boxes, lines, docExtra_));
  }

 public:
  // The object of the box with that id in the patcher.
  static t_object *object(t_object *patcher, const char *id);

 protected:
  static zel::presets::t_jpreset *preset(t_object *patcher, const char *id = "pre") {
    return reinterpret_cast<zel::presets::t_jpreset *>(object(patcher, id));
  }
  static void send(void *x, const char *selector, std::vector<t_atom_long> numbers = {});
  static void sendSym(void *x, const char *selector, std::vector<std::string> words);
  // The slot's atoms as text ("5 <obj> prtestbox int 7": objects as <obj>).
  static std::string slotText(zel::presets::t_jpreset *x, t_atom_long n);
  std::string docExtra_;
  static bool stored(zel::presets::t_jpreset *x, t_atom_long n) {
    auto *s = zel::presets::jpreset_slot(x, n);
    return s && s->stored;
  }
};

}  // namespace zel::test
