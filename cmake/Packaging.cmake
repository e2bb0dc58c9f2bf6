# What a desktop needs to list and start the programs (menu entry, icon, AppStream
# metainfo, manual pages), installed next to the binaries, and the Debian package that
# scripts/package builds from all of it with CPack. Included by the top-level CMakeLists.txt
# after the program targets exist.
#
# The version comes from project(); the texts below take it from there, so --version, the
# package and the metainfo's release always agree. When the version moves, set the release
# date here and add the release to packaging/changelog (packaging.deb checks its version)
# and to the README's changelog; docs/packaging.md lists the steps.

set(CONVERTER_RELEASE_DATE "2027-01-04")

# The desktop application's id: it names the .desktop file, the metainfo file and the icon,
# and software centres track the application by it, so it never changes once released.
set(CONVERTER_APP_ID "org.example.ComposeConverter" CACHE STRING
    "Reverse-DNS id of the desktop application")
set(CONVERTER_HOMEPAGE_URL "https://example.org/compose-converter" CACHE STRING
    "Project home page, for the package and the metainfo")
set(CONVERTER_SCREENSHOT_URL "${CONVERTER_HOMEPAGE_URL}/docs/screenshot.png" CACHE STRING
    "Where software centres fetch the window's screenshot (docs/screenshot.png)")

set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_binary ${PROJECT_BINARY_DIR}/packaging)

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/compose-converter)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Manual pages and the changelog, gzipped as Debian keeps them (-n: no name or time
    # stamp inside, so the package is the same from one build to the next).
    function(add_gzipped_copy source archive)
        add_custom_command(OUTPUT ${archive}
            COMMAND gzip -9n < ${source} > ${archive}
            DEPENDS ${source})
        set_property(TARGET gzipped_files APPEND PROPERTY SOURCES ${archive})
    endfunction()
    add_custom_target(gzipped_files ALL)

    add_gzipped_copy(${packaging_source}/changelog ${packaging_binary}/changelog.gz)
    install(FILES ${packaging_binary}/changelog.gz DESTINATION ${doc_dir})

    set(man_pages compose-converter-cli)
    if(TARGET compose-converter)
        list(APPEND man_pages compose-converter)
    endif()
    foreach(page IN LISTS man_pages)
        configure_file(${packaging_source}/${page}.1.in ${packaging_binary}/${page}.1 @ONLY)
        add_gzipped_copy(${packaging_binary}/${page}.1 ${packaging_binary}/${page}.1.gz)
        install(FILES ${packaging_binary}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()

    if(TARGET compose-converter)
        configure_file(${packaging_source}/compose-converter.desktop.in
            ${packaging_binary}/${CONVERTER_APP_ID}.desktop @ONLY)
        configure_file(${packaging_source}/compose-converter.metainfo.xml.in
            ${packaging_binary}/${CONVERTER_APP_ID}.metainfo.xml @ONLY)
        install(FILES ${packaging_binary}/${CONVERTER_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
        install(FILES ${packaging_binary}/${CONVERTER_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

        # The SVG serves every size; the PNGs (rendered from it, see docs/packaging.md) are
        # for menus and software centres that want bitmaps.
        set(icon_dir ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
        install(FILES ${packaging_source}/compose-converter.svg
            DESTINATION ${icon_dir}/scalable/apps RENAME ${CONVERTER_APP_ID}.svg)
        foreach(size IN ITEMS 16 32 48 64 128 256)
            install(FILES ${packaging_source}/icons/compose-converter-${size}.png
                DESTINATION ${icon_dir}/${size}x${size}/apps RENAME ${CONVERTER_APP_ID}.png)
        endforeach()
    endif()
endif()

# One package holds both programs. We make it ourselves from our own source, so its version
# is the program's version with no Debian revision, and packaging/changelog is its changelog. The libraries they link come from dpkg-shlibdeps; the
# window also needs Qt's platform plugins (which libqt6gui6 only recommends) and looks best
# with metric-compatible Arial and Consolas and with colour emoji.
set(CPACK_PACKAGE_NAME compose-converter)
set(CPACK_PACKAGE_VENDOR "Docker Compose Converter developers")
set(CPACK_PACKAGE_CONTACT "Docker Compose Converter developers <maintainers@example.org>" CACHE STRING
    "Maintainer of the package")
set(CPACK_PACKAGE_HOMEPAGE_URL ${CONVERTER_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a docker run command line into a Docker Compose file")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop window and a command-line converter that read one docker run\n"
    "command line and write the Docker Compose file for it (image, published\n"
    "ports, volumes, restart policy and log options), with short setup\n"
    "instructions in Bulgarian. Nothing leaves the computer: no network\n"
    "connection, no files, no Docker command.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(CPACK_GENERATOR DEB)
else()
    set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET compose-converter)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-noto-color-emoji")
endif()

if(WIN32)
    # Each .exe carries the icon and its version information (packaging/windows/
    # compose-converter.rc.in), compiled by windres or rc. The .ico is made from the PNGs
    # with icoutils' icotool; without it the programs get version information only.
    enable_language(RC)
    find_program(ICOTOOL icotool)
    set(CONVERTER_COPYRIGHT "Copyright (c) 2026 Docker Compose Converter developers")
    if(ICOTOOL)
        set(icon_file ${packaging_binary}/compose-converter.ico)
        set(icon_pngs "")
        foreach(size IN ITEMS 16 32 48 64)
            list(APPEND icon_pngs ${packaging_source}/icons/compose-converter-${size}.png)
        endforeach()
        # The 256-pixel image stays PNG inside the .ico (-r), as Windows Vista and later read it.
        add_custom_command(OUTPUT ${icon_file}
            COMMAND ${ICOTOOL} -c -o ${icon_file} ${icon_pngs}
                -r ${packaging_source}/icons/compose-converter-256.png
            DEPENDS ${icon_pngs} ${packaging_source}/icons/compose-converter-256.png)
        add_custom_target(windows_icon DEPENDS ${icon_file})
        set(CONVERTER_ICON_LINE "IDI_ICON1 ICON \"${icon_file}\"")
    else()
        message(STATUS "icotool not found: the Windows programs get no icon")
        set(CONVERTER_ICON_LINE "")
    endif()
    set(description_compose-converter "Docker Run → Docker Compose Конвертор")
    set(description_compose-converter-cli "Docker Run → Docker Compose converter (command line)")
    foreach(program compose-converter compose-converter-cli)
        if(TARGET ${program})
            set(CONVERTER_RC_NAME ${program})
            set(CONVERTER_RC_DESCRIPTION ${description_${program}})
            set(rc_file ${packaging_binary}/${program}.rc)
            configure_file(${packaging_source}/windows/compose-converter.rc.in ${rc_file} @ONLY)
            target_sources(${program} PRIVATE ${rc_file})
            if(ICOTOOL)
                add_dependencies(${program} windows_icon)
                set_source_files_properties(${rc_file} TARGET_DIRECTORY ${program}
                    PROPERTIES OBJECT_DEPENDS ${icon_file})
            endif()
        endif()
    endforeach()
endif()

include(CPack)
