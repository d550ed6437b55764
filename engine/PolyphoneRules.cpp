/*
 * Picks readings for single-character words whose pronunciation depends on context, using a
 * constant table of rules keyed by character. applyContextRules walks the words in order and finds
 * each word's neighbours within the same run. It takes the first table row for that character
 * whose two conditions both hold. holds decides a condition by its kind, and matches compares one
 * listed item against a neighbour's UTF-8 text and, for items like 得=de5, against the neighbour's
 * adjacent syllable.
 */
#include "PolyphoneRules.h"

#include <string>
#include <string_view>

#include "Utf8.h"

namespace msc {

namespace {

// Always, AtStart and AtEnd ignore items; the other four choose a neighbour and test items against
// it.
enum class Where {
    Always,
    After,      // the word before ends with an item
    Before,     // the word after starts with an item
    AfterWord,  // the word before is an item
    BeforeWord, // the word after is an item
    AtStart,    // no word before in the run
    AtEnd,      // no word after in the run
};

// items: space-separated words; "得=de5" also asks for the reading the word
// has (its last syllable before the character, its first after it).
struct Condition {
    // Always is the default, so a rule's default also condition holds without looking at anything.
    Where where = Where::Always;
    // For the item-based kinds, an empty list tries no item, so the condition fails.
    std::string_view items;
};

// One row of kRules: condition and also must both hold for character to be given reading.
struct ContextRule {
    char32_t character;
    std::string_view reading;
    Condition condition;
    Condition also = {};
};

// Numbers and what points at a thing: a measure word follows them (一行字, 两只).
#define COUNTED "一 二 两 三 四 五 六 七 八 九 十 百 千 万 几 每 各 某 半 第"
// Who does something: 我得走 (děi).
#define PERSON "我 你 他 她 它 您 咱 们 谁 大家 自己 人家"
// Single-character verbs a modal or a person goes before: 要数, 我种.
#define SUBJECT "你 我 他 她 们 去 来 在 会 要 想 能 可 再 先 没 别 都 也 就 还 亲 自 肯 敢 谁 人"

// The first rule of a character that holds gives its reading; a character
// whose rules all fail keeps the lexicon's reading.
constexpr ContextRule kRules[] = {
    {U'的', "de5", {}},

    {U'地', "di4", {Where::After, COUNTED " 块 片 土 草 空 平 满 扫 种 在 下 落 田 山 荒 耕 大 天 这 那 哪"}},
    {U'地', "di4", {Where::AtStart, ""}},
    {U'地', "di4", {Where::AtEnd, ""}},
    {U'地', "di4", {Where::Before, "上 下 里 面 方 区 球 址 图 铁 主 板 毯 震 理 位 带 步 盘 势 形 质 产 价"}},
    {U'地', "de5", {}},

    {U'得', "de2", {Where::After, PERSON}, {Where::BeforeWord, "了"}},
    {U'得', "dei3", {Where::After, PERSON}},
    {U'得', "dei3", {Where::AfterWord, "还 就 也 都 总 必 非 只 又 可 才 先 总是 还是 就是 可是 必须 非得"}},
    {U'得', "de2", {Where::Before, "到 奖 分 病 罪 知 意 逞 失 胜 票 益 救 出"}},
    {U'得', "de2", {Where::AtStart, ""}},
    {U'得', "de5", {}},

    {U'了', "liao3", {Where::AfterWord, "不 得=de5"}},
    {U'了', "le5", {}},

    {U'着', "zhao2", {Where::AfterWord, "不 得=de5"}},
    {U'着', "zhao2", {Where::AfterWord, "睡 找 猜 见 点 烧"}, {Where::BeforeWord, "了"}},
    {U'着', "zhao2", {Where::Before, "急 火 凉 迷 慌"}},
    {U'着', "zhe5", {}},

    {U'还', "huan2", {Where::Before, "钱 书 债 款 给 清 贷 账 手 击 嘴 价 原 俗 乡 礼 回 他 她 你 我"}},
    {U'还', "huan2", {Where::AtEnd, ""}},
    {U'还', "hai2", {}},

    {U'行', "hang2", {Where::After, "一 二 两 三 四 五 六 七 八 九 十 几 每 第 各 单 双 多 末 首"}},
    {U'行', "hang2", {Where::Before, "长 业 情 规 列 话 家 当 货 医 距 伍 号 里 间"}},
    {U'行', "hang2", {Where::AfterWord, "银 商 同 外 内 本 改 转 排 车 航"}},
    {U'行', "xing2", {}},

    {U'长',
     "chang2",
     {Where::After, "变 拉 延 很 太 多 好 真 最 更 越 较 么 常 特 细 狭 修 漫 冗 悠 身 全 加 不 够 那么 这么"}},
    {U'长',
     "zhang3",
     {Where::After,
      "班 队 校 部 村 省 市 县 院 局 处 科 组 社 厂 行 会 所 团 族 船 机 首 家 酋 州 区 司 "
      "镇 乡 馆 室 股 店 军 连 排 营 旅 站 台 舰 总 代 副 学 兄 师"}},
    {U'长',
     "zhang3",
     {Where::Before,
      "大 高 胖 出 满 成 得 了 着 起 进 在 个 肉 势 相 辈 官 老 子 孙 女 兄 者 毛 草 牙 "
      "芽 疮 虫 皱"}},
    {U'长', "chang2", {}},

    {U'重',
     "chong2",
     {Where::Before,
      "新 来 复 做 写 读 说 播 建 修 装 启 组 演 考 选 提 拍 画 定 试 设 开 洗 排 印 "
      "打 发 算 查 申 返 回 温 逢 叠 阳 庆 现 生 置 订 审 整 犯 合 游 归 聚 操 振 蹈 "
      "围 孙 唱 担 婚 播 映 申"}},
    {U'重', "chong2", {Where::After, "一 二 两 三 四 五 六 七 八 九 十 几 双 多 层 万 千"}},
    {U'重', "zhong4", {}},

    {U'为',
     "wei2",
     {Where::After,
      "选 称 改 变 视 当 转 化 分 列 评 誉 奉 立 封 拜 任 定 命 划 沦 被 略 更 最 尤 "
      "极 甚 颇 较 广 难 特 互 身 以 成 作 认 译 写 读 名 叫 翻 折 合 拆 推 尊 敬 传"}},
    {U'为', "wei2", {Where::Before, "止 主 准 难 首 伍 期 生 政 何 所"}},
    {U'为', "wei4", {}},

    {U'都', "du1", {Where::After, "首 古 迁 定 建 故 帝 陪 旧 国"}},
    {U'都', "dou1", {}},

    {U'教', "jiao4", {Where::Before, "学 育 室 师 授 练 堂 材 会 徒 科 导 训 条 派 义 主 父 皇 头 研 案 务 龄"}},
    {U'教', "jiao4", {Where::After, "宗 道 佛 基 天 主 国 家 任 执 助 请 说 身 管 求 指 领 赐 文 施 回 邪"}},
    {U'教', "jiao1", {}},

    {U'好', "hao4", {Where::Before, "奇 胜 色 逸 恶 斗"}},

    {U'觉', "jiao4", {Where::After, "睡 午 一 个 懒 好 大 早 晚 小 两 几"}},

    {U'乐', "yue4", {Where::Before, "器 队 曲 谱 团 章 手 师 坛 府 理 律 音 感 池 迷 评 句 段 声"}},
    {U'乐', "yue4", {Where::After, "音 声 器 管 弦 奏 礼 民 古 雅 爵 摇 军 国 配 交 舞"}},

    {U'数', "shu3", {Where::Before, "一 不 得 钱 着 了 到 过 遍 清 落 羊 星 数 完 一下"}},
    {U'数', "shu3", {Where::After, SUBJECT " 细 默 倒 屈 指"}},

    {U'处', "chu3", {Where::Before, "理 于 在 事 置 分 罚 境 世 方 女 决 死 处 得 不 好 久 了"}},

    {U'差', "cha1", {Where::Before, "别 异 距 额 价 错 值 数"}},
    {U'差', "chai1", {Where::Before, "事 使 遣 旅 役"}},
    {U'差', "chai1", {Where::After, "出 公 邮 钦 交 信"}},

    {U'种',
     "zhong3",
     {Where::After, COUNTED " 这 那 哪 什么 多 另 同 此 该 本 品 物 人 兵 业 工 变 剧 良 杂 纯 语 菌 树"}},
    {U'种',
     "zhong4",
     {Where::Before,
      "树 地 菜 花 草 田 瓜 豆 麦 稻 粮 棉 果 苗 植 庄 竹 蘑 玉米 土豆 茶 蔬 葱 蒜 瓜 "
      "水稻 小麦 庄稼 牛痘"}},
    {U'种', "zhong4", {Where::After, SUBJECT " 爱 耕 播 栽 抢 补 间 套 轮"}},

    {U'只', "zhi1", {Where::After, "一 二 两 三 四 五 六 七 八 九 十 几 这 那 哪 每 各 某 多 半 船 单 成 好几"}},
    {U'只', "zhi3", {}},

    {U'倒', "dao4", {Where::Before, "水 茶 酒 车 退 贴 数 立 是 也 挂 过来 着 影 计 叙 流 背 置 映 进 出 入 回 掉 了"}},

    {U'系', "ji4", {Where::Before, "鞋 领 上 好 着 紧 在 住 扣 围 安全带"}},

    {U'干', "gan1", {Where::Before, "净 燥 杯 旱 涸 枯 瘪 脆 爽 果 粮 货 冰 草 柴 妈 爹"}},
    {U'干', "gan1", {Where::After, "很 太 好 真 晒 烘 风 吹 擦 变 口 舌 饼 肉 萝 葡 豆 挂 烤 烧 晾 烘 饼 若 相"}},
    {U'干', "gan4", {}},

    {U'空', "kong4", {Where::Before, "儿 地 闲 位 白 缺 隙 子 格 余 着 出 档"}},
    {U'空', "kong4", {Where::After, "有 没 抽 得 留 填 补 钻 偷 腾"}},

    {U'看', "kan1", {Where::Before, "守 门 家 管 护 押"}},

    {U'背', "bei1", {Where::Before, "包 着 起 上 在 负 书包 孩 走 了 过 回 篓"}},

    {U'发', "fa4", {Where::After, "头 理 白 毛 削 鬓 假 短 长 卷 染 烫 秀 黑 金 红"}},

    {U'将', "jiang4", {Where::Before, "军 领 士 帅 官 校"}},

    {U'啦', "la5", {}},
    {U'哇', "wa5", {Where::AtEnd, ""}},
    {U'哪', "na5", {Where::AtEnd, ""}, {Where::After, "好 快 天 啊 谢谢 走 来 去 吧"}},
};

#undef COUNTED
#undef PERSON
#undef SUBJECT

// Builds UTF-8 from the word's code points so it can be compared byte for byte with the UTF-8
// literals of kRules.
std::string utf8Of(const std::u32string& chars)
{
    std::string out;
    for (const char32_t c : chars)
        appendUtf8(out, c);
    return out;
}

// Whether the word matches one item; "得=de5" also asks for the syllable next to the character.
bool matches(const MandarinWord& word, std::string_view item, Where where)
{
    std::string_view reading;
    // "得=de5" splits into item "得" and reading "de5"; without '=' the reading stays empty.
    if (const std::size_t eq = item.find('='); eq != std::string_view::npos) {
        reading = item.substr(eq + 1);
        item = item.substr(0, eq);
    }
    const std::string text = utf8Of(word.chars);
    bool textMatches = false;
    switch (where) {
    case Where::After:
        // A suffix match: a neighbour 学校 ends with 校, so 长 after it reads zhang3. A UTF-8 item
        // begins with a lead byte, so a byte match always starts on a character boundary.
        textMatches = std::string_view(text).ends_with(item);
        break;
    case Where::Before:
        textMatches = std::string_view(text).starts_with(item);
        break;
    default:
        // AfterWord and BeforeWord need the whole neighbour to equal the item, so 还 does not match
        // 还是.
        textMatches = text == item;
        break;
    }
    // With no "=" part, or a neighbour without syllables, the text match alone decides.
    if (!textMatches || reading.empty() || word.syllables.empty())
        return textMatches;
    // Looking back, the syllable next to the character is the neighbour's last one; looking ahead,
    // it is the first.
    const bool before = where == Where::After || where == Where::AfterWord;
    return (before ? word.syllables.back() : word.syllables.front()) == reading;
}

bool holds(const Condition& condition, const MandarinWord* before, const MandarinWord* after)
{
    switch (condition.where) {
    case Where::Always:
        return true;
    // AtStart and AtEnd only ask whether that neighbour exists.
    case Where::AtStart:
        return before == nullptr;
    case Where::AtEnd:
        return after == nullptr;
    default:
        break;
    }
    const bool looksBack = condition.where == Where::After || condition.where == Where::AfterWord;
    const MandarinWord* neighbour = looksBack ? before : after;
    // At the edge of a run, or next to a word of another run, every item-based condition fails.
    if (!neighbour)
        return false;
    std::string_view items = condition.items;
    while (!items.empty()) {
        const std::size_t space = items.find(' ');
        const std::string_view item = items.substr(0, space);
        // The list splits on single spaces; empty pieces from doubled or trailing spaces are
        // skipped below.
        items = space == std::string_view::npos ? std::string_view{} : items.substr(space + 1);
        if (!item.empty() && matches(*neighbour, item, condition.where))
            return true;
    }
    return false;
}

} // namespace

void applyContextRules(std::vector<MandarinWord>& words)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        MandarinWord& word = words[i];
        // Only single-character words are ruled on; user words and multi-character lexicon words
        // keep their readings.
        if (word.user || word.chars.size() != 1)
            continue;
        // A neighbour in another run counts as none, so AtStart and AtEnd rules such as 地 di4
        // apply at a run's edge.
        const MandarinWord* before = i > 0 && words[i - 1].run == word.run ? &words[i - 1] : nullptr;
        const MandarinWord* after = i + 1 < words.size() && words[i + 1].run == word.run ? &words[i + 1] : nullptr;
        // Rows are tried in table order. For 得 after 我, the de2 row, which needs 了 after, comes
        // first: 我得了 reads de2 and 我得走 falls through to dei3.
        for (const ContextRule& rule : kRules) {
            if (rule.character == word.chars[0] && holds(rule.condition, before, after)
                && holds(rule.also, before, after)) {
                // The whole syllable list becomes this one reading. Because the loop runs left to
                // right, the next word's rules see it; for example, 了 checks 得=de5 on the word
                // before.
                word.syllables = {std::string(rule.reading)};
                break;
            }
        }
    }
}

} // namespace msc
