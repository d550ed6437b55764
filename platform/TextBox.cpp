#include "platform/TextBox.h"

#include <QPainter>

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The frame, inside which the scroll bar sits; then the room.
    setContentsMargins(1, 1, 1, 1);
    setViewportMargins(1, 1, 1, 1);
}

bool TextBox::event(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        // Filled, not stroked: a strip one pixel wide covers at least one device pixel wherever it lies.
        // The outline colour the program's style (Fusion) gives frames, in light and dark palettes alike.
        const QColor line = palette().window().color().darker(140).lighter(108);
        const int w = width();
        const int h = height();
        painter.fillRect(QRectF(0, 0, w, 1), line);
        painter.fillRect(QRectF(0, h - 1, w, 1), line);
        painter.fillRect(QRectF(0, 0, 1, h), line);
        painter.fillRect(QRectF(w - 1, 0, 1, h), line);
    }
    return QPlainTextEdit::event(event);
}
