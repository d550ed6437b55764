#include "speech/Logging.h"

// Messages below warning level stay off unless rules enable them.
Q_LOGGING_CATEGORY(lcSpeech, "langque.speech", QtWarningMsg)
