# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for a test whose programs were missing when the build was configured.
message(FATAL_ERROR "${TEST} cannot run: ${PROGRAMS} not found. "
    "Install with: sudo apt-get install ${PACKAGES} "
    "(scripts/test.sh installs it), then configure again.")
