// Writes the bundled demo charts of the invented airfield "Erlenried" and their calibration
// files: data/demo/erlenried.jpeg (the whole demo flight: the airfield with its grass runway
// 08/26, taxiway and apron, the village, roads, the river with its lake, fields and woods,
// a grid of 0.01 degree with labels) and data/demo/erlenried-north.jpeg, the chart adjoining
// it to the north. Each calibration file names the other at the shared edge, so that a
// program with "MapConnect" on follows the chain.
//
// The drawing is deterministic (a fixed pseudo-random sequence), so a rerun gives the same
// pictures. Usage: make-demo-map [OUTPUT_FOLDER]   (default: data/demo)

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/io/ReplaceFile.h"

namespace {

// The airfield, as the demo flight has it.
constexpr double ThresholdLat = 48.318400;  // threshold of runway 26 [deg N]
constexpr double ThresholdLon = 10.452700;  // [deg E]
constexpr double RunwayCourse = 258.0;      // runway 26 [deg true]
constexpr double RunwayLength = 900.0;      // [m]
constexpr double MetresPerDegree = 111320.0;
constexpr double Pi = 3.14159265358979323846;

struct Chart {
    const char* name;  // file name, also the map name of its calibration file
    double lonLeft, lonRight, latTop, latBottom;  // [deg, east and north positive]
    int width, height;                            // [px]
    const char* topNeighbour;
    const char* bottomNeighbour;
};

// About 9 m a pixel. The main chart holds the whole flight (48.3005..48.3279 N,
// 10.4219..10.5277 E) with a margin.
constexpr Chart Main{"erlenried.jpeg",       10.405, 10.545, 48.340, 48.290, 1100, 590,
                     "erlenried-north.jpeg", ""};
constexpr Chart North{"erlenried-north.jpeg", 10.405, 10.545, 48.390, 48.340, 1100, 590, "",
                      "erlenried.jpeg"};

// A small linear congruential generator: the same sequence everywhere.
class Random {
  public:
    explicit Random(unsigned seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1103515245u + 12345u;
        return ((state_ >> 8) & 0xFFFF) / 65536.0;
    }

  private:
    unsigned state_;
};

class Painter {
  public:
    Painter(const Chart& chart, QImage& image) : c_(chart), p_(&image) {
        p_.setRenderHint(QPainter::Antialiasing, true);
    }
    QPointF at(double lat, double lon) const {
        return {(lon - c_.lonLeft) / (c_.lonRight - c_.lonLeft) * c_.width,
                (c_.latTop - lat) / (c_.latTop - c_.latBottom) * c_.height};
    }
    // A point `along` metres from the threshold on the runway course and `left` metres to
    // its left.
    QPointF fromThreshold(double along, double left) const {
        const double a = RunwayCourse * Pi / 180;
        const double north = along * std::cos(a) + left * std::sin(a);
        const double east = along * std::sin(a) - left * std::cos(a);
        return at(ThresholdLat + north / MetresPerDegree,
                  ThresholdLon + east / (MetresPerDegree * std::cos(ThresholdLat * Pi / 180)));
    }
    double metresToPixels(double m) const {
        return m / ((c_.latTop - c_.latBottom) * MetresPerDegree) * c_.height;
    }
    QPainter& p() { return p_; }
    const Chart& chart() const { return c_; }

  private:
    const Chart& c_;
    QPainter p_;
};

void DrawFields(Painter& d, Random& r) {
    const QColor colours[] = {QColor(214, 228, 176), QColor(232, 226, 170), QColor(200, 222, 160),
                              QColor(226, 232, 196), QColor(190, 214, 150)};
    const int cell = 46;
    for (int y = -cell; y < d.chart().height + cell; y += cell) {
        for (int x = -cell; x < d.chart().width + cell; x += cell) {
            const QColor colour = colours[static_cast<int>(r.next() * 5) % 5];
            const double dx = r.next() * 14 - 7, dy = r.next() * 14 - 7;
            QPolygonF field;
            field << QPointF(x + dx, y + dy) << QPointF(x + cell + dy, y - dx)
                  << QPointF(x + cell - dx, y + cell + dy) << QPointF(x - dy, y + cell + dx);
            d.p().setPen(QPen(QColor(170, 190, 140), 1));
            d.p().setBrush(colour);
            d.p().drawPolygon(field);
        }
    }
    // Woods.
    d.p().setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        const double x = r.next() * d.chart().width, y = r.next() * d.chart().height;
        const double rx = 25 + r.next() * 45, ry = 18 + r.next() * 35;
        d.p().setBrush(QColor(120, 170, 110));
        d.p().drawEllipse(QPointF(x, y), rx, ry);
        d.p().setBrush(QColor(100, 155, 95));
        d.p().drawEllipse(QPointF(x + rx / 3, y - ry / 4), rx / 2, ry / 2);
    }
}

