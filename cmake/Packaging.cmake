# The Debian package: "cpack -G DEB" in the build folder (tools/package-test.sh).
# It installs below KV_PACKAGE_PREFIX; the program found there leaves its
# updates to the package manager.
set(KV_MAKER "Kavel Software")
set(KV_RELEASE_DATE "2026-12-14")
set(KV_RELEASE_DATE_RFC "Mon, 14 Dec 2026 12:00:00 +0000")
set(KV_APP_ID "de.kavel_software.laufbahnempfehlung")
set(KV_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(KV_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

configure_file("${KV_PACKAGING_DIR}/${KV_APP_ID}.metainfo.xml.in" "${KV_PACKAGING_OUT}/${KV_APP_ID}.metainfo.xml" @ONLY)
# Debian wants the change log and the manual page compressed without a time stamp.
foreach(page IN ITEMS changelog laufbahnempfehlung.1)
    configure_file("${KV_PACKAGING_DIR}/${page}.in" "${KV_PACKAGING_OUT}/${page}" @ONLY)
    execute_process(COMMAND gzip -9nc "${KV_PACKAGING_OUT}/${page}"
                    OUTPUT_FILE "${KV_PACKAGING_OUT}/${page}.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

install(TARGETS laufbahnempfehlung RUNTIME DESTINATION bin)
install(FILES "${KV_PACKAGING_DIR}/${KV_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${KV_PACKAGING_DIR}/${KV_APP_ID}.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${KV_PACKAGING_OUT}/${KV_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
install(FILES "${KV_PACKAGING_OUT}/laufbahnempfehlung.1.gz" DESTINATION share/man/man1)
install(FILES "${KV_PACKAGING_DIR}/copyright" "${KV_PACKAGING_OUT}/changelog.gz" DESTINATION share/doc/laufbahnempfehlung)
# The delivered forms, for reference; the program writes its own copies into the forms folder.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/forms/" DESTINATION share/laufbahnempfehlung/Formulare)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME laufbahnempfehlung)
set(CPACK_PACKAGE_VENDOR "${KV_MAKER}")
set(CPACK_PACKAGE_CONTACT "${KV_MAKER} <info@kavel-software.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "school-career recommendations of German primary schools")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the pupils of grades 3 and 4 of a primary school in Lower Saxony\n"
    "with their report-card grades and the stages of the secondary-school\n"
    "recommendation, composes the written justification from text modules and\n"
    "prints the official forms, parents' letters, lists and the transition\n"
    "statistics. German interface.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${KV_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kavel-software.de")
# The libraries the program links come from dpkg-shlibdeps; what it loads at
# run time (the German dictionary, the fonts the forms name, Qt's platform
# plugins and translations) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-de-de, fonts-liberation, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
