// Header captions and the information button of a data view.
#include "dataview/TableHeaderCaptionTracker.h"

#include "dataview/DataViewComponent.h"
#include "uikit/theme.h"
#include "zel/host/jclue.h"
#include "zel/object_method.h"
#include "zel/preferences.h"
#include "zel/symbol.h"

namespace {
// Follows the mouse over a table header and shows the client's longer caption for the column in a
// temporary window above it; a second component draws a cell's round "i" and its help bubble. The
// tracker listens to the header, keeps the column under the mouse in columnId_ (0 for none) and
// rebuilds the caption only when that id changes. columnId_ has to be set before showCaption,
// which reads it. The button takes its cell from setCell, and showBubble asks the data view for
// that cell's text.
constexpr int kCaptionHeight = 26;
}

void TableHeaderCaptionComponent::paint(juce::Graphics &g) {
  g.fillAll(zel::uikit::themeColour("toolbar_background_active"));
  g.setColour(zel::uikit::themeColour("toolbar_enabled_off"));
  g.setFont(zel::uikit::interfaceFont(12.f, juce::Font::bold));
  g.drawText(text_, 7, 0, getWidth() - 7, getHeight(), juce::Justification::centredLeft, false);
}

//==============================================================================
TableHeaderCaptionTracker::TableHeaderCaptionTracker(DataViewComponent *owner, juce::Component *header)
    : owner_(owner), header_(header) {
  if (header_) {
    // With true, events of the header's child components arrive too, so handlers convert positions
    // to the header before using them.
    header_->addMouseListener(this, true);
    header_->addComponentListener(this);
  }
}

TableHeaderCaptionTracker::~TableHeaderCaptionTracker() {
  hideCaption();
  // header_ is null here when the header was deleted first, see componentBeingDeleted.
  if (header_) {
    header_->removeMouseListener(this);
    header_->removeComponentListener(this);
  }
}

int TableHeaderCaptionTracker::columnAt(const juce::MouseEvent &e) const {
  auto *header = dynamic_cast<juce::TableHeaderComponent *>(header_);
  if (!header) return 0;
  // Gives 0 where no column lies under the mouse, the same value columnId_ uses for none.
  return header->getColumnIdAtX(e.getEventRelativeTo(header).getPosition().x);
}

void TableHeaderCaptionTracker::hideCaption() {
  if (!caption_) return;
  caption_->removeFromDesktop();
  caption_.reset();
}

void TableHeaderCaptionTracker::mouseEnter(const juce::MouseEvent &e) {
  columnId_ = columnAt(e);
  showCaption();
}

void TableHeaderCaptionTracker::mouseMove(const juce::MouseEvent &e) {
  const int id = columnAt(e);
  // Moves within one column stop here, so the client isn't asked again at each mouse move.
  if (id == columnId_) return;
  hideCaption();
  columnId_ = id;
  showCaption();
}

void TableHeaderCaptionTracker::mouseExit(const juce::MouseEvent &e) {
  // Moving onto a child of the header is no leaving.
  if (header_ && header_->getLocalBounds().contains(e.getEventRelativeTo(header_).getPosition())) return;
  if (!columnId_) return;
  columnId_ = 0;
  hideCaption();
}

// Forgetting the header here keeps the destructor and later calls from using a deleted component.
void TableHeaderCaptionTracker::componentBeingDeleted(juce::Component &c) {
  hideCaption();
  if (&c == header_) {
    header_->removeMouseListener(this);
    header_ = nullptr;
  }
}

// Shows nothing unless the data view has captions switched on and its client names a message that
// supplies them.
void TableHeaderCaptionTracker::showCaption() {
  if (!columnId_ || !owner_ || !header_) return;
  auto *v = reinterpret_cast<t_jdataview *>(owner_->getDataView());
  if (!v || !v->showcolumnheadercaptions || !v->client || !v->columnheadercluemsg) return;
  t_jcolumn *c = owner_->getColumn(columnId_);
  auto *header = dynamic_cast<juce::TableHeaderComponent *>(header_);
  if (!c || !header) return;
  char *text = nullptr, *second = nullptr;
  char isClue = 0;
  // The client answers through the three pointers. With isClue set, text and second are a pair of
  // names under which jclue_getmessage finds the real text; otherwise text is the caption itself.
  object_method(v->client, v->columnheadercluemsg, c, nullptr, &text, &second, &isClue);
  if (!text) return;
  juce::String caption = juce::String::fromUTF8(text);
  if (isClue && second) {
    t_symbol *title = nullptr, *body = nullptr;
    if (!zel::uikit::links::jclue_getmessage(gensym(text), gensym(second), &title, &body) || !body ||
        !body->s_name[0])
      return;
    caption = juce::String::fromUTF8(body->s_name);
  }
  // A caption that only repeats the column's name would tell the user nothing new.
  if (caption.isEmpty() || caption == header->getColumnName(columnId_)) return;
  hideCaption();
  caption_ = std::make_unique<TableHeaderCaptionComponent>(caption);
  // getColumnPosition counts visible columns only, hence the true passed to getIndexOfColumnId;
  // with hidden columns a plain index would place the caption over the wrong column.
  caption_->setBounds(determineCaptionPosition(header->getColumnPosition(header->getIndexOfColumnId(columnId_, true)), caption));
  caption_->setVisible(true);
  // The window lets clicks and keys through, so it can't take them from the header below it.
  caption_->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                         juce::ComponentPeer::windowIgnoresKeyPresses);
}

