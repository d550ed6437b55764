/*
 * Starts the program through QProcess with no arguments and its own directory as working
 * directory; an empty path fails without trying.
 */
#include "platform/ProgramLauncher.h"

#include <QProcess>
#include <QString>

bool DetachedProgramLauncher::startDetached(const std::filesystem::path& program)
{
    if (program.empty())
        return false;
    const QString path = QString::fromStdString(program.string());
    return QProcess::startDetached(path, {}, QString::fromStdString(program.parent_path().string()));
}
