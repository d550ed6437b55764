#pragma once

class QCoreApplication;

// Puts Qt's own texts (dialog buttons, the file dialog's labels, the names of file types) in Chinese
// whatever the machine's locale, as every text of the program is. False when the translation is not
// installed; Qt's English texts stay then.
bool installChineseQtTexts(QCoreApplication& application);
