#pragma once

#include <QLoggingCategory>

// Why the engine library was not bound and the codes the engine failed with. Silent unless switched
// on, e.g. QT_LOGGING_RULES="langque.speech.debug=true"; messages go out at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
