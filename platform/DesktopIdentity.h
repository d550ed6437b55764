#pragma once

#include <QIcon>

class QGuiApplication;

// The id of the program's menu entry (org.langque.Langque.desktop) and metainfo.
inline constexpr const char* kDesktopId = "org.langque.Langque";

// Names the program to the desktop as its menu entry does, so that docks and task bars group its
// windows with the entry (the X11 window class, the Wayland app id), and gives every window the
// program's icon. Before the first window is made.
void applyDesktopIdentity(QGuiApplication& application);

// The program's icon in every size it carries.
QIcon programIcon();
