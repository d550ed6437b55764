/*
 * Exercises FeedbackWindow against a local HTTP service that records every request.
 * LoadFeedbackTypes fills the type list, or shows the maintenance message and closes. The captcha
 * picture loads in a worker and is replaced on a click and after each submit. SubmitFeedback
 * checks the form, asks for confirmation and posts a percent-encoded body with the captcha's
 * session cookie, while FetchReplies fills the second page. FakeDialogs records each message and
 * answers questions from questionAnswers, and CaptchaSource gives the window the service host, a
 * temporary folder and an optional name generator.
 */
#include "online/FeedbackWindow.h"

#include "net/CookieStore.h"
#include "net/HttpRequest.h"
#include "online/ControlNames.h"
#include "online/OnlineState.h"
#include "support/FakeDialogs.h"
#include "support/ScopedEnvironment.h"
#include "support/ServiceStandIn.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// Every request the window makes must carry this exact User-Agent.
constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// The messages are compared with the window's text verbatim, byte for byte.
constexpr const char* kMaintenance = "在线反馈程序正在维护，请稍后再试！";
constexpr const char* kNotFound = "未获取到你的反馈内容，请确认填写正确或提交过反馈！";

// A host:port where nothing listens.
std::string refusingHost()
{
    // Starts a service only to learn a free port. The service closes at the end of the block, so
    // nothing listens at the returned address.
    int port = 0;
    {
        ServiceStandIn gone;
        port = gone.port();
    }
    return "127.0.0.1:" + std::to_string(port);
}

// Lists the file names that start with imgcode_, the prefix the window gives its captcha files.
// Most tests expect none to be left once a picture is shown.
std::vector<std::string> imgcodeFiles(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().rfind("imgcode_", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

class FeedbackWindowTest : public ::testing::Test {
protected:
    FeedbackWindowTest()
    {
        ProcessCookieStore::instance().clear();
        // The product number goes out as soft=10 in both the submit body and the replies lookup.
        online.ProductNumber = 10;
        answers.types = "1:建议;2:问题";
        // The default answers give two types and a 60x20 BMP captcha.
        answers.captcha = bmpImage(60, 20);
        service.setAnswers(answers);
    }
    ~FeedbackWindowTest() override
    {
        // The streamed message is evaluated only when the expectation fails, so front() is reached
        // only when the list of unexpected requests has an entry.
        window.reset();
        EXPECT_TRUE(service.unexpected().empty())
            << service.unexpected().front().method << " " << service.unexpected().front().target;
    }

    CaptchaSource source(const std::string& host = {})
    {
        // An empty host means the running service. An empty names function lets the window choose
        // random file names.
        return {host.empty() ? service.host() : host, temp.path(), names};
    }

    // The window as creation leaves it, shown and active, with its first captcha in place.
    FeedbackWindow& openWindow()
    {
        // Only LoadFeedbackTypes fetches the types and starts the first captcha, so openWindow
        // calls it and then waits up to ten seconds for the picture.
        window = std::make_unique<FeedbackWindow>(online, dialogs, source());
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(window->LoadFeedbackTypes());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !picture()->pixmap().isNull(); }, 10000));
        return *window;
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        // Looks up a control by its object name. A missing control fails the test but still
        // returns nullptr to the caller.
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLabel* picture() const { return control<QLabel>(FeedbackControls::captchaPicture); }
    // Gives the focused widget's object name, or empty text when no widget has focus.
    QString focused() const
    {
        QWidget* widget = QApplication::focusWidget();
        return widget == nullptr ? QString() : widget->objectName();
    }
    int captchaFetches() { return static_cast<int>(service.receivedAt(ServiceStandIn::captchaPath).size()); }

    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const FakeDialogs::Message& message : dialogs.messages)
            texts.push_back(message.text);
        return texts;
    }

    ServiceStandIn service;
    ServiceStandIn::Answers answers;
    TempDir temp;
    OnlineState online;
    FakeDialogs dialogs;
    std::function<std::string()> names; // empty: random names
    std::unique_ptr<FeedbackWindow> window;
};

