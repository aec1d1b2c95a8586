# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the web page together (run by the build's "web" target with cmake -P).
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME_WE)

# The page is made whole in a folder of the build's own (PAGE), emptied first; publish.py
# then puts it where the server looks.
file(REMOVE_RECURSE ${PAGE})
file(MAKE_DIRECTORY ${PAGE})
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
file(COPY_FILE ${program_dir}/${program_name}.wasm ${PAGE}/${PROGRAM_WASM})
file(COPY_FILE ${program_dir}/${program_name}.js ${PAGE}/${PROGRAM_JS})
file(COPY_FILE ${program_dir}/qtloader.js ${PAGE}/${LOADER_JS})
file(COPY ${ICON_SVG} ${ICONS_DIR}/icon-180.png ${ICONS_DIR}/icon-192.png
    ${ICONS_DIR}/icon-512.png DESTINATION ${PAGE})
file(COPY_FILE ${LICENSE} ${PAGE}/COPYING.txt)
file(COPY_FILE ${FONTS_LICENSE} ${PAGE}/COPYING-fonts.txt)

# The page shows the download's progress against the program's size.
file(SIZE ${PAGE}/${PROGRAM_WASM} WASM_BYTES)
configure_file(${PAGE_SOURCES}/index.html.in ${PAGE}/index.html @ONLY)
configure_file(${PAGE_SOURCES}/dimerello.webmanifest.in ${PAGE}/dimerello.webmanifest @ONLY)

# The service worker keeps every file of this build under a name of its own: a new build
# is a new service worker, which replaces the files that an older one kept.
set(kept index.html ${PROGRAM_JS} ${PROGRAM_WASM} ${LOADER_JS} dimerello.webmanifest icon.svg
    icon-180.png icon-192.png icon-512.png)
set(fingerprint "")
foreach(file IN LISTS kept)
    file(SHA256 ${PAGE}/${file} hash)
    string(APPEND fingerprint ${hash})
endforeach()
string(SHA256 fingerprint "${fingerprint}")
string(SUBSTRING ${fingerprint} 0 16 BUILD_ID)
list(TRANSFORM kept PREPEND "'./")
list(TRANSFORM kept APPEND "'")
list(JOIN kept ", " KEPT_FILES)
configure_file(${PAGE_SOURCES}/service-worker.js.in ${PAGE}/service-worker.js @ONLY)

# Copies that servers able to send them compressed send as they are (nginx's gzip_static
# and brotli_static, Apache's MultiViews or rewrite rules).
foreach(file index.html ${PROGRAM_JS} ${PROGRAM_WASM} ${LOADER_JS} dimerello.webmanifest
        service-worker.js icon.svg)
    execute_process(COMMAND ${BROTLI} --force --keep --best ${PAGE}/${file}
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${GZIP} --force --keep --best --no-name ${PAGE}/${file}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
