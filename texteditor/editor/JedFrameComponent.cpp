/*
 * Builds the parts of an editor window, wires them together and lays them out. The status line
 * listens to the code editor inside the annotation component, so it is unhooked before either of
 * them goes. Each rebuild starts from a new, empty document and ends in resized(), which gives the
 * new parts their bounds.
 */
#include "texteditor/editor/JedFrameComponent.h"

JedFrameComponent::JedFrameComponent(t_object *master) : master_(master) { makeEditorComponents(); }

JedFrameComponent::~JedFrameComponent() {
  if (editor_) editor_->getCodeEditor().removeAllChangeListeners();
  detachLineComponent();
  line_.reset();
  find_.reset();
  editor_.reset();
}

void JedFrameComponent::detachLineComponent() {
  if (!editor_ || !line_) return;
  JedCodeEditorComponent &code = editor_->getCodeEditor();
  code.removeMouseListener(line_.get());
  code.removeChangeListener(line_.get());
}

void JedFrameComponent::makeEditorComponents() {
  detachLineComponent();
  // Goes before the editor is replaced, since it holds a reference to it.
  line_.reset();
  editor_ = std::make_unique<JedTextEditor>(master_);
  find_ = std::make_unique<FindComponent>(false);
  find_->setFindMaster(master_);
  addAndMakeVisible(editor_->getAnnotationComponent());
  addChildComponent(*find_);
  line_ = std::make_unique<JedLineComponent>(master_, *editor_);
  addAndMakeVisible(*line_);
  JedCodeEditorComponent &code = editor_->getCodeEditor();
  code.addMouseListener(line_.get(), false);
  code.addChangeListener(line_.get());
  resized();
}

void JedFrameComponent::setFindVisible(bool visible) {
  find_->setVisible(visible);
  if (visible) {
    find_->getField().selectAll();
    find_->getField().grabKeyboardFocus();
  }
  resized();
}

void JedFrameComponent::resized() {
  const int w = getWidth(), h = getHeight();
  const int f = find_ && find_->isVisible() ? FindComponent::height : 0;
  if (find_) find_->setBounds(0, 0, w, f);
  // Hidden, the find bar takes no height: in a window 300 high the editor gets 300 - 0 - 20 = 280.
  if (editor_) editor_->getAnnotationComponent().setBounds(0, f, w, juce::jmax(0, h - f - statusHeight));
  if (line_) line_->setBounds(0, h - statusHeight, w, statusHeight);
}