// --- the type list ---------------------------------------------------------------------------

TEST_F(FeedbackWindowTest, TypesFillTheListFirstSelectedAndACaptchaLoads)
{
    // The bare entry x is dropped, so two items remain, each carrying its id as item data. The
    // service sees exactly two GETs, first the types and then the captcha.
    answers.types = "1:建议;2:问题;x";
    service.setAnswers(answers);
    openWindow();
    auto* types = control<QComboBox>(FeedbackControls::type);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QStringLiteral("建议"));
    EXPECT_EQ(types->itemData(0).toInt(), 1);
    EXPECT_EQ(types->itemText(1), QStringLiteral("问题"));
    EXPECT_EQ(types->itemData(1).toInt(), 2);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(picture()->pixmap().size(), QSize(60, 20));

    const auto requests = service.received();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, ServiceStandIn::typesPath);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, ServiceStandIn::captchaPath);
    for (const auto& request : requests)
        EXPECT_EQ(request.userAgent, kUserAgent);
}

TEST_F(FeedbackWindowTest, NoTypesMeansMaintenanceAndTheWindowCloses)
{
    struct Row {
        const char* name;
        std::string types;
        bool refused;
    };
    // Three answers that parse to no types and one refused connection all lead to one maintenance
    // message with only OK and no caption. The window is hidden and no captcha is fetched.
    const std::vector<Row> rows{{"empty answer", "", false},
                                {"error page", "<html><body>1:建议</body></html>", false},
                                {"no entry with a colon", "x;y", false},
                                {"connection refused", "1:建议", true}};
    // Taken once before the loop, so every refused row uses the same address.
    const std::string refused = refusingHost();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        answers.types = row.types;
        service.setAnswers(answers);
        dialogs.messages.clear();
        window = std::make_unique<FeedbackWindow>(online, dialogs, source(row.refused ? refused : ""));
        window->show();
        EXPECT_FALSE(window->LoadFeedbackTypes());
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kMaintenance);
        EXPECT_EQ(dialogs.messages[0].caption, "");
        EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::Ok);
        window.reset();
    }
    EXPECT_EQ(captchaFetches(), 0);
}

// --- submitting ------------------------------------------------------------------------------

struct SubmitRow {
    const char* name;
    const char* nickname;
    const char* content;
    bool tick;
    const char* mail;
    const char* captcha;
    const char* refusal; // empty: sent
    const char* focus;   // where a refusal puts the focus
    const char* body;    // what the service receives when sent
};

