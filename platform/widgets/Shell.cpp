/*
 * Carries the shell calls of the screens over to Qt. Task bar, notice and pacing calls go to the
 * device window, while drawing goes into the canvas of a screen's widget, which is then told which
 * area changed. ShowNight() switches the colours first, then the application palette, then tells
 * the device window and the screens. ApplyZoom() works through environment variables, so it has to
 * run before the application object is built.
 */
#include "platform/widgets/Shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "core/Windows1252.h"
#include "platform/drawing/NightPalette.h"
#include "platform/drawing/QtText.h"
#include "platform/widgets/DeviceWindow.h"
#include "platform/widgets/DialogImage.h"
#include "platform/widgets/DialogWidget.h"

namespace marvenna::platform {

namespace {
bool g_busy = false;
}

void ShowNight(bool night) {
    if (night == IsNight())
        return;
    SetNightColours(night);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    // Qt's own widgets: the day palette as the application had it, or its night form.
    static const QPalette day = QApplication::palette();
    // The day palette is captured once, the first time this point is reached. Starting from it
    // each time means that a return to day restores it fully, with no night colour left over.
    QPalette shown = day;
    if (night) {
        constexpr ColourRef QtButtonFace = MakeColour(0x90, 0x90, 0x90);
        // The disabled group is set separately below, because its texts take a different ink.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            for (QPalette::ColorRole ground :
                 {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase})
                shown.setColor(group, ground, FillColour(White));
            // The style lightens a button's colour into the gradient of its face: from a
            // darker fill, the face comes out as dark as the other grounds.
            shown.setColor(group, QPalette::Button, FillColour(QtButtonFace));
            for (QPalette::ColorRole ink :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                  QPalette::BrightText})
                shown.setColor(group, ink, InkColour(Black));
            // A chosen item stands out as by day: a blue bar (here the ink's light blue)
            // under a dark text.
            shown.setColor(group, QPalette::Highlight, InkColour(MakeColour(0x30, 0x8C, 0xC6)));
            shown.setColor(group, QPalette::HighlightedText, FillColour(Black));
            shown.setColor(group, QPalette::Light, FillColour(MakeColour(0xC0, 0xC0, 0xC0)));
            shown.setColor(group, QPalette::Mid, FillColour(ShadeGrey));
            shown.setColor(group, QPalette::Dark, InkColour(ShadeGrey));
        }
        shown.setColor(QPalette::Disabled, QPalette::Text, ToQColor(ShownDisabledInk(0)));
        shown.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(ShownDisabledInk(0)));
        shown.setColor(QPalette::Disabled, QPalette::ButtonText, ToQColor(ShownDisabledInk(0)));
        for (QPalette::ColorRole ground : {QPalette::Window, QPalette::Base})
            shown.setColor(QPalette::Disabled, ground, FillColour(White));
        shown.setColor(QPalette::Disabled, QPalette::Button, FillColour(QtButtonFace));
    }
    QApplication::setPalette(shown);
    if (DeviceWindow* window = DeviceWindow::current())
        window->schemeChanged();
    // Hidden widgets are in this list too, so a screen that is not shown now has the new colours
    // when it appears.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* screen = dynamic_cast<DialogWidget*>(widget);
        if (screen == nullptr) {
            widget->update();
            continue;
        }
        // The owner is told before the repaint, so whatever it refreshes for the new scheme is
        // ready when it paints. A widget without an owner is passed over.
        if (Dialog* owner = screen->owner()) {
            owner->onSchemeChanged();
            owner->repaint();
        }
    }
}

void PaceFrames(bool on) {
    DeviceWindow::instance().setFramePacing(on);
}

void ShowTaskBar(bool shown) {
    DeviceWindow::instance().showTaskBar(shown);
}
void ShowStartIcon(bool shown) {
    DeviceWindow::instance().showStartIcon(shown);
}
void ShowInputPanelButton(bool shown) {
    DeviceWindow::instance().showInputPanelButton(shown);
}
bool IsTaskBarShown() {
    return DeviceWindow::instance().isTaskBarShown();
}
bool IsStartIconShown() {
    return DeviceWindow::instance().isStartIconShown();
}
bool IsInputPanelButtonShown() {
    return DeviceWindow::instance().isInputPanelButtonShown();
}

