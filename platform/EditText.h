#pragma once

#include <QtGlobal>

#include <cstddef>
#include <string>
#include <vector>

class QPlainTextEdit;
class QString;

// A multi-line box's content as the system sees it: GBK with CR LF line breaks, as a Windows edit box holds it.
std::string editBoxText(const QPlainTextEdit* box);
// A lone CR or LF in the text becomes a line break as well. The box's undo history starts afresh.
void setEditBoxText(QPlainTextEdit* box, const std::string& gbkText);
// Replaces the whole content as one edit that Ctrl+Z takes back, as the user's own changes are.
void replaceAllText(QPlainTextEdit* box, const QString& text);
// The text as such a box holds it: every CR LF, lone CR and lone LF one "\n".
QString withBoxLineBreaks(QString text);

// Where the bytes of a box's content in the system's form (editBoxText: GBK, CR LF) fall in the
// text the box holds: the position of the character each byte belongs to.
class BoxPositions {
public:
    explicit BoxPositions(const QString& boxText);
    // The box position of the character that holds the byte; the text's end from its length on.
    qsizetype at(std::size_t gbkOffset) const;

private:
    std::vector<qsizetype> positions_; // one a byte, and one for the end
};
