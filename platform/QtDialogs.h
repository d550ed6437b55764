#pragma once

#include "platform/Dialogs.h"

class QWidget;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    bool showBox(const MessageBoxRequest& request) override;
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
    void rememberDirectory(const std::filesystem::path& usedFile) override;

private:
    QWidget* parent_;
    std::filesystem::path lastDirectory_;
};
