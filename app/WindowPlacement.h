#pragma once

#include <QList>
#include <QRect>

#include <optional>

class IniFile;
class QWidget;

// Where the main window was and how large, kept in config.ini in a section of its own, 窗口, which
// copies of the program from before it do not read: 左边, 顶边, 宽度 and 高度 (the client area, in
// pixels) and 最大化 (1 or 0). A file without the section opens the window at its laid-out place.
namespace WindowPlacement {

void save(const QWidget& window, IniFile& file);
// Before the window is shown.
void restore(QWidget& window, const IniFile& file);

// The client area for a stored one on these screens (their available areas, the primary first): no
// smaller than the window's smallest size, no larger than the screen it is on (the one it overlaps
// most; the primary when none), and moved onto that screen as far as it fits.
QRect placeOnScreens(const QRect& stored, QSize smallest, const QList<QRect>& screens);

} // namespace WindowPlacement
