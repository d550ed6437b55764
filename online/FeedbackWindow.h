#pragma once

#include "net/BackgroundJob.h"
#include "online/CaptchaImage.h"

#include <QDialog>

#include <memory>
#include <string>

class CancelSwitch;
class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
struct OnlineState;

// The feedback window: sends a message with a captcha to the maker's service and shows the maker's
// replies. Every request but the first captcha blocks the window until it returns, one at a time.
class FeedbackWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 286;
    static constexpr int kClientHeight = 357;

    // source.serviceHost is the maker's service; its captcha files go to source.temporaryDirectory.
    FeedbackWindow(const OnlineState& online, Dialogs& dialogs, CaptchaSource source, QWidget* parent = nullptr);
    ~FeedbackWindow() override;

    // Creates the window, loads it and runs it modally; it is gone when this returns.
    static void open(const OnlineState& online, Dialogs& dialogs, const CaptchaSource& source, QWidget* parent);

    // What creation runs: fills the type list and starts the first captcha on a worker thread. False
    // (after the maintenance message, with the window closed) when the service gave no types.
    bool LoadFeedbackTypes();
    void SubmitFeedback();
    void RefreshCaptcha();
    void FetchReplies();

    // Turns to the replies page or back; the pages have no tabs of their own to press.
    void showRepliesPage();
    void showFeedbackPage();

private:
    void buildLayout();
    void setCaptchaPicture(const std::string& jpegBytes);
    std::string serviceUrl(const char* path) const;

    const OnlineState& online_;
    Dialogs& dialogs_;
    CaptchaSource source_;
    // The first captcha, fetched in the background as the window opens; it ends before another request
    // of the window starts (they share the service's cookies).
    ResultJob<std::string> firstCaptcha_;
    // Counts captcha fetches on the window's thread; the first captcha is shown only if no later one
    // has been fetched meanwhile.
    int captchaGeneration_ = 0;

    QTabWidget* pages_ = nullptr;
    QLineEdit* nickname_ = nullptr;
    QComboBox* types_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QLineEdit* mail_ = nullptr;
    QCheckBox* replyWanted_ = nullptr;
    QLabel* captchaPicture_ = nullptr;
    QLineEdit* captcha_ = nullptr;
    QPushButton* submitButton_ = nullptr;
    QPushButton* toRepliesButton_ = nullptr;
    QLineEdit* lookupMail_ = nullptr;
    QPushButton* fetchButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
};
