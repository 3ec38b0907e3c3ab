// The control widgets. Each asks its screen's colour request in its own paint, so the
// screen's state at that moment decides the colours.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionFrame>

#include <unordered_map>

#include "platform/drawing/NightPalette.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

using resources::ControlKind;

namespace {

const char* const IdProperty = "marvennaControlId";
const char* const KindProperty = "marvennaControlKind";
const char* const SortedProperty = "marvennaSorted";
const char* const ScrollsProperty = "marvennaScrolls";

constexpr int MinStretch = 50;     // [%] the narrowest a text is drawn
constexpr int ArrowBoxWidth = 13;  // [px] the arrow of a closed drop-down list
constexpr ColourRef PressedBox = MakeColour(0xC0, 0xC0, 0xC0);

// The colour request turned into the shown scheme; see ControlColours::ownScheme. Only the
// colours the screen gave: the fallbacks below are turned where they are used.
ControlColours InShownScheme(ControlColours colours) {
    if (colours.ownScheme)
        return colours;
    if (colours.brush)
        colours.brush = Shown(*colours.brush);
    if (colours.text)
        colours.text = ShownInk(*colours.text);
    if (colours.textBackground)
        colours.textBackground = ShownFill(*colours.textBackground);
    return colours;
}

QColor FillOf(const ControlColours& colours, ColourRef fallback) {
    return colours.brush ? ToQColor(colours.brush->colour) : FillColour(fallback);
}

QColor TextOf(const ControlColours& colours, bool enabled) {
    if (!enabled)
        return ToQColor(ShownDisabledInk(DisabledText));
    return colours.text ? ToQColor(*colours.text) : InkColour(DefaultText);
}

// The ground of a field (edit, list, drop-down list).
QColor FieldOf(const ControlColours& colours) {
    if (colours.brush)
        return ToQColor(colours.brush->colour);
    if (colours.textBackground)
        return ToQColor(*colours.textBackground);
    return FillColour(DefaultFieldBackground);
}

// Draws `text` in `box` with `flags`, with the text background behind the lines when the
// screen gave one.
void DrawText(QPainter& painter, const QRect& box, int flags, const QString& text,
              const ControlColours& colours, bool enabled) {
    if (colours.textBackground) {
        QRect used = painter.boundingRect(box, flags, text).intersected(box);
        painter.fillRect(used, ToQColor(*colours.textBackground));
    }
    painter.setPen(TextOf(colours, enabled));
    painter.drawText(box, flags, text);
}

// Our free faces run wider than the handheld's: a text that would not fit the width of
// `box` (or that wraps to more lines than it has room for) is drawn narrowed (a smaller
// stretch of the same face, down to half its width) rather than cut off. Measured with the
// painter, so the zoom's own glyph widths count; one pixel of the box stays free, so that a
// text never touches what lies beside it.
// The stretch that fits, found by measuring (see FittingFont).
int MeasureFittingStretch(QPainter& painter, const QFont& font, const QRect& room, int flags,
                          const QString& text) {
    const QPen pen = painter.pen();
    painter.setPen(Qt::black);  // the painter measures nothing without a pen
    QFont face = font;
    int chosen = 100;
    for (int stretch = 100; stretch >= MinStretch; stretch -= 5) {
        chosen = stretch;
        face.setStretch(stretch);
        painter.setFont(face);
        const QRect used = painter.boundingRect(room, flags, text);
        // A narrower face has no fewer rows: only wrapped lines beyond the first (which the
        // box may be too low for anyway) are a matter of width.
        const int rows = std::max(room.height(), painter.fontMetrics().height());
        const bool tooTall = (flags & Qt::TextWordWrap) != 0 && used.height() > rows;
        if (used.width() <= room.width() && !tooTall)
            break;
    }
    painter.setPen(pen);
    return chosen;
}

QFont FittingFont(QPainter& painter, const QFont& font, const QRect& box, int flags,
                  const QString& text) {
    if (text.isEmpty() || box.width() <= 1)
        return font;
    const QRect room = box.adjusted(0, 0, -1, 0);
    // Measured once per text, face, box, flags and scale (the zoom), then kept: a label is
    // painted far more often than its text changes. Bounded: emptied when full.
    struct Key {
        QString text;
        QString face;
        int width, height, flags;
        qreal scale, pixelRatio;
        int dpi;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return qHash(k.text) ^ (qHash(k.face) << 1) ^ (static_cast<size_t>(k.width) << 20) ^
                   (static_cast<size_t>(k.height) << 8) ^ static_cast<size_t>(k.flags) ^
                   qHash(k.scale);
        }
    };
    static std::unordered_map<Key, int, KeyHash> known;
    constexpr size_t KnownLimit = 2048;
    const QPaintDevice* device = painter.device();
    const Key key{text,
                  font.key(),
                  room.width(),
                  room.height(),
                  flags,
                  painter.worldTransform().m11(),
                  device != nullptr ? device->devicePixelRatioF() : 1.0,
                  device != nullptr ? device->logicalDpiX() : 0};
    auto found = known.find(key);
    if (found == known.end()) {
        if (known.size() >= KnownLimit)
            known.clear();
        found = known.emplace(key, MeasureFittingStretch(painter, font, room, flags, text)).first;
    }
    QFont face = font;
    face.setStretch(found->second);
    return face;
}

