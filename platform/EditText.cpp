#include "platform/EditText.h"

#include "platform/TextCodec.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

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

BoxPositions::BoxPositions(const QString& boxText)
{
    // Every code point becomes one GBK character of one byte (ASCII and "?") or two, and a
    // line break two bytes: walking both in step gives each byte its box position.
    const std::string bytes = fromQString(boxText);
    positions_.reserve(bytes.size() + static_cast<std::size_t>(boxText.count(u'\n')) + 1);
    std::size_t byte = 0;
    for (qsizetype index = 0; index < boxText.size() && byte < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[byte]);
        const std::size_t width = lead >= 0x81 ? 2 : 1;
        positions_.insert(positions_.end(), lead == '\n' ? 2 : width, index);
        byte += width;
        const bool pair =
            boxText.at(index).isHighSurrogate() && index + 1 < boxText.size() && boxText.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    positions_.push_back(boxText.size());
}

qsizetype BoxPositions::at(std::size_t gbkOffset) const
{
    return positions_[std::min(gbkOffset, positions_.size() - 1)];
}
