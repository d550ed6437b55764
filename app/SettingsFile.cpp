/*
 * Saves and restores the main window's control state in an INI file. saveEach and loadEach walk
 * every edit box and combo box by object name; edit texts go through encodeLineBreaks and
 * decodeLineBreaks, combo indexes through parseIndex. LoadedFilePath picks between two candidate
 * files by existence and modification time, and SaveSettings writes the merged contents into the
 * first place that accepts them, warning when none does.
 */
#include "app/SettingsFile.h"

#include "app/IniFile.h"
#include "app/ListSelection.h"
#include "app/Logging.h"
#include "app/WindowPlacement.h"
#include "platform/AsciiText.h"
#include "platform/Dialogs.h"
#include "platform/EditText.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsPlace.h"
#include "platform/TextCodec.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A function-local static converts the name once and keeps the returned reference valid.
const std::string& editSection()
{
    static const std::string name = gbk("编辑框");
    return name;
}

const std::string& comboSection()
{
    static const std::string name = gbk("组合框");
    return name;
}

std::string controlName(const QObject* control)
{
    return fromQString(control->objectName());
}

// Every control of one kind in the window writes its value under its object name; the count of
// such controls is returned.
template <typename Control, typename Value>
int saveEach(const QWidget& window, IniFile& ini, const std::string& section, Value value)
{
    // findChildren reaches controls inside group boxes too; controls that share an object name
    // share one key.
    const QList<Control*> controls = window.findChildren<Control*>();
    for (const Control* control : controls)
        ini.setValue(section, controlName(control), value(control));
    return static_cast<int>(controls.size());
}

// Every control of one kind with a non-empty stored value takes it; the count of such controls is
// returned.
template <typename Control, typename Apply>
int loadEach(QWidget& window, const IniFile& ini, const std::string& section, Apply apply)
{
    const QList<Control*> controls = window.findChildren<Control*>();
    for (Control* control : controls) {
        const std::string stored = ini.value(section, controlName(control));
        // An empty stored value, including an edit box saved empty, leaves the control as it is.
        if (!stored.empty())
            apply(control, stored);
    }
    // The count is of controls found, not of values applied.
    return static_cast<int>(controls.size());
}

// Leading digits with an optional sign, as the Windows text-to-number conversion reads them; 0 otherwise.
int parseIndex(const std::string& text)
{
    // Traced: "  -12ab" gives -12, "x7" gives 0, and "99999999999" gives 2147483647.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capping at 2^31 keeps value*10 within long long however many digits follow, and still lets
    // -2^31 come out exact.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
    return static_cast<int>(negative ? std::max(-value, -(1LL << 31)) : std::min(value, (1LL << 31) - 1));
}

// The modification time of a regular file (a link followed); nullopt for anything else.
std::optional<struct timespec> regularFileTime(const std::filesystem::path& file)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status.st_mtim;
}

