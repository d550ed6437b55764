#include "app/MainWindow.h"

#include "app/ControlNames.h"
#include "app/ListWidths.h"
#include "app/StatusBar.h"
#include "net/OutsideHosts.h"
#include "platform/LabelWidths.h"
#include "platform/PlacedWidget.h"
#include "platform/TextBox.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

// The window's controls with their names, places and captions. Positions are relative to the parent
// group box where there is one, else to the window.
namespace {

QGroupBox* groupBox(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h)
{
    return place(new QGroupBox(QString::fromUtf8(caption), parent), name, l, t, w, h);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int l, int t, int w, int h)
{
    auto* pushButton = place(new QPushButton(QString::fromUtf8(caption), parent), name, l, t, w, h);
    // Enter presses the focused button, as Space does.
    pushButton->setAutoDefault(true);
    return pushButton;
}

// A button's key, shown in its tooltip.
void giveKey(QPushButton* button, const QKeySequence& key)
{
    button->setShortcut(key);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text(), key.toString(QKeySequence::NativeText)));
}

QComboBox* list(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    auto* box = place(new QComboBox(parent), name, l, t, w, h);
    box->setMaxVisibleItems(24);
    keepItemsReadable(box);
    return box;
}

// A list with the label that names it: a screen reader reads the label as the list's name.
QComboBox* namedList(QLabel* name, const char* listName, int l, int t, int w, int h)
{
    QComboBox* box = list(name->parentWidget(), listName, l, t, w, h);
    name->setBuddy(box);
    keepCaptionWhole(name);
    return box;
}

} // namespace

