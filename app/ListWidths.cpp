#include "app/ListWidths.h"

#include "platform/NarrowedFont.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

int longestItemWidth(const QComboBox* box, const QFontMetrics& metrics)
{
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    return widest;
}

int textRoom(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // The item is drawn one pixel in from each side of the field.
    return field.width() - 2;
}

// An item longer than the narrowest letters allow is clipped in the closed box and read whole in the
// open list.
void fitClosedBox(QComboBox* box, const QFont& normal)
{
    box->setFont(narrowedToFit(normal, textRoom(box),
                               [box](const QFont& font) { return longestItemWidth(box, QFontMetrics(font)); }));
}

void fitOpenList(QComboBox* box, const QFont& normal)
{
    QAbstractItemView* view = box->view();
    view->setFont(normal);
    int width = view->sizeHintForColumn(0) + 2 * view->frameWidth();
    if (box->count() > box->maxVisibleItems())
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(std::max(width, box->width()));
}

} // namespace

void keepItemsReadable(QComboBox* box)
{
    auto fit = [box] {
        // The box's own font is set here; the one it would have is its parent's.
        const QFont normal = box->parentWidget()->font();
        fitClosedBox(box, normal);
        fitOpenList(box, normal);
    };
    QAbstractItemModel* model = box->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, fit);
    fit();
}
