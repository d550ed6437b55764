/*
 * Maps the heard sentence and word spans to box positions and paints them as two extra selections,
 * the word with a stronger tint. It then scrolls the box one step at a time until the marked start
 * is visible.
 */
#include "app/HeardTextMarks.h"

#include "platform/EditText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// share of the palette's highlight over the base colour
QColor tint(const QPalette& palette, double share)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Per-channel blend rounded to nearest: with base 255, highlight 51 and share 0.25 the sum is
    // 255 - 51 + 0.5, which truncates to 204.
    const auto mix = [&](int from, int to) { return static_cast<int>(from + (to - from) * share + 0.5); };
    return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                  mix(base.blue(), highlight.blue()));
}

QTextEdit::ExtraSelection mark(QPlainTextEdit* box, qsizetype from, qsizetype to, double share)
{
    QTextEdit::ExtraSelection selection;
    // A fresh cursor on the document, not the box's own, so the user's caret and selection stay
    // put.
    selection.cursor = QTextCursor(box->document());
    selection.cursor.setPosition(static_cast<int>(from));
    selection.cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
    selection.format.setBackground(tint(box->palette(), share));
    selection.format.setForeground(box->palette().color(QPalette::Text));
    return selection;
}

// Scrolls, a line at a time, until the position's line is inside the view.
void keepInView(QPlainTextEdit* box, qsizetype position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(static_cast<int>(position));
    QScrollBar* bar = box->verticalScrollBar();
    const int height = box->viewport()->height();
    // The loop is bounded by the scroll range, so it ends even when the line never fits.
    // cursorRect is in viewport coordinates, so a negative top lies above the view.
    for (int step = 0; step <= bar->maximum() - bar->minimum(); ++step) {
        const QRect line = box->cursorRect(cursor);
        if (line.top() < 0 && bar->value() > bar->minimum())
            bar->setValue(bar->value() - 1);
        else if (line.bottom() > height && bar->value() < bar->maximum())
            bar->setValue(bar->value() + 1);
        else
            return;
    }
}

} // namespace

void markHeardText(QPlainTextEdit* box, const HeardText& heard)
{
    if (heard.sentence.empty()) {
        // An empty sentence clears the word's mark too, whatever the word span holds.
        box->setExtraSelections({});
        return;
    }
    const BoxPositions positions(box->toPlainText());
    // positions.at turns the spans' byte counts into the box positions the cursors take.
    const qsizetype sentenceFrom = positions.at(heard.sentence.from);
    QList<QTextEdit::ExtraSelection> marks{mark(box, sentenceFrom, positions.at(heard.sentence.to), 0.25)};
    qsizetype shown = sentenceFrom;
    if (!heard.word.empty()) {
        marks.append(mark(box, positions.at(heard.word.from), positions.at(heard.word.to), 0.5));
        shown = positions.at(heard.word.from);
    }
    box->setExtraSelections(marks);
    // The sentence's start first, then the word, so that the word wins where both do not fit.
    keepInView(box, sentenceFrom);
    keepInView(box, shown);
}
