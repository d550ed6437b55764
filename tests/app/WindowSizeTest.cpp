#include "support/AppFixture.h"

#include "app/ControlNames.h"
#include "app/IniFile.h"
#include "app/StatusBar.h"
#include "app/WindowPlacement.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// The main window grows with its text box, remembers where it was, and keeps its labels readable.
class WindowSizeTest : public AppTest {
protected:
    std::filesystem::path configFile() const { return runDir.file("config.ini"); }

    // Every control that is not the text box or its group, with its place at the laid-out size.
    static std::map<QWidget*, QRect> fixedControls(const MainWindow& window)
    {
        std::map<QWidget*, QRect> places;
        for (QWidget* widget : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (widget->objectName() == QString::fromUtf8(ControlNames::inputGroup)
                || qobject_cast<StatusBar*>(widget) != nullptr)
                continue;
            places[widget] = widget->geometry();
        }
        for (QWidget* widget : window.findChild<QGroupBox*>(QString::fromUtf8(ControlNames::inputGroup))
                                   ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (widget != window.textBox())
                places[widget] = widget->geometry();
        }
        return places;
    }
};

TEST_F(WindowSizeTest, ALargerWindowGivesTheTextBoxTheRoom)
{
    auto app = start();
    MainWindow& window = app->window;
    window.show();
    QApplication::processEvents();
    // The laid-out size is the outer one: the frame (the test platform draws one) takes its part.
    const QSize laidOutSize = window.laidOutSize();
    EXPECT_EQ(window.frameGeometry().size(), QSize(671, 482));
    EXPECT_EQ(window.size(), laidOutSize);
    EXPECT_EQ(window.minimumSize(), laidOutSize);
    EXPECT_GT(window.maximumSize().width(), 671);
    EXPECT_GT(window.maximumSize().height(), 482);
    const std::map<QWidget*, QRect> laidOut = fixedControls(window);
    const QRect textBox = window.textBox()->geometry();

    for (const QSize growth : {QSize(229, 218), QSize(0, 118), QSize(129, 0), QSize(0, 0)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(growth.width()).arg(growth.height()).toStdString());
        const QSize size = laidOutSize + growth;
        window.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(window.textBox()->geometry(), textBox.adjusted(0, 0, growth.width(), growth.height()));
        // Every other control keeps its size and the order it has with the others, and stays whole
        // inside the window above the status bar.
        const std::map<QWidget*, QRect> now = fixedControls(window);
        for (const auto& [control, place] : laidOut) {
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_EQ(now.at(control).size(), place.size());
            const QRect inWindow(control->mapTo(&window, QPoint(0, 0)), control->size());
            EXPECT_TRUE(QRect(0, 0, window.width(), window.height() - StatusBar::kHeight).contains(inWindow));
            for (const auto& [other, otherPlace] : laidOut) {
                if (other->parentWidget() != control->parentWidget())
                    continue;
                EXPECT_EQ(place.left() < otherPlace.left(), now.at(control).left() < now.at(other).left());
                EXPECT_EQ(place.top() < otherPlace.top(), now.at(control).top() < now.at(other).top());
                EXPECT_FALSE(now.at(control) != now.at(other) && now.at(control).intersects(now.at(other)));
            }
        }
        auto* bar = app->control<StatusBar>(ControlNames::statusBar);
        EXPECT_EQ(bar->geometry(), QRect(0, size.height() - StatusBar::kHeight, size.width(), StatusBar::kHeight));
    }
}

