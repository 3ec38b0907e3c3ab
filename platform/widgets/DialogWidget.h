#pragma once
// Qt side of Dialog: the screen's widget and the control widgets. Private to platform/
// (and tests); screens never include it.

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "platform/widgets/Dialog.h"
#include "platform/widgets/MessageMap.h"

namespace marvenna::platform {

// The platform's own colours, used where a screen's colour request leaves a field empty.
inline constexpr ColourRef DefaultBackground = MakeColour(0xFF, 0xFF, 0xFF);
inline constexpr ColourRef DefaultButtonFace = MakeColour(0xE0, 0xE0, 0xE0);
inline constexpr ColourRef DefaultText = MakeColour(0x00, 0x00, 0x00);
inline constexpr ColourRef DefaultFieldBackground = MakeColour(0xFF, 0xFF, 0xFF);
inline constexpr ColourRef DisabledText = MakeColour(0x80, 0x80, 0x80);

QColor ToQColor(ColourRef colour);
// A day colour in the shown scheme (NightPalette.h): as a fill (a face, a ground) or as an
// ink (a text, a frame).
QColor FillColour(ColourRef day);
QColor InkColour(ColourRef day);

class DialogWidget : public QWidget {
  public:
    DialogWidget(Dialog& owner, QWidget* parent);

    Dialog* owner() const { return owner_; }
    void detach() { owner_ = nullptr; }

    // Asks the owner's colour request; empty when the owner is gone.
    ControlColours coloursOf(int controlId) const;
    // Delivers to the owner; false when nobody took it (or the owner is gone).
    bool deliver(const Message& message);
    // The screen's retained pixels: full repaints erase them with the background and run
    // onPaint(); drawImage() adds to them between repaints.
    QImage& canvas() { return canvas_; }
    void requestFullRepaint();
    void canvasChanged(const QRect& area);
    // Dialog::drawBeforePaint: `area` is to be painted, the owner's onDrawPending() first.
    void drawBeforePaint(const QRect& area);
    // Every screen's drawing put off to the next paint, done now (the display's frame is
    // about to take their pixels).
    static void drawAllPending();
    // The screen's background in the shown scheme.
    ColourRef backgroundColour() const;

    // Shell state the device window shows while this screen is the active one.
    QPointer<QWidget> commandBar;  // owned by the device window's command bar area
    bool commandBarShown = true;
    bool doneButton = false;

    // Named tap actions for accessibility (Dialog::addTapAction).
    struct TapAction {
        QString name;
        Message message;
    };
    std::vector<TapAction> tapActions;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void drawPending();

    Dialog* owner_;
    QImage canvas_;
    bool drawPending_ = false;
    bool fullRepaint_ = true;
    bool pressed_ = false;
};

// Builds the widget of one control inside `parent`, at its pixel rectangle.
QWidget* CreateControlWidget(DialogWidget& parent, const resources::ControlLayout& layout,
                             const QRect& pixels, const QFont& font);

// Per-control state the Dialog needs besides the widget.
int ControlIdOf(const QWidget* control);
resources::ControlKind ControlKindOf(const QWidget* control);

// Caption or text of a label, group box, button, edit (for lists: the selected item).
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);
// The control's face (an edit that does not scroll keeps it as the face it narrows).
void SetControlFont(QWidget* control, const QFont& font);

// Items of lists and drop-down lists, with the sorted insertion of the handheld.
int InsertListItem(QWidget* control, int index, const QString& text);
// Appends `texts` to a list box in order, as InsertListItem at the end would: an unsorted
// list takes them in one insertion (one change for the view and for accessibility).
void AppendListItems(QWidget* control, const QStringList& texts);

}  // namespace marvenna::platform
