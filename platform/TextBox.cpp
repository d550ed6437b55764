#include "platform/TextBox.h"

#include <QPainter>

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setViewportMargins(0, 0, 1, 1);
}

bool TextBox::event(QEvent* event)
{
    // The frame is drawn over this afterwards.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.fillRect(contentsRect(), palette().base());
    }
    return QPlainTextEdit::event(event);
}
