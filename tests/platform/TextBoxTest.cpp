#include "platform/TextBox.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

// Text boxes keep all four frame lines at the scale factor the test runs under (QT_SCALE_FACTOR;
// CTest runs this at 1, 1.25, 1.5 and 1.75), wherever they sit and whatever their size.
TEST(TextBoxTest, EveryFrameLineShows)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QRect places[] = {{34, 62, 240, 72}, {35, 63, 241, 73}, {12, 21, 352, 360}, {13, 22, 255, 221}};
    for (const QRect& place : places) {
        QWidget window;
        window.resize(420, 420);
        auto* box = new TextBox(&window);
        box->setGeometry(place);
        window.show();
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        const qreal scale = shot.devicePixelRatio();
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 at scale %5")
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(scale)
                         .toStdString());
        const int base = window.palette().base().color().lightness();
        const int background = window.palette().window().color().lightness();
        // Some pixel within two device pixels of the edge is darker than both sides of it.
        const auto lineNear = [&](qreal x, qreal y, bool across) {
            for (int step = -2; step <= 1; ++step) {
                const int px = static_cast<int>(std::floor(x * scale + (across ? step : 0)));
                const int py = static_cast<int>(std::floor(y * scale + (across ? 0 : step)));
                const int lightness = QColor(shot.pixel(px, py)).lightness();
                if (lightness < base - 20 && lightness < background - 20)
                    return true;
            }
            return false;
        };
        const qreal middleX = place.x() + place.width() / 2.0;
        const qreal middleY = place.y() + place.height() / 2.0;
        EXPECT_TRUE(lineNear(place.x() + 1, middleY, true)) << "left";
        EXPECT_TRUE(lineNear(place.x() + place.width(), middleY, true)) << "right";
        EXPECT_TRUE(lineNear(middleX, place.y() + 1, false)) << "top";
        EXPECT_TRUE(lineNear(middleX, place.y() + place.height(), false)) << "bottom";
    }
}
