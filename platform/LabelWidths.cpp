#include "platform/LabelWidths.h"

#include "platform/NarrowedFont.h"

#include <QEvent>
#include <QLabel>

namespace {

// As far as the caption's ink reaches: a full-width "：" leaves the right half of its advance blank.
int captionWidth(const QLabel* label, const QFont& font)
{
    const QMargins margins = label->contentsMargins();
    return QFontMetrics(font).boundingRect(label->text()).right() + 1 + margins.left() + margins.right();
}

void fit(QLabel* label, int laidOutWidth)
{
    // The label's own font is set here; the one it would have is its parent's.
    const QFont normal = label->parentWidget()->font();
    int room = laidOutWidth;
    // Up to the box it names when that stands on the same line, to its right.
    const QWidget* box = label->buddy();
    if (box != nullptr && box->parentWidget() == label->parentWidget() && box->x() > label->x()
        && box->y() < label->geometry().bottom() && box->geometry().bottom() > label->y())
        room = std::max(room, box->x() - 1 - label->x());
    const int width = std::clamp(captionWidth(label, normal), laidOutWidth, room);
    if (width != label->width())
        label->resize(width, label->height());
    label->setFont(narrowedToFit(normal, width, [label](const QFont& font) { return captionWidth(label, font); }));
}

// Refits the label when its parent's font changes: the label's own font, set by the fit, no longer
// follows it.
class CaptionFitter : public QObject {
public:
    CaptionFitter(QLabel* label, int laidOutWidth) : QObject(label), label_(label), laidOutWidth_(laidOutWidth)
    {
        label->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_->parentWidget() && event->type() == QEvent::FontChange)
            fit(label_, laidOutWidth_);
        return false;
    }

private:
    QLabel* label_;
    int laidOutWidth_;
};

} // namespace

void keepCaptionWhole(QLabel* label)
{
    auto* fitter = new CaptionFitter(label, label->width());
    Q_UNUSED(fitter);
    fit(label, label->width());
}