// A one-pixel frame along the inside of `box` (its right and bottom pixels included), the
// same on every side at any zoom.
void DrawFrame(QPainter& painter, const QRect& box) {
    painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
}

DialogWidget* DialogOf(const QWidget* control) {
    return static_cast<DialogWidget*>(control->parentWidget());
}

ControlColours AskColours(const QWidget* control) {
    return InShownScheme(DialogOf(control)->coloursOf(ControlIdOf(control)));
}

// Push button with a face in the screen's brush.
class PushButtonWidget final : public QPushButton {
  public:
    PushButtonWidget(const QString& text, QWidget* parent, bool multiLine)
        : QPushButton(text, parent), multiLine_(multiLine) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ControlColours colours = AskColours(this);
        QColor face = FillOf(colours, DefaultButtonFace);
        const bool down = isDown();
        if (down)
            face = face.darker(130);
        painter.fillRect(rect(), face);
        painter.setPen(InkColour(Black));
        DrawFrame(painter, rect());
        if (hasFocus()) {
            painter.setPen(QPen(InkColour(Black), 1, Qt::DotLine));
            DrawFrame(painter, rect().adjusted(2, 2, -2, -2));
        }
        QRect textBox = rect().adjusted(2, 1, -2, -1);
        if (down)
            textBox.translate(1, 1);
        const int flags = Qt::AlignCenter | (multiLine_ ? Qt::TextWordWrap : 0);
        painter.setFont(FittingFont(painter, font(), textBox, flags, text()));
        DrawText(painter, textBox, flags, text(), colours, isEnabled());
    }

  private:
    bool multiLine_;
};

// Check box; a plain one only reports the click, an auto one also toggles itself.
class CheckBoxWidget final : public QCheckBox {
  public:
    CheckBoxWidget(const QString& text, QWidget* parent, bool automatic)
        : QCheckBox(text, parent), automatic_(automatic) {}