TEST_F(FeedbackWindowTest, SubmitChecksTheFormThenSendsTheExactBody)
{
    // Refusal rows each break one check: content under five characters after trimming, a ticked
    // box with a blank or a four-character address, or a blank captcha. Each refusal puts the
    // focus on the box at fault. Sent rows show the body: a blank nickname and an unticked box
    // each send a fixed word whatever the box holds, fields are trimmed, a newline becomes CRLF
    // and '_' is escaped as %5F.
    const std::vector<SubmitRow> rows{
        {"four Chinese characters", "小明", "反馈内容", false, "", "ab12", "反馈内容请至少填写5个字！",
         FeedbackControls::content, ""},
        {"blanks do not count", "小明", "   反馈内容   ", false, "", "ab12", "反馈内容请至少填写5个字！",
         FeedbackControls::content, ""},
        {"ticked with no address", "小明", "abcdefghij", true, "  ", "ab12", "请先填写邮箱内容，或取消接受反馈！",
         FeedbackControls::email, ""},
        {"ticked with four digits", "小明", "abcdefghij", true, "1234", "ab12", "请至少填写5位反馈的邮箱/QQ！",
         FeedbackControls::email, ""},
        {"no captcha", "小明", "abcdefghij", false, "", " ", "请先填写验证码内容，点击左侧显示！",
         FeedbackControls::captcha, ""},
        {"five Chinese characters", "小明", "五个中文字", false, "", "ab12", "", "",
         "name=%E5%B0%8F%E6%98%8E&mail=%E6%97%A0&type=1&content=%E4%BA%94%E4%B8%AA%E4%B8%AD%E6%96%87%E5%AD%97"
         "&verify=ab12&soft=10"},
        {"ten letters, empty nickname", "  ", "abcdefghij", false, "", "ab12", "", "",
         "name=%E5%8C%BF%E5%90%8D&mail=%E6%97%A0&type=1&content=abcdefghij&verify=ab12&soft=10"},
        {"unticked sends none whatever the box holds", "a b", "abcdefghij", false, "12345@qq.com", "ab12", "", "",
         "name=a%20b&mail=%E6%97%A0&type=1&content=abcdefghij&verify=ab12&soft=10"},
        {"ticked sends the trimmed address", "小明", " line one\nline_2 ", true, " 12345@qq.com ", " x9Y ", "", "",
         "name=%E5%B0%8F%E6%98%8E&mail=12345%40qq.com&type=1&content=line%20one%0D%0Aline%5F2&verify=x9Y&soft=10"},
    };
    openWindow();
    for (const SubmitRow& row : rows) {
        SCOPED_TRACE(row.name);
        control<QLineEdit>(FeedbackControls::nickname)->setText(QString::fromUtf8(row.nickname));
        control<QPlainTextEdit>(FeedbackControls::content)->setPlainText(QString::fromUtf8(row.content));
        // Clicks only when the tick differs from the row, because each click toggles it and the
        // state carries over from the row before.
        if (control<QCheckBox>(FeedbackControls::replyWanted)->isChecked() != row.tick)
            QTest::mouseClick(control<QCheckBox>(FeedbackControls::replyWanted), Qt::LeftButton);
        control<QLineEdit>(FeedbackControls::email)->setText(QString::fromUtf8(row.mail));
        control<QLineEdit>(FeedbackControls::captcha)->setText(QString::fromUtf8(row.captcha));
        dialogs.messages.clear();
        // Answers the confirmation question with yes.
        dialogs.questionAnswers = {true};
        // Counts are taken before the click, because the window and the service keep their
        // requests across rows.
        const size_t submitsBefore = service.receivedAt(ServiceStandIn::submitPath).size();
        const int captchasBefore = captchaFetches();

        QTest::mouseClick(control<QPushButton>(FeedbackControls::submitButton), Qt::LeftButton);

        const auto submits = service.receivedAt(ServiceStandIn::submitPath);
        if (*row.refusal != '\0') {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, row.refusal);
            EXPECT_EQ(focused(), QString::fromUtf8(row.focus));
            EXPECT_EQ(submits.size(), submitsBefore);
            EXPECT_EQ(captchaFetches(), captchasBefore);
            continue;
        }
        ASSERT_EQ(submits.size(), submitsBefore + 1);
        EXPECT_EQ(submits.back().method, "POST");
        EXPECT_EQ(submits.back().body, row.body);
        EXPECT_EQ(submits.back().contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(submits.back().userAgent, kUserAgent);
        // Success shows two messages, the OK/Cancel confirmation with the information icon and
        // then the success text, and a new captcha is fetched.
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::OkCancel);
        EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Information);
        EXPECT_EQ(dialogs.messages[1].text, "提交成功，感谢反馈，可于24小时后查看回复！");
        EXPECT_EQ(captchaFetches(), captchasBefore + 1);
    }
}

TEST_F(FeedbackWindowTest, ConfirmationShowsTheEntryAndCancelSendsNothing)
{
    openWindow();
    // Index 1 picks the second type. In the confirmation a blank nickname shows as the default
    // name, and the blanks around the content are trimmed.
    control<QComboBox>(FeedbackControls::type)->setCurrentIndex(1);
    control<QPlainTextEdit>(FeedbackControls::content)->setPlainText(QStringLiteral("  声音可以再大一点  "));
    control<QLineEdit>(FeedbackControls::captcha)->setText(QStringLiteral("ab12"));
    // Cancel posts nothing, fetches no new captcha and keeps the typed code.
    dialogs.questionAnswers = {false};
    const int captchasBefore = captchaFetches();
    window->SubmitFeedback();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "请确认以下反馈信息：\r\n\r\n【昵称】：匿名\r\n【类型】：问题\r\n"
              "【内容】：声音可以再大一点\r\n【邮箱/QQ】：无\r\n\r\n确定要反馈吗？");
    EXPECT_EQ(dialogs.messages[0].buttons, BoxButtons::OkCancel);
    EXPECT_TRUE(service.receivedAt(ServiceStandIn::submitPath).empty());
    EXPECT_EQ(captchaFetches(), captchasBefore);
    EXPECT_EQ(control<QLineEdit>(FeedbackControls::captcha)->text(), QStringLiteral("ab12"));
}

