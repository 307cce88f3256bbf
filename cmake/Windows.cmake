# The Windows program and what a school gets of it:
#   the program's resources: its icon, version information and manifest;
#   Qt's DLLs beside it in the build (bin/), so that it and the tests run there;
#   the install tree: the program, Qt's DLLs and plugins, the licences;
#   history-quiz-<version>-windows-x64.zip, that tree in a folder of that name;
#   history-quiz-<version>-setup.exe, an NSIS installer of the same tree;
#   history-quiz-<version>-x64.msi, an MSI package of it, for Group Policy.
include(ExternalProject)
enable_language(RC)

set(HQ_TITLE "Тестирование по дисциплине \"История\" №1")
# Windows allows no " in a file name: the shortcut's name has «» instead.
set(HQ_SHORTCUT_NAME "Тестирование по дисциплине «История» №1")
# The teacher's table of the records in the lab's results folder.
set(HQ_RESULTS_SHORTCUT_NAME "Результаты класса")
set(HQ_PUBLISHER history-quiz)
set(HQ_PORTABLE_NAME history-quiz-${PROJECT_VERSION}-windows-x64)
set(HQ_SETUP ${CMAKE_BINARY_DIR}/history-quiz-${PROJECT_VERSION}-setup.exe)
set(HQ_ZIP ${CMAKE_BINARY_DIR}/${HQ_PORTABLE_NAME}.zip)
set(HQ_MSI ${CMAKE_BINARY_DIR}/history-quiz-${PROJECT_VERSION}-x64.msi)
# The MSI package's UpgradeCode, the same in every version for good: by it a
# later package finds and replaces an earlier one, and the NSIS installer an
# installed package.
set(HQ_MSI_UPGRADE_CODE F3EA5672-1A49-41E8-A478-337E64439D76)

set_target_properties(history-quiz PROPERTIES WIN32_EXECUTABLE ON) # no console window

# The icon, drawn from the SVG by the icon tool built for this machine.
if(CMAKE_CROSSCOMPILING)
  set(host_prefix ${QT_HOST_PATH})
else()
  set(host_prefix ${CMAKE_PREFIX_PATH})
endif()
set(svg_to_png ${CMAKE_BINARY_DIR}/host-tools/svg-to-png${CMAKE_HOST_EXECUTABLE_SUFFIX})
ExternalProject_Add(host-tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${host_prefix}"
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${svg_to_png})
set(icon_svg ${PROJECT_SOURCE_DIR}/data/history-quiz.svg)
set(HQ_ICO ${CMAKE_BINARY_DIR}/history-quiz.ico)
set(ico_args)
foreach(size 16 20 24 32 40 48 64 128 256)
  list(APPEND ico_args ${size} ${HQ_ICO})
endforeach()
add_custom_command(OUTPUT ${HQ_ICO}
                   COMMAND ${svg_to_png} ${icon_svg} ${ico_args}
                   DEPENDS ${svg_to_png} ${icon_svg}
                   COMMENT "Icon history-quiz.ico from history-quiz.svg")
add_custom_target(windows-icon DEPENDS ${HQ_ICO})
add_dependencies(windows-icon host-tools)

# Version information and manifest, with the icon, in one resource script.
string(REPLACE "\"" "\"\"" HQ_TITLE_RC "${HQ_TITLE}")
string(REPLACE "\"" "&quot;" HQ_TITLE_XML "${HQ_TITLE}")
string(REPLACE "." "," HQ_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(HQ_VERSION4 ${PROJECT_VERSION}.0)
set(HQ_MANIFEST ${CMAKE_BINARY_DIR}/history-quiz.manifest)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/history-quiz.manifest ${HQ_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/history-quiz.rc.in ${CMAKE_BINARY_DIR}/history-quiz.rc @ONLY)
target_sources(history-quiz PRIVATE ${CMAKE_BINARY_DIR}/history-quiz.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/history-quiz.rc TARGET_DIRECTORY history-quiz
                            PROPERTIES OBJECT_DEPENDS "${HQ_ICO};${HQ_MANIFEST}")
add_dependencies(history-quiz windows-icon)

# What the program loads at run time: Qt's DLLs, the platform and style
# plugins, and the compiler's runtime DLLs, which Qt's DLLs need as well.
set(qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
set(qt_platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(qt_styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(runtime_dlls)
if(MINGW)
  foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${dll} not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND runtime_dlls ${path})
  endforeach()
endif()
set(HQ_QT_CONF ${PROJECT_SOURCE_DIR}/data/windows/qt.conf)

# The same beside the program in the build, with what the tests need too:
# QtTest and the offscreen platform.
set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_custom_target(windows-runtime ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_dlls} $<TARGET_FILE:Qt6::Test> ${runtime_dlls} ${HQ_QT_CONF} ${bin}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_platforms} $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>
          ${bin}/platforms
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_styles} ${bin}/styles
  COMMENT "Qt's and the runtime's DLLs beside the program")

# The install tree, which the installer and the portable copy both hold.
install(TARGETS history-quiz RUNTIME DESTINATION .)
install(FILES ${qt_dlls} ${runtime_dlls} ${HQ_QT_CONF} DESTINATION .)
install(FILES ${qt_platforms} DESTINATION platforms)
install(FILES ${qt_styles} DESTINATION styles)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/data/windows/THIRD-PARTY.txt DESTINATION licenses)
# The administrative template, for the administrator's PolicyDefinitions.
set(HQ_POLICY_DIR ${PROJECT_SOURCE_DIR}/data/windows/policy)
set(policy_files ${HQ_POLICY_DIR}/history-quiz.admx ${HQ_POLICY_DIR}/ru-RU/history-quiz.adml
                 ${HQ_POLICY_DIR}/en-US/history-quiz.adml)