  protected:
    void nextCheckState() override {
        if (automatic_)
            QCheckBox::nextCheckState();
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ControlColours colours = AskColours(this);
        // Like the handheld's static controls: the screen's brush, or the default white.
        painter.fillRect(rect(), FillOf(colours, DefaultBackground));
        const int side = std::max(7, std::min(height() - 2, 13));
        const QRect box(1, (height() - side) / 2, side - 1, side - 1);
        painter.fillRect(box, FillColour(isDown() ? PressedBox : White));
        painter.setPen(InkColour(Black));
        DrawFrame(painter, box.adjusted(0, 0, 1, 1));
        if (isChecked()) {
            QPen tick(InkColour(Black), 2);
            painter.setPen(tick);
            const int l = box.left() + 2, t = box.top() + 2;
            const int r = box.right() - 2, b = box.bottom() - 2;
            painter.drawLine(l, t + (b - t) / 2, l + (r - l) / 3, b);
            painter.drawLine(l + (r - l) / 3, b, r, t);
        }
        const QRect textBox = rect().adjusted(side + 4, 0, 0, 0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        painter.setFont(FittingFont(painter, font(), textBox, flags, text()));
        DrawText(painter, textBox, flags, text(), colours, isEnabled());
    }

  private:
    bool automatic_;
};

// Static text: wraps words, left, centred or right; a press on it is a control tap when
// the screen binds one, otherwise it goes on to the screen.
class LabelWidget final : public QWidget {
  public:
    LabelWidget(const QString& text, QWidget* parent, int alignment)
        : QWidget(parent), text_(text), alignment_(alignment) {}
    void setText(const QString& text) {
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ControlColours colours = AskColours(this);
        // Like the handheld's static controls: the screen's brush, or the default white.
        painter.fillRect(rect(), FillOf(colours, DefaultBackground));
        // A box with room for one line only shows its text on that line, narrowed when it
        // is wider than the box: our free faces run wider than the handheld's, and a
        // wrapped second line would be cut off unseen.
        const QFontMetrics metrics(font());
        int flags = alignment_ | Qt::AlignTop | Qt::TextWordWrap;
        if (height() < 2 * metrics.height() && !text_.contains('\n'))
            flags = alignment_ | Qt::AlignTop;
        painter.setFont(FittingFont(painter, font(), rect(), flags, text_));
        DrawText(painter, rect(), flags, text_, colours, isEnabled());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton &&
            DialogOf(this)->deliver({MessageKind::ControlTap, ControlIdOf(this)})) {
            event->accept();
            return;
        }
        event->ignore();
    }

  private:
    QString text_;
    int alignment_;
};

// Group box: a frame with its caption; transparent to presses.
class GroupBoxWidget final : public QWidget {
  public:
    GroupBoxWidget(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ControlColours colours = AskColours(this);
        painter.setFont(font());
        const QFontMetrics metrics(font());
        const int lineY = metrics.height() / 2;
        painter.setPen(InkColour(Black));
        DrawFrame(painter, QRect(0, lineY, width(), height() - lineY));
        if (text_.isEmpty())
            return;
        const QFont face =
            FittingFont(painter, font(), QRect(8, 0, std::max(1, width() - 12), metrics.height()),
                        Qt::AlignLeft | Qt::AlignTop, text_);
        painter.setFont(face);
        const QRect caption(
            6, 0, std::min(painter.fontMetrics().horizontalAdvance(text_) + 5, width() - 8),
            metrics.height());
        painter.fillRect(caption, FillOf(colours, DefaultBackground));
        DrawText(painter, caption, Qt::AlignCenter, text_, colours, isEnabled());
    }

  private:
    QString text_;
};

// Applies the colour request to a standard widget's palette before it paints.
template <class Base>
class ColouredField : public Base {
  public:
    using Base::Base;

  protected:
    void paintEvent(QPaintEvent* event) override {
        const ControlColours colours = AskColours(this);
        QPalette palette = this->palette();
        const QColor base = FieldOf(colours);
        const QColor text = colours.text ? ToQColor(*colours.text) : InkColour(DefaultText);
        if (palette.color(QPalette::Base) != base || palette.color(QPalette::Text) != text ||
            palette.color(QPalette::Button) != base) {
            palette.setColor(QPalette::Base, base);
            palette.setColor(QPalette::Button, base);
            palette.setColor(QPalette::Text, text);
            palette.setColor(QPalette::ButtonText, text);
            this->setPalette(palette);
        }
        Base::paintEvent(event);
    }
};

using ListBoxWidget = ColouredField<QListWidget>;

// Edit. One that scrolls (HorizontalScroll) moves its text under the cursor as Qt's does;
// one that does not shows its whole text, as the handheld's did: a text wider than its room
// is drawn narrowed, like a caption (down to half its width), instead of cut off.
class EditWidget final : public ColouredField<QLineEdit> {
  public:
    EditWidget(QWidget* parent, bool scrolls)
        : ColouredField<QLineEdit>(parent), scrolls_(scrolls) {}
    // The face the edit is drawn with when its text fits.
    void setBaseFont(const QFont& font) {
        base_ = font;
        setFont(font);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (!scrolls_)
            fitText();
        ColouredField<QLineEdit>::paintEvent(event);
    }

