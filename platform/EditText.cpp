#include "platform/EditText.h"

#include "platform/TextCodec.h"

#include <QPlainTextEdit>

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

QString withBoxLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
