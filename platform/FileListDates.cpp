/*
 * Rewrites the display text of the file list's date and size columns in a Chinese locale; every
 * other role, column and directory size goes to the identity proxy unchanged.
 */
#include "platform/FileListDates.h"

#include <QFileSystemModel>

namespace {

// QFileSystemModel's columns.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

} // namespace

QVariant FileListDates::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == kDateColumn)
        return chinese_.toString(files->lastModified(source), QLocale::ShortFormat);
    // Directories keep the source's own size text; only a file's byte count is formatted again.
    if (index.column() == kSizeColumn && !files->isDir(source))
        return chinese_.formattedDataSize(files->size(source));
    return QIdentityProxyModel::data(index, role);
}
