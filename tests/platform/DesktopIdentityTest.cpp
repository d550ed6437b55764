#include "platform/DesktopIdentity.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// Docks group windows with the menu entry whose id is the window class (org.langque.Langque), and
// show the icon the windows carry.
TEST(DesktopIdentityTest, WindowsCarryTheEntrysIdAndTheProgramsIcon)
{
    applyDesktopIdentity(*qApp);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("org.langque.Langque"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.langque.Langque"));
    const QList<QSize> sizes = QWidget().windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
    }
}
