/*
 * Places an error's marker and message panel over one line of a code editor and paints both. The
 * annotation listens to its editor, and a scroll or font change leads to updateComponents, which
 * places the pair afresh or hides it. Whether the panel is open is kept in the marker and read
 * when the panel paints. Annotation lines count from 1 and document lines from 0, so each crossing
 * between them needs a shift by one.
 */
#include "texteditor/editor/JedCodeAnnotation.h"

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/JedCodeAnnotationComponent.h"
#include "uikit/theme.h"

namespace {

// The annotated line's text without its line break.
juce::String lineText(const JedCodeEditorComponent &editor, int line) {
  return editor.getDocument().getLine(line - 1).trimCharactersAtEnd("\r\n");
}

void paintPanelShade(juce::Graphics &g, int w, int h) {
  juce::ColourGradient shade(juce::Colour(255, 255, 255).withAlpha((juce::uint8)204), 0.0f, 0.0f,
                             juce::Colour(46, 46, 46).withAlpha((juce::uint8)25), 0.0f, (float)h, false);
  shade.addColour(0.48, juce::Colour(193, 193, 193).withAlpha((juce::uint8)38));
  shade.addColour(0.52, juce::Colour(46, 46, 46).withAlpha((juce::uint8)25));
  g.setGradientFill(shade);
  g.fillRect(0, 0, w, h);
  g.setColour(juce::Colour(229, 229, 229));
  g.drawHorizontalLine(0, 0.0f, (float)w);
  g.setColour(juce::Colour(209, 209, 209));
  g.drawHorizontalLine(h - 1, 0.0f, (float)w);
}

}  // namespace

//==============================================================================
void JedCodeAnnotationButtonComponent::paint(juce::Graphics &g) {
  const juce::Font font = annotation_.getEditor().getFont();
  const int w = getWidth(), h = getHeight();
  g.setColour(zel::uikit::truncatedThemeColour("zelwindow_errorbackground", true));
  g.fillEllipse(1.0f, 1.0f, (float)(w - 2), (float)(h - 2));
  g.setFont(font);
  g.setColour(zel::uikit::truncatedThemeColour("zelwindow_errortext", true));
  // Centres the sign by its measured width: a marker 16 wide and a sign 4 wide give 8 - 2 = 6.
  const int x = juce::roundToInt(w * 0.5 - font.getStringWidthFloat("!") * 0.5);
  g.drawSingleLineText("!", x, (int)font.getAscent() + 1);
}

void JedCodeAnnotationButtonComponent::mouseUp(const juce::MouseEvent &e) {
  // A release outside the marker leaves the state alone, so a press can be cancelled by dragging
  // away.
  if (e.eventComponent != this || !contains(e.getPosition())) return;
  open_ = !open_;
  // The panel stays a visible component when closed and just paints nothing, so a repaint is all
  // the change needs.
  annotation_.getPanel().repaint();
}

//==============================================================================
void JedCodeAnnotationLineComponent::paint(juce::Graphics &g) {
  if (!annotation_.getMarker().isOpen()) return;
  const JedCodeEditorComponent &editor = annotation_.getEditor();
  const int w = getWidth(), h = getHeight();
  g.setFont(editor.getFont());
  g.setColour(zel::uikit::truncatedThemeColour("zelwindow_posttext", true));
  // Tabs are expanded first so that n counts columns rather than characters. The message then
  // starts two columns and 4 pixels past the code: with n = 10 and characters 8 wide, x0 is 12 * 8
  // + 4 = 100.
  const int n = convertTabs(lineText(editor, annotation_.getLine()), editor.getTabSize()).length();
  const int x0 = juce::roundToInt(editor.getCharWidth() * (float)(n + 2)) + 4;
  // A description takes the place of the message; the two are not shown together.
  if (annotation_.hasDescription())
    g.drawFittedText(annotation_.getDescription(), x0, 0, w - x0, h, juce::Justification::centredRight, 1, 0.85f);
  else if (x0 < w)
    g.drawFittedText(annotation_.getMessage(), x0, 0, w - x0, h, juce::Justification::centredRight, 1, 0.85f);
  paintPanelShade(g, w, h);
}

//==============================================================================
JedCodeAnnotation::JedCodeAnnotation(JedCodeAnnotationComponent &owner, int type, const juce::String &message,
                                     int line, int column)
    : owner_(owner),
      marker_(std::make_unique<JedCodeAnnotationButtonComponent>(*this)),
      panel_(std::make_unique<JedCodeAnnotationLineComponent>(*this)),
      type_(type),
      message_(message),
      line_(line),
      column_(column) {
  marker_->setAlwaysOnTop(true);
  panel_->setAlwaysOnTop(true);
  // Registered last, when marker and panel exist, because the callbacks use both. The owner must
  // already have its editor.
  getEditor().addJedListener(this);
}

JedCodeAnnotation::~JedCodeAnnotation() {
  // Leaves the listener list before the components go, so no callback can reach deleted ones.
  getEditor().removeJedListener(this);
  marker_.reset();
  panel_.reset();
}

JedCodeEditorComponent &JedCodeAnnotation::getEditor() const { return owner_.getEditor(); }

void JedCodeAnnotation::setDescription(const juce::String &d) {
  description_ = d;
  // An empty text counts as no description and brings the message back.
  hasDescription_ = d.isNotEmpty();
  updateComponents();
}

void JedCodeAnnotation::hide() {
  marker_->setVisible(false);
  panel_->setVisible(false);
}

void JedCodeAnnotation::updateComponents() {
  const JedCodeEditorComponent &editor = getEditor();
  const int first = editor.getFirstLineOnScreen();
  const int last = juce::jmin(first + editor.getNumLinesOnScreen() + 1, editor.getDocument().getNumLines());
  // The line comes from another object's dictionary: out of range it hides.
  if (line_ <= first || line_ > last) {
    hide();
    return;
  }
  const juce::Rectangle<int> area = editor.getBounds();
  // These bounds are relative to the editor, while marker and panel are its siblings; adding the
  // editor's own origin converts them.
  const auto c = editor.getCharacterBounds(juce::CodeDocument::Position(editor.getDocument(), line_ - 1, 0));
  const int y = area.getY() + c.getY();
  const auto panel = juce::Rectangle<int>(area.getX() + c.getX(), y, area.getWidth() - (area.getX() + c.getX()),
                                          c.getHeight()).getIntersection(area);
  const auto marker = juce::Rectangle<int>(4, y, editor.getLineHeight(), c.getHeight()).getIntersection(area);
  // Marker and panel show or hide as a pair, even if just one of them has no area left.
  if (panel.isEmpty() || marker.isEmpty()) {
    hide();
    return;
  }
  panel_->setBounds(panel);
  marker_->setBounds(marker);
  panel_->setVisible(true);
  marker_->setVisible(true);
  // Asked for explicitly, since unchanged bounds cause no repaint though the description may be
  // new.
  panel_->repaint();
  marker_->repaint();
}
