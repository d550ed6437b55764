/*
 * A modal feedback dialog with two pages that only the program switches: one sends a new feedback
 * with a captcha, and the other looks up the replies sent to an address. open builds the window,
 * loads the feedback types and runs the window only when at least one type came back. Loading the
 * types also starts the first captcha fetch through firstCaptcha_. Every later action that sends a
 * request first waits on that fetch, and captchaGeneration_ keeps a late first result from
 * replacing a newer picture. The other requests are sent directly from the handlers.
 */
#include "online/FeedbackWindow.h"

#include "net/HttpRequest.h"
#include "net/Logging.h"
#include "net/TransferCancellation.h"
#include "online/AnswerText.h"
#include "online/ControlNames.h"
#include "online/FeedbackReplies.h"
#include "online/FeedbackSubmission.h"
#include "online/FeedbackTypes.h"
#include "online/Logging.h"
#include "online/OnlineState.h"
#include "platform/AsciiText.h"
#include "platform/Dialogs.h"
#include "platform/EditText.h"
#include "platform/LabelWidths.h"
#include "platform/PlacedWidget.h"
#include "platform/TextBox.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr const char* typesPath = "/softapi/index.php/api/Api/gettype";
constexpr const char* submitPath = "/softapi/index.php/api/Api/submit";
constexpr const char* recordsPath = "/softapi/index.php/Api/Api/getInfo";

// Pages that only the program turns: the tabs show where the user is but take no clicks or keys.
class ProgramSwitchedTabs : public QTabWidget {
public:
    explicit ProgramSwitchedTabs(QWidget* parent) : QTabWidget(parent)
    {
        // Neither the pane nor its bar takes focus, so Tab never lands on the tabs.
        setFocusPolicy(Qt::NoFocus);
        tabBar()->setFocusPolicy(Qt::NoFocus);
        tabBar()->installEventFilter(this);
    }

protected:
    // Installed on the tab bar only: presses, releases, double clicks and wheel turns there are
    // swallowed, so no tab can be chosen with the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return QTabWidget::eventFilter(watched, event);
        }
    }
    // Ctrl+Tab and Ctrl+PgUp/PgDn would turn the pages.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

// The captcha picture; a left press asks for a new one.
class PictureBox : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onLeftPress;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Other buttons, or a press with no handler set, go to QLabel as usual.
        if (event->button() == Qt::LeftButton && onLeftPress)
            onLeftPress();
        else
            QLabel::mousePressEvent(event);
    }
};

QLabel* label(QWidget* page, const char* caption, int left, int top, int width)
{
    // Captions are UTF-8 literals, and every label is 22 pixels high.
    return place(new QLabel(QString::fromUtf8(caption), page), nullptr, left, top, width, 22);
}

// The label names the box for a screen reader, and keeps its caption whole in the desktop's font.
void names(QLabel* label, QWidget* box)
{
    label->setBuddy(box);
    keepCaptionWhole(label);
}

QPushButton* button(QWidget* page, const char* name, const char* caption, int left, int top, int width, int height)
{
    auto* pushButton = place(new QPushButton(QString::fromUtf8(caption), page), name, left, top, width, height);
    // Enter belongs to the two boxes that act on it; a button is pressed with Space or the mouse.
    pushButton->setAutoDefault(false);
    return pushButton;
}

