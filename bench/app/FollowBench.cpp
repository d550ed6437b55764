// How quickly the main window repaints while it marks the speech being heard: the real window and
// engine speak 2048 bytes of Chinese, a player whose clock runs SPEED times real time stands in for
// the sound output, and a probe asks the text box to repaint every 16 ms and times each request to
// its paint. The same probe runs once more with the marks taken away (an edit), for comparison.
//   follow_bench [SECONDS] [SPEED]     defaults: 20 seconds of probing, speed 2
// Under Xvfb (DISPLAY set) the window is drawn by X; otherwise offscreen.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ProgramState.h"
#include "net/OutsideHosts.h"
#include "platform/Clipboard.h"
#include "platform/EditText.h"
#include "platform/SystemPaths.h"
#include "platform/TextCodec.h"
#include "platform/WavPlayer.h"
#include "speech/SpeechSynthesis.h"

#include "support/QuietDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A player whose sound plays by the clock, speed times as fast as real time.
class ClockPlayer final : public WavPlayer {
public:
    explicit ClockPlayer(double speed) : speed_(speed) {}

    void playWavImage(std::string image) override
    {
        length_ = std::chrono::microseconds((image.size() - 44) / 2 * 1000000 / 16000);
        start_ = Clock::now();
        playing_ = true;
    }
    void stopWavPlayback() override { playing_ = false; }
    void pauseWavPlayback() override {}
    void resumeWavPlayback() override {}
    std::optional<Progress> wavProgress() const override
    {
        const auto played = std::chrono::duration_cast<std::chrono::microseconds>((Clock::now() - start_) * speed_);
        if (!playing_ || played > length_)
            return std::nullopt;
        return Progress{played, false};
    }
    std::chrono::microseconds length() const { return length_; }

private:
    double speed_;
    Clock::time_point start_;
    std::chrono::microseconds length_{0};
    bool playing_ = false;
};

// The window, timing what it does when it is shown the place being heard.
class TimedWindow final : public MainWindow {
public:
    using MainWindow::MainWindow;
    void showHeardText(const HeardText& heard) override
    {
        const auto start = Clock::now();
        MainWindow::showHeardText(heard);
        markMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<double> markMs;
};

// Times each repaint request of a widget to the end of its next paint.
class RepaintProbe final : public QObject {
public:
    explicit RepaintProbe(QWidget* widget) : widget_(widget)
    {
        widget_->installEventFilter(this);
        timer_.setInterval(16);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (asked_.isValid())
                return; // the last request is still waiting: it goes on counting
            asked_.start();
            widget_->update();
        });
    }
    void start() { timer_.start(); }
    void stop()
    {
        timer_.stop();
        asked_.invalidate();
    }
    std::vector<double> latenciesMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint && asked_.isValid()) {
            widget_->removeEventFilter(this);
            QCoreApplication::sendEvent(widget_, event); // the paint itself is part of the time
            widget_->installEventFilter(this);
            latenciesMs.push_back(double(asked_.nsecsElapsed()) / 1e6);
            asked_.invalidate();
            return true;
        }
        return false;
    }

private:
    QWidget* widget_;
    QTimer timer_;
    QElapsedTimer asked_;
};

void report(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%-34s none\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double share) { return ms[std::min(ms.size() - 1, std::size_t(share * double(ms.size())))]; };
    std::printf("%-34s n=%5zu  median %6.2f ms  p99 %6.2f ms  max %6.2f ms  over 50 ms: %zu\n", what, ms.size(),
                at(0.5), at(0.99), ms.back(),
                std::size_t(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50.0; })));
}

void runFor(double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(seconds * 1000))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

std::string chineseText()
{
    const std::string paragraph =
        gbk("今天天气很好，我们一起去公园散步。春天来了，花儿都开了，小鸟在树上唱歌！"
            "人们在湖边聊天，孩子们在草地上奔跑，老人们坐在长椅上晒太阳。\r\n");
    std::string text;
    while (text.size() + paragraph.size() <= 2048)
        text += paragraph;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const double speed = argc > 2 ? std::atof(argv[2]) : 2.0;

    const std::filesystem::path programDirectory =
        std::filesystem::temp_directory_path() / ("langque-follow-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(programDirectory);
    {
        SystemPaths paths(programDirectory);
        ProgramState state;
        NoDialogs dialogs;
        NoBrowser browser;
        SystemClipboard clipboard;
        const OutsideHosts hosts = OutsideHosts::fromEnvironment();
        // Built as the program builds itself, with a window that times its marks.
        TimedWindow window(state, dialogs, browser, clipboard, hosts.makerSite);
        ClockPlayer player(speed);
        NoMedia media;
        SpeechSynthesis speech(state.speech, window, player, media, dialogs,
                               SpeechSynthesis::Options{{LANGQUE_MSC_DIR}, programDirectory, {}, nullptr});
        Program program(state, window, speech, dialogs, paths, hosts);
        program.OnMainWindowCreated();
        window.show();
        setEditBoxText(window.textBox(), chineseText());
        runFor(0.5);

        const auto start = Clock::now();
        speech.StartSynthesis();
        const double synthesisMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("platform %s; text %zu bytes; sound %.1f s, played at %.1f times real time; synthesis %.0f ms\n",
                    qPrintable(QGuiApplication::platformName()), chineseText().size(),
                    double(player.length().count()) / 1e6, speed, synthesisMs);

        RepaintProbe probe(window.textBox()->viewport());
        probe.start();
        runFor(std::min(seconds, double(player.length().count()) / 1e6 / speed));
        probe.stop();
        report("repaint while marking:", probe.latenciesMs);
        report("each change of the marks:", window.markMs);

        // The same with nothing marked: the text edited, the sound played again.
        window.textBox()->appendPlainText(QStringLiteral(" "));
        player.playWavImage(state.speech.exportAudio);
        probe.latenciesMs.clear();
        probe.start();
        runFor(std::min(seconds, double(player.length().count()) / 1e6 / speed));
        probe.stop();
        report("repaint with nothing marked:", probe.latenciesMs);
        speech.ShutDown();
    }
    std::filesystem::remove_all(programDirectory);
    return 0;
}
