#pragma once

#include "online/OnlineState.h"

#include <functional>
#include <string>

// What a resolver may need beyond the link: the online values (the 360 Yunpan resolver replaces
// DownloadLink, the Baidu resolver shares its captcha with the captcha window) and the captcha
// window itself, opened modally; it leaves what the user typed in CaptchaCode.
struct ResolveContext {
    OnlineState& state;
    std::function<void()> askCaptcha;
};

// Each resolver turns a share link (optionally "#" + password) into the direct address of the
// shared file, or an empty text; fileName is set when the service names the file, emptied otherwise.
std::string ResolveWeiyunLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveBaiduLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveYunpanLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveKuaipanLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveXunleiLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveVdiskLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveWpsLink(const std::string& link, std::string& fileName, ResolveContext& context);
std::string ResolveLanzouLink(const std::string& link, std::string& fileName, ResolveContext& context);