bool newer(const struct timespec& a, const struct timespec& b)
{
    // Seconds decide; nanoseconds only break a tie, and equal times are not newer.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

SettingsFile::SettingsFile(QWidget& window, Dialogs& dialogs, const ProgramPaths& paths,
                           std::function<void()> updateCharCount)
    : window_(window), dialogs_(dialogs), updateCharCount_(std::move(updateCharCount))
{
    // The places and writability are fixed once here; only the file times are read again later.
    const SettingsPlace place = FindSettingsPlace(paths);
    path_ = place.saved;
    otherPath_ = place.other;
    programDirectoryWritable_ = place.programDirectoryWritable;
    besideWritable_ = place.besideWritable;
}

std::filesystem::path SettingsFile::LoadedFilePath() const
{
    // Traced: path_ present and other older keeps path_; path_ present, program directory writable
    // and other newer picks other; path_ missing picks other when present, else path_.
    const auto saved = regularFileTime(path_);
    const auto other = regularFileTime(otherPath_);
    // A save that could not be written beside the program went to the user's file: the newer one holds it.
    if (saved && !(programDirectoryWritable_ && other && newer(*other, *saved)))
        return path_;
    return other ? otherPath_ : path_;
}

std::string SettingsFile::encodeLineBreaks(std::string text)
{
    // CRLF is replaced first so the pair becomes one marker, not two.
    replaceAll(text, "\r\n", "><br><");
    // A lone CR or LF would end the value's line; it is kept as a line break too.
    replaceAll(text, "\r", "><br><");
    replaceAll(text, "\n", "><br><");
    return text;
}

std::string SettingsFile::decodeLineBreaks(std::string text)
{
    // Every marker comes back as CRLF, so a lone LF saved earlier returns as CRLF.
    replaceAll(text, "><br><", "\r\n");
    return text;
}

bool SettingsFile::SaveSettings() const
{
    // Starting from the loaded file keeps keys this window does not write.
    IniFile ini = IniFile::load(LoadedFilePath());
    SaveEditTexts(window_, ini);
    SaveComboSelections(window_, ini);
    WindowPlacement::save(window_, ini);

    std::string failures;
    // path_ is tried first and a success there returns at once, so the other place is written only
    // when path_ fails.
    std::vector<std::filesystem::path> places{path_};
    if (besideWritable_)
        places.push_back(otherPath_);
    for (const std::filesystem::path& place : places) {
        std::error_code ignored;
        // A directory that cannot be made is not reported here; the save into it fails and is
        // reported instead.
        std::filesystem::create_directories(place.parent_path(), ignored);
        const FileWriteResult saved = ini.save(place);
        if (saved)
            return true;
        qCDebug(lcApp).noquote() << "settings not saved to" << place.c_str() << ":"
                                 << (saved.notRegularFile ? "not a regular file" : std::strerror(saved.error));
        failures += "\r\n" + gbk(place.string()) + gbk("\r\n原因：") + fileWriteFailureText(saved);
    }
    dialogs_.showWarning(gbk("设置未能保存，本次的文本和选择将会丢失：") + failures);
    return false;
}

IniFile SettingsFile::ReadSettings() const
{
    std::string failure;
    IniFile stored = IniFile::load(LoadedFilePath(), &failure);
    // A non-empty failure text is the read-error signal; the returned IniFile is used either way.
    if (!failure.empty()) {
        qCDebug(lcApp).noquote() << "settings file not read:" << LoadedFilePath().c_str();
        dialogs_.showMessage(gbk("设置文件无法读取，本次使用默认设置：") + "\r\n" + gbk(failure));
    }
    return stored;
}

void SettingsFile::LoadSettings(const IniFile& ini) const
{
    // Selections before texts, then the callback refreshes the character count once both are in
    // place.
    LoadComboSelections(window_, ini);
    LoadEditTexts(window_, ini);
    if (updateCharCount_)
        updateCharCount_();
}

int SettingsFile::SaveEditTexts(const QWidget& window, IniFile& ini)
{
    return saveEach<QPlainTextEdit>(window, ini, editSection(),
                                    [](const QPlainTextEdit* box) { return encodeLineBreaks(editBoxText(box)); });
}

int SettingsFile::SaveComboSelections(const QWidget& window, IniFile& ini)
{
    return saveEach<QComboBox>(window, ini, comboSection(),
                               [](const QComboBox* box) { return std::to_string(box->currentIndex()); });
}

int SettingsFile::LoadComboSelections(QWidget& window, const IniFile& ini)
{
    return loadEach<QComboBox>(window, ini, comboSection(), [](QComboBox* box, const std::string& stored) {
        selectByIndex(box, parseIndex(stored));
    });
}

int SettingsFile::LoadEditTexts(QWidget& window, const IniFile& ini)
{
    return loadEach<QPlainTextEdit>(window, ini, editSection(), [](QPlainTextEdit* box, const std::string& stored) {
        setEditBoxText(box, decodeLineBreaks(stored));
    });
}
