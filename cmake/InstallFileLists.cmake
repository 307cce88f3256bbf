# cmake -DSTAGE=<install tree> -DOUT_DIR=<dir> -DUPGRADE_CODE=<GUID> -DPROGRAM=<file>
#       -P InstallFileLists.cmake
# The one list of the files both installers put in place, taken from the one
# install tree, written out for each of them:
#   install-files.nsh, uninstall-files.nsh  what the NSIS installer puts in
#       place and what its uninstaller takes away again, file by file, so that
#       it removes exactly what was installed and nothing a user put there;
#   files.wxi, components.wxi  the MSI's folders below INSTALLDIR with a
#       component for each file (the file its key path, 64-bit), and the
#       feature's references to them. PROGRAM, the program itself, carries
#       the Start-menu shortcuts: the quiz and the teacher's «Результаты класса».
# A component's GUID follows from its file's path, the same in every version,
# as Windows Installer wants of a component whose key path stays the same.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)

# --- NSIS -------------------------------------------------------------------
set(install "")
set(uninstall "")
set(dirs "")
set(current_dir "-")
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  string(REPLACE "/" "\\" win_file "${file}")
  string(REPLACE "/" "\\" win_dir "${dir}")
  if(NOT "${dir}" STREQUAL "${current_dir}")
    set(current_dir "${dir}")
    if(dir STREQUAL "")
      string(APPEND install "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "SetOutPath \"$INSTDIR\\${win_dir}\"\n")
      list(APPEND dirs ${win_dir})
    endif()
  endif()
  string(APPEND install "File \"${STAGE}/${file}\"\n")
  string(APPEND uninstall "Delete \"$INSTDIR\\${win_file}\"\n")
endforeach()
# Deepest folders first, each only if it is empty by then.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(dir IN LISTS dirs)
  string(APPEND uninstall "RMDir \"$INSTDIR\\${dir}\"\n")
endforeach()
file(WRITE ${OUT_DIR}/install-files.nsh "${install}")
file(WRITE ${OUT_DIR}/uninstall-files.nsh "${uninstall}")

# --- MSI --------------------------------------------------------------------
# An identifier of the MSI's tables for a path: letters, digits, _ and . only.
function(msi_id prefix path out)
  string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${prefix}_${path}")
  string(LENGTH "${id}" length)
  if(length GREATER 72)
    message(FATAL_ERROR "${path}: the MSI identifier ${id} is longer than 72 characters")
  endif()
  set(${out} ${id} PARENT_SCOPE)
endfunction()

set(all_dirs "")
set(ids "")
foreach(file IN LISTS files)
  msi_id(f "${file}" id)
  list(APPEND ids ${id})
  get_filename_component(dir ${file} DIRECTORY)
  while(NOT dir STREQUAL "")
    list(APPEND all_dirs ${dir})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES all_dirs)
foreach(dir IN LISTS all_dirs)
  msi_id(d "${dir}" id)
  list(APPEND ids ${id})
endforeach()
set(unique ${ids})
list(REMOVE_DUPLICATES unique)
if(NOT ids STREQUAL unique)
  message(FATAL_ERROR "two paths of ${STAGE} make the same MSI identifier: ${ids}")
endif()

set(wxi "")
set(refs "")
# wxi_folder DIR INDENT: DIR's files, then its folders, each with its own.
function(wxi_folder parent indent)
  foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    if(NOT "${dir}" STREQUAL "${parent}")
      continue()
    endif()
    get_filename_component(name ${file} NAME)
    msi_id(c "${file}" component)
    msi_id(f "${file}" id)
    string(UUID guid NAMESPACE ${UPGRADE_CODE} NAME "component ${file}" TYPE SHA1 UPPER)
    string(APPEND wxi "${indent}<Component Id=\"${component}\" Guid=\"${guid}\" Win64=\"yes\">\n")
    if(file STREQUAL PROGRAM)
      string(APPEND wxi "${indent}  <File Id=\"${id}\" Name=\"${name}\" Source=\"${file}\" KeyPath=\"yes\">\n"
                        "${indent}    <Shortcut Id=\"StartMenuShortcut\" Directory=\"ProgramMenuFolder\" Name=\"$(var.ShortcutName)\"\n"
                        "${indent}              WorkingDirectory=\"INSTALLDIR\"/>\n"
                        "${indent}    <Shortcut Id=\"ResultsShortcut\" Directory=\"ProgramMenuFolder\" Name=\"$(var.ResultsShortcutName)\"\n"
                        "${indent}              Arguments=\"--results\" WorkingDirectory=\"INSTALLDIR\"/>\n"
                        "${indent}  </File>\n")
    else()
      string(APPEND wxi "${indent}  <File Id=\"${id}\" Name=\"${name}\" Source=\"${file}\" KeyPath=\"yes\"/>\n")
    endif()
    string(APPEND wxi "${indent}</Component>\n")
    string(APPEND refs "  <ComponentRef Id=\"${component}\"/>\n")
  endforeach()
  foreach(dir IN LISTS all_dirs)
    get_filename_component(up ${dir} DIRECTORY)
    if(NOT "${up}" STREQUAL "${parent}")
      continue()
    endif()
    get_filename_component(name ${dir} NAME)
    msi_id(d "${dir}" id)
    string(APPEND wxi "${indent}<Directory Id=\"${id}\" Name=\"${name}\">\n")
    wxi_folder("${dir}" "${indent}  ")
    string(APPEND wxi "${indent}</Directory>\n")
  endforeach()
  set(wxi "${wxi}" PARENT_SCOPE)
  set(refs "${refs}" PARENT_SCOPE)
endfunction()
list(SORT all_dirs)
if(NOT PROGRAM IN_LIST files)
  message(FATAL_ERROR "${STAGE} holds no ${PROGRAM}")
endif()
wxi_folder("" "  ")
set(head "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Written by InstallFileLists.cmake from ${STAGE}. -->\n<Include>\n")
file(WRITE ${OUT_DIR}/files.wxi "${head}${wxi}</Include>\n")
file(WRITE ${OUT_DIR}/components.wxi "${head}${refs}</Include>\n")
