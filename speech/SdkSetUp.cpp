#include "speech/SdkSetUp.h"

#include "platform/TextCodec.h"
#include "speech/Logging.h"
#include "speech/SpeechSdk.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisView.h"

namespace {

// The engine runs in this process; the address is passed on as the engine expects one.
constexpr const char* kSpeechServiceHost = "localhost";
constexpr int kTimeoutMs = 10000;
constexpr const char* kCodingLibraries = "speex.dll";
constexpr int kMaxTextSize = 2048;

// Put together at run time rather than kept as one literal.
std::string applicationId()
{
    std::string id;
    id += std::to_string(52);
    id += 'e';
    id += std::to_string(7);
    id += 'c';
    id += std::to_string(19);
    id += 'b';
    return id;
}

} // namespace

std::string SdkConfiguration()
{
    return std::string("server_url=") + kSpeechServiceHost + "/index.htm" + ",appid=" + applicationId()
        + ",timeout=" + std::to_string(kTimeoutMs) + ",coding_libs=" + kCodingLibraries
        + ",max_text_size=" + std::to_string(kMaxTextSize);
}

std::string EngineLibraryFailureText(const SpeechSdk& sdk)
{
    if (!sdk.unusableFile().empty())
        return gbk("语音引擎库无法载入：") + gbk(sdk.unusableFile().string());
    return gbk("找不到语音引擎库：") + gbk(sdk.soughtFile().string());
}

void SetUpSpeechSdk(SpeechSdk& sdk, const std::vector<std::filesystem::path>& directories, SynthesisView& view,
                    const std::function<void()>& fillOptionLists, const std::filesystem::path& userLexicon)
{
    // The engine library is installed beside the program, not carried inside it: nothing is put in place,
    // it is found and bound (the directories first, then the system's library path), silently either way.
    sdk.load(directories);
    if (fillOptionLists)
        fillOptionLists();
    const int result = sdk.init(SdkConfiguration());
    if (result != 0)
        qCDebug(lcSpeech).noquote() << "engine initialisation failed with code" << result;
    // A dictionary the engine cannot read leaves the engine's own readings: nothing to stop for.
    if (result == 0 && !userLexicon.empty()) {
        if (const int read = sdk.setUserLexicon(userLexicon); read != 0)
            qCDebug(lcSpeech).noquote() << "pronunciation dictionary not read, code" << read << userLexicon.c_str();
    }
    if (!sdk.loaded())
        view.SetStatusText(EngineLibraryFailureText(sdk));
    else
        view.SetStatusText(result == 0 ? gbk("已成功连接服务器") : gbk("初始化失败"));
}

int EndSpeechSession(SpeechSdk& sdk, const SpeechState& state)
{
    if (state.currentSessionId.empty())
        return 0;
    return sdk.sessionEnd(state.currentSessionId, gbk("正常关闭"));
}

void ReleaseSpeechSdk(SpeechSdk& sdk)
{
    sdk.fini();
}
