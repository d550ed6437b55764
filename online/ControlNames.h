/*
 * Gathers in one place the object names that the feedback, update and captcha windows give their
 * controls, one namespace per window. A window sets each name with setObjectName, and a test looks
 * the control up by the same constant, so changing a name here changes both sides together.
 */
#pragma once

// The object names of the online windows' controls, written once: the windows give them and the tests
// find the controls by them.

namespace FeedbackControls {

inline constexpr const char* nickname = "编辑框_昵称";
inline constexpr const char* type = "组合框_类型";
inline constexpr const char* content = "编辑框_内容";
inline constexpr const char* email = "编辑框_邮箱";
inline constexpr const char* replyWanted = "选择框_邮箱";
inline constexpr const char* captchaPicture = "图片框_验证码";
inline constexpr const char* captcha = "编辑框_验证码";
inline constexpr const char* submitButton = "按钮1";
inline constexpr const char* toRepliesButton = "按钮2";
inline constexpr const char* repliesEmail = "编辑框_邮箱1";
inline constexpr const char* queryButton = "按钮3";
inline constexpr const char* backButton = "按钮4";
inline constexpr const char* replies = "编辑框_回复内容";

} // namespace FeedbackControls

namespace UpdateControls {

inline constexpr const char* picture = "图片框_版权";
inline constexpr const char* historyGroup = "分组框1";
inline constexpr const char* history = "编辑框_更新历史";
inline constexpr const char* speed = "标签_下载速度";
inline constexpr const char* total = "标签_总大小";
inline constexpr const char* bar = "进度条1";
inline constexpr const char* percent = "标签_已完成百分比";
inline constexpr const char* startButton = "按钮_开始更新";
inline constexpr const char* manualLink = "标签1";
inline constexpr const char* doneLabel = "标签2";
inline constexpr const char* runNew = "选择框_运行新版本";
inline constexpr const char* deleteOld = "选择框_删除旧版本";
inline constexpr const char* separator = "分隔线1";
inline constexpr const char* closeButton = "按钮_关闭";

} // namespace UpdateControls

namespace CaptchaControls {

inline constexpr const char* picture = "图片框_验证";
// The same text as FeedbackControls::captcha: FeedbackWindow gives that one, and CaptchaWindow
// gives this one to its own box.
inline constexpr const char* code = "编辑框_验证码";

} // namespace CaptchaControls
