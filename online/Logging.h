#pragma once

#include <QLoggingCategory>

// Why a version check, a feedback, a share-link resolution or an update failed. Silent unless
// switched on, e.g. QT_LOGGING_RULES="langque.online.debug=true"; messages go out at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcOnline)

// A share-link resolver gave up: its service, and the marker its page or answer lacked. Markers are
// fixed texts of the program; what the service sent (keys, codes, cookies) is never logged.
void logMissingMarker(const char* service, const char* marker);
