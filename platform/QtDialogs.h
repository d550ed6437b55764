/*
 * The Qt Dialogs remember the last directory between file dialogs and track the message boxes
 * being shown, so that dismissOpenBoxes can cancel them.
 */
#pragma once

#include "platform/Dialogs.h"

#include <vector>

class QMessageBox;
class QWidget;

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    bool showBox(const MessageBoxRequest& request) override;
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
    void rememberDirectory(const std::filesystem::path& usedFile) override;
    void dismissOpenBoxes() override;

private:
    QWidget* parent_;
    // Holds pointers to boxes on showBox's stack, only while their exec runs.
    std::vector<QMessageBox*> open_; // innermost last
    std::filesystem::path lastDirectory_;
};
