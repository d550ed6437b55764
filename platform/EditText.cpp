#include "platform/EditText.h"

#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QTextCursor>

std::string editBoxText(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return fromQString(text);
}

void setEditBoxText(QPlainTextEdit* box, const std::string& gbkText)
{
    box->setPlainText(withBoxLineBreaks(toQString(gbkText)));
}

void replaceAllText(QPlainTextEdit* box, const QString& text)
{
    QTextCursor all(box->document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    // The caret goes to the start, as after setPlainText.
    QTextCursor start(box->document());
    box->setTextCursor(start);
}

QString withBoxLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
