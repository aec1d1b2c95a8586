# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts, with $top set to the clone (and, for Windows, once its Qt is
# there): where ccache is installed, every compile of a new build folder goes through it, so
# that a fresh clone (as CI makes for each run) or a second build folder (the
# sanitizers', Windows', the web's) compiles again only what changed. Paths are taken
# relative to the clone, so clones in other folders share the cache (the build names no
# path of the machine in what it compiles: CMakeLists.txt's -ffile-prefix-map).
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=$top
    # Qt Test names each suite's folders for QFINDTESTDATA alone, which the suites do not use
    # (they are told where their files are when run), so those names do not set a suite apart.
    export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*"
fi