TEST_F(FeedbackWindowTest, EveryAnswerConsumesTheCaptchaAndOnlyKnownAnswersSpeak)
{
    // Only the answers 1, -1 and 0 show a message after the confirmation. Every answer, including
    // one the window does not know, still brings a new captcha.
    const std::vector<std::pair<std::string, std::string>> rows{{"1", "提交成功，感谢反馈，可于24小时后查看回复！"},
                                                                {"-1", "验证码错误，请重新输入！"},
                                                                {"0", "反馈失败，请稍后重试！"},
                                                                {"2", ""},
                                                                {"", ""}};
    openWindow();
    control<QPlainTextEdit>(FeedbackControls::content)->setPlainText(QStringLiteral("abcdefghij"));
    for (const auto& [answer, message] : rows) {
        SCOPED_TRACE("answer '" + answer + "'");
        answers.submit = answer;
        service.setAnswers(answers);
        control<QLineEdit>(FeedbackControls::captcha)->setText(QStringLiteral("ab12"));
        dialogs.messages.clear();
        dialogs.questionAnswers = {true};
        // The cookie of the captcha now shown. The submit must carry it, and the next captcha must
        // come with a different one.
        const std::string cookie = service.lastCaptchaCookie();
        const int captchasBefore = captchaFetches();

        window->SubmitFeedback();

        // The submit carries the session of the captcha the user read.
        ASSERT_FALSE(service.receivedAt(ServiceStandIn::submitPath).empty());
        EXPECT_EQ(service.receivedAt(ServiceStandIn::submitPath).back().cookie, cookie);
        const std::vector<std::string> expected =
            message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message};
        const std::vector<std::string> shown = messageTexts();
        // Skips the first message, the confirmation, before comparing.
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), expected);
        // A new captcha, its code cleared and focused, the rest of the form kept.
        EXPECT_EQ(captchaFetches(), captchasBefore + 1);
        EXPECT_NE(service.lastCaptchaCookie(), cookie);
        EXPECT_TRUE(control<QLineEdit>(FeedbackControls::captcha)->text().isEmpty());
        EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::captcha));
        EXPECT_EQ(control<QPlainTextEdit>(FeedbackControls::content)->toPlainText(), QStringLiteral("abcdefghij"));
    }
}

TEST_F(FeedbackWindowTest, TheReplyBoxFollowsTheTick)
{
    openWindow();
    auto* tick = control<QCheckBox>(FeedbackControls::replyWanted);
    auto* mail = control<QLineEdit>(FeedbackControls::email);
    EXPECT_FALSE(tick->isChecked());
    EXPECT_FALSE(mail->isEnabled());
    // Ticking enables the address box and moves the focus into it; unticking disables it again.
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_TRUE(mail->isEnabled());
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::email));
    QTest::mouseClick(tick, Qt::LeftButton);
    EXPECT_FALSE(mail->isEnabled());
}

// --- the captcha -----------------------------------------------------------------------------

