#include "views/common/view_support.h"

#include "views/common/dialogs.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>

QString ControlName(int id) {
  return QString::number(id);
}
QString LabelName(int id) {
  return QString::number(id) + QStringLiteral(".label");
}
QString GroupName(const char* key) {
  return QStringLiteral("group.") + QString::fromUtf8(key);
}
QString GroupTitleName(const char* key) {
  return GroupName(key) + QStringLiteral(".title");
}

void MakeDigitsOnly(QLineEdit* edit) {
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QString ApplicationName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QLineEdit* MakeEdit(QWidget* parent, int id) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(ControlName(id));
  return edit;
}

QComboBox* MakeList(QWidget* parent, int id) {
  auto* list = new QComboBox(parent);
  list->setObjectName(ControlName(id));
  return list;
}

namespace {

// QComboBox's AdjustToMinimumContentsLength policy sizes the box the same way,
// but builds the popup at once, which for a page of lists is a noticeable part
// of the window's start; this leaves the popup until it is first opened.
class ShortList : public QComboBox {
 public:
  ShortList(int visibleChars, QWidget* parent) : QComboBox(parent), visibleChars_(visibleChars) {}

  // As QComboBox measures for AdjustToMinimumContentsLengthWithIcon.
  QSize sizeHint() const override {
    const QFontMetrics& metrics = fontMetrics();
    const QSize contents(
        visibleChars_ * metrics.horizontalAdvance(QLatin1Char('X')) + iconSize().width() + 4,
        std::max(std::max(static_cast<int>(std::ceil(QFontMetricsF(font()).height())), 14) + 2,
                 iconSize().height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int visibleChars_;
};

}  // namespace

QComboBox* MakeShortList(QWidget* parent, int id, int visibleChars) {
  auto* list = new ShortList(visibleChars, parent);
  list->setObjectName(ControlName(id));
  return list;
}

void MakeEditable(QComboBox* list) {
  // What setEditable(true) does, without building the popup before it is needed.
  auto* edit = new QLineEdit(list);
  edit->setPalette(list->palette());
  list->setLineEdit(edit);
}

QCheckBox* MakeCheckBox(QWidget* parent, int id, const QString& caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(ControlName(id));
  return box;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(ControlName(id));
  button->setAutoDefault(false);
  return button;
}

QLabel* MakeLabel(QWidget* parent, QWidget* buddy, int id, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(LabelName(id));
  label->setBuddy(buddy);
  return label;
}

namespace {

// A word-wrapped label that asks for one line: it wraps only when its layout
// gives it less room than the whole text. (QLabel's own hint for wrapped text
// breaks even short texts into two or three lines.) It is never narrower than
// its widest word, nor than a few characters, as Chinese and Japanese text may
// break between any two characters.
//
// Layouts ask for the hints again and again, and measuring text, Chinese and
// Japanese above all, is a good part of the window's start: both hints come
// from one measurement per text and font.
class WrappingLabel : public QLabel {
 public:
  WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

  QSize sizeHint() const override {
    Measure();
    return hint_;
  }
  QSize minimumSizeHint() const override {
    Measure();
    return minimumHint_;
  }

 private:
  static constexpr int kNarrowestLineInLineHeights = 6;

  void Measure() const {
    if (hint_.isValid() && measuredText_ == text() && measuredFont_ == font())
      return;
    measuredText_ = text();
    measuredFont_ = font();
    // Laid out with no room at all, every line holds one piece that cannot be
    // broken: the widest of them is the widest word.
    QTextLayout layout(measuredText_, measuredFont_);
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widestWord = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(0);
      widestWord = std::max(widestWord, line.naturalTextWidth());
    }
    layout.endLayout();
    // The whole text on one line, measured as the label lays it out.
    const QFontMetrics metrics(measuredFont_);
    const QSize oneLine = metrics
                              .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                            Qt::AlignLeft, measuredText_)
                              .size();
    const QMargins margins = contentsMargins();
    const QSize extra(margins.left() + margins.right() + 2 * margin(),
                      margins.top() + margins.bottom() + 2 * margin());
    hint_ = oneLine + extra;
    const int fewCharacters = metrics.height() * kNarrowestLineInLineHeights;
    const int narrowest =
        std::max(static_cast<int>(std::ceil(widestWord)), std::min(oneLine.width(), fewCharacters));
    minimumHint_ = QSize(narrowest, oneLine.height()) + extra;
  }

  mutable QSize hint_;
  mutable QSize minimumHint_;
  mutable QString measuredText_;
  mutable QFont measuredFont_;
};

// A group box whose title is a word-wrapped label above the frame. The box's
// own title stays empty, so the style neither draws it nor sizes the box by it;
// the box draws the style's group frame around the controls only.
class TitledGroup : public QGroupBox {
 public:
  TitledGroup(const QString& title, QWidget* parent) : QGroupBox(parent) {
    heading_ = new WrappingLabel(title, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading_);
    contents_ = new QVBoxLayout;
    column->addLayout(contents_);
    FitToStyle();
  }

