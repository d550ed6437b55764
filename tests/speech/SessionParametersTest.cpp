/*
 * Checks that BuildSessionParameters turns the view's synthesis choices and voice list into the
 * comma-separated engine parameter string. It also checks that the builder and
 * SynthesisSettingsComplete refuse the same unmade or out-of-range choices. Every row starts from
 * a fresh FakeSynthesisView and changes only the fields it names. Because the whole string is
 * compared, each expectation also pins every untouched piece to its default.
 */
#include "speech/SessionParameters.h"
#include "platform/TextCodec.h"
#include "support/FakeSynthesisView.h"

#include <gtest/gtest.h>

namespace {

// One table row: the trace label, the edit applied to default settings, and the full parameter
// string those settings must produce.
struct Row {
    const char* name;
    std::function<void(SynthesisSettings&)> change;
    std::string expected;
};

} // namespace

TEST(SessionParameters, PiecesFollowTheChoices)
{
    const std::vector<Row> rows = {
        {"defaults", [](SynthesisSettings&) {}, kDefaultSessionParameters},
        {"raw has no level, whatever the level list shows",
         [](SynthesisSettings& s) {
             // The raw encoding takes no level suffix, so aue=raw appears bare even though a
             // compression level is still chosen.
             s.audioEncoding = {0, "raw"};
             s.compressionLevel = {0, gbk("无压缩")};
         },
         "ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=text,tte=GB2312,bgs=0,aue=raw,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"amr with 5",
         [](SynthesisSettings& s) {
             // Other encodings append the chosen level after a semicolon, which gives aue=amr;5
             // here.
             s.audioEncoding = {1, "amr"};
             s.compressionLevel = {5, "5"};
         },
         "ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=text,tte=GB2312,bgs=0,aue=amr;5,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"last background sound",
         [](SynthesisSettings& s) {
             // The value 11 reaches the string unchanged as bgs=11.
             s.backgroundSound = {11, "11"};
         },
         "ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=text,tte=GB2312,bgs=11,aue=speex;7,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"ssml with AUTO",
         [](SynthesisSettings& s) {
             // Text type and text encoding change ttp and tte, and the encoding label AUTO is
             // copied verbatim.
             s.textType = {1, "ssml"};
             s.textEncoding = {0, "AUTO"};
         },
         "ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=ssml,tte=AUTO,bgs=0,aue=speex;7,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"slowest, loudest, third voice, 8000 Hz, every digit",
         [](SynthesisSettings& s) {
             // Speed and volume map their index onto a named step: index 0 gives x-slow for speed,
             // and index 4 gives x-loud for volume, while the defaults read medium.
             s.speed = {0, gbk("最慢")};
             s.volume = {4, gbk("最高")};
             // The vcn value comes from the voice list by index, so index 2 yields vcn=vixf
             // whatever the label says.
             s.voiceIndex = {2, gbk("小峰(青年男声)")};
             // The format label goes into auf verbatim, and numberReading index 2 becomes rdn=2.
             s.audioFormat = {0, "audio/L16;rate=8000"};
             s.numberReading = {2, gbk("完全字符串")};
         },
         "ssm=1,vcn=vixf,spd=x-slow,vol=x-loud,ttp=text,tte=GB2312,bgs=0,aue=speex;7,auf=audio/"
         "L16;rate=8000,rdn=2,emot=sad"},
        {"fastest, softest, speex-wb 10",
         [](SynthesisSettings& s) {
             // These are the opposite ends: speed index 4 is x-fast, volume index 0 is x-soft, and
             // speex-wb carries level 10.
             s.speed = {4, gbk("最快")};
             s.volume = {0, gbk("最低")};
             s.audioEncoding = {6, "speex-wb"};
             s.compressionLevel = {10, "10"};
         },
         "ssm=1,vcn=xiaoyan,spd=x-fast,vol=x-soft,ttp=text,tte=GB2312,bgs=0,aue=speex-wb;10,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"slow and soft, loud",
         [](SynthesisSettings& s) {
             // Index 1 gives slow for speed and soft for volume.
             s.speed = {1, gbk("较慢")};
             s.volume = {1, gbk("较低")};
         },
         "ssm=1,vcn=xiaoyan,spd=slow,vol=soft,ttp=text,tte=GB2312,bgs=0,aue=speex;7,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
        {"fast and loud",
         [](SynthesisSettings& s) {
             // Index 3 gives fast for speed and loud for volume.
             s.speed = {3, gbk("较快")};
             s.volume = {3, gbk("较高")};
         },
         "ssm=1,vcn=xiaoyan,spd=fast,vol=loud,ttp=text,tte=GB2312,bgs=0,aue=speex;7,auf=audio/"
         "L16;rate=16000,rdn=0,emot=sad"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSynthesisView view;
        row.change(view.settings);
        // The builder reads only the settings and the voice list, and it returns an optional that
        // is empty when the choices are incomplete.
        const auto first = BuildSessionParameters(view.settings, view.voices);
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, row.expected);
        // Unchanged choices give the same string again.
        EXPECT_EQ(BuildSessionParameters(view.settings, view.voices), first);
    }
}

TEST(SessionParameters, IncompleteChoicesMakeNoString)
{
    // unmadeChoices supplies the shared incomplete rows, and the table adds indices just past each
    // valid range.
    std::vector<ViewChange> rows = unmadeChoices();
    rows.insert(rows.end(),
                {
                    {"voice beyond the list",
                     [](FakeSynthesisView& v) {
                         // Index 3 is past the voice list, while index 2 builds in the test above.
                         v.settings.voiceIndex = {3, "?"};
                     }},
                    {"empty voice list", [](FakeSynthesisView& v) { v.voices.clear(); }},
                    {"speed beyond the table",
                     [](FakeSynthesisView& v) {
                         // Speed index 5 is one past the five named steps 0 to 4.
                         v.settings.speed = {5, "?"};
                     }},
                    {"text type beyond the table",
                     [](FakeSynthesisView& v) {
                         // Text type has only index 0 (text) and index 1 (ssml).
                         v.settings.textType = {2, "?"};
                     }},
                });
    for (const auto& [name, change] : rows) {
        SCOPED_TRACE(name);
        FakeSynthesisView view;
        change(view);
        // The completeness check and the builder must agree: every incomplete row yields no string
        // at all rather than a partial one.
        EXPECT_FALSE(SynthesisSettingsComplete(view.settings, view.voices));
        EXPECT_FALSE(BuildSessionParameters(view.settings, view.voices).has_value());
    }
    // The untouched defaults pass, so each failure above comes from its row's change alone.
    FakeSynthesisView complete;
    EXPECT_TRUE(SynthesisSettingsComplete(complete.settings, complete.voices));
}
