#pragma once

#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/MediaCommands.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What a benchmark gives the program for the desktop: nothing asks, opens or plays, so that only the
// measured work takes time.
class NoDialogs final : public Dialogs {
public:
    bool showBox(const MessageBoxRequest&) override { return false; }
    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest&) override { return std::nullopt; }
    void rememberDirectory(const std::filesystem::path&) override {}
    void dismissOpenBoxes() override {}
};

class NoBrowser final : public Browser {
public:
    bool openUrl(const std::string&, std::function<void()>) override { return false; }
};

class NoMedia final : public MediaCommands {
public:
    int sendCommand(std::string_view) override { return 0; }
};
