#include "app/LabelWidths.h"

#include "app/NarrowedFont.h"

#include <QEvent>
#include <QLabel>

namespace {

int captionWidth(const QLabel* label, const QFont& font)
{
    const QMargins margins = label->contentsMargins();
    // One pixel more: a glyph may reach a little past its advance.
    return QFontMetrics(font).horizontalAdvance(label->text()) + margins.left() + margins.right() + 1;
}

void fit(QLabel* label, int laidOutWidth)
{
    // The label's own font is set here; the one it would have is its parent's.
    const QFont normal = label->parentWidget()->font();
    int room = laidOutWidth;
    const QWidget* list = label->buddy();
    if (list != nullptr && list->parentWidget() == label->parentWidget() && list->x() > label->x())
        room = std::max(room, list->x() - 1 - label->x());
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
