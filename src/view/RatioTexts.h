// The aspect dialog's arithmetic: the two numbers the user typed become the picture's pair.
#pragma once

#include <cstdint>

// The pair from the dialog's texts (first: the high byte, second: the low byte), or false when
// nothing is to change: a text that is not a positive number, or the pair the picture has.
// Numbers of 256 and more are halved together until both fit a byte, neither below 1.
bool AspectFromTexts(const char* first, const char* second, uint16_t current, uint16_t* pair);
