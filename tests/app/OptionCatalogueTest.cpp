/*
 * Checks the option lists a fresh start shows, how choosing an engine type or an audio encoding
 * rebuilds the voice or compression-level list that depends on it, and how the defaults button
 * restores every choice. Each test starts its own program through the fixture. User choices go
 * through choose, which fires activated so the change handlers run. selectByIndex and selectByText
 * set a list without running any handler. Voice lists are checked both in the combo box and in
 * app->state.voiceList, and the tests expect the two to stay item for item in step.
 */
#include "support/AppFixture.h"

#include "app/ListSelection.h"
#include "platform/TextCodec.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The user's choice of an item, which (unlike the program's selections) runs the item-selected handler.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated, so it is emitted by hand after the index is
    // set; the handler then reads the new current index, as it would after a user's click.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Builds the decimal strings from first to last inclusive: numbers(0, 7) gives eight items, "0" to
// "7".
QStringList numbers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QString::number(i);
    return list;
}

} // namespace

class OptionCatalogueTest : public AppTest {
protected:
    // A new program for every test, so choices made in one test never carry into the next.
    void SetUp() override { app = start(); }
    const OptionLists& lists() const { return app->window.optionLists(); }

    std::unique_ptr<RunningProgram> app;
};

TEST_F(OptionCatalogueTest, FirstStartShowsEveryDefault)
{
    const std::pair<QComboBox*, const char*> expected[] = {
        {lists().engineType, "中文语音引擎"},
        {lists().voice, "小燕(青年女声)"},
        {lists().speed, "正常"},
        {lists().volume, "正常"},
        {lists().backgroundSound, "无"},
        {lists().numberReading, "数值优先"},
        {lists().textEncoding, "GB2312"},
        {lists().textType, "普通"},
        {lists().audioEncoding, "speex"},
        {lists().compressionLevel, "7"},
        {lists().audioFormat, "audio/L16;rate=16000"},
    };
    // One assertion checks eleven lists, so the trace names the list that failed.
    for (const auto& [box, text] : expected) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->currentText(), QString::fromUtf8(text));
    }
    EXPECT_EQ(items(lists().engineType),
              (QStringList{"中文语音引擎", "英文语音引擎", "方言语音引擎", "多语言语音引擎"}));
    // "无" followed by "1" to "11" makes twelve items, so index 11 is the last background sound.
    EXPECT_EQ(items(lists().backgroundSound), QStringList{"无"} + numbers(1, 11));
    EXPECT_EQ(items(lists().textEncoding),
              (QStringList{"AUTO", "GB2312", "GBK", "BIG5", "UNICODE", "GB18030", "UTF8"}));
    EXPECT_EQ(items(lists().numberReading), (QStringList{"数值优先", "完全数值", "完全字符串", "字符串优先"}));
    EXPECT_EQ(items(lists().audioEncoding),
              (QStringList{"raw", "amr", "amr-fx", "amr-wb", "amr-wb-fx", "speex", "speex-wb"}));
    // Engine type 0 has 23 voices; index 22 is the last entry, checked in the state list.
    EXPECT_EQ(lists().voice->count(), 23);
    ASSERT_EQ(app->state.voiceList.size(), 23u);
    EXPECT_EQ(app->state.voiceList[22].voiceCode, "aisduck");
    EXPECT_EQ(utf8(app->state.voiceList[22].displayText), "唐老鸭(卡通人物)");
}

TEST_F(OptionCatalogueTest, ChoosingAnEngineTypeRebuildsTheVoicesInStep)
{
    struct Row {
        int engine;
        int count;
        const char* first;
        const char* firstCode;
        const char* lastCode;
    };
    // The rows run through engines 1, 2 and 3 and then back to 0, so each rebuild replaces a list
    // left by a different engine.
    const Row rows[] = {
        {1, 5, "凯瑟琳(青年女声)", "Catherine", "aisTom"},
        {2, 8, "小梅(青年女声[粤语])", "vixm", "aisdalong"},
        {3, 8, "德语", "de", "zh"},
        {0, 23, "小燕(青年女声)", "xiaoyan", "aisduck"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.engine);
        // Voice index 2 is set before each choice, so an expected index of 0 shows that the
        // rebuild resets the selection instead of keeping the old index.
        selectByIndex(lists().voice, 2);
        choose(lists().engineType, row.engine);
        EXPECT_EQ(lists().voice->count(), row.count);
        EXPECT_EQ(lists().voice->currentIndex(), 0);
        EXPECT_EQ(lists().voice->currentText(), QString::fromUtf8(row.first));
        ASSERT_EQ(app->state.voiceList.size(), static_cast<size_t>(row.count));
        EXPECT_EQ(app->state.voiceList.front().voiceCode, row.firstCode);
        EXPECT_EQ(app->state.voiceList.back().voiceCode, row.lastCode);
        // Each state entry's display text must equal the list item at the same index, so an index
        // picked in the box names the matching voice code.
        for (int i = 0; i < row.count; ++i)
            EXPECT_EQ(toQString(app->state.voiceList[static_cast<size_t>(i)].displayText), lists().voice->itemText(i));
    }
    // After the rows, engine 3 is chosen again and its eight languages are checked in order.
    choose(lists().engineType, 3);
    EXPECT_EQ(items(lists().voice),
              (QStringList{"德语", "俄语", "法语", "葡萄牙语", "日语", "西班牙语", "英语", "中文"}));
}

