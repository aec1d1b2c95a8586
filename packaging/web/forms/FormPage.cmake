# SPDX-License-Identifier: GPL-3.0-or-later
# A page of the windows made from the forms at build time (tools/form_markup.py), with their
# pictures and the page's cut faces: dimerello_form_page(TARGET FOLDER TEMPLATE
# [FOCUSED_BY_SCRIPT] FILES...) makes a target that writes into FOLDER the template with the
# forms' markup in it (as index.html), the forms' style sheet, and the files named after it,
# copied as they are. FOCUSED_BY_SCRIPT: the page's script gives the first focus, so the
# markup has no autofocus.
# A change to a form, to the tool or to a file makes them again.
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(WEB_FORMS_FONTS LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

function(dimerello_form_page target out template)
    cmake_parse_arguments(PARSE_ARGV 3 page "FOCUSED_BY_SCRIPT" "" "")
    set(focus)
    if(page_FOCUSED_BY_SCRIPT)
        set(focus --focused-by-script)
    endif()
    set(forms ${PROJECT_SOURCE_DIR}/src/MainUnit.ui ${PROJECT_SOURCE_DIR}/src/Unit1.ui)
    set(tool ${PROJECT_SOURCE_DIR}/tools/form_markup.py)
    set(made ${out}/index.html ${out}/forms.html ${out}/forms.css)

    # The faces of the forms' family, cut to the letters that the page shows, under a name of
    # their own (as the Qt page's, src/CMakeLists.txt); WOFF2 without the hints, which only
    # Qt's layout uses (tools/cut_font.py): 18 kB each instead of 70.
    set(fonts)
    foreach(style Regular Bold)
        set(cut ${out}/DimerelloSans-${style}.woff2)
        add_custom_command(OUTPUT ${cut}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
            COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/tools/cut_font.py
                ${WEB_FORMS_FONTS}/LiberationSans-${style}.ttf ${cut} "Dimerello Sans"
                "${DIMERELLO_AUTHOR_NAME}${DIMERELLO_AUTHOR_FIRST_NAME}${DIMERELLO_HOME_PAGE}${DIMERELLO_EMAIL}"
            DEPENDS ${PROJECT_SOURCE_DIR}/tools/cut_font.py ${WEB_FORMS_FONTS}/LiberationSans-${style}.ttf
            COMMENT "Cutting the page's ${style} face"
            VERBATIM)
        list(APPEND fonts ${cut})
    endforeach()

    # What the windows' code sets, not the forms: the name under the figure and the credits,
    # the heading and that name sized to their texts (MainUnit.cpp), the memo in the desktop's
    # tooltip colours (Unit1.cpp; Qt's own defaults, as a page has no desktop to ask).
    add_custom_command(OUTPUT ${made}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${PYTHON3} ${tool} --markup ${out}/forms.html --style ${out}/forms.css
            --page ${template}=${out}/index.html ${focus}
            --face "Liberation Sans=Dimerello Sans"
            --metrics "Liberation Sans=${WEB_FORMS_FONTS}/LiberationSans-Regular.ttf"
            --font "Dimerello Sans:400=DimerelloSans-Regular.woff2"
            --font "Dimerello Sans:700=DimerelloSans-Bold.woff2"
            --text "Label3=${DIMERELLO_AUTHOR_FIRST_NAME}"
            --credits Memo1 "${DIMERELLO_AUTHOR_NAME}" "${DIMERELLO_HOME_PAGE}" "${DIMERELLO_EMAIL}"
            --sized-to-text Label1 --sized-to-text Label3
            --colour "Memo1.Base=#ffffdc" --colour "Memo1.Text=#000000"
            ${forms}
        DEPENDS ${tool} ${forms} ${template}
        COMMENT "Making the page's windows from the forms"
        VERBATIM)

    set(pictures)
    foreach(picture exercise figure close)
        set(copy ${out}/${picture}.svg)
        add_custom_command(OUTPUT ${copy}
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/${picture}.svg ${copy}
            DEPENDS ${PROJECT_SOURCE_DIR}/assets/${picture}.svg
            VERBATIM)
        list(APPEND pictures ${copy})
    endforeach()

    # The page's own files beside the forms'.
    set(copies)
    foreach(file ${page_UNPARSED_ARGUMENTS})
        cmake_path(GET file FILENAME name)
        add_custom_command(OUTPUT ${out}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${file} ${out}/${name}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND copies ${out}/${name})
    endforeach()
    add_custom_target(${target} DEPENDS ${made} ${fonts} ${pictures} ${copies})
endfunction()
