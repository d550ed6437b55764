#pragma once

#include <QLoggingCategory>

#include <string>

// Why a request failed: libcurl's code, the address, the HTTP status. Silent unless switched on,
// e.g. QT_LOGGING_RULES="langque.net.debug=true"; messages go out at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcNet)

// An address as it may be logged: scheme, host, port and path. The user name and password of the
// authority, the query and the fragment are left out: they may carry credentials, keys or codes.
QString loggableAddress(const std::string& url);