TEST_F(WindowSizeTest, PlaceAndSizeComeBackFromTheirOwnSection)
{
    const QRect place(30, 40, 720, 500);
    {
        auto app = start();
        app->program.PlaceWindow();
        EXPECT_EQ(app->window.pos(), QPoint(50, 50));
        app->window.show();
        app->window.setGeometry(place);
        QApplication::processEvents();
        app->close();
    }
    const std::string text = utf8(TempDir::read(configFile()));
    EXPECT_NE(text.find("[窗口]\r\n左边=30\r\n顶边=40\r\n宽度=720\r\n高度=500\r\n最大化=0\r\n"), std::string::npos)
        << text;
    // The section stands apart from the controls' sections, which older copies read.
    EXPECT_NE(text.find("[组合框]"), std::string::npos);

    {
        auto app = start();
        app->program.PlaceWindow();
        EXPECT_EQ(app->window.geometry(), place);
        EXPECT_FALSE(app->window.isMaximized());
        // Maximised: it comes back so, and keeps the place it had before.
        app->window.show();
        app->window.showMaximized();
        QApplication::processEvents();
        app->close();
    }
    auto app = start();
    app->program.PlaceWindow();
    EXPECT_TRUE(app->window.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(app->window.geometry(), place);
}

TEST_F(WindowSizeTest, AFileWithoutThePlaceOrWithADamagedOneOpensTheWindowWhereItWasLaidOut)
{
    struct Row {
        const char* section;
        QRect expected;
    };
    const QRect laidOut(50, 50, 671, 482);
    const Row rows[] = {
        {"", laidOut},
        {"[窗口]\r\n左边=10\r\n顶边=20\r\n", laidOut},
        {"[窗口]\r\n左边=x\r\n顶边=20\r\n宽度=700\r\n高度=500\r\n", laidOut},
        {"[窗口]\r\n左边=10\r\n顶边=20\r\n宽度=99999999999\r\n高度=500\r\n", laidOut},
        {"[窗口]\r\n左边=10\r\n顶边=20\r\n宽度=700.5\r\n高度=500\r\n", laidOut},
        // Smaller than the laid-out size: the laid-out size.
        {"[窗口]\r\n左边=10\r\n顶边=20\r\n宽度=100\r\n高度=-5\r\n", QRect(10, 20, 671, 482)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section);
        TempDir::write(configFile(), gbk(row.section) + gbk("[组合框]\r\n组合框_语速=4\r\n"));
        auto app = start();
        app->program.PlaceWindow();
        EXPECT_EQ(QRect(app->window.pos(), app->window.size()), row.expected);
        // The rest of the file loads as ever.
        EXPECT_EQ(app->window.optionLists().speed->currentIndex(), 4);
    }
}

TEST_F(WindowSizeTest, AStoredPlaceIsMovedOntoAScreen)
{
    const QSize smallest(671, 482);
    const QList<QRect> screens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    struct Row {
        const char* what;
        QRect stored;
        QRect placed;
    };
    const Row rows[] = {
        {"on the first screen", QRect(100, 80, 800, 600), QRect(100, 80, 800, 600)},
        {"on the second screen", QRect(2000, 100, 700, 500), QRect(2000, 100, 700, 500)},
        {"mostly on the second", QRect(1800, 100, 700, 500), QRect(1920, 100, 700, 500)},
        {"a screen that is gone", QRect(5000, 3000, 700, 500), QRect(1220, 550, 700, 500)},
        {"above every screen", QRect(100, -900, 700, 500), QRect(100, 0, 700, 500)},
        {"larger than its screen", QRect(2000, 0, 4000, 3000), QRect(1920, 0, 1280, 1024)},
        {"smaller than laid out", QRect(10, 10, 20, 20), QRect(10, 10, 671, 482)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(WindowPlacement::placeOnScreens(row.stored, smallest, screens), row.placed);
    }
    // A screen smaller than the window still gets the whole window, from its corner.
    EXPECT_EQ(WindowPlacement::placeOnScreens(QRect(300, 300, 700, 500), smallest, {QRect(0, 0, 640, 480)}),
              QRect(0, 0, 671, 482));
}

TEST_F(WindowSizeTest, LabelsKeepTheirCaptionsWholeInALargerFont)
{
    auto app = start();
    MainWindow& window = app->window;
    window.show();
    // As started in the desktop's font, then larger.
    for (const int pixels : {0, 14, 16}) {
        SCOPED_TRACE(pixels);
        if (pixels > 0) {
            QFont font = window.font();
            font.setPixelSize(pixels);
            window.setFont(font);
        }
        QApplication::processEvents();
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->buddy() == nullptr)
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            // Its ink whole in its own (perhaps narrowed) letters, and clear of the list it names.
            EXPECT_LE(label->fontMetrics().boundingRect(label->text()).right(), label->contentsRect().right());
            EXPECT_LT(label->geometry().right(), label->buddy()->x());
            EXPECT_GE(label->font().stretch() == 0 ? 100 : label->font().stretch(), 70);
        }
    }
}
