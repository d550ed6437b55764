#pragma once

#include <string>

// What a system error number means, in Chinese (GBK), for messages the user reads: the system's own
// texts follow the locale and are English on most machines. A number without a text of its own is
// shown as "系统错误 N".
std::string systemErrorText(int error);
