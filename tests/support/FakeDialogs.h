#pragma once

#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Answers message boxes and file dialogs from a script and records what was shown (texts in UTF-8).
class FakeDialogs final : public Dialogs {
public:
    struct Message {
        std::string text;
        std::string caption;
        BoxButtons buttons = BoxButtons::Ok;
        BoxIcon icon = BoxIcon::Information;
    };

    std::vector<Message> messages;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::optional<std::filesystem::path>> fileAnswers; // empty queue = cancel
    std::vector<std::filesystem::path> rememberedFiles;
    std::deque<bool> questionAnswers; // answers to boxes with two buttons; empty = no
    std::function<void()> onBox;      // runs while a box is shown

    bool showBox(const MessageBoxRequest& request) override
    {
        messages.push_back({utf8(request.text), utf8(request.caption), request.buttons, request.icon});
        if (onBox)
            onBox();
        if (request.buttons == BoxButtons::Ok)
            return true;
        if (questionAnswers.empty())
            return false;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    // Counts the calls: a fake box is never open after showBox returns.
    int dismissals = 0;
    void dismissOpenBoxes() override { ++dismissals; }

    std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override
    {
        fileRequests.push_back(request);
        if (fileAnswers.empty())
            return std::nullopt;
        std::optional<std::filesystem::path> answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    void rememberDirectory(const std::filesystem::path& usedFile) override { rememberedFiles.push_back(usedFile); }
};

class FakeBrowser final : public Browser {
public:
    std::vector<std::string> opened;
    bool opens = true; // false: as on a desktop without an opener
    bool shows = true; // false: the opener starts but no browser takes the address (reported at once)
    bool openUrl(const std::string& url, std::function<void()> notOpened = {}) override
    {
        opened.push_back(url);
        if (opens && !shows && notOpened)
            notOpened();
        return opens;
    }
};
