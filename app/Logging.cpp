/*
 * Defines lcApp; QtWarningMsg leaves its debug messages off by default.
 */
#include "app/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "langque.app", QtWarningMsg)
