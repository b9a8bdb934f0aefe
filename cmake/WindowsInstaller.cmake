# The Windows installer, Talvoro-VERSION-win64.exe, made by CPack's NSIS
# generator from the deployed folder of the README ("Windows"):
#   cpack -G NSIS --config build/CPackConfig.cmake -B build
# It installs that folder as it is, for the current user and without
# administrator rights, into %LOCALAPPDATA%\Programs\Talvoro. The script is
# packaging/windows/NSIS.template.in; CPack fills in the version, the folder
# and the lists of files that the uninstaller removes.

if(NOT WIN32)
  return()
endif()

set(TALVORO_DEPLOY_DIR "${PROJECT_SOURCE_DIR}/dist" CACHE PATH
    "The deployed folder (Talvoro.exe and everything it loads) that the Windows installer holds")

set(_talvoro_windows_packaging "${PROJECT_SOURCE_DIR}/packaging/windows")
set(_talvoro_windows_staging "${CMAKE_BINARY_DIR}/packaging/windows")

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Talvoro)
set(CPACK_PACKAGE_VENDOR Brisvel)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Talvoro-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Talvoro)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Talvoro)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/host/windows/resources/talvoro.ico")

# The deployed folder, not install rules: windeployqt6 and ldd made it.
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "${TALVORO_DEPLOY_DIR};.")

# The licence page: the program's licence, to which the project's CPack file
# adds the licences of what the deployed folder holds when the package is made.
set(CPACK_RESOURCE_FILE_LICENSE "${_talvoro_windows_packaging}/LICENCIA.txt")
configure_file("${_talvoro_windows_packaging}/CPackProject.cmake.in"
               "${_talvoro_windows_staging}/CPackProject.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${_talvoro_windows_staging}/CPackProject.cmake")

# CPack takes NSIS.template.in from the module path before its own.
list(PREPEND CMAKE_MODULE_PATH "${_talvoro_windows_packaging}")
include(CPack)
