// The swatch grid of the store and its load and save buttons.

#include "tools/colour/ColourSelectorWithSwatches.h"

#include <cstring>

#include "tools/colour/colourconvert.h"
#include "tools/colour/swatches.h"
#include "zel/interface.h"

namespace {

// Backs the selector's swatch grid with the program-wide swatch store. The getter and setter
// convert between the store's colour type and JUCE's, and loading or saving goes through a dialog
// that offers one file type; a non-zero result from the dialog ends the action there.
constexpr t_fourcc kJson = (t_fourcc)'J' << 24 | (t_fourcc)'S' << 16 | (t_fourcc)'O' << 8 | (t_fourcc)'N';

}  // namespace

ColourSelectorWithSwatches::ColourSelectorWithSwatches(int options, int edgeGap, int gap)
    : JColourSelector(options, edgeGap, gap) {
  setOpaque(true);
  setWantsKeyboardFocus(true);
  setBroughtToFrontOnMouseClick(true);
  setMouseClickGrabsKeyboardFocus(true);
  setName("Colour");
  // Sized here because this calls resized(), which needs this class's getNumSwatches(); inside the
  // base constructor the count would still be 0.
  setSize(300, 420);
}

int ColourSelectorWithSwatches::getNumSwatches() const {
  zel::colour::swatches::ensureLoaded();
  return zel::colour::swatches::kCount;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) const {
  return zel::colour::toJuce(zel::colour::swatches::get(index));
}

void ColourSelectorWithSwatches::setSwatchColour(int index, const juce::Colour &colour) {
  zel::colour::swatches::set(index, zel::colour::fromJuce(colour));
}

void ColourSelectorWithSwatches::loadSwatches() {
  char name[512] = "";
  short path = 0;
  t_fourcc type = kJson;
  if (interface_open_dialog(name, &path, &type, &kJson, 1) != 0) return;
  // A failed read ends here, so the store is not marked as changed and no change message goes out.
  if (swatches_read(name, path) != KERR_NONE) return;
  zel::colour::swatches::markChanged();
  update();
  repaint();
}

void ColourSelectorWithSwatches::saveSwatches() {
  char name[512];
  std::strcpy(name, "untitled.zelswatches");
  short path = 0;
  t_fourcc type = kJson;
  if (interface_saveasdialog_extended(name, &path, &type, &kJson, 1) != 0) return;
  swatches_write(name, path);
}
