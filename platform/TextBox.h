#pragma once

#include <QPlainTextEdit>

// A multi-line text box whose frame shows at every scale factor. At a fractional one (1.25, 1.5) the
// text area, rounded outwards, covered the frame's right and bottom lines; here it stops a pixel short
// of them, and the box paints that pixel in the text's background itself.
class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