void DrawWater(Painter& d) {
    // The river from the north-west to the south-east, passing south of the airfield.
    QPainterPath river;
    river.moveTo(d.at(48.395, 10.410));
    river.cubicTo(d.at(48.360, 10.430), d.at(48.330, 10.400), d.at(48.305, 10.440));
    river.cubicTo(d.at(48.295, 10.470), d.at(48.312, 10.500), d.at(48.285, 10.545));
    d.p().setBrush(Qt::NoBrush);
    d.p().setPen(QPen(QColor(90, 150, 220), 6, Qt::SolidLine, Qt::RoundCap));
    d.p().drawPath(river);
    // The lake beside it.
    d.p().setPen(QPen(QColor(70, 120, 200), 1.5));
    d.p().setBrush(QColor(150, 195, 240));
    d.p().drawEllipse(d.at(48.3005, 10.4745), d.metresToPixels(420), d.metresToPixels(250));
}

void DrawRoads(Painter& d) {
    auto road = [&d](std::initializer_list<QPointF> points, double width, QColor fill) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& pt : points) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        d.p().setBrush(Qt::NoBrush);
        d.p().setPen(QPen(QColor(110, 110, 110), width + 2, Qt::SolidLine, Qt::RoundCap));
        d.p().drawPath(path);
        d.p().setPen(QPen(fill, width, Qt::SolidLine, Qt::RoundCap));
        d.p().drawPath(path);
    };
    const QColor main(250, 210, 90), minor(255, 255, 255);
    road({d.at(48.390, 10.455), d.at(48.345, 10.462), d.at(48.326, 10.458), d.at(48.312, 10.470),
          d.at(48.290, 10.480)},
         4, main);
    road({d.at(48.329, 10.405), d.at(48.326, 10.458), d.at(48.333, 10.500), d.at(48.336, 10.545)},
         3, main);
    road({d.at(48.312, 10.470), d.at(48.302, 10.520), d.at(48.295, 10.545)}, 2, minor);
    road({d.at(48.345, 10.462), d.at(48.370, 10.500), d.at(48.385, 10.545)}, 2, minor);
    // The airfield's access road from the village.
    road({d.at(48.326, 10.458), d.fromThreshold(250, 140)}, 2, minor);
}

void DrawVillage(Painter& d, Random& r, double lat, double lon, const char* name) {
    const QPointF centre = d.at(lat, lon);
    d.p().setPen(QPen(QColor(120, 60, 50), 1));
    d.p().setBrush(QColor(200, 110, 90));
    for (int i = 0; i < 26; ++i) {
        const double dx = (r.next() - 0.5) * 70, dy = (r.next() - 0.5) * 50;
        d.p().drawRect(
            QRectF(centre.x() + dx, centre.y() + dy, 6 + r.next() * 5, 5 + r.next() * 4));
    }
    QFont font("DejaVu Sans", 11, QFont::Bold);
    d.p().setFont(font);
    d.p().setPen(QColor(60, 40, 40));
    d.p().drawText(QPointF(centre.x() - 30, centre.y() - 32), name);
}

void DrawAirfield(Painter& d) {
    const double half = 25;  // runway half-width [m], drawn wide enough to see
    auto quad = [&d](double a0, double a1, double l0, double l1) {
        QPolygonF q;
        q << d.fromThreshold(a0, l0) << d.fromThreshold(a1, l0) << d.fromThreshold(a1, l1)
          << d.fromThreshold(a0, l1);
        return q;
    };
    // The grass strip, its border, the threshold bars and the numbers.
    d.p().setPen(QPen(QColor(40, 90, 40), 1.5));
    d.p().setBrush(QColor(90, 160, 70));
    d.p().drawPolygon(quad(-40, RunwayLength + 40, -half - 25, half + 25));
    d.p().setPen(QPen(Qt::white, 1));
    d.p().setBrush(QColor(150, 200, 120));
    d.p().drawPolygon(quad(0, RunwayLength, -half, half));
    d.p().setBrush(Qt::white);
    d.p().drawPolygon(quad(0, 12, -half, half));
    d.p().drawPolygon(quad(RunwayLength - 12, RunwayLength, -half, half));
    // Taxiway from the middle of the runway to the apron on its north side.
    d.p().setPen(QPen(QColor(90, 90, 90), 1));
    d.p().setBrush(QColor(170, 170, 170));
    d.p().drawPolygon(quad(235, 265, half, 130));
    d.p().drawPolygon(quad(160, 340, 130, 200));
    // Hangars on the apron.
    d.p().setBrush(QColor(120, 120, 140));
    d.p().drawPolygon(quad(175, 225, 205, 245));
    d.p().drawPolygon(quad(250, 310, 205, 245));
    QFont font("DejaVu Sans", 10, QFont::Bold);
    d.p().setFont(font);
    d.p().setPen(QColor(20, 60, 20));
    const QPointF label = d.fromThreshold(450, -80);
    d.p().drawText(label + QPointF(-40, 22), "ERLENRIED  08/26");
    d.p().drawText(d.fromThreshold(-10, -40) + QPointF(4, 0), "26");
    d.p().drawText(d.fromThreshold(RunwayLength + 10, -40) + QPointF(-18, 0), "08");
}