TEST_F(FeedbackWindowTest, CaptchaShownAtItsSizeTheFilesGoneAndANonImageLeavesItEmpty)
{
    answers.captcha = bmpImage(83, 31);
    service.setAnswers(answers);
    openWindow();
    EXPECT_EQ(picture()->pixmap().size(), QSize(83, 31));
    EXPECT_TRUE(imgcodeFiles(temp.path()).empty());

    // A good 10x10 picture comes before each bad body, so a null pixmap afterwards shows that a
    // failed fetch clears the old picture. captchaType stays text/html from the first pass on, yet
    // the next good BMP still shows, so the picture is judged by its bytes rather than by its
    // declared type.
    const std::vector<std::pair<std::string, std::string>> bad{
        {"text", "<html>no picture</html>"}, {"truncated BMP", bmpImage(83, 31).substr(0, 20)}, {"empty", ""}};
    for (const auto& [name, body] : bad) {
        SCOPED_TRACE(name);
        answers.captcha = bmpImage(10, 10);
        service.setAnswers(answers);
        QTest::mouseClick(picture(), Qt::LeftButton);
        EXPECT_EQ(picture()->pixmap().size(), QSize(10, 10));
        answers.captcha = body;
        answers.captchaType = "text/html";
        service.setAnswers(answers);
        control<QLineEdit>(FeedbackControls::captcha)->setText(QStringLiteral("old"));
        QTest::mouseClick(picture(), Qt::LeftButton);
        EXPECT_TRUE(picture()->pixmap().isNull());
        EXPECT_TRUE(control<QLineEdit>(FeedbackControls::captcha)->text().isEmpty());
        EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::captcha));
        EXPECT_TRUE(imgcodeFiles(temp.path()).empty());
    }
}

TEST_F(FeedbackWindowTest, APlantedLinkAtTheFileNameIsNeverWrittenThrough)
{
    TempDir elsewhere;
    const std::filesystem::path victim = elsewhere.file("victim");
    TempDir::write(victim, "keep me");
    const std::filesystem::path dangling = elsewhere.file("never-made");
    // The first three names the generator hands out each meet an existing file: a link to a real
    // file, a link to a path that does not exist and a plain file. The window has to pass over all
    // three before it shows the picture.
    std::filesystem::create_symlink(victim, temp.file("imgcode_LINKED.bmp"));
    std::filesystem::create_symlink(dangling, temp.file("imgcode_JPGLNK.jpg"));
    TempDir::write(temp.file("imgcode_TAKEN1.bmp"), "someone's file");

    auto queue = std::make_shared<std::deque<std::string>>(std::deque<std::string>{"LINKED", "JPGLNK", "TAKEN1"});
    auto mutex = std::make_shared<std::mutex>();
    // Hands out the planted names first, then FRESH1 on every later call; the lock serialises
    // calls on the shared queue.
    names = [queue, mutex] {
        std::lock_guard lock(*mutex);
        if (queue->empty())
            return std::string("FRESH1");
        std::string name = queue->front();
        queue->pop_front();
        return name;
    };
    openWindow();

    EXPECT_EQ(picture()->pixmap().size(), QSize(60, 20));
    // Afterwards the link target keeps its text, the dangling target was never created, both links
    // are still links, the plain file keeps its text, and only the three planted files remain, so
    // the captcha file written under FRESH1 is gone.
    EXPECT_EQ(TempDir::read(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(dangling));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.file("imgcode_LINKED.bmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.file("imgcode_JPGLNK.jpg")));
    EXPECT_EQ(TempDir::read(temp.file("imgcode_TAKEN1.bmp")), "someone's file");
    std::vector<std::string> left = imgcodeFiles(temp.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"imgcode_JPGLNK.jpg", "imgcode_LINKED.bmp", "imgcode_TAKEN1.bmp"}));
}

