#pragma once

#include <string>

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
