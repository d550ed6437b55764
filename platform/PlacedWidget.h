#pragma once

#include <QLabel>
#include <QString>

// The windows' fixed layouts: a control at a place in its parent, named so that the settings and the
// tests find it (a null name leaves it unnamed).
template <typename Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height)
{
    if (name != nullptr)
        widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

inline QLabel* label(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height)
{
    return place(new QLabel(QString::fromUtf8(caption), parent), name, left, top, width, height);
}
