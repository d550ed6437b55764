/*
 * Blocks user input to one window for as long as the guard object lives, by filtering every event
 * of the application before it reaches its receiver. Mouse, key, shortcut, context-menu,
 * touch-begin and close events aimed at a widget inside that window are swallowed, and all other
 * events and windows pass through.
 */
#include "app/StartupInputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

StartupInputGuard::StartupInputGuard(QWidget& window) : window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

StartupInputGuard::~StartupInputGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool StartupInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_)
        return false;
    // Returning true only stops delivery; a close event starts out accepted, so without the ignore
    // the window would still close.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}