juce::Rectangle<int> TableHeaderCaptionTracker::determineCaptionPosition(juce::Rectangle<int> column,
                                                                        const juce::String &text) const {
  // Centres the text over the column with 7 pixels on either side, the same 7 that paint indents
  // by. A column at screen x 100, 80 wide, with a text 60 wide gives x 103 and width 74, centred
  // on 140. The font must be the one paint uses, or the text won't fit.
  const auto onScreen = header_ ? header_->localAreaToGlobal(column) : column;
  const int textWidth = (int)std::ceil(zel::uikit::interfaceFont(12.f, juce::Font::bold).getStringWidthFloat(text));
  const int x = onScreen.getX() + onScreen.getWidth() / 2 - textWidth / 2 - 7;
  const int top = header_ ? header_->getScreenY() : onScreen.getY();
  return {x, top - kCaptionHeight, textWidth + 14, kCaptionHeight};
}

//==============================================================================
InfoButtonComponent::InfoButtonComponent(DataViewComponent *owner, juce::Rectangle<int> bounds, juce::Colour circle,
                                         juce::Colour letter)
    : owner_(owner), circle_(circle), letter_(letter) {
  setBounds(bounds);
  setOpaque(false);
}

InfoButtonComponent::~InfoButtonComponent() {
  stopTimer();
  bubble_.reset();
}

void InfoButtonComponent::timerCallback() {
  // The window is made on the first tick only; later ticks find it on the desktop and just keep it
  // visible.
  if (!isOnDesktop()) addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  setVisible(true);
}

void InfoButtonComponent::paint(juce::Graphics &g) {
  // The darker circle depends on the mouse, which is why mouseEnter and mouseExit both repaint.
  g.setColour(isMouseOver(true) ? circle_.darker(0.3f) : circle_);
  g.fillEllipse(getLocalBounds().toFloat());
  t_symbol *face = preferences_getsystemfontname_style(1, 1);
  juce::Font f(juce::String::fromUTF8(face && face->s_name[0] ? face->s_name : ""), 11.5f,
               juce::Font::bold | juce::Font::italic);
  g.setColour(letter_);
  g.setFont(f);
  g.drawText("i", 0, 1, getWidth(), getHeight() - 1, juce::Justification::centred, false);
}

void InfoButtonComponent::mouseEnter(const juce::MouseEvent &) {
  showBubble();
  repaint();
}

void InfoButtonComponent::mouseExit(const juce::MouseEvent &) {
  bubble_.reset();
  repaint();
}

void InfoButtonComponent::showBubble() {
  if (!owner_) return;
  char *text = nullptr;
  owner_->getCellClue(section_, row_, column_, &text);
  // A cell without help text gets no bubble.
  if (!text || !text[0]) return;
  bubble_ = std::make_unique<MyBubbleMessageComponent>();
  bubble_->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                        juce::ComponentPeer::windowIgnoresKeyPresses);
  bubble_->setAlwaysOnTop(true);
  bubble_->setFadeTimes(0, 0);
  bubble_->setShowArrow(true);
  bubble_->centred = true;
  const juce::Colour back = zel::uikit::themeColour("assistance_background");
  bubble_->setColours(back, back, back.darker(0.15f).withAlpha(1.f));
  bubble_->textColour = zel::uikit::themeColour("assistance_text");
  bubble_->setRound(4);
  const auto r = getScreenBounds();
  // The arrow's point is the middle of the button's lower edge: a button at x 100, 16 wide, gives
  // 108. The button's own rectangle goes along as the area the bubble belongs to.
  bubble_->showAt(r.getX() + r.getWidth() / 2, r.getBottom(), r, juce::String::fromUTF8(text));
}
