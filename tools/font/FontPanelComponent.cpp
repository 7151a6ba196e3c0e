// The font window's component and its lists, slider and colours.

#include "tools/font/FontPanelComponent.h"
#include "tools/font/fontpanel.h"

#include <cmath>
#include <cstdio>

#include "graphics/FontFamilies.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jpatcher_document.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::font {

namespace {

// Shows the font window's family, typeface and size choices and sends the chosen font to
// attributes of the application object. Input from the lists, the slider and the size field meets
// in handleFontChange, which updates the controls that differ, records the new values and
// publishes if asked. setSelection takes the same path without publishing. Selections made by code
// are kept silent, so that updating a control does not come back as user input. All parts draw
// their colours from one shared provider.
constexpr int kHeader = 26;
constexpr juce::int64 kTypingPauseMs = 1000;

// With a style the result is that style's name, without one it is the family face's name; the
// fallback is used when no typeface can be made.
juce::String typefaceName(const juce::String &family, const juce::String &style, const juce::String &fallback) {
  juce::Font f(family, 12.0f, juce::Font::plain);
  if (style.isNotEmpty()) f.setTypefaceStyle(style);
  juce::Typeface::Ptr face = f.getTypefacePtr();
  return face ? (style.isEmpty() ? face->getName() : face->getStyle()) : fallback;
}

void publish(const char *attr, long count, t_atom *atoms) {
  // Does nothing while the symbol has no object bound to it.
  if (auto *app = static_cast<t_object *>(ps_zel->s_thing)) object_attr_setvalueof(app, gensym(attr), count, atoms);
}

}  // namespace

// ---- the list model ----

void StringArrayListBoxModel::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  // JUCE may ask for rows beyond the end of the list, so the range is checked before the item is
  // read.
  if (row < 0 || row >= items.size()) return;
  auto *colours = FontPanelColorProvider::getInstance();
  if (selected) g.fillAll(colours->selection);
  g.setColour(colours->text);
  g.setFont(font);
  g.drawText(display(items[row]), 4, 0, width, height, juce::Justification::centredLeft, true);
}

void StringArrayListBoxModel::selectedRowsChanged(int lastRowSelected) {
  // A negative row means that nothing is selected any more; listeners are not told about that, nor
  // about changes made while quiet_ is set.
  if (quiet_ || lastRowSelected < 0 || lastRowSelected >= items.size()) return;
  // Held as a copy, so a listener that replaces the items does not disturb the text being passed.
  const juce::String text = items[lastRowSelected];
  listeners.call([&](Listener &l) { l.onIemSelected(this, text); });
}

// Finds the row for type-ahead, starting at the selected row. Text that still fits the current row
// stays there; otherwise the next match is taken, and the current row is the answer when none is
// found. An empty list gives -1.
int StringArrayListBoxModel::findNextRowClosestToString(const juce::String &typedText) const {
  const int n = items.size();
  if (n == 0) return -1;
  int start = listBox ? listBox->getLastRowSelected() : 0;
  if (start < 0 || start >= n) start = 0;
  juce::String text = typedText;
  // One letter, or the same letter repeated, steps through the names starting with it. With a "B"
  // name selected, "b" and "bb" both move to the next "B" name, while "ba" stays if the current
  // name begins with it.
  bool repeated = text.isNotEmpty();
  for (int i = 1; repeated && i < text.length(); ++i)
    repeated = juce::CharacterFunctions::toLowerCase(text[i]) == juce::CharacterFunctions::toLowerCase(text[0]);
  if (repeated) {
    text = text.substring(0, 1);
  } else if (items[start].startsWithIgnoreCase(text)) {
    return start;
  }
  // The search wraps around: with five rows and a start at 3 it tries 4, 0, 1, 2.
  for (int i = 1; i < n; ++i) {
    const int row = (start + i) % n;
    if (items[row].startsWithIgnoreCase(text)) return row;
  }
  return start;
}

