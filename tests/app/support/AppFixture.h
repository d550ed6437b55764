#pragma once

#include "app/ProgramGraph.h"
#include "platform/Clipboard.h"
#include "platform/SystemPaths.h"
#include "speech/SpeechSynthesis.h"
#include "support/FakeDialogs.h"
#include "support/RecordingPlayers.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// One program as the process would build it, in a run directory of its own, with the real engine
// library and recording players. Given an update window, start-up starts the version check.
struct RunningProgram {
    explicit RunningProgram(const std::filesystem::path& programDirectory, std::function<bool()> openUpdateWindow = {})
        : paths(programDirectory), graph({dialogs, browser, clipboard, wavPlayer, media, paths,
                                          SpeechSynthesis::Options{{LANGQUE_BUILD_DIR}, programDirectory, {}, &sound},
                                          OutsideHosts::fromEnvironment()})
    {
        program.setUpdateWindowOpener(std::move(openUpdateWindow));
        program.OnMainWindowCreated();
    }
    // Closing runs the close query, which saves the settings.
    void close() { window.close(); }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    SystemPaths paths;
    FakeDialogs dialogs;
    FakeBrowser browser;
    SystemClipboard clipboard;
    RecordingWavPlayer wavPlayer;
    RecordingMediaCommands media;
    FakeSoundOutput sound;
    ProgramGraph graph;
    ProgramState& state = graph.state;
    MainWindow& window = graph.window;
    SpeechSynthesis& speech = graph.speech;
    Program& program = graph.program;
};

class AppTest : public ::testing::Test {
protected:
    std::unique_ptr<RunningProgram> start() { return std::make_unique<RunningProgram>(runDir.path()); }

    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    TempDir runDir;
};
