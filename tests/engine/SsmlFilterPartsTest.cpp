// What the caller's SSML becomes before espeak-ng sees it.
#include <gtest/gtest.h>

#include <string>

#include "SsmlFilter.h"

namespace {

// Each row gives an input and the exact string sanitizeSsml must return, so attribute order and
// spacing count. Every output sits in a single speak element. Dropped wrappers such as voice, mark
// and tts:style leave a blank where the tag was. Dropped audio, desc and metadata lose their
// content too. Out-of-range break and prosody values are clamped to 10000ms, 200%, +100% and -80%.
// Character references that do not decode to an accepted character are escaped as plain text.
TEST(SsmlFilter, KeepsSafeElementsAndDropsTheRest)
{
    // The name only labels the row in failure output.
    struct Row {
        const char* name;
        std::string in, out;
    };
    const Row rows[] = {
        {"audio gives way to its alternative", "<speak>前<audio src=\"x.wav\">替代</audio>后</speak>",
         "<speak>前替代后</speak>"},
        {"self-closing audio says nothing", "前<audio src='a$(touch x).wav'/>后", "<speak>前后</speak>"},
        {"audio description is not spoken", "<audio src=\"x\"><desc>说明</desc>替代</audio>", "<speak>替代</speak>"},
        {"xml:base and speak attributes go", "<speak version=\"1.1\" xml:base=\"/etc\" xml:lang=\"hi\">好</speak>",
         "<speak>好</speak>"},
        {"voice goes, content stays", "<voice name=\"../../x\" gender=\"male\">好</voice>", "<speak> 好 </speak>"},
        {"phoneme input goes", "<phoneme alphabet=\"espeak\" ph=\"h@l'oU\">hello</phoneme>", "<speak>hello</speak>"},
        {"marks and styles go", "<mark name=\"m\"/>a<tts:style field=\"punctuation\" mode=\"all\">b</tts:style>",
         "<speak> a b </speak>"},
        {"unclosed elements are closed", "<speak><p>好<s>坏<prosody rate=\"fast\">快",
         "<speak><p>好<s>坏<prosody rate=\"fast\">快</prosody></s></p></speak>"},
        {"a close closes what is inside", "<p><emphasis>强</p>后", "<speak><p><emphasis>强</emphasis></p>后</speak>"},
        {"stray closes go", "</p></prosody>好</speak></speak>", "<speak>好</speak>"},
        {"break time is bounded", "<break time=\"100000s\"/><break time=\"250ms\" strength=\"weak\">",
         "<speak><break time=\"10000ms\"/><break strength=\"weak\" time=\"250ms\"/></speak>"},
        {"break with garbage", "<break time=\"-5s\" strength=\"huge\"/>", "<speak><break/></speak>"},
        {"prosody values are bounded",
         "<prosody rate=\"100000%\" pitch=\"+500%\" volume=\"x-loud\" range=\"-90%\">a</prosody>",
         "<speak><prosody rate=\"200%\" pitch=\"+100%\" volume=\"x-loud\" range=\"-80%\">a</prosody></speak>"},
        {"prosody values espeak-ng reads as hertz go",
         "<prosody pitch=\"900\" rate=\"3.5\" volume=\"+10dB\">a</prosody>", "<speak><prosody>a</prosody></speak>"},
        {"say-as keeps known values", "<say-as interpret-as=\"tts:digits\" detail=\"99\">123</say-as>",
         "<speak><say-as interpret-as=\"tts:digits\">123</say-as></speak>"},
        {"sub alias is text like any other", "<sub alias=\"世界&#x0915;&quot;\">W</sub>",
         "<speak><sub alias=\"世界 &quot;\">W</sub></speak>"},
        {"character references become characters", "&#20320;&#x597D;&amp;&lt;&nbsp;&#0;&#xD800;&foo;",
         "<speak>你好&amp;&lt; &amp;#0;&amp;#xD800;&amp;foo;</speak>"},
        {"comments, declarations and CDATA", "<?xml version=\"1.0\"?><!DOCTYPE speak><!-- 注释 -->a<![CDATA[<b>&]]>c",
         "<speak>a&lt;b&gt;&amp;c</speak>"},
        {"metadata is not spoken", "<metadata>秘密<p>x</p></metadata>说", "<speak>说</speak>"},
        {"loose angle brackets are text", "a < b > c <1>", "<speak>a &lt; b &gt; c &lt;1&gt;</speak>"},
        {"a tag that never ends", "好<prosody rate=\"fast", "<speak>好<prosody rate=\"fast\"></prosody></speak>"},
        {"empty", "", "<speak></speak>"},
    };
    // SCOPED_TRACE attaches the row name, so a failure points to the case that broke.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(msc::sanitizeSsml(row.in), row.out);
    }
}

// Fifty repeats of a prosody and p pair open 100 elements, none of them closed.
TEST(SsmlFilter, NestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < 50; ++i)
        deep += "<prosody rate=\"fast\"><p>";
    // With no closing tags in the input, the filter itself must close every element it kept.
    const std::string out = msc::sanitizeSsml(deep + "好");
    std::size_t opens = 0;
    // The search for "<p" matches both "<prosody" and "<p>", but not "</p". So the count is every
    // kept opening tag of either kind.
    for (std::size_t at = out.find("<p"); at != std::string::npos; at = out.find("<p", at + 1))
        ++opens;
    // Exactly kSsmlDepth openings survive; every deeper one is dropped.
    EXPECT_EQ(opens, static_cast<std::size_t>(msc::kSsmlDepth));
    // Closings come in reverse order of openings, so the innermost kept p closes first and speak
    // closes last.
    EXPECT_TRUE(out.ends_with("</p></prosody></speak>")) << out;
}

} // namespace
