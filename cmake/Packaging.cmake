# Installing and packaging on Linux.
#
# `cmake --install` lays out an ordinary prefix:
#   lib/talvoro/Talvoro          the program; its folder "data" lies beside it
#   lib/talvoro/data/app.so      the application library, data/xlsx_export.so and data/charts.so
#                                its modules, and data/assets/ its fonts and texts
#   bin/Talvoro                  a link to lib/talvoro/Talvoro (the host resolves the link,
#                                so "data" is found beside the real executable)
#   share/applications/, share/metainfo/, share/icons/hicolor/   the desktop entry, the
#                                AppStream metadata and the icon, all under one id
# The demo backend is a component of its own, never installed by default:
#   cmake --install build --component demo
# CPack makes a Debian package of the default components (scripts/package).

if(NOT (UNIX AND NOT APPLE) OR NOT TARGET Talvoro)
  return()
endif()

include(GNUInstallDirs)

set(TALVORO_APP_ID "mx.brisvel.Talvoro")
set(TALVORO_RELEASE_DATE "2026-12-15")
set(TALVORO_INSTALL_DIR "lib/talvoro")
set(_talvoro_packaging "${PROJECT_SOURCE_DIR}/packaging/linux")
set(_talvoro_staging "${CMAKE_BINARY_DIR}/packaging")

# The running window names its desktop entry.
target_compile_definitions(Talvoro PRIVATE TALVORO_DESKTOP_FILE_NAME="${TALVORO_APP_ID}")

# ---- The program
install(TARGETS Talvoro RUNTIME DESTINATION "${TALVORO_INSTALL_DIR}" COMPONENT talvoro)
install(TARGETS app xlsx_export charts LIBRARY DESTINATION "${TALVORO_INSTALL_DIR}/data" COMPONENT talvoro)
install(DIRECTORY "${CMAKE_BINARY_DIR}/data/assets" DESTINATION "${TALVORO_INSTALL_DIR}/data" COMPONENT talvoro)

# A relative link, so the prefix can move (DESTDIR, CPack's staging folder).
file(RELATIVE_PATH _talvoro_link_target "/${CMAKE_INSTALL_BINDIR}" "/${TALVORO_INSTALL_DIR}/Talvoro")
file(MAKE_DIRECTORY "${_talvoro_staging}")
file(CREATE_LINK "${_talvoro_link_target}" "${_talvoro_staging}/Talvoro" SYMBOLIC)
install(FILES "${_talvoro_staging}/Talvoro" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT talvoro)

# ---- Desktop integration
install(FILES "${_talvoro_packaging}/${TALVORO_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" COMPONENT talvoro)
configure_file("${_talvoro_packaging}/${TALVORO_APP_ID}.metainfo.xml.in"
               "${_talvoro_staging}/${TALVORO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${_talvoro_staging}/${TALVORO_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" COMPONENT talvoro)
install(FILES "${_talvoro_packaging}/copyright"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/talvoro" COMPONENT talvoro)

# The theme icons, scaled from the largest picture of the Windows executable's icon.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(talvoro_icon_sizes "${_talvoro_packaging}/icon_sizes.cpp")
target_link_libraries(talvoro_icon_sizes PRIVATE Qt6::Gui talvoro_warnings)
set(_talvoro_icon_source "${PROJECT_SOURCE_DIR}/host/windows/resources/talvoro.ico")
set(_talvoro_icon_sizes 16 22 24 32 48 64 128)
set(_talvoro_icons "")
foreach(side IN LISTS _talvoro_icon_sizes)
  list(APPEND _talvoro_icons "${_talvoro_staging}/icons/${side}x${side}/apps/${TALVORO_APP_ID}.png")
endforeach()
add_custom_command(
  OUTPUT ${_talvoro_icons}
  COMMAND talvoro_icon_sizes "${_talvoro_icon_source}" "${_talvoro_staging}/icons" "${TALVORO_APP_ID}"
          ${_talvoro_icon_sizes}
  DEPENDS talvoro_icon_sizes "${_talvoro_icon_source}"
  COMMENT "Scaling the program's icon for the icon theme"
  VERBATIM)
add_custom_target(talvoro_icons ALL DEPENDS ${_talvoro_icons})
install(DIRECTORY "${_talvoro_staging}/icons/"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor" COMPONENT talvoro)

# ---- The demo backend: only on request. Its certificate and key are given
# on its command line (--cert, --key) once it is installed.
install(TARGETS talvoro-demo-server RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
        COMPONENT demo EXCLUDE_FROM_ALL)

# ---- The Debian package. Its dependencies come from the shared libraries
# (dpkg-shlibdeps); the system's authorities and the Wayland platform beside them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvoro)
set(CPACK_PACKAGE_VENDOR Brisvel)
set(CPACK_PACKAGE_CONTACT "Brisvel <soporte@brisvel.mx>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cifras de ventas por concepto, canal y semana")
set(CPACK_PACKAGE_DESCRIPTION
    "Talvoro muestra al personal de la empresa el resumen de ventas por concepto, dividido en los canales App y Tradicional, y las gráficas semanales de cada concepto. Todas las cifras vienen del servidor de la empresa por HTTPS.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brisvel.mx/talvoro")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
