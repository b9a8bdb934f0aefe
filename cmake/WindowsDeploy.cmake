# The deployed folder dist\ of the Windows program: what Talvoro.exe needs
# beside it to run on a Windows that has nothing installed.
#   cmake --build BUILD --target deploy     lays it out in TALVORO_DEPLOY_DIR
# Included by the project (the target), and run as a script by that target
# (cmake -P, the variables on its command line), so that the same steps work
# from a cross build on Linux and from a build on Windows.
#
# Our files, then Qt's plug-ins by name (those windeployqt6 would take for
# the modules we link; the folder gets nothing else that it would not), then
# every DLL that those load, found by reading their import tables against
# Qt's bin folder, the libraries' and the compiler's; a DLL found nowhere
# must be one of Windows' own, or the step fails naming it.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(NOT WIN32 OR NOT TARGET app)
    return()
  endif()
  get_target_property(_talvoro_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT _talvoro_qt_core)
    get_target_property(_talvoro_qt_core Qt6::Core LOCATION)
  endif()
  get_filename_component(_talvoro_qt_bin "${_talvoro_qt_core}" DIRECTORY)
  # Debian's MinGW-w64 keeps the compiler's runtime DLLs in two folders; on
  # Windows they are beside the compiler.
  get_filename_component(_talvoro_compiler_bin "${CMAKE_CXX_COMPILER}" DIRECTORY)
  set(_talvoro_search "${_talvoro_qt_bin}" "${_talvoro_compiler_bin}")
  foreach(_root IN LISTS CMAKE_FIND_ROOT_PATH)
    list(APPEND _talvoro_search "${_root}/bin" "${_root}/lib")
  endforeach()
  file(GLOB _talvoro_gcc_runtime LIST_DIRECTORIES true "/usr/lib/gcc/x86_64-w64-mingw32/*-posix")
  list(APPEND _talvoro_search ${_talvoro_gcc_runtime})
  find_program(TALVORO_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
  find_program(TALVORO_STRIP NAMES x86_64-w64-mingw32-strip strip REQUIRED)

  set(_talvoro_modules "$<TARGET_FILE:app>" "$<TARGET_FILE:xlsx_export>")
  if(TARGET charts)
    list(APPEND _talvoro_modules "$<TARGET_FILE:charts>")
  endif()
  # Lists cross the command line joined by "|": a ";" would split the argument.
  string(REPLACE ";" "|" _talvoro_modules "${_talvoro_modules}")
  string(REPLACE ";" "|" _talvoro_search "${_talvoro_search}")
  add_custom_target(deploy
    COMMAND "${CMAKE_COMMAND}"
            "-DDIST=${TALVORO_DEPLOY_DIR}"
            "-DEXECUTABLE=$<TARGET_FILE:Talvoro>"
            "-DENGINE=$<TARGET_FILE:engine>"
            "-DMODULES=${_talvoro_modules}"
            "-DASSETS=${CMAKE_BINARY_DIR}/data/assets"
            "-DQT_PLUGINS=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}"
            "-DSEARCH=${_talvoro_search}"
            "-DOBJDUMP=${TALVORO_OBJDUMP}"
            "-DSTRIP=${TALVORO_STRIP}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
    DEPENDS Talvoro app
    COMMENT "Deploying the Windows program into ${TALVORO_DEPLOY_DIR}"
    VERBATIM)
  return()
endif()

# ---- Script mode -----------------------------------------------------------
cmake_minimum_required(VERSION 3.22) # the project's policies: IN_LIST

string(REPLACE "|" ";" MODULES "${MODULES}")
string(REPLACE "|" ";" SEARCH "${SEARCH}")

# Qt's plug-ins that the program loads: the platform, the style, TLS and the
# image formats. windeployqt6 would add generic\qtuiotouchplugin.dll (TUIO
# touch input over the network) and translations, which the program does
# not use or carries itself (data\assets\translations).
set(plugins
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  tls/qschannelbackend.dll
  tls/qcertonlybackend.dll
  imageformats/qgif.dll
  imageformats/qico.dll
  imageformats/qjpeg.dll
)

# Windows' own DLLs, which the folder never holds (the names are compared in
# lower case).
set(system_dlls
  advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 d3d12 d3d9 dnsapi dwmapi dwrite dxgi gdi32 imm32
  iphlpapi kernel32 mpr msvcrt ncrypt netapi32 ntdll ole32 oleaut32 rpcrt4 secur32 setupapi shcore shell32
  shlwapi user32 userenv uxtheme version winhttp winmm winspool ws2_32 wtsapi32)

file(REMOVE_RECURSE "${DIST}")
file(MAKE_DIRECTORY "${DIST}/data")
file(COPY "${EXECUTABLE}" "${ENGINE}" DESTINATION "${DIST}")
file(COPY ${MODULES} DESTINATION "${DIST}/data")
file(COPY "${ASSETS}" DESTINATION "${DIST}/data")

set(plugin_files "")
foreach(plugin IN LISTS plugins)
  if(NOT EXISTS "${QT_PLUGINS}/${plugin}")
    message(FATAL_ERROR "deploy: Qt has no plug-in ${plugin} in ${QT_PLUGINS}")
  endif()
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${QT_PLUGINS}/${plugin}" DESTINATION "${DIST}/${folder}")
  list(APPEND plugin_files "${DIST}/${plugin}")
endforeach()

list(TRANSFORM MODULES REPLACE ".*/" "${DIST}/data/" OUTPUT_VARIABLE deployed_modules)
get_filename_component(engine_name "${ENGINE}" NAME)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${OBJDUMP}")

# Every DLL in the folders searched, by its name in lower case: Windows
# names are compared so, and on Linux the search itself would not (Qt6Core.dll).
set(available "")
foreach(folder IN LISTS SEARCH)
  file(GLOB dlls "${folder}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" lower)
    if(NOT DEFINED "where_${lower}")
      set("where_${lower}" "${dll}")
    endif()
  endforeach()
endforeach()

# Until no DLL is new: what the deployed files import, copied beside Talvoro.exe.
set(unknown "")
foreach(round RANGE 1 8)
  file(GLOB libraries "${DIST}/*.dll")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${DIST}/Talvoro.exe"
    LIBRARIES ${libraries}
    MODULES ${deployed_modules} ${plugin_files}
    DIRECTORIES "${DIST}" "${DIST}/data"
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    RESOLVED_DEPENDENCIES_VAR found
    UNRESOLVED_DEPENDENCIES_VAR missing)
  set(copied FALSE)
  set(unknown "")
  foreach(dll IN LISTS missing)
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.(dll|drv)$" "" stem "${lower}")
    if(DEFINED "where_${lower}")
      file(COPY "${where_${lower}}" DESTINATION "${DIST}")
      set(copied TRUE)
    elseif(NOT stem IN_LIST system_dlls)
      list(APPEND unknown "${dll}")
    endif()
  endforeach()
  if(NOT copied)
    break()
  endif()
endforeach()
if(unknown)
  message(FATAL_ERROR "deploy: found nowhere, and not Windows' own: ${unknown}")
endif()

# Debian's compiler runtime keeps its symbols (libstdc++-6.dll is 23 MB with them).
file(GLOB_RECURSE binaries "${DIST}/*.dll" "${DIST}/*.exe")
execute_process(COMMAND "${STRIP}" --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE deployed RELATIVE "${DIST}" "${DIST}/*")
list(LENGTH deployed count)
message(STATUS "deploy: ${count} files in ${DIST}")