void StringArrayListBoxModel::selectQuietly(int row) {
  if (!listBox) return;
  // The earlier state is restored rather than cleared, so a caller that is already quiet, such as
  // setFixedWidthOnly, stays quiet afterwards.
  const bool was = quiet_;
  quiet_ = true;
  if (row >= 0 && row < items.size()) {
    listBox->selectRow(row, false, true);
    listBox->scrollToEnsureRowIsOnscreen(row);
  } else {
    // An index outside the list, such as the -1 from a failed indexOf, clears the selection.
    listBox->deselectAllRows();
  }
  quiet_ = was;
}

// ---- the list ----

FontPanelListBox::FontPanelListBox(const juce::String &name, StringArrayListBoxModel *model)
    : juce::ListBox(name, model), stringModel(model) {
  // The model uses this link to find the starting row and to select quietly, so the list must be
  // given a real model.
  model->listBox = this;
  setOutlineThickness(2);
}

bool FontPanelListBox::keyPressed(const juce::KeyPress &key) {
  const juce::juce_wchar c = key.getTextCharacter();
  // Control characters, 127 (delete) and Command or Ctrl combinations go to the standard list
  // handling, which also deals with the arrow keys.
  const bool printable = c >= ' ' && c != 127 && !key.getModifiers().isCommandDown() && !key.getModifiers().isCtrlDown();
  if (!printable) return juce::ListBox::keyPressed(key);
  const juce::int64 now = clock();
  // A pause of more than a second starts a new word; letters typed sooner are added to the old
  // one.
  if (now - lastKeyTime > kTypingPauseMs) typed.clear();
  lastKeyTime = now;
  typed += juce::String::charToString(c);
  const int row = stringModel->findNextRowClosestToString(typed);
  if (row >= 0) {
    // This selection is not quiet, so typing a name chooses the font just as a click does.
    selectRow(row);
    scrollToEnsureRowIsOnscreen(row);
  }
  // The key counts as handled even when the list is empty.
  return true;
}

void FontPanelListBox::focusGained(FocusChangeType) {
  setColour(juce::ListBox::outlineColourId, FontPanelColorProvider::getInstance()->selection);
  repaint();
}

void FontPanelListBox::focusLost(FocusChangeType) {
  setColour(juce::ListBox::outlineColourId, FontPanelColorProvider::getInstance()->background);
  repaint();
}

// ---- the slider ----

void FontPanelSlider::paint(juce::Graphics &g) {
  juce::Slider::paint(g);
  auto *colours = FontPanelColorProvider::getInstance();
  // The frame is drawn after the slider itself, so it lies on top and shows the keyboard focus.
  g.setColour(hasKeyboardFocus(false) ? colours->selection : colours->background);
  g.drawRect(getLocalBounds(), 2);
}

bool FontPanelSlider::keyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  // Other keys are reported as unhandled, so they can travel on to the parent component.
  if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey) return false;
  const double step = code == juce::KeyPress::upKey ? 1 : -1;
  // The new value is held to the slider's range: pressing up at 100 stays at 100. Listeners are
  // told later, not inside this call.
  setValue(juce::jlimit(getMinimum(), getMaximum(), getValue() + step), juce::sendNotificationAsync);
  return true;
}

// ---- colours ----

FontPanelColorProvider *FontPanelColorProvider::instance_ = nullptr;

// Made on first use and then shared; callers borrow the pointer and must not delete it.
FontPanelColorProvider *FontPanelColorProvider::getInstance() {
  if (!instance_) instance_ = new FontPanelColorProvider();
  return instance_;
}

FontPanelColorProvider::~FontPanelColorProvider() {
  // Clears the shared pointer, so a later getInstance makes a new provider instead of returning a
  // deleted one.
  if (instance_ == this) instance_ = nullptr;
}

// Theme colours are read only here. After a theme change this must run before the component's
// initColors, which copies the stored values to the controls.
void FontPanelColorProvider::initColors() {
  background = zel::uikit::themeColour("toolbar_background_active", juce::Colours::black);
  header = zel::uikit::themeColour("refbar_stripe2", juce::Colours::black);
  text = zel::uikit::themeColour("zelwindow_posttext", juce::Colours::black);
  selection = zel::uikit::themeColour("inspector_selectedrow", juce::Colours::black);
}

