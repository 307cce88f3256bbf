# cmake -DSETTINGS=<build>/msi-settings.cmake -DSTAGE=<install tree> -DLISTS=<dir>
#       -DOUT=<file.msi> [-DVERSION=<x.y.z>] -P WindowsMsi.cmake
# The MSI package from data/windows/history-quiz.wxs and the file lists that
# InstallFileLists.cmake wrote into LISTS from STAGE, with msitools' wixl and
# msibuild.
# SETTINGS, written by the build, names the tools, the texts, the icon, the
# UpgradeCode and the version; VERSION given here builds another version of
# the same package (the Wine test's upgrade).
cmake_minimum_required(VERSION 3.25)
set(given_version "${VERSION}")
include(${SETTINGS})
if(given_version)
  set(VERSION ${given_version})
endif()

# A version's ProductCode, and the GUID of its entry's component, follow from
# the version: the same package built twice is the same product, a new
# version a new product that upgrades the old one.
string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID entry_guid NAMESPACE ${UPGRADE_CODE} NAME "entry ${VERSION}" TYPE SHA1 UPPER)
# The policy values' components keep their key paths in every version.
string(UUID folder_guid NAMESPACE ${UPGRADE_CODE} NAME "policy ResultsFolder" TYPE SHA1 UPPER)
string(UUID ask_name_guid NAMESPACE ${UPGRADE_CODE} NAME "policy AskName" TYPE SHA1 UPPER)

# The installed size, in KiB, for the entry among the installed programs.
file(GLOB_RECURSE files LIST_DIRECTORIES false ${STAGE}/*)
set(bytes 0)
foreach(file IN LISTS files)
  file(SIZE ${file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR size_kib "(${bytes} + 1023) / 1024")

set(work ${OUT}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# Cyrillic goes in through a file: wixl reads its command line in the
# locale's character set.
file(WRITE ${work}/product.wxi "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Include>
  <?define Title = \"${TITLE}\"?>
  <?define ShortcutName = \"${SHORTCUT_NAME}\"?>
  <?define ResultsShortcutName = \"${RESULTS_SHORTCUT_NAME}\"?>
  <?define Publisher = \"${PUBLISHER}\"?>
</Include>
")
# wixl 0.101 writes the tables' strings in the code page WINDOWS_LANGUAGE
# names (else Cyrillic comes out empty) but leaves the database's code page
# unset; msibuild then sets it, so that Windows reads them as Cyrillic.
file(WRITE ${work}/_ForceCodepage.idt "\r\n\r\n1251\t_ForceCodepage\r\n")
# wixl finds the files, named relative to the install tree, from where it runs.
file(RELATIVE_PATH icon ${STAGE} ${ICON})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=ru
          ${WIXL} -a x64 -I ${work} -I ${LISTS}
          -D Version=${VERSION} -D ProductCode=${product_code} -D UpgradeCode=${UPGRADE_CODE}
          -D EntryGuid=${entry_guid} -D FolderGuid=${folder_guid} -D AskNameGuid=${ask_name_guid} -D Icon=${icon} -D SizeKiB=${size_kib}
          -o ${work}/package.msi ${WXS}
  WORKING_DIRECTORY ${STAGE}
  COMMAND_ERROR_IS_FATAL ANY)
# wixl takes no component conditions and no Secure properties: the policy
# values' components get their conditions here, each written only when its
# property is given at install, and the properties join those wixl made
# secure, so that a managed install passes them on to its elevated part.
# At the removal the condition holds as well: a component whose condition
# fails then stays behind (Wine's msiexec left both values).
set(folder_condition [[RESULTSFOLDER OR REMOVE~="ALL"]])
set(ask_name_condition [[ASKNAME="0" OR ASKNAME="1" OR REMOVE~="ALL"]])
get_filename_component(msitools ${MSIBUILD} DIRECTORY)
execute_process(
  COMMAND ${msitools}/msiinfo export ${work}/package.msi Property
  OUTPUT_VARIABLE properties COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nSecureCustomProperties\t([^\r\n]*)" secure "${properties}")
set(secure "${CMAKE_MATCH_1}")
if(secure)
  string(APPEND secure ";")
endif()
string(APPEND secure "RESULTSFOLDER;ASKNAME")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=ru ${MSIBUILD} ${work}/package.msi -i ${work}/_ForceCodepage.idt
          -q "DELETE FROM `Property` WHERE `Property` = 'SecureCustomProperties'"
          -q "INSERT INTO `Property` (`Property`, `Value`) VALUES ('SecureCustomProperties', '${secure}')"
          -q "UPDATE `Component` SET `Condition` = '${folder_condition}' WHERE `Component` = 'PolicyResultsFolder'"
          -q "UPDATE `Component` SET `Condition` = '${ask_name_condition}' WHERE `Component` = 'PolicyAskName'"
  COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${work}/package.msi ${OUT})
file(REMOVE_RECURSE ${work})
