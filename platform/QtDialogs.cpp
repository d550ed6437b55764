#include "platform/QtDialogs.h"

#include "platform/FileListDates.h"
#include "platform/FileTypeProvider.h"
#include "platform/TextCodec.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

QString captionOrDefault(const std::string& caption)
{
    return caption.empty() ? QStringLiteral("信息：") : toQString(caption);
}

// "desc|*.ext" to Qt's "desc (*.ext)"; a description that already names its pattern stays as it is.
QString qtFilter(const std::string& filter)
{
    const QString text = toQString(filter);
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return text;
    const QString description = text.left(bar);
    const QString pattern = text.mid(bar + 1);
    if (description.contains(u'(' + pattern + u')'))
        return description;
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

} // namespace

bool QtDialogs::showBox(const MessageBoxRequest& request)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (request.buttons == BoxButtons::OkCancel)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    else if (request.buttons == BoxButtons::YesNo)
        buttons = QMessageBox::Yes | QMessageBox::No;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (request.icon == BoxIcon::Information)
        icon = QMessageBox::Information;
    else if (request.icon == BoxIcon::Question)
        icon = QMessageBox::Question;
    else if (request.icon == BoxIcon::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, captionOrDefault(request.caption), toQString(request.text), buttons, parent_);
    const int answer = box.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtDialogs::chooseFile(const FileDialogRequest& request)
{
    if (!request.directory.empty())
        lastDirectory_ = request.directory;
    // The provider outlives the dialog, which uses it to its end; the dialog owns the proxy.
    FileTypeProvider types;
    QFileDialog dialog(parent_);
    // Qt's own dialog speaks the program's language; a desktop's native one follows the locale.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    dialog.setProxyModel(new FileListDates(&dialog));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilter(request.filter));
    if (!lastDirectory_.empty())
        dialog.setDirectory(QString::fromStdString(lastDirectory_.string()));
    if (!request.fileName.empty())
        dialog.selectFile(toQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void QtDialogs::rememberDirectory(const std::filesystem::path& usedFile)
{
    lastDirectory_ = usedFile.parent_path();
}
