# SPDX-License-Identifier: GPL-3.0-or-later
# xml_text(<out> <value>): value written as XML text, fit for an attribute's quotes too, for
# the build settings that go into the packages' XML files.
function(xml_text out value)
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    string(REPLACE "\"" "&quot;" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
