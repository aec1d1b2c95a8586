# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the installer with wixl so that the same program gives the same bytes: wixl draws
# a random package code, whatever the source says, and writes the build's time, and has no
# option for either. The files go in dated by the commit, from a folder of their own (the
# cabinet keeps each file's date); wixl runs with the clock standing at the commit's date,
# which it writes as the package's creation and saving dates; then msibuild sets the
# package code to one made from what the package holds, so that two different packages
# never share one, as Windows Installer asks, and the same package always has the same.
# Usage: cmake -DWIXL= -DMSIBUILD= -DMSIINFO= -DFAKETIME= -DWXS= -DPROGRAM= -DICON= -DSTAGE=
#   -DMSI= -DEPOCH= -P msi.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${PROGRAM} ${STAGE}/dimerello.exe)
file(COPY_FILE ${ICON} ${STAGE}/dimerello.ico)
execute_process(COMMAND touch --date=@${EPOCH} ${STAGE}/dimerello.exe ${STAGE}/dimerello.ico
    COMMAND_ERROR_IS_FATAL ANY)

set(content "")
foreach(part ${STAGE}/dimerello.exe ${STAGE}/dimerello.ico ${WXS})
    file(SHA256 ${part} hash)
    string(APPEND content "${hash}\n")
endforeach()
string(UUID package_code NAMESPACE 4C30F937-E772-4E03-A51A-0240A275F65B NAME "${content}"
    TYPE SHA1 UPPER)

# The clock stands still at that date, in UTC, however long wixl takes.
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP frozen "%Y-%m-%d %H:%M:%S" UTC)
set(ENV{TZ} UTC)
get_filename_component(top ${STAGE} DIRECTORY)
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${WIXL} --arch x64 --output ${MSI}.part
    ${WXS} WORKING_DIRECTORY ${top} COMMAND_ERROR_IS_FATAL ANY)

# msibuild sets the summary's subject, author and template with the code: wixl's own.
execute_process(COMMAND ${MSIINFO} suminfo ${MSI}.part OUTPUT_VARIABLE summary
    COMMAND_ERROR_IS_FATAL ANY)
foreach(field Subject Author Template)
    if(NOT summary MATCHES "(^|\n)${field}: ([^\n]*)")
        message(FATAL_ERROR "wixl wrote no ${field} in the installer's summary")
    endif()
    set(${field} "${CMAKE_MATCH_2}")
endforeach()
execute_process(COMMAND ${FAKETIME} -f "${frozen}" ${MSIBUILD} ${MSI}.part
    -s "${Subject}" "${Author}" "${Template}" "{${package_code}}" COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${MSI}.part ${MSI})