// ---- the component ----

FontPanelComponent::FontPanelComponent()
    : panelFont(juce::String::fromUTF8(systemfontname() ? systemfontname() : ""), 14.0f, juce::Font::plain),
      familyLabel("Family", "Family"),
      typefaceLabel("Typeface", "Typeface"),
      sizeLabel("Size", "Size") {
  auto *colours = FontPanelColorProvider::getInstance();
  familyList = std::make_unique<FontPanelListBox>("Family", &familyModel);
  typefaceList = std::make_unique<FontPanelListBox>("Typeface", &typefaceModel);
  sizeList = std::make_unique<FontPanelListBox>("Size", &sizeModel);
  for (auto *m : {&familyModel, &typefaceModel, &sizeModel}) {
    m->font = panelFont;
    m->listeners.add(this);
  }
  for (juce::Label *l : {&familyLabel, &typefaceLabel, &sizeLabel}) l->setFont(panelFont.boldened());

  sizeField.setFont(panelFont);
  // One click opens the editor, and leaving the field keeps the typed text instead of discarding
  // it.
  sizeField.setEditable(true, false, false);
  sizeField.setJustificationType(juce::Justification::centred);
  sizeField.setLookAndFeel(&colours->lookAndFeel);
  sizeField.addListener(this);

  slider.setSliderStyle(juce::Slider::LinearVertical);
  slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
  slider.setRange(1, 100, 1);
  slider.setWantsKeyboardFocus(true);
  slider.setMouseClickGrabsKeyboardFocus(true);
  slider.setLookAndFeel(&colours->lookAndFeel);
  slider.addListener(this);

  allFamilies = zel::graphics::installedFontFamilies();
  // The shown names come from one typeface per family, made once.
  juce::StringArray shown;
  for (const juce::String &family : allFamilies) {
    juce::Font f(family, 12.0f, juce::Font::plain);
    juce::Typeface::Ptr face = f.getTypefacePtr();
    shown.add(face ? face->getName() : family);
    // Each family's width is tested once here, so setFixedWidthOnly can later swap between ready
    // lists.
    if (jfont_isfixedwidth(family.toRawUTF8())) fixedWidthFamilies.add(family);
  }
  familyModel.items = allFamilies;
  // The items stay the plain family names, which selection and publishing use; only the drawn text
  // changes. The two captured arrays run in parallel, and a name without a shown form is drawn as
  // it is.
  familyModel.display = [names = allFamilies, shown](const juce::String &s) {
    const int i = names.indexOf(s);
    return i >= 0 && shown[i].isNotEmpty() ? shown[i] : s;
  };
  for (int s : kFontMenuSizes) sizeModel.items.add(juce::String(s));
  // The lists must be told after their models are filled, as they do not notice the change
  // themselves.
  for (FontPanelListBox *l : {familyList.get(), typefaceList.get(), sizeList.get()}) l->updateContent();

  addAndMakeVisible(familyLabel);
  addAndMakeVisible(*familyList);
  addAndMakeVisible(typefaceLabel);
  addAndMakeVisible(*typefaceList);
  addAndMakeVisible(sizeLabel);
  addAndMakeVisible(sizeField);
  addAndMakeVisible(*sizeList);
  addAndMakeVisible(slider);

  // The arguments are minimum, maximum and preferred size; a negative number is a share of the
  // whole, so the family column prefers half the width.
  layout.setItemLayout(0, 100, 2000, -0.5);
  layout.setItemLayout(1, 50, 150, 150);
  layout.setItemLayout(2, 40, 100, 100);

  // Needs the three lists to exist. setSize comes last because it triggers resized, which uses the
  // lists and the column layout.
  initColors();
  setSize(400, 300);
}

FontPanelComponent::~FontPanelComponent() {
  // The look-and-feel belongs to the provider, so the controls let go of it before they are
  // destroyed.
  sizeField.setLookAndFeel(nullptr);
  slider.setLookAndFeel(nullptr);
}