TEST_F(FeedbackWindowTest, TheFirstCaptchaArrivesFromItsWorkerUnlessANewerOneCameFirst)
{
    // Closed while the first captcha is still on its way: the worker ends, nothing is left behind.
    answers.captchaDelayMs = 300;
    service.setAnswers(answers);
    window = std::make_unique<FeedbackWindow>(online, dialogs, source());
    ASSERT_TRUE(window->LoadFeedbackTypes());
    // Destroying the window while the 300 ms reply is pending must let every worker end within two
    // seconds and leave no captcha file.
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return HttpEngine::runningWorkers() == 0; }, 2000));
    EXPECT_TRUE(imgcodeFiles(temp.path()).empty());
    const int fetchesBefore = captchaFetches();

    // A click while the first is on its way: the click's captcha stays, the one the service last gave.
    window = std::make_unique<FeedbackWindow>(online, dialogs, source());
    window->show();
    ASSERT_TRUE(window->LoadFeedbackTypes());
    // Waits until the first captcha request has reached the service, so the refresh below starts
    // while that fetch is still waiting for its delayed reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captchaFetches() == fetchesBefore + 1; }, 5000));
    EXPECT_TRUE(picture()->pixmap().isNull());
    answers.captcha = bmpImage(30, 30);
    answers.captchaDelayMs = 0;
    service.setAnswers(answers);
    // The refresh answers at once with a 30x30 picture, and that picture is the one shown. The
    // submit must then carry the cookie the service gave last.
    window->RefreshCaptcha();
    QTest::qWait(100);
    EXPECT_EQ(picture()->pixmap().size(), QSize(30, 30));

    control<QPlainTextEdit>(FeedbackControls::content)->setPlainText(QStringLiteral("abcdefghij"));
    control<QLineEdit>(FeedbackControls::captcha)->setText(QStringLiteral("ab12"));
    dialogs.questionAnswers = {true};
    const std::string cookie = service.lastCaptchaCookie();
    window->SubmitFeedback();
    ASSERT_EQ(service.receivedAt(ServiceStandIn::submitPath).size(), 1u);
    EXPECT_EQ(service.receivedAt(ServiceStandIn::submitPath)[0].cookie, cookie);
}

TEST_F(FeedbackWindowTest, ClosingWhileTheServiceHoldsTheFirstCaptchaIsPromptAndDropsTheFetch)
{
    // The service holds the captcha request open, so the first fetch does not finish on its own.
    answers.holdCaptcha = true;
    service.setAnswers(answers);
    const int workersBefore = HttpEngine::runningWorkers();
    window = std::make_unique<FeedbackWindow>(online, dialogs, source());
    window->show();
    ASSERT_TRUE(window->LoadFeedbackTypes());
    ASSERT_TRUE(QTest::qWaitFor([this] { return captchaFetches() == 1; }, 5000));
    QTest::qWait(100);

    // As the user closes it: the dialog's loop ends and the window goes.
    std::chrono::steady_clock::time_point pressed;
    // A zero-delay timer sends Escape from inside exec()'s event loop and takes the time just
    // before the key.
    QTimer::singleShot(0, window.get(), [this, &pressed] {
        pressed = std::chrono::steady_clock::now();
        QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    window->exec();
    window.reset();
    const auto took = std::chrono::steady_clock::now() - pressed;
    // Closing must not wait for the held transfer: less than half a second may pass from the key
    // to the window being gone.
    EXPECT_LT(took, std::chrono::milliseconds(500));

    // The transfer itself stopped: the service sees its client go, and nothing came of it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return service.droppedCaptchas() == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([workersBefore] { return HttpEngine::runningWorkers() == workersBefore; }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(imgcodeFiles(temp.path()).empty());
    // Still one fetch, so closing started no further captcha request.
    EXPECT_EQ(captchaFetches(), 1);
}

// --- the replies -----------------------------------------------------------------------------

class TimeZone {
public:
    // Sets TZ for the object's lifetime and calls tzset so the C library reads it again; the
    // destructor restores the old value and calls tzset once more.
    explicit TimeZone(const char* zone) : variable_("TZ", zone) { ::tzset(); }
    ~TimeZone()
    {
        variable_.restore();
        ::tzset();
    }

private:
    ScopedEnvironment variable_;
};

TEST_F(FeedbackWindowTest, RepliesFillTheReportInChinaTimeWhateverTheZone)
{
    // With New York as the local zone, a reply time shown at UTC+8 differs from one shown in local
    // time.
    TimeZone zone("America/New_York");
    answers.records =
        R"({"code":1,"data":[{"name":"\u5f20\u4e09","content":"&#x58f0;&#x97f3;&#x592a;&#x5c0f;","mail":"12345@qq.com",)"
        R"("typeName":"建议","status":"1","time":"2017-07-13 09:00:00","reply":"已调大","reply_time":"1500000000"},)"
        R"({"name":"李四","content":"能否加一种声音","mail":"12345@qq.com","typeName":"\u95ee\u9898","status":"0",)"
        R"("time":"2017-07-15 12:30:00","reply":"","reply_time":"0"}]})";
    service.setAnswers(answers);
    openWindow();
    QTest::mouseClick(control<QPushButton>(FeedbackControls::toRepliesButton), Qt::LeftButton);
    EXPECT_EQ(control<QTabWidget>("选择夹1")->currentIndex(), 1);
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::repliesEmail));
    // The blanks in the typed address are all dropped, the inner one too, so the search value is
    // 12345 followed by the encoded '@' and the rest of the address.
    QTest::keyClicks(control<QLineEdit>(FeedbackControls::repliesEmail), " 123 45@qq.com ");
    QTest::mouseClick(control<QPushButton>(FeedbackControls::queryButton), Qt::LeftButton);

    const auto lookups = service.receivedAt(ServiceStandIn::recordsPath);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].method, "POST");
    EXPECT_EQ(lookups[0].body, "soft=10&search=12345%40qq.com");
    // In the widget each record's lines end in a plain newline, and a blank line follows each
    // record.
    EXPECT_EQ(control<QPlainTextEdit>(FeedbackControls::replies)->toPlainText(),
              QStringLiteral(
                  "【昵称】：张三\n【类型】：建议\n【内容】：声音太小\n【邮箱/QQ】：12345@qq.com\n"
                  "【反馈时间】：2017-07-13 09:00:00\n【回复状态】：已答复\n【回复时间】：2017-07-14 10:40:00\n"
                  "【回复内容】：已调大\n\n"
                  "【昵称】：李四\n【类型】：问题\n【内容】：能否加一种声音\n【邮箱/QQ】：12345@qq.com\n"
                  "【反馈时间】：2017-07-15 12:30:00\n【回复状态】：未答复，请于反馈24小时后等待管理员回复！\n\n"));
    QTest::mouseClick(control<QPushButton>(FeedbackControls::backButton), Qt::LeftButton);
    EXPECT_EQ(control<QTabWidget>("选择夹1")->currentIndex(), 0);
    // Only the program turns the pages: a click on the other tab does nothing.
    QTabBar* tabs = control<QTabWidget>("选择夹1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(control<QTabWidget>("选择夹1")->currentIndex(), 0);
}

