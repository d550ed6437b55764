#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
struct OnlineState;

// The share service's captcha, asked for while a share is resolved: the picture at
// CaptchaImageUrl, reloaded on a click, and a box that closes the window once it holds four bytes,
// leaving them in CaptchaCode. Closed any other way, CaptchaCode stays empty.
class CaptchaWindow : public QDialog {
    Q_OBJECT
public:
    explicit CaptchaWindow(OnlineState& state, QWidget* parent = nullptr);

    // Fetches the picture anew, empties the code and the box, and puts the caret there.
    void LoadCaptcha();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AcceptCode(const QString& text);

    OnlineState& state_;
    QLabel* picture_;
    QLineEdit* codeBox_;
};
