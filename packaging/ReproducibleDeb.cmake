# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once it has made the Debian package: makes it again with dpkg-deb from its own
# contents, so that the same commit gives the same bytes whoever builds it, wherever and
# whenever. CPack writes the build's time as every file's date and keeps the modes that the
# builder's umask gave; dpkg-deb owns everything by root, orders the archives by name and
# dates every file no later than SOURCE_DATE_EPOCH: the build's, the commit's.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_DIMERELLO_SOURCE_DATE_EPOCH})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    # Folders and programs 0755, other files 0644, as Debian's own packages have them.
    execute_process(COMMAND find ${tree} -type d -exec chmod 0755 {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${tree} -type f -perm /111 -exec chmod 0755 {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${tree} -type f ! -perm /111 -exec chmod 0644 {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${tree} -exec touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} {} +
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
