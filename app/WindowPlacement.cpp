/*
 * Saves the main window's normal rectangle and maximized state as text values in one INI section
 * and restores them before the window is shown. Restoring parses each coordinate strictly, and
 * only when all four parse does it place the window, fitted by placeOnScreens to the screen it
 * overlaps most. The maximized flag is restored on its own, so a damaged rectangle still leaves
 * the window maximized when the flag reads 1.
 */
#include "app/WindowPlacement.h"

#include "app/IniFile.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <charconv>

namespace WindowPlacement {

namespace {

// Beyond any screen's reach: a larger stored value is an edited or damaged file.
constexpr int kFarthest = 1 << 20;

const std::string& section()
{
    static const std::string name = gbk("窗口");
    return name;
}

struct Keys {
    std::string left = gbk("左边");
    std::string top = gbk("顶边");
    std::string width = gbk("宽度");
    std::string height = gbk("高度");
    std::string maximized = gbk("最大化");
};

const Keys& keys()
{
    static const Keys names;
    return names;
}

// A whole decimal number within reach, or nullopt.
std::optional<int> coordinate(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading spaces or plus sign; stop != end rejects trailing text such as
    // "12px", and the range check rejects values like 2000000.
    if (text.empty() || error != std::errc() || stop != end || value < -kFarthest || value > kFarthest)
        return std::nullopt;
    return value;
}

int overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // Overlap is an area in pixels; a screen the stored rectangle misses scores 0.
    return common.isEmpty() ? 0 : common.width() * common.height();
}

} // namespace

QRect placeOnScreens(const QRect& stored, QSize smallest, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return QRect(stored.topLeft(), stored.size().expandedTo(smallest));
    // Ties keep the earlier screen, and restore lists the primary first, so a rectangle off every
    // screen lands on the primary.
    QRect screen = screens.front();
    for (const QRect& candidate : screens) {
        if (overlap(candidate, stored) > overlap(screen, stored))
            screen = candidate;
    }
    // Example: stored 3000×900 on a 1920×1040 screen with minimum 400×300 becomes 1920×900.
    const QSize size = stored.size().boundedTo(screen.size()).expandedTo(smallest);
    // As far onto the screen as the size allows; a window larger than the screen starts at its corner.
    const int left = std::max(screen.left(), std::min(stored.left(), screen.right() + 1 - size.width()));
    const int top = std::max(screen.top(), std::min(stored.top(), screen.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

void save(const QWidget& window, IniFile& file)
{
    const bool maximized = window.isMaximized();
    // While maximized, geometry() is the maximized area; normalGeometry() holds the size to come
    // back to.
    const QRect place = maximized ? window.normalGeometry() : window.geometry();
    file.setValue(section(), keys().left, std::to_string(place.left()));
    file.setValue(section(), keys().top, std::to_string(place.top()));
    file.setValue(section(), keys().width, std::to_string(place.width()));
    file.setValue(section(), keys().height, std::to_string(place.height()));
    file.setValue(section(), keys().maximized, maximized ? "1" : "0");
}

void restore(QWidget& window, const IniFile& file)
{
    const auto left = coordinate(file.value(section(), keys().left));
    const auto top = coordinate(file.value(section(), keys().top));
    const auto width = coordinate(file.value(section(), keys().width));
    const auto height = coordinate(file.value(section(), keys().height));
    if (left && top && width && height) {
        QList<QRect> screens;
        // The primary is listed again among all screens; the duplicate matters only for ties,
        // which keep the first.
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            screens << primary->availableGeometry();
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        window.setGeometry(placeOnScreens(QRect(*left, *top, *width, *height), window.minimumSize(), screens));
    }
    // Only the exact text 1 maximizes; any other value, or none, leaves the window state as it is.
    if (file.value(section(), keys().maximized) == "1")
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace WindowPlacement
