#pragma once

#include "app/AnchoredControls.h"
#include "speech/SynthesisView.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class Browser;
class Clipboard;
class Dialogs;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class StatusBar;
struct ProgramState;

// The drop-down lists of the main window.
struct OptionLists {
    QComboBox* engineType = nullptr;
    QComboBox* voice = nullptr;
    QComboBox* speed = nullptr;
    QComboBox* volume = nullptr;
    QComboBox* backgroundSound = nullptr;
    QComboBox* numberReading = nullptr;
    QComboBox* textEncoding = nullptr;
    QComboBox* textType = nullptr;
    QComboBox* audioFormat = nullptr;
    QComboBox* audioEncoding = nullptr;
    QComboBox* compressionLevel = nullptr;
};

// The program's only permanent window: the text box with its buttons and count, the option lists,
// the action buttons and the status bar. Control object names are the settings keys. The window opens
// at its laid-out size, which is also its smallest; when it grows, the text box takes the growth and the
// other controls keep their sizes.
class MainWindow : public QWidget, public SynthesisView {
    Q_OBJECT
public:
    static constexpr int kOuterWidth = 671;
    static constexpr int kOuterHeight = 482;
    static constexpr int kLeft = 50;
    static constexpr int kTop = 50;

    // makerSite: the maker's web site, shown in the status bar and opened from it.
    MainWindow(ProgramState& state, Dialogs& dialogs, Browser& browser, Clipboard& clipboard, std::string makerSite,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    const OptionLists& optionLists() const { return lists_; }
    QPlainTextEdit* textBox() const { return textBox_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* defaultsButton() const { return defaultsButton_; }
    // "暂停播放" / "继续播放" (Alt+P, or the key).
    QPushButton* pauseButton() const { return pauseButton_; }
    static constexpr Qt::Key kPauseKey = Qt::Key_F6;
    // The client size at which every control sits where it was laid out.
    QSize laidOutSize() const { return laidOutSize_; }

    void UpdateCharCount();
    void ClearText();
    void PasteText();
    void ImportTextFile();
    // What "导入TXT文本" does with the file chosen in its dialog; false when it could not be read.
    bool ImportTextFileAt(const std::filesystem::path& file);
    void OnStatusBarPressed(int x, int y, Qt::MouseButtons buttons);

    // Later parts attach here: the feedback window opened from the status bar, and the close query.
    void setFeedbackOpener(std::function<void()> open) { openFeedback_ = std::move(open); }
    void setCloseQuery(std::function<void()> query) { closeQuery_ = std::move(query); }

    // SynthesisView
    std::string synthesisText() const override;
    void focusSynthesisText() override;
    SynthesisSettings currentSettings() const override;
    const std::vector<VoiceEntry>& voiceList() const override;
    void SetStatusText(const std::string& text) override;
    void showSynthesisBusy(bool busy) override;
    void processPendingEvents() override;
    void showHeardText(const HeardText& heard) override;
    void showPlaybackHeld(std::optional<bool> held) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void placeControls();
    // Sets the text box's content cut to the limit first. whole is false when the text is only the start
    // of a longer one (a file read in part): a cut then removes at least what it removes here.
    void setTextWithinLimit(const QString& text, bool whole);
    // Tells in the status pane that a text was cut to the limit, and by how many bytes.
    void reportCut(size_t removedBytes, bool exact);

    ProgramState& state_;
    Dialogs& dialogs_;
    Browser& browser_;
    Clipboard& clipboard_;
    std::string makerSite_;
    OptionLists lists_;
    QPlainTextEdit* textBox_ = nullptr;
    QLabel* charLabel_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* defaultsButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    AnchoredControls anchors_;
    QSize laidOutSize_{kOuterWidth, kOuterHeight};
    bool frameKnown_ = false;
    // The start button had the focus when a run disabled it; it takes it back when the run ends.
    bool refocusStart_ = false;
    // The text's undo steps when it was last within the limit: fewer now means Ctrl+Z.
    int undoSteps_ = 0;
    std::function<void()> openFeedback_;
    std::function<void()> closeQuery_;
    bool closed_ = false;
};