TEST_F(OptionCatalogueTest, ChoosingAnAudioEncodingRebuildsTheCompressionLevels)
{
    struct Row {
        const char* encoding;
        QStringList levels;
        const char* selected;
    };
    // "raw" has the single level "无压缩". The amr variants get levels 0 to 7 with "5" selected, and
    // the speex variants get 0 to 10 with "7" selected.
    const Row rows[] = {
        {"raw", {"无压缩"}, "无压缩"},     {"amr", numbers(0, 7), "5"},       {"amr-wb", numbers(0, 7), "5"},
        {"amr-wb-fx", numbers(0, 7), "5"}, {"speex-wb", numbers(0, 10), "7"}, {"speex", numbers(0, 10), "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.encoding);
        // The encoding is looked up by its text, so the rows do not depend on the order of the
        // list.
        choose(lists().audioEncoding, lists().audioEncoding->findText(QString::fromUtf8(row.encoding)));
        EXPECT_EQ(items(lists().compressionLevel), row.levels);
        EXPECT_EQ(lists().compressionLevel->currentText(), QString::fromUtf8(row.selected));
    }
}

TEST_F(OptionCatalogueTest, SelectionsByTheProgramRunNoHandler)
{
    // Choosing raw leaves one level. The later program selection of amr must keep it that way,
    // which shows that no handler ran.
    choose(lists().audioEncoding, 0); // raw
    selectByIndex(lists().audioEncoding, 1);
    EXPECT_EQ(items(lists().compressionLevel), QStringList{"无压缩"});
    // Switching to engine 1 by program likewise keeps engine 0's 23 voices.
    selectByIndex(lists().engineType, 1);
    EXPECT_EQ(lists().voice->count(), 23);

    // Index clamping and prefix matching.
    selectByIndex(lists().speed, 99);
    // Index 99 is clamped to the last index, 4. Speed has five items, and a negative index gives
    // -1, no selection.
    EXPECT_EQ(lists().speed->currentIndex(), 4);
    selectByIndex(lists().speed, -5);
    EXPECT_EQ(lists().speed->currentIndex(), -1);
    // Matching ignores case and compares prefixes. "AUDIO/L16;RATE=8" selects index 0. "nothing"
    // leaves index 0. "amr-w" picks "amr-wb", the first item in list order that starts with it.
    selectByText(lists().audioFormat, "AUDIO/L16;RATE=8");
    EXPECT_EQ(lists().audioFormat->currentIndex(), 0);
    selectByText(lists().audioFormat, "nothing");
    EXPECT_EQ(lists().audioFormat->currentIndex(), 0);
    selectByText(lists().audioEncoding, "amr-w");
    EXPECT_EQ(lists().audioEncoding->currentText(), QStringLiteral("amr-wb"));
}

TEST_F(OptionCatalogueTest, DefaultsButtonRestoresEveryChoiceButNotTheText)
{
    // The text is set first, so the last check can show that the button leaves the text box alone.
    app->window.textBox()->setPlainText(QStringLiteral("用户的文本"));
    // Engine 2 and amr are chosen with their handlers, so the voice and level lists differ from
    // the defaults before the click.
    choose(lists().engineType, 2);
    selectByIndex(lists().voice, 5);
    choose(lists().audioEncoding, 1); // amr
    selectByIndex(lists().speed, 0);
    selectByIndex(lists().textEncoding, 6);
    selectByIndex(lists().audioFormat, 0);
    selectByIndex(lists().backgroundSound, 11);

    // mouseClick sends real press and release events, so the button's clicked signal fires as it
    // would for a user.
    QTest::mouseClick(app->window.defaultsButton(), Qt::LeftButton);

    EXPECT_EQ(lists().engineType->currentIndex(), 0);
    // Restoring engine 0 also rebuilds its 23 voices in the list and in the state. Restoring speex
    // brings back its eleven levels with "7" selected.
    EXPECT_EQ(lists().voice->count(), 23);
    EXPECT_EQ(lists().voice->currentIndex(), 0);
    EXPECT_EQ(app->state.voiceList.front().voiceCode, "xiaoyan");
    EXPECT_EQ(lists().audioEncoding->currentText(), QStringLiteral("speex"));
    EXPECT_EQ(lists().compressionLevel->currentText(), QStringLiteral("7"));
    EXPECT_EQ(lists().compressionLevel->count(), 11);
    EXPECT_EQ(lists().speed->currentIndex(), 2);
    EXPECT_EQ(lists().textEncoding->currentText(), QStringLiteral("GB2312"));
    EXPECT_EQ(lists().audioFormat->currentIndex(), 1);
    EXPECT_EQ(lists().backgroundSound->currentIndex(), 0);
    EXPECT_EQ(app->window.textBox()->toPlainText(), QStringLiteral("用户的文本"));
}
