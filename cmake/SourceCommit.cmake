# SPDX-License-Identifier: GPL-3.0-or-later
# Which commit these sources are, and what a build of them is called and dated:
#   DIMERELLO_COMMIT            the commit's hash
#   SOURCE_DATE_EPOCH           every date the build writes (the environment's, where a
#                               reproducible build sets it, or the commit's)
#   DIMERELLO_PACKAGE_VERSION   the project's version where the commit is its release tag
#                               (v1.0.0); otherwise the version with the commit's date and
#                               hash, "~" before the release and "+" after it, as Debian
#                               orders snapshots, so no two builds share a name
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/commit.sh
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE " " ";" commit "${commit}")
list(GET commit 0 DIMERELLO_COMMIT)
list(GET commit 1 commit_date)
list(LENGTH commit fields)
set(described "")
if(fields GREATER 2)
    list(GET commit 2 described)
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${commit_date})
endif()
set(SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})

if(described STREQUAL "v${PROJECT_VERSION}")
    set(DIMERELLO_PACKAGE_VERSION ${PROJECT_VERSION})
else()
    string(SUBSTRING ${DIMERELLO_COMMIT} 0 7 short)
    string(TIMESTAMP day "%Y%m%d" UTC)
    if(described MATCHES "^v${PROJECT_VERSION}-")
        set(DIMERELLO_PACKAGE_VERSION ${PROJECT_VERSION}+git${day}.${short})
    else()
        set(DIMERELLO_PACKAGE_VERSION ${PROJECT_VERSION}~git${day}.${short})
    endif()
endif()