void DrawGrid(Painter& d) {
    const Chart& c = d.chart();
    QFont font("DejaVu Sans", 8);
    d.p().setFont(font);
    d.p().setPen(QPen(QColor(60, 60, 140, 160), 1, Qt::DashLine));
    char text[32];
    for (int k = static_cast<int>(std::ceil(c.lonLeft * 100)); k <= c.lonRight * 100; ++k) {
        const double x = d.at(c.latTop, k / 100.0).x();
        d.p().drawLine(QPointF(x, 0), QPointF(x, c.height));
        std::snprintf(text, sizeof text,
                      "%.2f\xC2\xB0"
                      "E",
                      k / 100.0);
        d.p().drawText(QPointF(x + 3, 11), QString::fromUtf8(text));
    }
    for (int k = static_cast<int>(std::ceil(c.latBottom * 100)); k <= c.latTop * 100; ++k) {
        const double y = d.at(k / 100.0, c.lonLeft).y();
        d.p().drawLine(QPointF(0, y), QPointF(c.width, y));
        std::snprintf(text, sizeof text,
                      "%.2f\xC2\xB0"
                      "N",
                      k / 100.0);
        d.p().drawText(QPointF(3, y - 3), QString::fromUtf8(text));
    }
    d.p().setPen(QColor(30, 30, 90));
    d.p().setFont(QFont("DejaVu Sans", 9, QFont::Bold));
    d.p().drawText(QPointF(c.width - 340, c.height - 8),
                   "Demo chart, invented terrain - not for navigation");
}

// One line of the calibration, printf-style.
template <typename... Values>
void AddLine(std::string& text, const char* format, Values... values) {
    char line[128];
    std::snprintf(line, sizeof line, format, values...);
    text += line;
}

bool WriteCalibration(const Chart& c, const std::string& folder) {
    std::string path = folder + "/" + c.name;
    path = path.substr(0, path.rfind('.') + 1) + "cal";
    std::string text;
    AddLine(text, "$GPMAP,%s*\r\n", c.name);
    AddLine(text, "$GPML,%.5f*\r\n", c.lonLeft);
    AddLine(text, "$GPMR,%.5f*\r\n", c.lonRight);
    if (*c.topNeighbour)
        AddLine(text, "$GPMT,%.5f,%s*\r\n", c.latTop, c.topNeighbour);
    else
        AddLine(text, "$GPMT,%.5f*\r\n", c.latTop);
    if (*c.bottomNeighbour)
        AddLine(text, "$GPMB,%.5f,%s*\r\n", c.latBottom, c.bottomNeighbour);
    else
        AddLine(text, "$GPMB,%.5f*\r\n", c.latBottom);
    return marvenna::ReplaceFileAtomically(path, text) == 0;
}

bool Make(const Chart& c, const std::string& folder, unsigned seed) {
    QImage image(c.width, c.height, QImage::Format_RGB32);
    image.fill(QColor(222, 232, 186));
    {
        Painter d(c, image);
        Random r(seed);
        DrawFields(d, r);
        DrawWater(d);
        DrawRoads(d);
        DrawVillage(d, r, 48.3275, 10.4585, "Erlenried");
        DrawVillage(d, r, 48.3120, 10.5140, "Hofstetten");
        DrawVillage(d, r, 48.3700, 10.4400, "Unterau");
        DrawAirfield(d);
        DrawGrid(d);
    }
    const std::string path = folder + "/" + c.name;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 80) ||
        marvenna::ReplaceFileAtomically(
            path, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size()))) != 0) {
        std::fprintf(stderr, "make-demo-map: cannot write %s\n", path.c_str());
        return false;
    }
    if (!WriteCalibration(c, folder)) {
        std::fprintf(stderr, "make-demo-map: cannot write the calibration of %s\n", c.name);
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "data/demo";
    return Make(Main, folder, 1) && Make(North, folder, 2) ? 0 : 1;
}
