/*
 * Gives the file dialog its icons and type texts from a file's kind and its name's extension
 * alone, checking root, then directory, then other kinds in turn.
 */
#include "platform/FileTypeProvider.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace {

QMimeType typeByName(const QFileInfo& info)
{
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

} // namespace

QIcon FileTypeProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    // A theme with no icon for the extension's type falls back to the generic file icon.
    const QIcon byName = QIcon::fromTheme(typeByName(info).iconName());
    return byName.isNull() ? icon(File) : byName;
}

QString FileTypeProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("驱动器");
    if (info.isDir())
        return QStringLiteral("文件夹");
    if (info.isFile()) {
        const QMimeType mime = typeByName(info);
        // The default type, or one without a description, reads as plain file.
        return mime.isDefault() || mime.comment().isEmpty() ? QStringLiteral("文件") : mime.comment();
    }
    if (info.isSymLink())
        return QStringLiteral("快捷方式");
    return QStringLiteral("特殊文件");
}
