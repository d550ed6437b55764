#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the shared file dialog is asked to do. Texts are GBK.
struct FileDialogRequest {
    bool save = false;
    std::string fileName;
    // One description and one pattern joined by "|", e.g. "文本文档(*.txt)|*.txt"; more such pairs may
    // follow, each after a "|", the first being the type first offered.
    std::string filter;
    // Empty keeps the directory the dialog last started in.
    std::filesystem::path directory;
};

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { None, Information, Question, Warning };

// One modal message box: its text and caption (GBK; caption "信息：" when empty), buttons and icon.
struct MessageBoxRequest {
    std::string text;
    std::string caption;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::Information;
};

// Message boxes and the file dialog, behind one interface so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows the box; true when the user answered OK or Yes, false for anything else.
    virtual bool showBox(const MessageBoxRequest& request) = 0;

    // An OK box with the information icon.
    void showMessage(const std::string& text, const std::string& caption = {})
    {
        showBox({text, caption, BoxButtons::Ok, BoxIcon::Information});
    }
    // An OK box with the warning icon, for a failure and its reason.
    void showWarning(const std::string& text, const std::string& caption = {})
    {
        showBox({text, caption, BoxButtons::Ok, BoxIcon::Warning});
    }
    // A Yes/No question with the question icon; true for Yes.
    bool askQuestion(const std::string& text, const std::string& caption = {})
    {
        return showBox({text, caption, BoxButtons::YesNo, BoxIcon::Question});
    }
    // nullopt when the user cancels.
    virtual std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) = 0;
    // A chosen file was read or written: the next dialog starts in its directory. A choice that failed
    // is not told, so that the dialog does not go back to a place that could not be used (/proc).
    virtual void rememberDirectory(const std::filesystem::path& usedFile) = 0;
    // Closes every box shown at the moment, each answered as Cancel (or No): for a window that goes
    // while a question about it is still open.
    virtual void dismissOpenBoxes() = 0;
};