  private:
    // The room the line edit gives its text: the contents less the text margins and its own
    // two pixels each side, and the cursor's column.
    QRect textRoom() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        return contents.marginsRemoved(textMargins()).adjusted(2, 0, -3, 0);
    }
    void fitText() {
        QFont face = base_;
        {
            QPainter painter(this);
            face =
                FittingFont(painter, base_, textRoom(), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        if (face.stretch() == 100)
            face = base_;  // it fits as it is
        // A change of face lays the text out again before it is drawn below.
        if (face != font())
            setFont(face);
    }

    bool scrolls_;
    QFont base_;
};

// Drop-down list: the closed field drawn as the handheld's, a narrow arrow box at its right
// and the chosen item in the rest, narrowed when it is wider; the dropped list is Qt's.
class DropDownWidget final : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ControlColours colours = AskColours(this);
        painter.fillRect(rect(), FieldOf(colours));
        const int arrowWidth = std::min(height(), ArrowBoxWidth);
        const QRect arrow(width() - arrowWidth - 1, 0, arrowWidth, height());
        painter.fillRect(arrow, FillColour(DefaultButtonFace));
        painter.fillRect(QRect(arrow.left(), 0, 1, height()), InkColour(Black));
        painter.setPen(InkColour(Black));
        DrawFrame(painter, rect());
        const QPoint middle = arrow.center();
        const int half = std::max(2, arrowWidth / 4);
        const QPoint triangle[] = {{middle.x() - half, middle.y() - half / 2},
                                   {middle.x() + half, middle.y() - half / 2},
                                   {middle.x(), middle.y() + half / 2 + 1}};
        painter.setBrush(isEnabled() ? InkColour(Black) : ToQColor(ShownDisabledInk(DisabledText)));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(triangle, 3);
        const QRect textBox(2, 1, std::max(1, arrow.left() - 3), height() - 2);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        painter.setFont(FittingFont(painter, font(), textBox, flags, currentText()));
        if (hasFocus()) {
            painter.fillRect(textBox.adjusted(-1, 0, 0, 0), palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
            painter.drawText(textBox, flags, currentText());
        } else {
            DrawText(painter, textBox, flags, currentText(), colours, isEnabled());
        }
    }
};

}  // namespace

