// The inside of a text editor window: the find bar (shown on demand) over
// the code editor with its annotations, and the status line under them.
#pragma once

#include <memory>

#include <juce_gui_extra/juce_gui_extra.h>

#include "texteditor/editor/JedLineComponent.h"
#include "texteditor/editor/JedTextEditor.h"
#include "uikit/FindComponent.h"
#include "zel/zel_types.h"

class JedFrameComponent : public juce::Component {
 public:
  static constexpr int statusHeight = 20;

  explicit JedFrameComponent(t_object *master);
  ~JedFrameComponent() override;

  /** Makes the editor, find bar and status line anew for the master (the
      syntax may have changed); the old ones go. */
  void makeEditorComponents();
  void setFindVisible(bool visible);

  t_object *getMaster() const { return master_; }
  JedTextEditor &getEditor() const { return *editor_; }
  FindComponent &getFindComponent() const { return *find_; }
  JedLineComponent &getLineComponent() const { return *line_; }

  void resized() override;

 private:
  void detachLineComponent();

  t_object *master_;
  std::unique_ptr<JedTextEditor> editor_;
  std::unique_ptr<FindComponent> find_;
  std::unique_ptr<JedLineComponent> line_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedFrameComponent)
};