void MainWindow::buildLayout()
{
    setWindowTitle(QStringLiteral("朗雀语音合成工具"));
    move(kLeft, kTop);
    resize(kOuterWidth, kOuterHeight);
    setMinimumSize(kOuterWidth, kOuterHeight);
    // The layout's small controls were drawn for a 12-pixel font.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    // Narrow lists such as 文本编码 keep room for their item with a slimmer arrow and frame.
    setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 2px; } QComboBox::drop-down { width: 11px; }"));

    QGroupBox* input = groupBox(this, ControlNames::inputGroup, "输入文本", 8, 5, 376, 419);
    textBox_ = place(new TextBox(input), ControlNames::textBox, 12, 21, 352, 360);
    textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textBox_->setPlainText(QStringLiteral("请在这里输入要合成的文本"));
    textBox_->setAccessibleName(input->title());
    // Tab moves on to the next control; a tab character says nothing in a text to be spoken.
    textBox_->setTabChangesFocus(true);
    charLabel_ = label(input, ControlNames::charCountLabel, "字符数：", 10, 389, 130, 24);
    QPushButton* clear = button(input, ControlNames::clearButton, "清空", 142, 389, 40, 25);
    QPushButton* paste = button(input, ControlNames::pasteButton, "粘贴", 184, 389, 40, 25);
    QPushButton* import = button(input, ControlNames::importButton, "导入TXT文本", 226, 389, 81, 25);
    stopButton_ = button(input, ControlNames::stopButton, "停止播放", 311, 389, 56, 25);

    QGroupBox* voice = groupBox(this, ControlNames::voiceGroup, "①发音人选择", 392, 5, 264, 99);
    lists_.engineType = namedList(label(voice, ControlNames::engineTypeLabel, "引擎类型：", 21, 32, 56, 15),
                                  ControlNames::engineTypeList, 83, 29, 161, 20);
    lists_.voice = namedList(label(voice, ControlNames::voiceLabel, "发音人：", 33, 63, 46, 15),
                             ControlNames::voiceList, 83, 60, 161, 20);

    QGroupBox* character = groupBox(this, ControlNames::soundGroup, "②声音特征设置", 392, 114, 264, 99);
    lists_.speed = namedList(label(character, ControlNames::speedLabel, "语速：", 8, 32, 34, 13),
                             ControlNames::speedList, 43, 29, 86, 20);
    lists_.volume = namedList(label(character, ControlNames::volumeLabel, "音量：", 135, 32, 34, 13),
                              ControlNames::volumeList, 170, 29, 86, 20);
    lists_.backgroundSound = namedList(label(character, ControlNames::backgroundLabel, "背景音：", 8, 66, 40, 13),
                                       ControlNames::backgroundList, 55, 63, 49, 20);
    lists_.backgroundSound->addItem(QStringLiteral("无"));
    lists_.numberReading = namedList(label(character, ControlNames::numbersLabel, "数字发音：", 111, 66, 56, 13),
                                     ControlNames::numbersList, 170, 63, 86, 20);

    QGroupBox* advanced = groupBox(this, ControlNames::advancedGroup, "③高级设置", 392, 224, 264, 128);
    lists_.textEncoding = namedList(label(advanced, ControlNames::textEncodingLabel, "文本编码：", 8, 28, 56, 13),
                                    ControlNames::textEncodingList, 67, 25, 61, 20);
    lists_.textType = namedList(label(advanced, ControlNames::textTypeLabel, "文本类型：", 135, 28, 53, 13),
                                ControlNames::textTypeList, 194, 25, 61, 20);
    lists_.audioFormat = namedList(label(advanced, ControlNames::audioFormatLabel, "音频格式：", 8, 62, 56, 13),
                                   ControlNames::audioFormatList, 67, 59, 187, 20);
    lists_.audioEncoding = namedList(label(advanced, ControlNames::audioCodecLabel, "音频编码：", 8, 96, 56, 13),
                                     ControlNames::audioCodecList, 67, 93, 61, 20);
    lists_.compressionLevel = namedList(label(advanced, ControlNames::compressionLabel, "压缩等级：", 135, 96, 56, 13),
                                        ControlNames::compressionList, 194, 93, 61, 20);

    startButton_ = button(this, ControlNames::startButton, "开始合成", 474, 367, 98, 56);
    defaultsButton_ = button(this, ControlNames::defaultsButton, "默认值", 400, 391, 64, 32);
    saveButton_ = button(this, ControlNames::saveButton, "保存语音", 583, 391, 64, 32);
    // Holds the engine's speech and lets it go on; in the room above 保存语音, enabled while a sound plays.
    pauseButton_ = button(this, ControlNames::pauseButton, "", 579, 360, 72, 25);

    giveKey(import, QKeySequence::Open);
    giveKey(saveButton_, QKeySequence::Save);
    giveKey(startButton_, QKeySequence(Qt::Key_F5));
    giveKey(stopButton_, QKeySequence(Qt::Key_Escape));
    // The caption's own Alt+P is its button shortcut; the key is one more, clicking it when enabled.
    showPlaybackHeld(std::nullopt);
    connect(new QShortcut(QKeySequence(kPauseKey), this), &QShortcut::activated, pauseButton_, &QPushButton::click);

    statusBar_ = new StatusBar(this);
    statusBar_->setObjectName(QString::fromUtf8(ControlNames::statusBar));
    statusBar_->setGeometry(0, kOuterHeight - StatusBar::kHeight, kOuterWidth, StatusBar::kHeight);
    statusBar_->pane(0)->setText(QStringLiteral("当前状态："));
    statusBar_->pane(2)->setText(QStringLiteral("软件官网："));
    statusBar_->pane(3)->setText(QString::fromStdString(homePageAddress(makerSite_)));
    keepCaptionWhole(statusBar_->pane(0));
    keepCaptionWhole(statusBar_->pane(2));

    // Reading order: down the text half, then down the option half to the action buttons, then the
    // status bar's two panes that open something.
    const std::initializer_list<QWidget*> tabOrder{textBox_,
                                                   clear,
                                                   paste,
                                                   import,
                                                   stopButton_,
                                                   lists_.engineType,
                                                   lists_.voice,
                                                   lists_.speed,
                                                   lists_.volume,
                                                   lists_.backgroundSound,
                                                   lists_.numberReading,
                                                   lists_.textEncoding,
                                                   lists_.textType,
                                                   lists_.audioFormat,
                                                   lists_.audioEncoding,
                                                   lists_.compressionLevel,
                                                   defaultsButton_,
                                                   startButton_,
                                                   pauseButton_,
                                                   saveButton_,
                                                   statusBar_->pane(1),
                                                   statusBar_->pane(3)};
    for (auto it = tabOrder.begin(); it + 1 != tabOrder.end(); ++it)
        setTabOrder(*it, *(it + 1));

    // A larger window goes to the text: the text box stretches, the controls under it move down (the
    // buttons to the right, under its right edge), and the option half and the action buttons move
    // with the window's right edge, the action buttons also with its bottom.
    using Follow = AnchoredControls::Follow;
    anchors_.add(input, Follow::Stretch, Follow::Stretch);
    anchors_.add(textBox_, Follow::Stretch, Follow::Stretch);
    anchors_.add(charLabel_, Follow::Stay, Follow::Move);
    for (QWidget* rowButton : {clear, paste, import, stopButton_})
        anchors_.add(rowButton, Follow::Move, Follow::Move);
    for (QWidget* group : {voice, character, advanced})
        anchors_.add(group, Follow::Move, Follow::Stay);
    for (QWidget* action : {defaultsButton_, startButton_, pauseButton_, saveButton_})
        anchors_.add(action, Follow::Move, Follow::Move);

    connect(textBox_, &QPlainTextEdit::textChanged, this, &MainWindow::UpdateCharCount);
    connect(clear, &QPushButton::clicked, this, &MainWindow::ClearText);
    connect(paste, &QPushButton::clicked, this, &MainWindow::PasteText);
    connect(import, &QPushButton::clicked, this, &MainWindow::ImportTextFile);
    connect(statusBar_, &StatusBar::pressed, this, &MainWindow::OnStatusBarPressed);
}