QColor ToQColor(ColourRef colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QColor FillColour(ColourRef day) {
    return ToQColor(ShownFill(day));
}
QColor InkColour(ColourRef day) {
    return ToQColor(ShownInk(day));
}

int ControlIdOf(const QWidget* control) {
    return control->property(IdProperty).toInt();
}

ControlKind ControlKindOf(const QWidget* control) {
    return static_cast<ControlKind>(control->property(KindProperty).toInt());
}

QWidget* CreateControlWidget(DialogWidget& parent, const resources::ControlLayout& layout,
                             const QRect& pixels, const QFont& font) {
    using namespace resources;
    const QString text = QString::fromUtf8(layout.text);
    const int id = layout.id;
    const uint32_t style = layout.style;
    QWidget* widget = nullptr;
    switch (layout.kind) {
        case ControlKind::PushButton: {
            auto* button = new PushButtonWidget(text, &parent, (style & MultiLine) != 0);
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, &parent, [&parent, id] {
                parent.deliver({MessageKind::Command, id});
            });
            widget = button;
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: {
            auto* box = new CheckBoxWidget(text, &parent, layout.kind == ControlKind::AutoCheckBox);
            QObject::connect(box, &QCheckBox::clicked, &parent, [&parent, id] {
                parent.deliver({MessageKind::Command, id});
            });
            widget = box;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new EditWidget(&parent, (style & HorizontalScroll) != 0);
            edit->setText(text);
            edit->setTextMargins(0, 0, 0, 0);
            Qt::Alignment alignment = Qt::AlignLeft;
            if (style & Centred)
                alignment = Qt::AlignHCenter;
            if (style & RightAligned)
                alignment = Qt::AlignRight;
            edit->setAlignment(alignment | Qt::AlignVCenter);
            if (style & DigitsOnly) {
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            }
            edit->setReadOnly((style & ReadOnly) != 0);
            QObject::connect(edit, &QLineEdit::textChanged, &parent, [&parent, id] {
                parent.deliver({MessageKind::EditChange, id});
            });
            widget = edit;
            break;
        }
        case ControlKind::Label: {
            int alignment = Qt::AlignLeft;
            if (style & Centred)
                alignment = Qt::AlignHCenter;
            if (style & RightAligned)
                alignment = Qt::AlignRight;
            widget = new LabelWidget(text, &parent, alignment);
            break;
        }
        case ControlKind::GroupBox:
            widget = new GroupBoxWidget(text, &parent);
            break;
        case ControlKind::ListBox: {
            auto* list = new ListBoxWidget(&parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // Told once the chosen item is selected: a tap moves the current row first and
            // selects it after, so the current row's change would come while the former item
            // is still the selected one. Keys and the item's accessibility action end the same.
            QObject::connect(list, &QListWidget::itemSelectionChanged, &parent, [&parent, id] {
                parent.deliver({MessageKind::SelectionChange, id});
            });
            widget = list;
            break;
        }
        case ControlKind::DropDownList: {
            auto* combo = new DropDownWidget(&parent);
            combo->setEditable(false);
            QObject::connect(combo, &QComboBox::activated, &parent, [&parent, id] {
                parent.deliver({MessageKind::SelectionChange, id});
            });
            widget = combo;
            break;
        }
    }
    widget->setProperty(IdProperty, id);
    widget->setProperty(KindProperty, static_cast<int>(layout.kind));
    widget->setProperty(SortedProperty, (style & Sorted) != 0);
    widget->setFont(font);
    if (auto* edit = dynamic_cast<EditWidget*>(widget)) {
        edit->setProperty(ScrollsProperty, (style & HorizontalScroll) != 0);
        edit->setBaseFont(font);
    }
    QRect place = pixels;
    if (layout.kind == ControlKind::DropDownList) {
        // The layout's height includes the dropped list; the closed field is one line.
        const int line = QFontMetrics(font).height() + 6;
        auto* combo = static_cast<QComboBox*>(widget);
        combo->setMaxVisibleItems(std::max(1, (pixels.height() - line) / line + 1));
        place.setHeight(std::min(pixels.height(), line));
    }
    widget->setGeometry(place);
    widget->setEnabled((style & Disabled) == 0);
    widget->setVisible((style & HiddenAtStart) == 0);
    return widget;
}

int InsertListItem(QWidget* control, int index, const QString& text) {
    const bool sorted = control->property(SortedProperty).toBool();
    auto place = [&](int count, auto itemText) {
        if (sorted) {
            int at = 0;
            while (at < count && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0)
                ++at;
            return at;
        }
        return (index < 0 || index > count) ? count : index;
    };
    if (auto* list = dynamic_cast<QListWidget*>(control)) {
        const QSignalBlocker quiet(list);
        const int at = place(list->count(), [list](int i) { return list->item(i)->text(); });
        list->insertItem(at, text);
        return at;
    }
    if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        const QSignalBlocker quiet(combo);
        const int at = place(combo->count(), [combo](int i) { return combo->itemText(i); });
        combo->insertItem(at, text);
        return at;
    }
    return -1;
}

void AppendListItems(QWidget* control, const QStringList& texts) {
    auto* list = dynamic_cast<QListWidget*>(control);
    if (list == nullptr || texts.isEmpty())
        return;
    if (control->property(SortedProperty).toBool()) {
        for (const QString& text : texts) InsertListItem(control, -1, text);
        return;
    }
    const QSignalBlocker quiet(list);
    list->addItems(texts);
}

// Text access shared with Dialog.cpp.
QString ControlText(const QWidget* control) {
    if (auto* label = dynamic_cast<const LabelWidget*>(control))
        return label->text();
    if (auto* group = dynamic_cast<const GroupBoxWidget*>(control))
        return group->text();
    if (auto* button = dynamic_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* edit = dynamic_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* combo = dynamic_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* list = dynamic_cast<const QListWidget*>(control))
        return list->currentItem() ? list->currentItem()->text() : QString();
    return {};
}

void SetControlFont(QWidget* control, const QFont& font) {
    if (auto* edit = dynamic_cast<EditWidget*>(control))
        edit->setBaseFont(font);
    else
        control->setFont(font);
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* label = dynamic_cast<LabelWidget*>(control))
        label->setText(text);
    else if (auto* group = dynamic_cast<GroupBoxWidget*>(control))
        group->setText(text);
    else if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
        button->setText(text);
        button->update();
    } else if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
        // A text the program writes shows from its first character, as the handheld's edit.
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

}  // namespace marvenna::platform
