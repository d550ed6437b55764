// The window follows the engine's speech: the sentence being heard is marked in the text box at
// the sound output's played time (a recording player whose time the test sets), holding and going
// on keep the place, and an edit, a stop or the end take the marks away.
#include "support/AppFixture.h"

#include <QPushButton>
#include <QTest>

#include <map>

namespace {

using namespace std::chrono_literals;

const QStringList kSentences = {QStringLiteral("今天的天气非常好。"), QStringLiteral("我们一起去公园散步吧！"),
                                QStringLiteral("你觉得这个主意怎么样？")};

class FollowSpeech : public AppTest {
protected:
    void SetUp() override
    {
        program_ = start();
        box()->setPlainText(kSentences.join(QString()));
    }

    QPlainTextEdit* box() const { return program_->window.textBox(); }
    RecordingWavPlayer& player() const { return program_->wavPlayer; }

    // Speaks the box's text and returns the sound's length.
    std::chrono::microseconds speak()
    {
        program_->speech.StartSynthesis();
        EXPECT_FALSE(program_->state.speech.exportAudio.empty());
        const auto samples = (program_->state.speech.exportAudio.size() - 44) / 2;
        return std::chrono::microseconds(samples * 1000000 / 16000);
    }

    // What is marked once the sound has played this far and the follower has looked: the
    // sentence's text, "" for none.
    QString markedAt(std::chrono::microseconds played)
    {
        player().playTo(played);
        program_->speech.follower().update();
        return marked();
    }
    QString marked() const
    {
        const auto marks = box()->extraSelections();
        return marks.isEmpty() ? QString() : marks.front().cursor.selectedText();
    }
    // Which of the sentences is marked: its number, 0 for none, -1 for anything else.
    int sentenceMarked() const
    {
        const QString text = marked();
        return text.isEmpty() ? 0 : static_cast<int>(kSentences.indexOf(text)) + (kSentences.contains(text) ? 1 : -1);
    }

    std::unique_ptr<RunningProgram> program_;
};

TEST_F(FollowSpeech, EachSentenceIsMarkedWhileItIsHeardAndNothingOnceAllIsHeard)
{
    // The user's own selection and the undo history are left alone by the marks.
    QTextCursor own(box()->document());
    own.setPosition(2);
    own.setPosition(5, QTextCursor::KeepAnchor);
    box()->setTextCursor(own);
    const int undoSteps = box()->document()->availableUndoSteps();

    const auto length = speak();
    ASSERT_GT(length, 2s);
    EXPECT_EQ(marked(), kSentences[0]) << "marked as the sound starts";
    // The follower looks by itself as the sound plays.
    player().playTo(length / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked() == kSentences[1]; }, 5000));

    // Through the whole sound: the sentences in order, each for a good part of it, then nothing.
    std::vector<int> order;
    std::map<int, std::chrono::microseconds> firstHeard;
    for (auto played = 0us; played <= length + 100ms; played += 100ms) {
        markedAt(played);
        const int sentence = sentenceMarked();
        ASSERT_GE(sentence, 0) << "marked: " << marked().toStdString();
        if (order.empty() || order.back() != sentence) {
            order.push_back(sentence);
            firstHeard[sentence] = played;
        }
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    // The second sentence starts after the first's nine characters, well before the middle.
    EXPECT_GT(firstHeard[2], length / 5);
    EXPECT_LT(firstHeard[3], length * 4 / 5);
    // Inside the sentence, a word is marked more strongly.
    markedAt(firstHeard[2]);
    const auto marks = box()->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_TRUE(kSentences[1].startsWith(marks[1].cursor.selectedText()));
    EXPECT_NE(marks[1].format.background(), marks[0].format.background());

    EXPECT_EQ(box()->textCursor().selectionStart(), 2);
    EXPECT_EQ(box()->textCursor().selectionEnd(), 5);
    EXPECT_EQ(box()->document()->availableUndoSteps(), undoSteps);
}

TEST_F(FollowSpeech, AHeldSoundKeepsItsPlaceAndGoesOnFromIt)
{
    const auto length = speak();
    const auto middle = length / 2;
    EXPECT_EQ(markedAt(middle), kSentences[1]);
    program_->speech.PauseOrResumePlayback();
    EXPECT_EQ(player().calls.back(), "pause");
    // Time passes, the sound does not.
    EXPECT_EQ(markedAt(length - 100ms), kSentences[1]);
    EXPECT_EQ(player().wavProgress()->played, middle);
    program_->speech.PauseOrResumePlayback();
    EXPECT_EQ(player().calls.back(), "resume");
    EXPECT_EQ(marked(), kSentences[1]) << "going on from where it was held";
    EXPECT_EQ(markedAt(length - 100ms), kSentences[2]);
}

TEST_F(FollowSpeech, ThePauseControlHoldsAndLetsGoOnByClickAndKey)
{
    QPushButton* pause = program_->window.pauseButton();
    program_->window.show();
    program_->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program_->window));
    EXPECT_FALSE(pause->isEnabled()) << "nothing to hold before a sound";
    EXPECT_EQ(pause->text(), QStringLiteral("暂停播放(&P)"));

    speak();
    EXPECT_TRUE(pause->isEnabled());
    player().calls.clear();
    const std::function<void()> presses[] = {
        [&] { QTest::mouseClick(pause, Qt::LeftButton); },
        [&] { QTest::keyClick(&program_->window, MainWindow::kPauseKey); },
    };
    for (const auto& press : presses) {
        press();
        EXPECT_EQ(pause->text(), QStringLiteral("继续播放(&P)"));
        press();
        EXPECT_EQ(pause->text(), QStringLiteral("暂停播放(&P)"));
    }
    EXPECT_EQ(player().calls, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));
    // The caption's accelerator (pressed under X in the end-to-end check).
    EXPECT_EQ(pause->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));

    // A held sound that is stopped is gone: nothing to hold or go on with.
    presses[0]();
    QTest::mouseClick(program_->window.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_EQ(pause->text(), QStringLiteral("暂停播放(&P)"));
    // The end of the sound, likewise.
    speak();
    EXPECT_TRUE(pause->isEnabled());
    player().progress.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pause->isEnabled(); }, 5000));
}

TEST_F(FollowSpeech, AnEditAStopOrAnotherTextTakeTheMarksAway)
{
    auto length = speak();
    EXPECT_EQ(markedAt(length / 2), kSentences[1]);
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box(), QStringLiteral("x"));
    EXPECT_EQ(marked(), QString());
    EXPECT_EQ(markedAt(length - 100ms), QString()) << "the sound plays on, the edited text is not marked";

    length = speak();
    EXPECT_EQ(marked(), kSentences[0]);
    QTest::mouseClick(program_->window.stopButton(), Qt::LeftButton);
    EXPECT_EQ(marked(), QString());
    EXPECT_FALSE(player().wavProgress());
    EXPECT_EQ(markedAt(length / 2), QString());
}

} // namespace