QPlainTextEdit* multiLineBox(QWidget* page, const char* name, int left, int top, int width, int height)
{
    auto* box = place(new TextBox(page), name, left, top, width, height);
    // Tab moves on, as in a single-line box, instead of typing a tab character.
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

FeedbackWindow::FeedbackWindow(const OnlineState& online, Dialogs& dialogs, CaptchaSource source, QWidget* parent)
    : QDialog(parent), online_(online), dialogs_(dialogs), source_(std::move(source))
{
    buildLayout();
}

FeedbackWindow::~FeedbackWindow()
{
    // The completion given to firstCaptcha_ holds this; cancelling here withdraws it before the
    // window is gone.
    firstCaptcha_.cancel();
}

void FeedbackWindow::open(const OnlineState& online, Dialogs& dialogs, const CaptchaSource& source, QWidget* parent)
{
    FeedbackWindow window(online, dialogs, source, parent);
    // When no types came back, LoadFeedbackTypes has already warned the user, and the window is
    // destroyed without being shown.
    if (window.LoadFeedbackTypes())
        window.exec();
}

void FeedbackWindow::buildLayout()
{
    setObjectName(QStringLiteral("反馈窗口"));
    setWindowTitle(QStringLiteral("朗雀软件 - 在线反馈"));
    setFixedSize(kClientWidth, kClientHeight);
    // Every control inherits the 12-pixel font set on the dialog.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);

    // The tab widget covers the whole client area; the first tab holds the feedback form and the
    // second the replies lookup.
    pages_ = place(new ProgramSwitchedTabs(this), "选择夹1", 0, 0, kClientWidth, kClientHeight);
    auto* feedbackPage = new QWidget;
    auto* repliesPage = new QWidget;
    pages_->addTab(feedbackPage, QStringLiteral("回复"));
    pages_->addTab(repliesPage, QStringLiteral("接收"));

    QLabel* nicknameLabel = label(feedbackPage, "昵称：", 8, 10, 40);
    nickname_ = place(new QLineEdit(feedbackPage), FeedbackControls::nickname, 46, 10, 90, 22);
    names(nicknameLabel, nickname_);
    QLabel* typesLabel = label(feedbackPage, "类型：", 146, 10, 40);
    types_ = place(new QComboBox(feedbackPage), FeedbackControls::type, 184, 10, 90, 22);
    names(typesLabel, types_);
    QLabel* contentLabel = label(feedbackPage, "内容：", 8, 40, 40);
    content_ = multiLineBox(feedbackPage, FeedbackControls::content, 34, 62, 240, 72);
    names(contentLabel, content_);
    QLabel* mailLabel = label(feedbackPage, "邮箱/QQ：", 8, 142, 60);
    mail_ = place(new QLineEdit(feedbackPage), FeedbackControls::email, 66, 142, 124, 22);
    names(mailLabel, mail_);
    // The mail box stays disabled until the reply box is ticked; the clicked handler below keeps
    // the two in step.
    mail_->setEnabled(false);
    replyWanted_ =
        place(new QCheckBox(QStringLiteral("接收回复"), feedbackPage), FeedbackControls::replyWanted, 198, 142, 76, 22);
    auto* picture = place(new PictureBox(feedbackPage), FeedbackControls::captchaPicture, 8, 174, 125, 48);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setCursor(Qt::PointingHandCursor);
    // A press on the picture reloads the captcha the same way a submission does.
    picture->onLeftPress = [this] { RefreshCaptcha(); };
    captchaPicture_ = picture;
    captcha_ = place(new QLineEdit(feedbackPage), FeedbackControls::captcha, 141, 186, 133, 24);
    submitButton_ = button(feedbackPage, FeedbackControls::submitButton, "在线提交", 8, 236, 128, 30);
    toRepliesButton_ = button(feedbackPage, FeedbackControls::toRepliesButton, "查看回复", 146, 236, 128, 30);

    QLabel* lookupLabel = label(repliesPage, "您填写的邮箱/QQ：", 8, 8, 140);
    lookupMail_ = place(new QLineEdit(repliesPage), FeedbackControls::repliesEmail, 8, 30, 266, 22);
    names(lookupLabel, lookupMail_);
    fetchButton_ = button(repliesPage, FeedbackControls::queryButton, "获取回复内容", 8, 58, 128, 28);
    backButton_ = button(repliesPage, FeedbackControls::backButton, "返回反馈", 146, 58, 128, 28);
    QLabel* reportLabel = label(repliesPage, "给您的回复：", 8, 86, 120);
    report_ = multiLineBox(repliesPage, FeedbackControls::replies, 12, 104, 255, 220);
    names(reportLabel, report_);
    report_->setReadOnly(true);

    // Tab walks each page in the order of its controls; the hidden page's controls are skipped.
    const std::vector<QWidget*> order{nickname_,    types_,       content_,      mail_,
                                      replyWanted_, captcha_,     submitButton_, toRepliesButton_,
                                      lookupMail_,  fetchButton_, backButton_,   report_};
    // Each call chains one control to the next, so twelve controls form a single chain across both
    // pages.
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(submitButton_, &QPushButton::clicked, this, [this] { SubmitFeedback(); });
    connect(captcha_, &QLineEdit::returnPressed, this, [this] { SubmitFeedback(); });
    // QCheckBox::clicked is emitted on user clicks and not on setChecked, so only the user toggles
    // the mail box.
    connect(replyWanted_, &QCheckBox::clicked, this, [this] {
        mail_->setEnabled(replyWanted_->isChecked());
        mail_->setFocus();
    });
    connect(toRepliesButton_, &QPushButton::clicked, this, [this] { showRepliesPage(); });
    connect(backButton_, &QPushButton::clicked, this, [this] { showFeedbackPage(); });
    connect(fetchButton_, &QPushButton::clicked, this, [this] { FetchReplies(); });
    connect(lookupMail_, &QLineEdit::returnPressed, this, [this] { FetchReplies(); });

    pages_->setCurrentIndex(0);
    nickname_->setFocus();
}

std::string FeedbackWindow::serviceUrl(const char* path) const
{
    // Every request goes over plain HTTP to the configured host, with an optional port.
    return "http://" + source_.serviceHost + path;
}

bool FeedbackWindow::LoadFeedbackTypes()
{
    HttpRequest request;
    request.url = serviceUrl(typesPath);
    // An answer that parses to no types, an error page included, takes the maintenance path below.
    const std::vector<FeedbackType> types = parseFeedbackTypes(answerText(SendHttpRequest(request)));
    for (const FeedbackType& type : types)
        types_->addItem(toQString(type.name), type.id);
    if (types_->count() == 0) {
        qCDebug(lcOnline).noquote() << "feedback: no types in the answer of" << loggableAddress(request.url);
        dialogs_.showWarning(gbk("在线反馈程序正在维护，请稍后再试！"));
        close();
        return false;
    }
    types_->setCurrentIndex(0);

    // Shown only if no later captcha has been fetched meanwhile; the window's end withdraws the job.
    const int generation = ++captchaGeneration_;
    firstCaptcha_.start(
        [source = source_](const std::shared_ptr<const CancelSwitch>& cancel) {
            return FetchCaptchaImage(source, cancel);
        },
        [this, generation](std::string jpeg) {
            // RefreshCaptcha raises the generation, so a first picture that arrives after a
            // refresh is dropped.
            if (generation == captchaGeneration_)
                setCaptchaPicture(jpeg);
        });
    return true;
}

void FeedbackWindow::setCaptchaPicture(const std::string& jpegBytes)
{
    QPixmap picture;
    // An empty result, or bytes that do not load as JPEG, clears the label instead of leaving the
    // old picture.
    if (!jpegBytes.empty()
        && picture.loadFromData(reinterpret_cast<const uchar*>(jpegBytes.data()), static_cast<uint>(jpegBytes.size()),
                                "JPEG"))
        captchaPicture_->setPixmap(picture);
    else
        captchaPicture_->clear();
}

void FeedbackWindow::RefreshCaptcha()
{
    // Waiting first keeps two captcha fetches from running together.
    firstCaptcha_.wait();
    // Raised before the synchronous fetch, so any completion of the first fetch still to come sees
    // a stale generation.
    ++captchaGeneration_;
    setCaptchaPicture(FetchCaptchaImage(source_));
    captcha_->clear();
    captcha_->setFocus();
}

void FeedbackWindow::SubmitFeedback()
{
    // Waits so that the first captcha fetch, which keeps the service's cookies, is over before the
    // form is sent.
    firstCaptcha_.wait();
    // The braces follow FeedbackEntry's member order: nickname, type id, type name, content, reply
    // wanted, mail, captcha.
    const FeedbackEntry entry =
        normalizedFeedback({fromQString(nickname_->text()), std::to_string(types_->currentData().toInt()),
                            fromQString(types_->currentText()), editBoxText(content_), replyWanted_->isChecked(),
                            fromQString(mail_->text()), fromQString(captcha_->text())});
    // A refusal shows its message and puts the caret in the box it names; nothing is sent.
    if (const std::optional<FeedbackRefusal> refusal = checkFeedback(entry)) {
        dialogs_.showMessage(refusal->message);
        switch (refusal->field) {
        case FeedbackField::Content:
            content_->setFocus();
            break;
        case FeedbackField::Mail:
            mail_->setFocus();
            break;
        case FeedbackField::Captcha:
            captcha_->setFocus();
            break;
        }
        return;
    }
    // Cancel in the confirmation leaves the form and the captcha as they are.
    if (!dialogs_.showBox({feedbackConfirmationText(entry), {}, BoxButtons::OkCancel, BoxIcon::Information}))
        return;

    HttpRequest request;
    request.url = serviceUrl(submitPath);
    request.method = "POST";
    request.body = feedbackSubmitBody(entry, online_.ProductNumber);
    const std::string answer = SendHttpRequest(request);
    const std::string message = submitAnswerMessage(answer);
    // Only "1" is success. For other answers the log records the answer itself when it is one of
    // the known codes, and only its size otherwise.
    if (answer != "1") {
        // The service answers 1, 0 (refused) or -1 (wrong captcha); anything else is no answer of its own.
        qCDebug(lcOnline).noquote() << "feedback not taken: answer"
                                    << (message.empty() ? QString("of %1 bytes").arg(answer.size())
                                                        : QString::fromLatin1(answer.c_str()));
    }
    if (!message.empty())
        dialogs_.showMessage(message);
    // The service takes a captcha once, whatever the outcome.
    RefreshCaptcha();
}

void FeedbackWindow::FetchReplies()
{
    firstCaptcha_.wait();
    // Spaces are removed before the emptiness check, so an address of spaces alone sends nothing.
    const std::string address = withoutSpaces(fromQString(lookupMail_->text()));
    if (address.empty()) {
        lookupMail_->setFocus();
        return;
    }
    HttpRequest request;
    request.url = serviceUrl(recordsPath);
    request.method = "POST";
    request.body = repliesRequestBody(online_.ProductNumber, address);
    // The report replaces the box's whole text; a failed request shows the not-found text.
    setEditBoxText(report_, feedbackRepliesReport(SendHttpRequest(request)));
}

void FeedbackWindow::showRepliesPage()
{
    pages_->setCurrentIndex(1);
    // The caret goes to the address box so the user can type at once.
    lookupMail_->setFocus();
}

void FeedbackWindow::showFeedbackPage()
{
    pages_->setCurrentIndex(0);
}
