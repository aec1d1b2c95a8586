# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the web page together (run by the build's "web" target with cmake -P).
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME_WE)


# The folder asked for may be empty, new, or hold an earlier Dimerello page, which the new
# one replaces; anything else in it is someone else's (a school's other sites, the clone
# and the folders that hold it), and the folder is left as it was. The server's own files
# beside the page (its .htaccess, any other dotfile) stay with it. A symbolic link is
# followed: the page goes where the server looks.
get_filename_component(SITE ${SITE} REALPATH)
set(page_file [[^(index\.html|service-worker\.js|dimerello\.webmanifest|icon\.svg|icon-[0-9]+\.png|COPYING(-fonts)?\.txt|(dimerello|qtloader)(-[0-9a-f]+)?\.(wasm|js))(\.br|\.gz)?$]])
set(server_file [[^\.]])
if(EXISTS ${SITE})
    if(NOT IS_DIRECTORY ${SITE})
        message(FATAL_ERROR "The web page cannot go in ${SITE}: it is a file.")
    endif()
    # The page is replaced by moving folders, which a mount point cannot be.
    execute_process(COMMAND mountpoint -q ${SITE} RESULT_VARIABLE mounted)
    if(mounted EQUAL 0)
        message(FATAL_ERROR "The web page cannot go in ${SITE}: it is a mount point, which "
            "cannot be replaced in one step. Nothing was changed there; choose a folder "
            "inside it, such as ${SITE}/dimerello.")
    endif()
    file(GLOB present RELATIVE ${SITE} LIST_DIRECTORIES true ${SITE}/* ${SITE}/.*)
    set(others)
    set(servers)
    foreach(name IN LISTS present)
        if(name MATCHES "${server_file}")
            list(APPEND servers ${name})
        elseif(IS_DIRECTORY ${SITE}/${name} OR NOT name MATCHES "${page_file}")
            list(APPEND others ${name})
        endif()
    endforeach()
    list(REMOVE_ITEM present ${servers})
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
# Each build makes a folder of a name of its own: two at once do not share one.
get_filename_component(parent ${SITE} DIRECTORY)
get_filename_component(name ${SITE} NAME)
file(MAKE_DIRECTORY ${parent})
execute_process(COMMAND mktemp -d ${parent}/.dimerello-new-${name}-XXXXXXXX
    OUTPUT_VARIABLE made OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${made} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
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

# The server's own files of a folder, copied where that has none of their names. Another
# build at once may be moving the folder meanwhile: what it misses is taken after.
function(copy_server_files from to)
    file(GLOB names RELATIVE ${from} LIST_DIRECTORIES true ${from}/.*)
    foreach(file IN LISTS names)
        if(file MATCHES "${server_file}" AND NOT EXISTS ${to}/${file})
            execute_process(COMMAND cp -a ${from}/${file} ${to}/ ERROR_QUIET)
        endif()
    endforeach()
endfunction()

set(SITE ${SITE_MADE})
copy_server_files(${SITE} ${made})
set(exchanged 1)
if(EXISTS ${SITE})
    execute_process(COMMAND mv --exchange --no-target-directory ${made} ${SITE}
        RESULT_VARIABLE exchanged ERROR_QUIET)
endif()
if(NOT exchanged EQUAL 0)
    # Where there is no page yet, or the system cannot exchange two folders, the older
    # page steps aside first. Another build at once may move pages meanwhile: each try
    # takes what is there.
    set(olders)
    set(placed FALSE)
    foreach(try RANGE 20)
        if(EXISTS ${SITE})
            execute_process(COMMAND mktemp -u ${parent}/.dimerello-old-${name}-XXXXXXXX
                OUTPUT_VARIABLE older OUTPUT_STRIP_TRAILING_WHITESPACE)
            file(RENAME ${SITE} ${older} RESULT stepped)
            if(stepped EQUAL 0)
                list(APPEND olders ${older})
            endif()
        endif()
        file(RENAME ${made} ${SITE} RESULT renamed)
        if(renamed EQUAL 0)
            set(placed TRUE)
            break()
        endif()
    endforeach()
    if(NOT placed)
        # The older page comes back where nothing took its place.
        list(LENGTH olders count)
        if(count GREATER 0 AND NOT EXISTS ${SITE})
            list(GET olders 0 older)
            file(RENAME ${older} ${SITE})
            list(REMOVE_AT olders 0)
        endif()
        file(REMOVE_RECURSE ${made} ${olders})
        message(FATAL_ERROR "The web page could not replace the one in ${SITE}.")
    endif()
    set(made ${olders})
endif()
# What was moved out is the older page.
foreach(older IN LISTS made)
    copy_server_files(${older} ${SITE})
    file(REMOVE_RECURSE ${older})
endforeach()
