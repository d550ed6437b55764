#include "platform/Browser.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopBrowser::openUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}