void ShowNotice(std::u16string_view text) {
    DeviceWindow::instance().showNotice(ToQString(text));
}

void ShowSavedNotice(std::u16string_view fileName) {
    ShowNotice(u"Saved " + ShownFileName(fileName));
}

void SetBusyCursor(bool busy) {
    // Qt stacks override cursors, and a second one would need a second restore. The flag keeps at
    // most one of ours on the stack, and keeps an "off" without an "on" from removing somebody
    // else's.
    if (busy == g_busy)
        return;
    g_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool IsBusyCursor() {
    return g_busy;
}

int FittingZoom(int availableWidth, int availableHeight) {
    constexpr int MaxZoom = 8;
    // Whole division rounds down, and the tighter side decides: 1920 x 1080 gives min(8, 3) = 3.
    // An area of 200 x 200 gives 0, which the clamp raises to 1.
    const int zoom =
        std::min(availableWidth / DeviceWindow::Width, availableHeight / DeviceWindow::Height);
    return std::clamp(zoom, 1, MaxZoom);
}

namespace {

// The primary screen's available area [px of the screen], asked with no scaling at all.
QSize AvailableScreenArea() {
    // QGuiApplication keeps referring to the count and the argument array, so they must outlive
    // the probe. It is destroyed on return, which leaves room for the real application object.
    static char name[] = "marvenna";
    static char* args[] = {name, nullptr};
    int count = 1;
    QGuiApplication probe(count, args);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A default QSize is invalid, which ApplyZoom() takes as "no screen" and answers with zoom 1.
    return screen != nullptr ? screen->availableGeometry().size() : QSize();
}

}  // namespace

int ApplyZoom(int requested) {
    // Both settings must be in place before the probe starts; a scale factor inherited from the
    // environment would shrink the area it reports.
    unsetenv("QT_SCALE_FACTOR");
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    // A positive request is taken as it is, even above the limit of FittingZoom().
    int zoom = requested;
    if (zoom <= 0) {
        const QSize area = AvailableScreenArea();
        zoom = area.isValid() ? FittingZoom(area.width(), area.height()) : 1;
    }
    // Set only after the probe is gone, for the application object that is built next.
    setenv("QT_SCALE_FACTOR", std::to_string(zoom).c_str(), 1);
    return zoom;
}

void DrawImage(Dialog& screen, const QImage& image, int x, int y) {
    DrawImagePart(screen, image, 0, 0, image.width(), image.height(), x, y);
}

void DrawImagePart(Dialog& screen, const QImage& image, int sourceX, int sourceY, int width,
                   int height, int x, int y) {
    DialogWidget* widget = screen.widget();
    if (widget == nullptr)
        return;
    QImage& canvas = widget->canvas();
    // A canvas of another size is replaced by a fresh one in the background colour, so earlier
    // drawing is lost when the widget's size changes.
    if (canvas.size() != widget->size()) {
        canvas = QImage(widget->size(), QImage::Format_RGB32);
        canvas.fill(ToQColor(widget->backgroundColour()));
    }
    QPainter painter(&canvas);
    painter.drawImage(QPoint(x, y), image, QRect(sourceX, sourceY, width, height));
    widget->canvasChanged(QRect(x, y, width, height));
}

// Gives direct access to the widget's canvas, which stays the widget's own. Ask again for each use
// instead of keeping the pointer, and call WindowPixelsChanged() after writing.
QImage* WindowPixels(Dialog& screen) {
    DialogWidget* widget = screen.widget();
    if (widget == nullptr)
        return nullptr;
    QImage& canvas = widget->canvas();
    if (canvas.size() != widget->size()) {
        // 32 bits a pixel, as callers that address the rows as QRgb need.
        canvas = QImage(widget->size(), QImage::Format_RGB32);
        canvas.fill(ToQColor(widget->backgroundColour()));
    }
    return &canvas;
}

void WindowPixelsChanged(Dialog& screen) {
    // The written area is not known here, so the whole widget is reported.
    if (DialogWidget* widget = screen.widget())
        widget->canvasChanged(widget->rect());
}

}  // namespace marvenna::platform
