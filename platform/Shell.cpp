#include "platform/Shell.h"

#include <QApplication>
#include <QPainter>
#include <cstdlib>
#include <fstream>

#include "platform/DeviceWindow.h"
#include "platform/DialogImage.h"
#include "platform/DialogWidget.h"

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

void SetBusyCursor(bool busy) {
    if (busy == g_busy) return;
    g_busy = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool IsBusyCursor() { return g_busy; }

int ApplyZoom(int requested) {
    int zoom = requested;
    if (zoom <= 0) {
        zoom = 2;
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const std::string name = platform != nullptr ? platform : "";
        if (name.rfind("linuxfb", 0) == 0 || name.rfind("eglfs", 0) == 0) {
            std::ifstream size("/sys/class/graphics/fb0/virtual_size");
            int width = 0, height = 0;
            char comma = 0;
            if (size >> width >> comma >> height && width == DeviceWindow::Width &&
                height == DeviceWindow::Height)
                zoom = 1;
        }
    }
    setenv("QT_SCALE_FACTOR", std::to_string(zoom).c_str(), 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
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
    if (canvas.size() != widget->size()) {
        canvas = QImage(widget->size(), QImage::Format_RGB32);
        canvas.fill(ToQColor(widget->backgroundColour()));
    }
    QPainter painter(&canvas);
    painter.drawImage(QPoint(x, y), image, QRect(sourceX, sourceY, width, height));
    widget->canvasChanged(QRect(x, y, width, height));
}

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
