#pragma once

#include <QLoggingCategory>

// Why the settings were not read or saved where expected. Silent unless switched on, e.g.
// QT_LOGGING_RULES="langque.app.debug=true"; messages go out at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