TEST_F(FeedbackWindowTest, RepliesNotFoundForAnAnswerWithoutDataOrNoAnswer)
{
    openWindow();
    window->showRepliesPage();
    auto* report = control<QPlainTextEdit>(FeedbackControls::replies);
    auto* address = control<QLineEdit>(FeedbackControls::repliesEmail);

    // Blank: nothing asked, the focus back in the box.
    address->setText(QStringLiteral("   "));
    window->FetchReplies();
    EXPECT_TRUE(service.receivedAt(ServiceStandIn::recordsPath).empty());
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::repliesEmail));

    address->setText(QStringLiteral("12345"));
    // A code-0 answer, an empty data list and an empty body each replace the old text with the
    // not-found message.
    const std::vector<std::string> noData{R"({"code":0,"msg":"none"})", R"({"code":1,"data":[]})", ""};
    for (const std::string& body : noData) {
        SCOPED_TRACE(body);
        report->setPlainText(QStringLiteral("old"));
        answers.records = body;
        service.setAnswers(answers);
        window->FetchReplies();
        EXPECT_EQ(report->toPlainText(), QString::fromUtf8(kNotFound));
    }

    window.reset();
    // A refused connection gives the same not-found text as an answer without data.
    window = std::make_unique<FeedbackWindow>(online, dialogs, source(refusingHost()));
    window->showRepliesPage();
    control<QLineEdit>(FeedbackControls::repliesEmail)->setText(QStringLiteral("12345"));
    window->FetchReplies();
    EXPECT_EQ(control<QPlainTextEdit>(FeedbackControls::replies)->toPlainText(), QString::fromUtf8(kNotFound));
}

// --- the keyboard ----------------------------------------------------------------------------

