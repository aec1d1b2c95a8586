# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts, with $top set to the clone, once Qt for Windows or the web
# is there: where ccache is installed, every compile of a new build folder goes through it,
# so that a fresh clone (as CI makes for each run) or a second build folder (the
# sanitizers', Windows', the web's) compiles again only what changed. Paths are taken
# relative to the clone, so clones in other folders share the cache; the debug information
# says where a source is relative to the clone too.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=$top
    # Qt Test names each suite's folders for QFINDTESTDATA alone, which the suites do not use
    # (they are told where their files are when run), so those names do not set a suite apart.
    export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
    # (CMake splits CXXFLAGS at blanks: a clone whose path has one keeps absolute paths, and
    # shares less.)
    case " ${CXXFLAGS:-} |$top" in
    *" -fdebug-prefix-map=$top=. "* | *"|"*[[:space:]]*) ;;
    *) export CXXFLAGS="${CXXFLAGS:+$CXXFLAGS }-fdebug-prefix-map=$top=." ;;
    esac
fi
