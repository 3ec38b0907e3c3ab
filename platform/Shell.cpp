/*
 * Lets screens reach the device window's bars and notices, the busy cursor, the zoom and a
 * dialog's pixels without handling the widgets themselves. Drawing goes into a canvas image held
 * by the dialog's widget, followed by a report of the changed rectangle; whoever writes through
 * WindowPixels makes that report with WindowPixelsChanged. ApplyZoom must come before the
 * program's own application object, because Qt takes its scaling from the environment at that
 * point.
 */
#include "platform/Shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "core/Windows1252.h"
#include "platform/DeviceWindow.h"
#include "platform/DialogImage.h"
#include "platform/DialogWidget.h"
#include "platform/QtText.h"

namespace marvenna::platform {

namespace {
bool g_busy = false;
}

void ShowTaskBar(bool shown) { DeviceWindow::instance().showTaskBar(shown); }
void ShowStartIcon(bool shown) { DeviceWindow::instance().showStartIcon(shown); }
void ShowInputPanelButton(bool shown) { DeviceWindow::instance().showInputPanelButton(shown); }
bool IsTaskBarShown() { return DeviceWindow::instance().isTaskBarShown(); }
bool IsStartIconShown() { return DeviceWindow::instance().isStartIconShown(); }
bool IsInputPanelButtonShown() { return DeviceWindow::instance().isInputPanelButtonShown(); }

void ShowNotice(std::u16string_view text) {
    DeviceWindow::instance().showNotice(ToQString(text));
}

void ShowSavedNotice(std::u16string_view fileName) {
    ShowNotice(u"Saved " + ShownFileName(fileName));
}

void SetBusyCursor(bool busy) {
    // Qt stacks override cursors, so a second push would need a second restore; the flag keeps at
    // most one pushed from here.
    if (busy == g_busy) return;
    g_busy = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool IsBusyCursor() { return g_busy; }

// Whole factors only: room for 3.9 widths and 2.5 heights gives 2. An area smaller than the window
// divides to 0 and is raised to 1.
int FittingZoom(int availableWidth, int availableHeight) {
    constexpr int MaxZoom = 8;
    const int zoom = std::min(availableWidth / DeviceWindow::Width,
                              availableHeight / DeviceWindow::Height);
    return std::clamp(zoom, 1, MaxZoom);
}

namespace {

// The primary screen's available area [px of the screen], asked with no scaling at all.
QSize AvailableScreenArea() {
    // QGuiApplication keeps referring to its argument count and array, so both must outlive the
    // probe. The probe itself ends on return, since only one application object may exist at a
    // time.
    static char name[] = "marvenna";
    static char* args[] = {name, nullptr};
    int count = 1;
    QGuiApplication probe(count, args);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().size() : QSize();
}

}  // namespace

int ApplyZoom(int requested) {
    // An inherited factor would distort the measured area, so it goes before the probe starts.
    unsetenv("QT_SCALE_FACTOR");
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    // A positive request is taken as it is, even above the limit of FittingZoom; zero or less asks
    // for the measured zoom.
    int zoom = requested;
    if (zoom <= 0) {
        const QSize area = AvailableScreenArea();
        zoom = area.isValid() ? FittingZoom(area.width(), area.height()) : 1;
    }
    setenv("QT_SCALE_FACTOR", std::to_string(zoom).c_str(), 1);
    return zoom;
}

void DrawImage(Dialog& screen, const QImage& image, int x, int y) {
    DrawImagePart(screen, image, 0, 0, image.width(), image.height(), x, y);
}

void DrawImagePart(Dialog& screen, const QImage& image, int sourceX, int sourceY, int width,
                   int height, int x, int y) {
    DialogWidget* widget = screen.widget();
    if (widget == nullptr) return;
    QImage& canvas = widget->canvas();
    // A canvas of another size is replaced, not stretched: earlier drawing is lost and the
    // background colour fills it.
    if (canvas.size() != widget->size()) {
        canvas = QImage(widget->size(), QImage::Format_RGB32);
        canvas.fill(ToQColor(widget->backgroundColour()));
    }
    QPainter painter(&canvas);
    painter.drawImage(QPoint(x, y), image, QRect(sourceX, sourceY, width, height));
    widget->canvasChanged(QRect(x, y, width, height));
}

// The pointer is to the widget's own canvas, or null without a widget. Row pointers taken from it
// do not survive a change of size, as the next call then replaces the pixels.
QImage* WindowPixels(Dialog& screen) {
    DialogWidget* widget = screen.widget();
    if (widget == nullptr) return nullptr;
    QImage& canvas = widget->canvas();
    if (canvas.size() != widget->size()) {
        canvas = QImage(widget->size(), QImage::Format_RGB32);
        canvas.fill(ToQColor(widget->backgroundColour()));
    }
    return &canvas;
}

void WindowPixelsChanged(Dialog& screen) {
    if (DialogWidget* widget = screen.widget()) widget->canvasChanged(widget->rect());
}

}  // namespace marvenna::platform
