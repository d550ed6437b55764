#pragma once

#include <QPlainTextEdit>

// A multi-line text box whose frame shows at every scale factor. At a fractional one (1.25, 1.5) the
// style's one-pixel frame lines fell between device pixels: the text area, rounded outwards, covered
// them, or they lay outside what the box may paint. The box draws its frame itself, as strips that
// always cover a device pixel inside its edges, with a pixel of room between them and the text area.
class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
