#pragma once

#include <QAbstractFileIconProvider>

// The file dialog's icons and type texts, told from a file's name and kind alone. Qt's own provider
// reads a file whose name says nothing to guess its type, and a read of a special file such as
// /proc/kmsg never returns: the dialog hung. The texts are Chinese, as the rest of the dialog is.
class FileTypeProvider final : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
