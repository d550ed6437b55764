/*
 * Builds the bottom bar from four sunken label panes laid out edge to edge, and turns presses on
 * it into the pressed signal with a position in bar coordinates. Panes 1 and 3 are focusable
 * StatusPane objects whose Enter or Space emits the same signal at their centre with no buttons,
 * so a receiver that acts by position treats keyboard and mouse alike. Because every pane is
 * transparent to the mouse, the bar itself handles both presses and tooltip events.
 */
#include "app/StatusBar.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

namespace {

// A pane that the keyboard can reach: it shows the focus and reports Enter and Space.
class StatusPane : public QLabel {
public:
    StatusPane(QWidget* parent, std::function<void()> activate) : QLabel(parent), activate_(std::move(activate))
    {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activate_();
            break;
        default:
            QLabel::keyPressEvent(event);
        }
    }
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = contentsRect();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

private:
    std::function<void()> activate_;
};

} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (size_t i = 0; i < panes_.size(); ++i) {
        QLabel* label = nullptr;
        if (i == 1 || i == 3) {
            label = new StatusPane(this, [this, i] {
                // The pane's geometry is in the bar's coordinates, so its centre matches what
                // mousePressEvent reports for a click there; pane 1 spans x 70 to 269, giving x
                // 169.
                const QPoint middle = panes_[i]->geometry().center();
                emit pressed(middle.x(), middle.y(), Qt::NoButton);
            });
        } else {
            label = new QLabel(this);
        }
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        // Presses go to the bar, which decides by position; so do tooltip requests (see event()).
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (i < kPaneWidths.size())
            label->setFixedWidth(kPaneWidths[i]);
        // Panes 0 to 2 take the fixed widths 70, 200 and 70 with stretch 0; pane 3 has no entry in
        // kPaneWidths, so it gets stretch 1 and fills the rest.
        layout->addWidget(label, i < kPaneWidths.size() ? 0 : 1);
        panes_[i] = label;
    }
    panes_[1]->setAccessibleDescription(QStringLiteral("当前状态；按回车键打开在线反馈"));
    panes_[3]->setAccessibleDescription(QStringLiteral("软件官网；按回车键在浏览器中打开"));
    setFixedHeight(kHeight);
}

bool StatusBar::event(QEvent* event)
{
    // The panes ignore the mouse, so Qt asks the bar for their tooltips.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const QLabel* pane : panes_) {
            // The first pane under the pointer that has a tooltip wins; the pane's rectangle is
            // passed along so the tooltip hides once the pointer leaves it.
            if (pane->geometry().contains(help->pos()) && !pane->toolTip().isEmpty()) {
                QToolTip::showText(help->globalPos(), pane->toolTip(), this, pane->geometry());
                return true;
            }
        }
        // Over no pane with a tooltip, any shown tooltip is hidden and the event is marked ignored
        // while still counted as handled here.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void StatusBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left press is reported, with every button held at that moment.
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        emit pressed(at.x(), at.y(), event->buttons());
    }
    QWidget::mousePressEvent(event);
}
