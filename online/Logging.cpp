/*
 * Defines the online category, with warnings on by default, and the resolver failure message.
 */
#include "online/Logging.h"

Q_LOGGING_CATEGORY(lcOnline, "langque.online", QtWarningMsg)

void logMissingMarker(const char* service, const char* marker)
{
    qCDebug(lcOnline).nospace() << service << " share link: no \"" << marker << "\" found";
}
