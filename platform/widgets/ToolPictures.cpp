// The pictures of the tool bar buttons, 16 x 15 px, drawn pixel-exact (no antialiasing)
// on a transparent background.

#include <QPainter>
#include <QPolygon>

#include "platform/widgets/CommandBar.h"

namespace marvenna::platform {

// Each case sets its own brush and pen; the painter starts with a black pen and no brush. A value
// without a case gives a fully transparent picture.
QImage DrawToolPicture(resources::ToolPicture picture) {
    using resources::ToolPicture;
    QImage image(ToolPictureWidth, ToolPictureHeight, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the background must be filled before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor black(Qt::black);
    p.setPen(black);
    switch (picture) {
    case ToolPicture::Plus:
        p.fillRect(7, 2, 2, 11, black);
        p.fillRect(2, 6, 12, 2, black);
        break;
    case ToolPicture::WasteBin:
        p.fillRect(3, 2, 10, 1, black);        // lid
        p.fillRect(6, 1, 4, 1, black);         // handle
        p.setBrush(QColor(0xB0, 0xB0, 0xB0));
        // With a one-pixel pen drawRect reaches one pixel further than its size: columns 4 to 12,
        // rows 4 to 13. The ribs at 6, 8 and 10 leave single grey columns between them.
        p.drawRect(4, 4, 8, 9);                // body
        p.drawLine(6, 6, 6, 11);
        p.drawLine(8, 6, 8, 11);
        p.drawLine(10, 6, 10, 11);
        break;
    case ToolPicture::ArrowUp:
        p.setBrush(black);
        p.drawPolygon(QPolygon({QPoint(7, 1), QPoint(13, 7), QPoint(1, 7)}));
        // Five columns, 5 to 9, centred under the tip at column 7.
        p.fillRect(5, 8, 5, 6, black);
        break;
    case ToolPicture::ArrowDown:
        p.setBrush(black);
        p.fillRect(5, 1, 5, 6, black);
        p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(13, 7), QPoint(7, 13)}));
        break;
    case ToolPicture::RedCircleCross:
        p.setBrush(QColor(0xE0, 0x00, 0x00));
        p.setPen(QColor(0x80, 0x00, 0x00));
        p.drawEllipse(1, 0, 13, 13);
        // The white cross comes after the disc, which would otherwise cover it.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(5, 4, 10, 9);
        p.drawLine(10, 4, 5, 9);
        break;
    case ToolPicture::Zoom:
        p.setBrush(QColor(0xC8, 0xE6, 0xFF));
        p.drawEllipse(1, 1, 8, 8);
        p.setPen(QPen(black, 2));
        // Starts at the corner of the lens's box, which ends at column and row 9.
        p.drawLine(9, 9, 13, 13);
        break;
    case ToolPicture::Drag:
        p.setBrush(black);
        p.drawLine(7, 2, 7, 12);
        p.drawLine(2, 7, 12, 7);
        // The four heads have their tips at 0 and 14, centred on the cross at (7, 7).
        p.drawPolygon(QPolygon({QPoint(7, 0), QPoint(9, 2), QPoint(5, 2)}));
        p.drawPolygon(QPolygon({QPoint(7, 14), QPoint(9, 12), QPoint(5, 12)}));
        p.drawPolygon(QPolygon({QPoint(0, 7), QPoint(2, 5), QPoint(2, 9)}));
        p.drawPolygon(QPolygon({QPoint(14, 7), QPoint(12, 5), QPoint(12, 9)}));
        break;
    case ToolPicture::Dist:
        p.drawLine(1, 4, 1, 10);
        p.drawLine(14, 4, 14, 10);
        p.drawLine(1, 7, 14, 7);
        p.fillRect(3, 11, 10, 2, QColor(0xE0, 0x00, 0x00));
        break;
    case ToolPicture::ViewAll:
        // Width 15 and height 14 put the right and bottom lines on column 15 and row 14, the last
        // of the picture. Drawn before the brush is set, the frame stays unfilled.
        p.drawRect(0, 0, 15, 14);
        p.setBrush(QColor(0x60, 0xA0, 0x60));
        p.drawRect(4, 4, 7, 6);
        break;
    case ToolPicture::Return:
        p.setBrush(black);
        p.drawPolygon(QPolygon({QPoint(1, 5), QPoint(6, 1), QPoint(6, 9)}));
        // The shaft runs right from the head, down the right side and back left along the bottom.
        p.fillRect(6, 4, 6, 2, black);
        p.fillRect(12, 4, 2, 9, black);
        p.fillRect(5, 11, 8, 2, black);
        break;
    case ToolPicture::Version:
        p.setBrush(QColor(0x10, 0x2C, 0x6C));
        p.drawRect(0, 0, 15, 14);
        // Changed only after the frame, which keeps its thin black line.
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(4, 3, 8, 11);
        p.drawLine(8, 11, 12, 3);
        break;
    }
    return image;
}

}  // namespace marvenna::platform
