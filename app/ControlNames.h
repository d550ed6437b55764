#pragma once

// The object names of the main window's controls, written once: the layout gives them and the tests
// find the controls by them. The settings file takes its keys from the controls' object names, so these
// are its keys too.
namespace ControlNames {

inline constexpr const char* inputGroup = "分组框4";
inline constexpr const char* textBox = "编辑框_合成文本";
inline constexpr const char* charCountLabel = "标签_字符";
inline constexpr const char* clearButton = "按钮4";
inline constexpr const char* pasteButton = "按钮3";
inline constexpr const char* importButton = "按钮1";
inline constexpr const char* stopButton = "按钮2";

inline constexpr const char* voiceGroup = "分组框2";
inline constexpr const char* engineTypeLabel = "标签1";
inline constexpr const char* engineTypeList = "组合框_引擎类型";
inline constexpr const char* voiceLabel = "标签5";
inline constexpr const char* voiceList = "组合框_发音人";

inline constexpr const char* soundGroup = "分组框3";
inline constexpr const char* speedLabel = "标签3";
inline constexpr const char* speedList = "组合框_语速";
inline constexpr const char* volumeLabel = "标签4";
inline constexpr const char* volumeList = "组合框_音量";
inline constexpr const char* backgroundLabel = "标签8";
inline constexpr const char* backgroundList = "组合框_背景音";
inline constexpr const char* numbersLabel = "标签12";
inline constexpr const char* numbersList = "组合框_数字发音";

inline constexpr const char* advancedGroup = "分组框1";
inline constexpr const char* textEncodingLabel = "标签7";
inline constexpr const char* textEncodingList = "组合框_文本编码";
inline constexpr const char* textTypeLabel = "标签6";
inline constexpr const char* textTypeList = "组合框_文本类型";
inline constexpr const char* audioFormatLabel = "标签10";
inline constexpr const char* audioFormatList = "组合框_音频格式";
inline constexpr const char* audioCodecLabel = "标签9";
inline constexpr const char* audioCodecList = "组合框_音频编码";
inline constexpr const char* compressionLabel = "标签2";
inline constexpr const char* compressionList = "组合框_压缩等级";

inline constexpr const char* startButton = "按钮_开始合成";
inline constexpr const char* defaultsButton = "按钮_恢复默认";
inline constexpr const char* saveButton = "按钮_保存语音";
inline constexpr const char* pauseButton = "按钮_暂停播放";
inline constexpr const char* statusBar = "状态条1";

} // namespace ControlNames
