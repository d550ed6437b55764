#pragma once

#include <filesystem>
#include <functional>

class Dialogs;
class IniFile;
class ProgramPaths;
class QWidget;

// The user's settings are the state of the main window's controls: every edit box's content in section
// 编辑框 and every combo box's selected index in section 组合框, keyed by the control's name.
class SettingsFile {
public:
    // The file lives in the program's directory; where that cannot be written, and always for an
    // installed copy, in the user's config directory.
    SettingsFile(QWidget& window, Dialogs& dialogs, const ProgramPaths& paths, std::function<void()> updateCharCount);

    // Where the settings are saved.
    const std::filesystem::path& ConfigFilePath() const { return path_; }
    // Where they are loaded from: the saved file; before the first save from a read-only run
    // directory, the config.ini found there.
    std::filesystem::path LoadedFilePath() const;

    // Reads the file once and writes it. When the file cannot be written the other place (run
    // directory or user's config directory; never an installed copy's directory) is tried; when
    // none can be, a message box names the paths tried and the reasons, and the close goes on.
    // False then.
    bool SaveSettings() const;
    // The settings as stored, read once for both passes of the start-up: LoadSettings, and
    // LoadComboSelections again once the voice and compression lists match the stored choices.
    // A file that is there but cannot be read (not a regular file, too large) gives the defaults,
    // and a message box says so.
    IniFile ReadSettings() const;
    void LoadSettings(const IniFile& file) const;

    // The walks over the window's controls of one kind; each returns how many it found.
    static int SaveEditTexts(const QWidget& window, IniFile& file);
    static int SaveComboSelections(const QWidget& window, IniFile& file);
    static int LoadComboSelections(QWidget& window, const IniFile& file);
    static int LoadEditTexts(QWidget& window, const IniFile& file);

    // Line breaks travel as "><br><" so the text stays on one line of the file.
    static std::string encodeLineBreaks(std::string text);
    static std::string decodeLineBreaks(std::string text);

private:
    QWidget& window_;
    Dialogs& dialogs_;
    std::filesystem::path path_;
    // The other place: the run directory's file when path_ is the user's, and the reverse.
    std::filesystem::path otherPath_;
    bool programDirectoryWritable_ = false;
    // False for an installed copy: the file beside the program is never written.
    bool besideWritable_ = true;
    std::function<void()> updateCharCount_;
};