install(DIRECTORY ${HQ_POLICY_DIR}/ DESTINATION policy)
# And beside the packages, for an administrator who takes no zip.
add_custom_target(windows-policy ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${HQ_POLICY_DIR} ${CMAKE_BINARY_DIR}/policy
  COMMENT "The administrative template in policy/")
# Qt's licence, and the GPL it builds on, as Debian keeps them.
foreach(text LGPL-3 GPL-3)
  if(EXISTS /usr/share/common-licenses/${text})
    install(FILES /usr/share/common-licenses/${text} DESTINATION licenses RENAME ${text}.txt)
  endif()
endforeach()

# The tree staged once, stripped, then zipped as the portable copy and packed
# into the installer.
set(stage_root ${CMAKE_BINARY_DIR}/windows-stage)
set(stage ${stage_root}/${HQ_PORTABLE_NAME})
set(stage_stamp ${stage_root}/staged.stamp)
# The DLLs come with their symbols, the runtime's with its debugging
# information too (libstdc++ 23 MB instead of 2).
set(staged_dlls)
foreach(dll IN LISTS runtime_dlls)
  get_filename_component(name ${dll} NAME)
  list(APPEND staged_dlls ${stage}/${name})
endforeach()
foreach(qt Qt6::Core Qt6::Gui Qt6::Widgets)
  list(APPEND staged_dlls ${stage}/$<TARGET_FILE_NAME:${qt}>)
endforeach()
list(APPEND staged_dlls ${stage}/platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>
                        ${stage}/styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)
add_custom_command(OUTPUT ${stage_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage_root}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage} --strip
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${staged_dlls}
  COMMAND ${CMAKE_COMMAND} -E touch ${stage_stamp}
  DEPENDS history-quiz ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/data/windows/THIRD-PARTY.txt ${HQ_QT_CONF}
          ${policy_files}
  COMMENT "Staging the Windows install tree")

add_custom_command(OUTPUT ${HQ_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${HQ_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${HQ_ZIP} --format=zip ${HQ_PORTABLE_NAME}
  WORKING_DIRECTORY ${stage_root}
  DEPENDS ${stage_stamp}
  COMMENT "Portable copy ${HQ_PORTABLE_NAME}.zip")

# The one list of the tree's files, for both installers.
set(file_lists ${stage_root}/install-files.nsh ${stage_root}/uninstall-files.nsh
               ${stage_root}/files.wxi ${stage_root}/components.wxi)
add_custom_command(OUTPUT ${file_lists}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DOUT_DIR=${stage_root} -DUPGRADE_CODE=${HQ_MSI_UPGRADE_CODE}
          -DPROGRAM=$<TARGET_FILE_NAME:history-quiz> -P ${PROJECT_SOURCE_DIR}/cmake/InstallFileLists.cmake
  DEPENDS ${stage_stamp} ${PROJECT_SOURCE_DIR}/cmake/InstallFileLists.cmake
  COMMENT "The installers' list of files")

find_program(HQ_MAKENSIS makensis REQUIRED)
string(REPLACE "\"" "$\\\"" HQ_TITLE_NSIS "${HQ_TITLE}")
set(nsi ${CMAKE_BINARY_DIR}/installer.nsi)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/installer.nsi.in ${nsi} @ONLY)
add_custom_command(OUTPUT ${HQ_SETUP}
  COMMAND ${HQ_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 ${nsi}
  DEPENDS ${file_lists} ${nsi} ${HQ_ICO}
  COMMENT "Installer history-quiz-${PROJECT_VERSION}-setup.exe")

# The MSI package, by msitools; what it is built from is written down for
# cmake/WindowsMsi.cmake, which the Wine test runs again for another version.
find_program(HQ_WIXL wixl REQUIRED)
find_program(HQ_MSIBUILD msibuild REQUIRED)
set(HQ_MSI_SETTINGS ${CMAKE_BINARY_DIR}/msi-settings.cmake)
set(msi_wxs ${PROJECT_SOURCE_DIR}/data/windows/history-quiz.wxs)
file(CONFIGURE OUTPUT ${HQ_MSI_SETTINGS} @ONLY CONTENT [==[
# Written by cmake/Windows.cmake: what cmake/WindowsMsi.cmake builds the MSI package from.
set(WIXL [=[@HQ_WIXL@]=])
set(MSIBUILD [=[@HQ_MSIBUILD@]=])
set(WXS [=[@msi_wxs@]=])
set(ICON [=[@HQ_ICO@]=])
set(UPGRADE_CODE @HQ_MSI_UPGRADE_CODE@)
set(VERSION @PROJECT_VERSION@)
set(TITLE [=[@HQ_TITLE@]=])
set(SHORTCUT_NAME [=[@HQ_SHORTCUT_NAME@]=])
set(RESULTS_SHORTCUT_NAME [=[@HQ_RESULTS_SHORTCUT_NAME@]=])
set(PUBLISHER [=[@HQ_PUBLISHER@]=])
]==])
add_custom_command(OUTPUT ${HQ_MSI}
  COMMAND ${CMAKE_COMMAND} -DSETTINGS=${HQ_MSI_SETTINGS} -DSTAGE=${stage} -DLISTS=${stage_root} -DOUT=${HQ_MSI}
          -P ${PROJECT_SOURCE_DIR}/cmake/WindowsMsi.cmake
  DEPENDS ${file_lists} ${HQ_MSI_SETTINGS} ${msi_wxs} ${HQ_ICO} ${PROJECT_SOURCE_DIR}/cmake/WindowsMsi.cmake
  COMMENT "MSI package history-quiz-${PROJECT_VERSION}-x64.msi")

add_custom_target(windows-packages ALL DEPENDS ${HQ_ZIP} ${HQ_SETUP} ${HQ_MSI})
