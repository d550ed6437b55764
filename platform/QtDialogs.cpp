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

// "desc|*.ext|desc|*.ext" to Qt's "desc (*.ext);;desc (*.ext)"; a description that already names its
// pattern stays as it is.
QString qtFilter(const std::string& filter)
{
    const QStringList parts = toQString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        if (pattern.isEmpty() || description.contains(u'(' + pattern + u')'))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// "*.ext" of a Qt filter's parentheses, as a suffix for a name typed without one.
QString filterSuffix(const QString& qtFilter)
{
    const qsizetype dot = qtFilter.lastIndexOf(QStringLiteral("*."));
    const qsizetype close = qtFilter.indexOf(u')', dot);
    return dot < 0 || close < 0 ? QString() : qtFilter.mid(dot + 2, close - dot - 2);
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
    open_.push_back(&box);
    const int answer = box.exec();
    open_.pop_back();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

void QtDialogs::dismissOpenBoxes()
{
    for (QMessageBox* box : open_)
        box->done(QMessageBox::Cancel);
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
    dialog.setNameFilters(qtFilter(request.filter).split(QStringLiteral(";;")));
    // A name typed without a type gets the one chosen in the list.
    if (request.save) {
        dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& chosen) { dialog.setDefaultSuffix(filterSuffix(chosen)); });
    }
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
