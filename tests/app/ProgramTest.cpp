/*
 * Runs the whole program with the real engine library: the connection status at start-up,
 * synthesis of a short text into a WAV image, stopping playback, export through a queued
 * file-dialog answer, settings saved on close, and a second start that reads them back. The second
 * test places a lexicon beside the settings before start and checks that it changes how the engine
 * reads a word.
 */
#include "support/AppFixture.h"

#include "app/ControlNames.h"
#include "app/StatusBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// The whole program from start to close, with the real engine library.
class ProgramTest : public AppTest {};

TEST_F(ProgramTest, StartsTheEngineSpeaksAndSavesOnClose)
{
    auto app = start();
    auto* bar = app->control<StatusBar>(ControlNames::statusBar);
    EXPECT_EQ(bar->pane(1)->text(), QStringLiteral("已成功连接服务器"));
    EXPECT_EQ(app->state.SoftwareId, 32);
    EXPECT_EQ(app->state.LocalVersion, "2.1");

    app->window.textBox()->setPlainText(QStringLiteral("你好，世界"));
    QTest::mouseClick(app->window.startButton(), Qt::LeftButton);
    EXPECT_EQ(bar->pane(1)->text(), QStringLiteral("语音已合成"));
    EXPECT_TRUE(app->window.startButton()->isEnabled());
    EXPECT_EQ(app->window.startButton()->text(), QStringLiteral("开始合成"));
    // A WAV image is a 44-byte header followed by samples. More than 16000 further bytes means
    // real audio came back, and the image must begin with "RIFF".
    ASSERT_GT(app->state.speech.exportAudio.size(), 44u + 16000u);
    EXPECT_EQ(app->state.speech.exportAudio.substr(0, 4), "RIFF");
    // The player must have been handed exactly the image that is exported.
    EXPECT_EQ(app->wavPlayer.lastImage, app->state.speech.exportAudio);
    EXPECT_FALSE(app->state.speech.currentSessionId.empty());

    QTest::mouseClick(app->window.stopButton(), Qt::LeftButton);
    EXPECT_EQ(app->wavPlayer.calls.back(), "stop");

    const auto saved = runDir.file("合成语音.wav");
    // The queued answer is what the save dialog returns, so the save goes to that path without
    // user input.
    app->dialogs.fileAnswers.push_back(saved);
    QTest::mouseClick(app->window.saveButton(), Qt::LeftButton);
    EXPECT_EQ(TempDir::read(saved), app->state.speech.exportAudio);
    ASSERT_FALSE(app->dialogs.messages.empty());
    EXPECT_EQ(app->dialogs.messages.back().text, "导出成功:" + saved.string());

    app->close();
    // Closing writes config.ini, and the text must be stored under its key.
    EXPECT_NE(utf8(TempDir::read(runDir.file("config.ini"))).find("编辑框_合成文本=你好，世界"), std::string::npos);

    // The next start initialises the engine again from a clean state.
    auto again = start();
    EXPECT_EQ(again->control<StatusBar>(ControlNames::statusBar)->pane(1)->text(), QStringLiteral("已成功连接服务器"));
    EXPECT_EQ(again->window.textBox()->toPlainText(), QStringLiteral("你好，世界"));
}

TEST_F(ProgramTest, TheEngineReadsTheUsersLexiconBesideTheSettings)
{
    // The lexicon is written before start. The test expects its entry to set the reading of 东西
    // inside 买东西.
    TempDir::write(runDir.file("lexicon.txt"), "# mine\n东西\tdong1 xi1\n");
    auto app = start();
    int error = 0;
    // A session is opened directly on the engine library with UTF8 as the text encoding, so the
    // UTF-8 literal is passed as is; an error of 0 is success.
    const std::string id = app->speech.sdk().sessionBegin("vcn=xiaoyan,tte=UTF8", &error);
    ASSERT_EQ(error, 0);
    const char* reading = app->speech.sdk().textReading(id, "买东西", &error);
    ASSERT_NE(reading, nullptr) << error;
    EXPECT_STREQ(reading, "mai3 dong1 xi1");
    // The session is ended before the program closes.
    app->speech.sdk().sessionEnd(id, "");
    app->close();
}
