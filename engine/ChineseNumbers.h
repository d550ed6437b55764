#pragma once

#include "NormaliserText.h"

// Digits and integers as Chinese number words.
namespace msc {

// Digit strings longer than this (ten thousand trillion) have no value to read.
constexpr std::size_t kLongestValue = 16;

// The value of a digit string of at most nine digits.
int smallValue(TextView digits);
// A small value as its digits.
Text digitsOf(int value);

// Each digit on its own: 2011 二零一一 (years, decimals, digit strings).
void appendDigits(Text& out, TextView digits);
// Each digit on its own, 1 as 幺, as phone and service numbers and codes are said: 110 幺幺零.
void appendCodeDigits(Text& out, TextView digits);
// An integer as a value: 10010 一万零一十; leading zeros are read as 零. A 2
// that leads a thousand or more is 两 (两千, 两万).
// Past kLongestValue digits, digit by digit.
void appendValue(Text& out, TextView digits);

} // namespace msc