  QLabel* Heading() const { return heading_; }
  QVBoxLayout* Contents() const { return contents_; }

 protected:
  void changeEvent(QEvent* event) override {
    // QGroupBox sets its own margins for a title it draws itself.
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
      FitToStyle();
  }

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect.setTop(heading_->geometry().bottom() + 1);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
  }

 private:
  void FitToStyle() {
    setContentsMargins(0, 0, 0, 0);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    auto margin = [this, frameWidth](QStyle::PixelMetric metric) {
      return frameWidth + style()->pixelMetric(metric, nullptr, this);
    };
    contents_->setContentsMargins(
        margin(QStyle::PM_LayoutLeftMargin), margin(QStyle::PM_LayoutTopMargin),
        margin(QStyle::PM_LayoutRightMargin), margin(QStyle::PM_LayoutBottomMargin));
  }

  QLabel* heading_;
  QVBoxLayout* contents_;
};

}  // namespace

QLabel* MakeWrappingLabel(QWidget* parent, QWidget* buddy, int id, const QString& caption) {
  auto* label = new WrappingLabel(caption, parent);
  label->setObjectName(LabelName(id));
  label->setBuddy(buddy);
  return label;
}

QGroupBox* MakeGroup(QWidget* parent, const char* key, const QString& title) {
  auto* group = new TitledGroup(title, parent);
  group->setObjectName(GroupName(key));
  group->setAccessibleName(title);
  group->Heading()->setObjectName(GroupTitleName(key));
  return group;
}

QGroupBox* MakeGroup(QWidget* parent, const char* key, const LayoutText& title,
                     LayoutLanguage layout) {
  return MakeGroup(parent, key, FromUtf8(title.In(layout)));
}

void SetGroupContents(QGroupBox* group, QLayout* contents) {
  if (auto* titled = dynamic_cast<TitledGroup*>(group))
    titled->Contents()->addLayout(contents);
  else
    group->setLayout(contents);
}

QString GroupTitle(const QGroupBox* group) {
  const auto* titled = dynamic_cast<const TitledGroup*>(group);
  return titled ? titled->Heading()->text() : group->title();
}

void ChooseFileInto(QWidget* parent, QLineEdit* box, const QString& filter) {
  const QString path = CurrentDialogs().ChooseFileToOpen(parent, filter);
  if (!path.isEmpty())
    box->setText(path);
}

namespace {

class EnterMovesFocus : public QObject {
 public:
  EnterMovesFocus(QWidget* page, QWidget* target) : QObject(page), target_(target) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        target_->setFocus(Qt::OtherFocusReason);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* target_;
};

}  // namespace

QList<QWidget*> PageControls(QWidget* page) {
  QList<QWidget*> controls;
  for (QWidget* child : page->findChildren<QWidget*>()) {
    bool inPopup = false;
    for (QWidget* up = child; up != nullptr && up != page; up = up->parentWidget())
      inPopup |= up->isWindow();
    if (!inPopup)
      controls.push_back(child);
  }
  return controls;
}

namespace {

// The buttons of only, or every numbered button when only is absent.
void ConnectNumberedButtons(QWidget* page, std::optional<std::span<const int>> only,
                            const std::function<void(int id)>& clicked) {
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    bool isControl = false;
    const int id = button->objectName().toInt(&isControl);
    if (!isControl || (only && std::find(only->begin(), only->end(), id) == only->end()))
      continue;
    QObject::connect(button, &QAbstractButton::clicked, page, [clicked, id] { clicked(id); });
  }
}

}  // namespace

void ConnectControlButtons(QWidget* page, const std::function<void(int id)>& clicked) {
  ConnectNumberedButtons(page, std::nullopt, clicked);
}

void ConnectControlButtons(QWidget* page, std::span<const int> ids,
                           const std::function<void(int id)>& clicked) {
  ConnectNumberedButtons(page, ids, clicked);
}

void MoveFocusOnEnter(QWidget* page, QWidget* target) {
  auto* filter = new EnterMovesFocus(page, target);
  for (QWidget* control : PageControls(page))
    control->installEventFilter(filter);
}

QButtonGroup* MakeRadioGroup(QWidget* parent, QBoxLayout* layout, std::span<const int> ids,
                             const std::function<QString(int id)>& caption) {
  auto* group = new QButtonGroup(parent);
  for (size_t index = 0; index < ids.size(); ++index) {
    auto* radio = new QRadioButton(caption(ids[index]), parent);
    radio->setObjectName(ControlName(ids[index]));
    group->addButton(radio, static_cast<int>(index));
    layout->addWidget(radio);
  }
  if (!ids.empty())
    group->button(0)->setChecked(true);
  return group;
}

void HideForLayout(QWidget* page, std::span<const ControlVisibility> hidden,
                   LayoutLanguage layout) {
  for (const ControlVisibility& entry : hidden) {
    if (!entry.HiddenIn(layout))
      continue;
    if (auto* control = FindControl<QWidget>(page, entry.id))
      control->hide();
    if (auto* label = page->findChild<QLabel*>(LabelName(entry.id)))
      label->hide();
  }
}
