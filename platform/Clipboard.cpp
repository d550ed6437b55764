/*
 * Reads the running desktop's clipboard text through the toolkit.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}
