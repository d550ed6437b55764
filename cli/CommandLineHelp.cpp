/*
 * Builds the three fixed texts the command line prints. The help is one literal, the version joins
 * the build's LANGQUE_VERSION string, and the voice list is assembled from the engine type and
 * voice tables.
 */
#include "cli/CommandLineHelp.h"

#include "platform/TextCodec.h"
#include "speech/VoiceTables.h"

std::string CommandLineHelp()
{
    // The options described here mirror the parser's kOptions table and its checks, so a change to
    // either needs the same change here.
    return "用法：langque [选项] [文本]\n"
           "不带参数时打开窗口；只给一个已有文件的路径时，打开窗口并导入这个文件。\n"
           "带选项或文本时在命令行里合成，不需要图形界面。\n"
           "\n"
           "  -f, --file 文件        从文件读取文本（\"-\" 表示标准输入）；不给文本也不给 -f 时读标准输入\n"
           "  -o, --output 文件      把语音写入文件，格式由扩展名决定：\n"
           "                         .wav  .mp3  .ogg（Vorbis）  .opus（Opus）  .flac\n"
           "                         不给 -o 时直接播放\n"
           "  -v, --voice 发音人     发音人代码或名字（默认 xiaoyan）；多语言引擎的语言代码（如 en、jp）\n"
           "                         经网络语音服务合成\n"
           "  -s, --speed 语速       0 最慢、1 较慢、2 正常（默认）、3 较快、4 最快\n"
           "      --volume 音量      0 最低、1 较低、2 正常（默认）、3 较高、4 最高\n"
           "      --numbers 方式     数字发音：0 数值优先（默认）、1 完全数值、2 完全字符串、3 字符串优先\n"
           "      --background 编号  背景音：0 无（默认）、1 到 11\n"
           "      --encoding 编码    文本的编码：utf-8、utf-16、utf-16le、utf-16be、gbk、gb18030、big5；\n"
           "                         不给时和窗口导入文本一样自动识别\n"
           "      --pinyin           显示引擎将怎样读这段文本（汉字为带声调数字的拼音，拉丁字母照原样），不发声\n"
           "      --list-voices      列出全部发音人及其代码\n"
           "  -h, --help             显示本帮助\n"
           "      --version          显示版本\n"
           "\n"
           "文本可以任意长：在句末（其次在分句处、词与词之间）切成引擎一次能读的段落，依次合成为一个文件。\n"
           "发音词典 lexicon.txt 与窗口共用（在 config.ini 所在的目录）。\n"
           "写文件时若标准错误输出是终端，会显示进度（百分比、已用时间、预计剩余时间）。\n"
           "文件先写到旁边的临时文件，完成后才替换目标；目标处的链接会被替换，不会写到它指向的文件。\n"
           "要把一个已有文件的名字当作文本朗读，在它前面加 --。\n"
           "\n"
           "退出状态：\n"
           "  0    成功\n"
           "  2    用法错误：未知的选项、缺少或错误的值、没有这个发音人、不认识的输出文件类型\n"
           "  3    无法读取文本，或文本中没有可以朗读的内容\n"
           "  4    语音引擎或网络语音服务无法合成\n"
           "  5    无法写入输出文件，或没有声音输出设备\n"
           "  130  被信号中断（Ctrl+C）；输出文件保持原样\n"
           "\n"
           "例子：\n"
           "  langque -f 第一章.txt -o 第一章.mp3\n"
           "  echo 银行 | langque --pinyin\n"
           "  langque -v xiaoyu -s 3 \"今天天气很好\"\n";
}

std::string CommandLineVersion()
{
    // LANGQUE_VERSION must expand to a string literal, because it is joined to its neighbours as
    // adjacent literals.
    return "朗雀语音合成工具 " LANGQUE_VERSION "\n";
}

std::string VoiceListText()
{
    std::string out;
    // The index into kEngineTypeNames is the engine type number that VoicesOfEngineType and
    // kMultiLanguageEngine use.
    for (int type = 0; type < static_cast<int>(kEngineTypeNames.size()); ++type) {
        out += std::string(kEngineTypeNames[static_cast<std::size_t>(type)]);
        out += type == kMultiLanguageEngine ? "（经网络语音服务）\n" : "\n";
        for (const VoiceEntry& voice : VoicesOfEngineType(type)) {
            std::string code = voice.voiceCode;
            // Pads codes to 12 columns so the names line up. "xiaoyan" gets five spaces; longer
            // codes are left as they are.
            code.resize(std::max<std::size_t>(code.size(), 12), ' ');
            out += "  " + code + " " + utf8(voice.displayText) + "\n";
        }
    }
    return out;
}
