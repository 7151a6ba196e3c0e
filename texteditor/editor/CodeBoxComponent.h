// A code box's face in one patcher view: the rounded frame with its caption
// at the top right, the code editor with its annotations between the
// margins, and the compile icon at the bottom left. Clicks outside the
// editor go on to the box view, so the box can still be moved.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedTextEditor.h"
#include "zel/zel_types.h"

class CodeBoxComponent : public juce::Component, public JedCodeEditorComponent::JedListener {
 public:
  static constexpr int bandHeight = 16;

  CodeBoxComponent(t_object *owner, bool drawicon);
  ~CodeBoxComponent() override;

  JedTextEditor &getEditor() const { return *editor_; }
  JedCodeEditorComponent &getCodeEditor() const { return editor_->getCodeEditor(); }
  void setMargin(double margin);
  int getMargin() const { return margin_; }
  void setInsidebar(bool inside) { insidebar_ = inside; }
  bool isInsidebar() const { return insidebar_; }
  void setDrawIcon(bool draw) { drawicon_ = draw; }
  bool isHovering() const { return hover_; }
  /** 10 <= x <= 23 and H - 13.6 <= y <= H. */
  bool inIconZone(juce::Point<float> p) const;
  /** The icon's rectangle: (10, H - 13.6, 10.2, 10.2). */
  juce::Rectangle<float> iconBounds() const;
  /** True once "compile.svg" was read. */
  static bool hasIcon();

  void resized() override;
  void paint(juce::Graphics &g) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void evaluate() override;

 private:
  juce::Component *enclosingBoxView() const;

  t_object *owner_;
  std::unique_ptr<JedTextEditor> editor_;
  int margin_ = 0;
  bool hover_ = false, pressed_ = false, insidebar_ = false, forwarding_ = false, drawicon_ = true;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CodeBoxComponent)
};