TEST_F(FeedbackWindowTest, EveryBoxIsNamedByItsLabelWhoseCaptionShowsWhole)
{
    openWindow();
    // For each caption the loop keeps the last label with exactly that text. That label must name
    // the box as its buddy, and its text must fit inside its contents rectangle.
    const std::pair<const char*, const char*> rows[] = {
        {"昵称：", FeedbackControls::nickname},
        {"类型：", FeedbackControls::type},
        {"内容：", FeedbackControls::content},
        {"邮箱/QQ：", FeedbackControls::email},
        {"您填写的邮箱/QQ：", FeedbackControls::repliesEmail},
        {"给您的回复：", FeedbackControls::replies},
    };
    for (const auto& [caption, box] : rows) {
        SCOPED_TRACE(caption);
        const QLabel* named = nullptr;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(caption))
                named = label;
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->buddy(), control<QWidget>(box));
        EXPECT_LE(named->fontMetrics().boundingRect(named->text()).right(), named->contentsRect().right());
    }
}

TEST_F(FeedbackWindowTest, KeyboardWalksEachPageAndEnterSubmitsOrFetches)
{
    openWindow();
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::nickname));
    QStringList walked;
    // Seven Tabs from the nickname go once round the first page and come back. The address box is
    // left out of the walk while it is disabled.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focused();
    }
    EXPECT_EQ(walked,
              (QStringList{FeedbackControls::type, FeedbackControls::content, FeedbackControls::replyWanted,
                           FeedbackControls::captcha, FeedbackControls::submitButton, FeedbackControls::toRepliesButton,
                           FeedbackControls::nickname}));

    // Tab is never typed into the message; with the tick the address box joins the walk.
    control<QPlainTextEdit>(FeedbackControls::content)->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "abcdefghij");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Tab in the content box moves the focus on instead of typing, so the text keeps only the
    // space. The next Space ticks the box, which moves the focus to the address, and Tab from the
    // address lands back on the tick.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(control<QPlainTextEdit>(FeedbackControls::content)->toPlainText(), QStringLiteral("abcdefghij "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(control<QCheckBox>(FeedbackControls::replyWanted)->isChecked());
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::email));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::replyWanted));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(control<QCheckBox>(FeedbackControls::replyWanted)->isChecked());

    // Enter elsewhere does nothing; Enter in the captcha box submits.
    QTest::keyClick(control<QLineEdit>(FeedbackControls::nickname), Qt::Key_Return);
    // Return in the nickname box shows no message and submits nothing.
    EXPECT_TRUE(dialogs.messages.empty());
    control<QLineEdit>(FeedbackControls::captcha)->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "ab12");
    dialogs.questionAnswers = {true};
    // Return in the captcha box submits the form with the default nickname and address, and the
    // window stays open afterwards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(service.receivedAt(ServiceStandIn::submitPath).size(), 1u);
    EXPECT_EQ(service.receivedAt(ServiceStandIn::submitPath)[0].body,
              "name=%E5%8C%BF%E5%90%8D&mail=%E6%97%A0&type=1&content=abcdefghij&verify=ab12&soft=10");
    EXPECT_TRUE(window->isVisible());

    // The second page: its own walk, and Enter in the address box fetches.
    QTest::keyClick(control<QPushButton>(FeedbackControls::toRepliesButton), Qt::Key_Space);
    // Space on the button turns to the replies page and puts the focus in its address box.
    EXPECT_EQ(focused(), QString::fromUtf8(FeedbackControls::repliesEmail));
    walked.clear();
    // Four Tabs go once round the second page and end back in the address box.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focused();
    }
    EXPECT_EQ(walked,
              (QStringList{FeedbackControls::queryButton, FeedbackControls::backButton, FeedbackControls::replies,
                           FeedbackControls::repliesEmail}));
    // Return in the address box sends one records lookup.
    QTest::keyClicks(QApplication::focusWidget(), "12345");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(service.receivedAt(ServiceStandIn::recordsPath).size(), 1u);
    // Ctrl+Tab does not turn the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(control<QTabWidget>("选择夹1")->currentIndex(), 1);
}

} // namespace
