# Installing the program and packaging it for Debian:
#   cmake --install <build> [--prefix DIR]
#   cmake --build <build> --target package   (or: cd <build> && cpack -G DEB)
install(TARGETS history-quiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# qt_standard_project_setup() asks for $ORIGIN/../lib; the program links no
# library of its own and Qt is the system's, so the installed one needs none.
set_target_properties(history-quiz PROPERTIES INSTALL_RPATH "")

set(HQ_PACKAGE_MAINTAINER "History Quiz maintainers <maintainers@history-quiz.example>"
    CACHE STRING "Maintainer field of the Debian package")

# A Debian package on Linux; elsewhere an archive of the installed tree.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR ZIP)
endif()
set(CPACK_PACKAGE_NAME history-quiz)
set(CPACK_PACKAGE_CONTACT "${HQ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "History quiz: 50 multiple-choice questions")
# CPack starts each line with a space and turns an empty one into " .".
set(CPACK_PACKAGE_DESCRIPTION [[
A desktop quiz on history for students: 50 questions, one at a time, each
with a few options to tick; at the end, the list of the questions answered
wrong and the share of right answers.

Тестирование по дисциплине «История»: 50 вопросов с выбором ответов, в конце
список неправильно отвеченных вопросов и доля правильных ответов.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see. On Debian 12 the xcb platform plugin ships in
# libqt6gui6, which shlibdeps already names; the font is the one the program
# puts in place of its designed "MS Sans Serif".
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's Wayland platform plugin: without it a Wayland session runs the program
# through XWayland, and one without XWayland cannot start it at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)

# Debian's hardening: every symbol bound at start, so that the relocations can
# be made read-only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(history-quiz PRIVATE LINKER:-z,now)
endif()
