/*
 * Fills the option combo boxes from fixed vocabularies and keeps two dependent lists in step:
 * voices follow the engine type, compression levels follow the audio encoding. Each rebuild clears
 * its list and selects a fresh default, so a stored selection for it only holds if applied after
 * the rebuild, which FillOptionLists arranges.
 */
#include "app/OptionCatalogue.h"

#include "app/ListSelection.h"
#include "app/MainWindow.h"
#include "platform/TextCodec.h"
#include "speech/OptionVocabulary.h"
#include "speech/VoiceTables.h"

#include <QComboBox>

#include <array>
#include <utility>

namespace {

template <std::size_t N>
void addItems(QComboBox* box, const std::array<std::string_view, N>& items)
{
    for (const std::string_view item : items)
        box->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
}

// Adds first to last inclusive as decimal text, nothing when first exceeds last; 0 to 7 gives
// eight items.
void addNumbers(QComboBox* box, int first, int last)
{
    for (int i = first; i <= last; ++i)
        box->addItem(QString::number(i));
}

} // namespace

OptionCatalogue::OptionCatalogue(const OptionLists& lists, std::vector<VoiceEntry>& voiceList)
    : lists_(lists), voiceList_(voiceList)
{
    // activated is the user's choice only; the program's own selections never come here.
    QObject::connect(lists_.engineType, &QComboBox::activated, lists_.engineType, [this] { RebuildVoiceList(); });
    QObject::connect(lists_.audioEncoding, &QComboBox::activated, lists_.audioEncoding,
                     [this] { RebuildCompressionLevels(); });
}

void OptionCatalogue::FillOptionLists(const std::function<void()>& loadSettings,
                                      const std::function<void()>& loadComboSelections)
{
    addItems(lists_.engineType, kEngineTypeNames);
    addItems(lists_.speed, OptionVocabulary::kSpeeds);
    addItems(lists_.volume, OptionVocabulary::kVolumes);
    addItems(lists_.textType, OptionVocabulary::kTextTypes);
    addItems(lists_.textEncoding, OptionVocabulary::kTextEncodings);
    addItems(lists_.numberReading, OptionVocabulary::kNumberReadings);
    // The layout already put 无 at index 0 of this list, so the numbered sounds follow it.
    addNumbers(lists_.backgroundSound, 1, OptionVocabulary::kBackgroundSounds);
    addItems(lists_.audioEncoding, OptionVocabulary::kAudioEncodings);
    addItems(lists_.audioFormat, OptionVocabulary::kAudioFormats);

    // Defaults come first, so a list the stored settings leave untouched still has a selection.
    ApplyDefaultOptions();
    if (loadSettings)
        loadSettings();
    // The stored voice and compression level only mean something in the lists of the stored
    // engine type and encoding, so those lists are rebuilt and the selections read again.
    RebuildVoiceList();
    RebuildCompressionLevels();
    if (loadComboSelections)
        loadComboSelections();
}

void OptionCatalogue::ApplyDefaultOptions()
{
    selectByIndex(lists_.engineType, 0);
    // The voice list must hold engine type 0's voices before its index 0 is chosen.
    RebuildVoiceList();
    selectByIndex(lists_.voice, 0);
    selectByText(lists_.speed, gbk("正常"));
    selectByText(lists_.volume, gbk("正常"));
    selectByIndex(lists_.textType, 0);
    selectByIndex(lists_.numberReading, 0);
    selectByText(lists_.textEncoding, "GB2312");
    selectByIndex(lists_.backgroundSound, 0);
    selectByText(lists_.audioEncoding, "speex");
    // Run after speex is selected, so the levels offered belong to it.
    RebuildCompressionLevels();
    selectByText(lists_.audioFormat, "audio/L16;rate=16000");
}

void OptionCatalogue::RebuildVoiceList()
{
    lists_.voice->clear();
    // The shared voiceList_ is replaced with the same entries the combo box gets, so voice index i
    // names voiceList_[i].
    voiceList_ = VoicesOfEngineType(lists_.engineType->currentIndex());
    for (const VoiceEntry& entry : voiceList_)
        lists_.voice->addItem(toQString(entry.displayText));
    selectByIndex(lists_.voice, 0);
}

void OptionCatalogue::RebuildCompressionLevels()
{
    QComboBox* levels = lists_.compressionLevel;
    levels->clear();
    // Only the first three characters choose the level set: speex gives levels 0 to 10 with 7
    // selected; shorter text is compared whole.
    const std::string prefix = selectedText(lists_.audioEncoding).substr(0, 3);
    if (prefix == "raw") {
        levels->addItem(QStringLiteral("无压缩"));
        selectByText(levels, gbk("无压缩"));
    } else if (prefix == "amr") {
        addNumbers(levels, 0, 7);
        selectByText(levels, "5");
    } else if (prefix == "spe") {
        addNumbers(levels, 0, 10);
        selectByText(levels, "7");
    } else {
        // Any other encoding leaves the level list empty with nothing selected.
        levels->setCurrentIndex(-1);
    }
}
