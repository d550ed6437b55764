#pragma once

#include "online/OnlineState.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisSettings.h"

#include <string>
#include <vector>

// The program-wide values, created before the main window and released at exit.
struct ProgramState {
    static constexpr int TextLimit = 2048; // bytes of GBK text the text box holds

    std::vector<VoiceEntry> voiceList;
    std::string LocalVersion;
    int SoftwareId = 0;
    SpeechState speech; // currentSessionId, exportAudio, webAudio
    OnlineState online; // ProductNumber, ProductInfo, the update's and the captcha's values
};
