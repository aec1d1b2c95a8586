# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the web page together (run by the build's "web" target with cmake -P).
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME_WE)


# The folder asked for may be empty, new, or hold an earlier Dimerello page, which the new
# one replaces; anything else in it is someone else's (a school's other sites, the clone
# and the folders that hold it), and the folder is left as it was.
get_filename_component(SITE ${SITE} ABSOLUTE)
set(page_file [[^(index\.html|service-worker\.js|dimerello\.webmanifest|icon\.svg|icon-[0-9]+\.png|COPYING(-fonts)?\.txt|(dimerello|qtloader)(-[0-9a-f]+)?\.(wasm|js))(\.br|\.gz)?$]])
if(EXISTS ${SITE})
    if(NOT IS_DIRECTORY ${SITE})
        message(FATAL_ERROR "The web page cannot go in ${SITE}: it is a file.")
    endif()
    file(GLOB present RELATIVE ${SITE} LIST_DIRECTORIES true ${SITE}/* ${SITE}/.*)
    set(others)
    foreach(name IN LISTS present)
        if(IS_DIRECTORY ${SITE}/${name} OR NOT name MATCHES "${page_file}")
            list(APPEND others ${name})
        endif()
    endforeach()
    # Names alone do not tell a school's own index.html from ours: an earlier page is
    # Dimerello's by its title.
    if(present AND NOT others)
        set(title "")
        if(EXISTS ${SITE}/index.html)
            file(STRINGS ${SITE}/index.html title REGEX "<title>Dimerello</title>")
        endif()
        if(NOT title)
            set(others ${present})
        endif()
    endif()
    if(others)
        list(JOIN others ", " others)
        message(FATAL_ERROR "The web page cannot go in ${SITE}: it holds files that are not "
            "Dimerello's (${others}). Nothing was changed there; choose an empty folder or "
            "a new one.")
    endif()
endif()
# The page is made beside the folder and put in its place in one step: a server that
# serves the folder meanwhile serves the older page or the new one, never half of each.
get_filename_component(parent ${SITE} DIRECTORY)
get_filename_component(name ${SITE} NAME)
set(made ${parent}/.dimerello-new-${name})
file(REMOVE_RECURSE ${made})
file(MAKE_DIRECTORY ${made})
set(SITE_MADE ${SITE})
set(SITE ${made})
# The program, its glue and Qt's loader are named by what they hold: a page of one build
# then cannot run with another build's program, whatever a browser's or a proxy's cache
# keeps, and they can be kept as long as anyone likes.
set(program_fingerprint "")
foreach(part ${program_name}.wasm ${program_name}.js qtloader.js)
    file(SHA256 ${program_dir}/${part} hash)
    string(APPEND program_fingerprint ${hash})
endforeach()
string(SHA256 program_fingerprint "${program_fingerprint}")
string(SUBSTRING ${program_fingerprint} 0 16 PROGRAM_ID)
set(PROGRAM_WASM dimerello-${PROGRAM_ID}.wasm)
set(PROGRAM_JS dimerello-${PROGRAM_ID}.js)
set(LOADER_JS qtloader-${PROGRAM_ID}.js)
file(COPY_FILE ${program_dir}/${program_name}.wasm ${SITE}/${PROGRAM_WASM})
file(COPY_FILE ${program_dir}/${program_name}.js ${SITE}/${PROGRAM_JS})
file(COPY_FILE ${program_dir}/qtloader.js ${SITE}/${LOADER_JS})
file(COPY ${ICON_SVG} ${ICONS_DIR}/icon-180.png ${ICONS_DIR}/icon-192.png
    ${ICONS_DIR}/icon-512.png DESTINATION ${SITE})
file(COPY_FILE ${LICENSE} ${SITE}/COPYING.txt)
file(COPY_FILE ${FONTS_LICENSE} ${SITE}/COPYING-fonts.txt)

# The page shows the download's progress against the program's size.
file(SIZE ${SITE}/${PROGRAM_WASM} WASM_BYTES)
configure_file(${PAGE_SOURCES}/index.html.in ${SITE}/index.html @ONLY)
configure_file(${PAGE_SOURCES}/dimerello.webmanifest.in ${SITE}/dimerello.webmanifest @ONLY)

# The service worker keeps every file of this build under a name of its own: a new build
# is a new service worker, which replaces the files that an older one kept.
set(kept index.html ${PROGRAM_JS} ${PROGRAM_WASM} ${LOADER_JS} dimerello.webmanifest icon.svg
    icon-180.png icon-192.png icon-512.png)
set(fingerprint "")
foreach(file IN LISTS kept)
    file(SHA256 ${SITE}/${file} hash)
    string(APPEND fingerprint ${hash})
endforeach()
string(SHA256 fingerprint "${fingerprint}")
string(SUBSTRING ${fingerprint} 0 16 BUILD_ID)
list(TRANSFORM kept PREPEND "'./")
list(TRANSFORM kept APPEND "'")
list(JOIN kept ", " KEPT_FILES)
configure_file(${PAGE_SOURCES}/service-worker.js.in ${SITE}/service-worker.js @ONLY)

# Copies that servers able to send them compressed send as they are (nginx's gzip_static
# and brotli_static, Apache's MultiViews or rewrite rules).
foreach(file index.html ${PROGRAM_JS} ${PROGRAM_WASM} ${LOADER_JS} dimerello.webmanifest
        service-worker.js icon.svg)
    execute_process(COMMAND ${BROTLI} --force --keep --best ${SITE}/${file}
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${GZIP} --force --keep --best --no-name ${SITE}/${file}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(SITE ${SITE_MADE})
if(NOT EXISTS ${SITE})
    file(RENAME ${made} ${SITE})
else()
    execute_process(COMMAND mv --exchange --no-target-directory ${made} ${SITE}
        RESULT_VARIABLE exchanged ERROR_QUIET)
    if(NOT exchanged EQUAL 0)
        # Where the system cannot exchange two folders, the older page steps aside first.
        set(older ${parent}/.dimerello-old-${name})
        file(REMOVE_RECURSE ${older})
        file(RENAME ${SITE} ${older})
        file(RENAME ${made} ${SITE})
        set(made ${older})
    endif()
    # What was moved out is the older page.
    file(REMOVE_RECURSE ${made})
endif()
