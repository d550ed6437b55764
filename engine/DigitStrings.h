#pragma once

#include "NormaliserText.h"

// What a digit string is, as the words around it tell: a phone number, a
// service number, a code or an account is said digit by digit with 幺 for 1.
namespace msc {

// The words just before pos ("电话", "邮编", "房间", "编号" ..., a colon, 是 or
// 为 between allowed) name what follows as a number to dial or a code.
bool codeWordBefore(TextView text, std::size_t pos);
// A word before pos that dials a number: 打, 拨, 拨打 ...
bool callWordBefore(TextView text, std::size_t pos);
// A word before pos that makes the number a count or an ordinal: 第, 约, 共 ...
bool countWordBefore(TextView text, std::size_t pos);
// The digits at [start, end) are a train number or a room: G1234次, 1461次列车, 302室, 1203号房.
bool codeWordAround(TextView text, std::size_t start, std::size_t end);
// Service numbers: 110, 120, 10086 ...
bool isServiceNumber(TextView digits);
// The digits at [start, end) stand where a service number is meant: before 报警, 急救, 热线 ...,
// or alone between pauses. "速度120" is a value.
bool serviceWordAround(TextView text, std::size_t start, std::size_t end);

} // namespace msc
