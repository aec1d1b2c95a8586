// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercise/Aloud.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// Unicode's white space: what the toolkits' own "simplified" texts take as blanks.
bool blank(char16_t c)
{
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == u'\u0085' || c == u'\u00a0'
        || c == u'\u1680' || (c >= u'\u2000' && c <= u'\u200a') || c == u'\u2028'
        || c == u'\u2029' || c == u'\u202f' || c == u'\u205f' || c == u'\u3000';
}

char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool sameLetters(std::u16string_view a, std::u16string_view b)
{
    return std::ranges::equal(a, b, {}, lower, lower);
}
} // namespace

std::u16string aloud(std::u16string_view text)
{
    std::u16string spoken;
    for (char16_t c : text) {
        if (!blank(c))
            spoken += c;
        else if (!spoken.empty() && spoken.back() != u' ')
            spoken += u' ';
    }
    if (!spoken.empty() && spoken.back() == u' ')
        spoken.pop_back();

    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 2> readings {{
        {u"1 Addendo", u"primo addendo"},
        {u"2 Addendo", u"secondo addendo"},
    }};
    for (const auto &[written, read] : readings) {
        for (std::size_t at = 0; at + written.size() <= spoken.size();) {
            if (sameLetters(std::u16string_view(spoken).substr(at, written.size()), written)) {
                spoken.replace(at, written.size(), read);
                at += read.size();
            } else {
                ++at;
            }
        }
    }
    return spoken;
}
