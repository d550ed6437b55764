#pragma once

class QCoreApplication;

// Puts Qt's own texts (dialog buttons, the file dialog's labels) in Chinese whatever the machine's
// locale, as every text of the program is. False when the translation is not installed; Qt's English
// texts stay then.
bool installChineseQtTexts(QCoreApplication& application);