void FontPanelComponent::paint(juce::Graphics &g) { g.fillAll(FontPanelColorProvider::getInstance()->background); }

void FontPanelComponent::resized() {
  const int w = getWidth(), h = getHeight() - kHeader;
  // The empty third slot reserves the size column's width; its three controls are placed by hand
  // below.
  juce::Component *columns[] = {familyList.get(), typefaceList.get(), nullptr};
  layout.layOutComponents(columns, 3, 0, kHeader, w, h, false, true);
  juce::Label *labels[] = {&familyLabel, &typefaceLabel, &sizeLabel};
  for (int i = 0; i < 3; ++i)
    labels[i]->setBounds(layout.getItemCurrentPosition(i) + 4, 0, layout.getItemCurrentAbsoluteSize(i), kHeader);
  const int x = layout.getItemCurrentPosition(2), cw = layout.getItemCurrentAbsoluteSize(2), y = kHeader;
  // The slider takes a strip of at most 40 from the size column. With a column 100 wide, the list
  // gets 60 and the slider 20, with a margin of 10 on each side.
  const int e = std::min(h, kHeader), m = std::min(cw, 40);
  sizeField.setBounds(x, y, cw, e);
  sizeList->setBounds(x, y + e, cw - m, h - e);
  slider.setBounds(x + cw - m + 10, y + e + 10, std::max(0, m - 20), std::max(0, h - e - 20));
}

void FontPanelComponent::initColors() {
  auto *c = FontPanelColorProvider::getInstance();
  for (juce::Label *l : {&familyLabel, &typefaceLabel, &sizeLabel}) {
    l->setColour(juce::Label::textColourId, c->text);
    l->setColour(juce::Label::backgroundColourId, c->header);
  }
  sizeField.setColour(juce::Label::textColourId, c->text);
  sizeField.setColour(juce::Label::textWhenEditingColourId, c->text);
  sizeField.setColour(juce::Label::backgroundColourId, c->header);
  for (FontPanelListBox *l : {familyList.get(), typefaceList.get(), sizeList.get()}) {
    l->setColour(juce::ListBox::backgroundColourId, c->background);
    // Keeps the focus outline right when colours change while a list has the keyboard.
    l->setColour(juce::ListBox::outlineColourId, l->hasKeyboardFocus(true) ? c->selection : c->background);
    l->repaint();
  }
  repaint();
}

// The label makes a new editor for each edit, so its colours have to be set every time.
void FontPanelComponent::editorShown(juce::Label *, juce::TextEditor &editor) {
  auto *c = FontPanelColorProvider::getInstance();
  editor.setColour(juce::TextEditor::highlightColourId, c->selection);
  editor.setColour(juce::TextEditor::focusedOutlineColourId, c->selection);
  editor.setColour(juce::TextEditor::highlightedTextColourId, c->text);
  editor.setColour(juce::CaretComponent::caretColourId, c->text);
  editor.setJustification(juce::Justification::centred);
}

void FontPanelComponent::onIemSelected(StringArrayListBoxModel *model, const juce::String &text) {
  if (model == &familyModel)
    handleFontChange(text, currentStyle, true, currentSize);
  else if (model == &typefaceModel)
    handleFontChange(currentFamily, text, true, currentSize);
  else if (model == &sizeModel)
    handleFontChange(currentFamily, currentStyle, true, text.getFloatValue());
}

void FontPanelComponent::sliderValueChanged(juce::Slider *s) {
  if (s != &slider) return;
  const float value = (float)slider.getValue();
  // A notice can arrive when its size is already current; the test keeps it from being published
  // again.
  if (value != currentSize) handleFontChange(currentFamily, currentStyle, true, value);
}

void FontPanelComponent::labelTextChanged(juce::Label *label) {
  // Text that does not start with a number reads as 0, which empties the field and publishes no
  // size.
  if (label == &sizeField) handleFontChange(currentFamily, currentStyle, true, sizeField.getText().getFloatValue());
}

