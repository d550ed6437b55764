#include "platform/DesktopIdentity.h"

#include <QDirIterator>
#include <QGuiApplication>

void applyDesktopIdentity(QGuiApplication& application)
{
    Q_UNUSED(application);
    // X11's window class is the application name.
    QGuiApplication::setApplicationName(QString::fromLatin1(kDesktopId));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QGuiApplication::setWindowIcon(programIcon());
}

QIcon programIcon()
{
    // One folder per size, as the build draws them.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/langque.png"));
    return icon;
}
