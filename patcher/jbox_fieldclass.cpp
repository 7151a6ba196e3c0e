// The text field's class registration as the box base gets it from the
// tools layer (zel/host/boxtextfield.h). Set while the library loads and
// read from any thread that makes a box.

#include <atomic>

#include "zel/host/boxtextfield.h"

namespace zel::patcher {
namespace {

std::atomic<ClassInit> g_textfieldClassInit{nullptr};

}  // namespace

void setTextfieldClassInit(ClassInit init) { g_textfieldClassInit.store(init); }

void initTextfieldClass() {
  if (ClassInit init = g_textfieldClassInit.load()) init();
}

}  // namespace zel::patcher
