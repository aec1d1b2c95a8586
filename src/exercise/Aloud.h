// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// A text as a teacher reads it aloud, for the voice of every system: without the blanks at
// its ends, each run of blanks one, and the addends' numerals read as words ("1 Addendo" is
// "primo addendo"), as the voices read them "uno" and "due" otherwise.
std::u16string aloud(std::u16string_view text);