// Gives at most one decimal and drops a zero one: 12 becomes "12" and 12.5 stays "12.5". Whole
// sizes thus match the entries of the size list. Zero, negative and NaN sizes give an empty text.
juce::String FontPanelComponent::sizeText(float size) {
  if (!(size > 0)) return {};
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", (double)size);
  juce::String s(b);
  return s.endsWith(".0") ? s.dropLastCharacters(2) : s;
}

void FontPanelComponent::setSelection(const juce::String &family, const juce::String &style, bool fixedOnly,
                                      float size) {
  // The family list is switched first, so the family is then looked up in the list that will be
  // shown.
  setFixedWidthOnly(fixedOnly);
  handleFontChange(family, style, false, size);
}

void FontPanelComponent::handleFontChange(const juce::String &family, const juce::String &style, bool publishIt,
                                          float size) {
  // A new family brings its own styles, so the typeface list is refilled before anything in it is
  // selected.
  if (family != currentFamily) {
    typefaceModel.items = family.isEmpty() ? juce::StringArray() : juce::Font::findAllTypefaceStyles(family);
    juce::StringArray names = typefaceModel.items, shown;
    for (const juce::String &s : names) shown.add(typefaceName(family, s, s));
    typefaceModel.display = [names, shown](const juce::String &s) {
      const int i = names.indexOf(s);
      return i >= 0 && shown[i].isNotEmpty() ? shown[i] : s;
    };
    typefaceList->updateContent();
    typefaceList->repaint();
    familyModel.selectQuietly(familyModel.items.indexOf(family));
    // Needed even if the style name stays the same: going from one family's "Bold" to another's
    // skips the next block, yet the row may differ in the new list.
    typefaceModel.selectQuietly(typefaceModel.items.indexOf(style));
    currentFamily = family;
  }
  if (style != currentStyle) {
    currentStyle = style;
    typefaceModel.selectQuietly(typefaceModel.items.indexOf(style));
  }
  if (size != currentSize) {
    // The slider holds the value to its own range, while the field shows the real size: 144 leaves
    // the slider at 100.
    slider.setValue(size, juce::dontSendNotification);
    const juce::String text = sizeText(size);
    sizeField.setText(text, juce::dontSendNotification);
    // A size that is not in the list, such as 12.5, clears the list's selection.
    sizeModel.selectQuietly(text.isEmpty() ? -1 : sizeModel.items.indexOf(text));
    currentSize = size;
  }
  if (!publishIt) return;
  if (currentFamily.isNotEmpty()) {
    juce::String name = currentFamily;
    // "Regular" is left out of the published name: "Arial" with "Bold" gives "Arial Bold", with
    // "Regular" just "Arial".
    if (currentStyle.isNotEmpty() && !currentStyle.equalsIgnoreCase("Regular")) name << " " << currentStyle;
    t_atom a;
    atom_setsym(&a, gensym(name.toRawUTF8()));
    publish("fontpanelfontname", 1, &a);
  }
  // Unknown sizes of zero or below are not published. Otherwise name and size both go out, even if
  // only one of them changed.
  if (currentSize > 0) {
    t_atom a;
    atom_setfloat(&a, currentSize);
    publish("fontpanelfontsize", 1, &a);
  }
}

void FontPanelComponent::setFixedWidthOnly(bool on) {
  if (on == fixedWidthOnly) return;
  fixedWidthOnly = on;
  familyModel.items = on ? fixedWidthFamilies : allFamilies;
  familyModel.display = [](const juce::String &s) { return s; };
  const bool was = familyModel.quiet_;
  // Shortening the list can change its selection during updateContent; being quiet keeps that from
  // publishing another family.
  familyModel.quiet_ = true;
  familyList->updateContent();
  // If the current family is not in the new list, no row is selected, but currentFamily keeps its
  // value.
  familyModel.selectQuietly(familyModel.items.indexOf(currentFamily));
  familyList->repaint();
  familyModel.quiet_ = was;
}

}  // namespace zel::font
