/*
 * A modal dialog shows the captcha picture fetched from state_.CaptchaImageUrl and writes the
 * typed code back into the shared OnlineState. The constructor builds both controls and loads the
 * first picture before the dialog is shown. A left press on the picture is caught by the dialog's
 * event filter and loads another. Each edit of the box goes to AcceptCode, which accepts the
 * dialog as soon as the text reaches four bytes.
 */
#include "online/CaptchaWindow.h"

#include "online/ControlNames.h"
#include "online/OnlineState.h"

#include "net/HttpRequest.h"
#include "platform/TextCodec.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

CaptchaWindow::CaptchaWindow(OnlineState& state, QWidget* parent)
    : QDialog(parent), state_(state), picture_(new QLabel(this)), codeBox_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("验证码窗口"));
    setWindowTitle(QStringLiteral("验证码"));
    setModal(true);
    setFixedSize(150, 137);

    picture_->setObjectName(QString::fromUtf8(CaptchaControls::picture));
    picture_->setGeometry(15, 20, 120, 40);
    picture_->setScaledContents(true);
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->installEventFilter(this);

    codeBox_->setObjectName(QString::fromUtf8(CaptchaControls::code));
    codeBox_->setGeometry(15, 80, 120, 24);
    connect(codeBox_, &QLineEdit::textChanged, this, &CaptchaWindow::AcceptCode);

    LoadCaptcha();
}

void CaptchaWindow::LoadCaptcha()
{
    // Cleared first so that a window closed before a code is accepted leaves no earlier code
    // behind.
    state_.CaptchaCode.clear();
    HttpRequest request;
    request.url = state_.CaptchaImageUrl;
    const std::string image = SendHttpRequest(request);
    QPixmap pixmap;
    // An answer that is no picture leaves the pixmap null and the box empty; the user can click for another.
    pixmap.loadFromData(reinterpret_cast<const uchar*>(image.data()), static_cast<uint>(image.size()));
    picture_->setPixmap(pixmap);
    codeBox_->clear();
    codeBox_->setFocus();
}

bool CaptchaWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picture_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LoadCaptcha();
        // Returning true keeps the press from reaching the label itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CaptchaWindow::AcceptCode(const QString& text)
{
    const std::string code = fromQString(text);
    if (code.size() < 4)
        return;
    state_.CaptchaCode = code;
    accept();
}
