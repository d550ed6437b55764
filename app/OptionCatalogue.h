#pragma once

#include "speech/SynthesisSettings.h"

#include <functional>
#include <string_view>
#include <vector>

struct OptionLists;

// The option vocabulary: fills the lists, keeps the voices and compression levels in step with the
// engine type and audio encoding, and restores the defaults.
class OptionCatalogue {
public:
    // loadSettings runs inside FillOptionLists, between the defaults and the rebuilds.
    OptionCatalogue(const OptionLists& lists, std::vector<VoiceEntry>& voiceList);

    // Runs once per process; the lists are added to without being cleared.
    void FillOptionLists(const std::function<void()>& loadSettings, const std::function<void()>& loadComboSelections);
    void ApplyDefaultOptions();
    void RebuildVoiceList();
    void RebuildCompressionLevels();

private:
    const OptionLists& lists_;
    std::vector<VoiceEntry>& voiceList_;
};
