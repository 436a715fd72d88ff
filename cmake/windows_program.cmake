# The Windows program: no console window, the application icon and a version
# resource built into razirava.exe, and a flat installed layout (program,
# DLLs, plugins and images\ in one folder), as Windows programs are laid out.
set_target_properties(razirava PROPERTIES WIN32_EXECUTABLE ON)

set(RAZIRAVA_ICO ${PROJECT_SOURCE_DIR}/packaging/windows/razirava.ico)
# VERSIONINFO wants four numbers; the project gives two or three.
set(version_numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
        list(APPEND version_numbers 0)
    else()
        list(APPEND version_numbers ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN version_numbers "," RAZIRAVA_VERSION_COMMAS)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/razirava.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/razirava.rc @ONLY)
target_sources(razirava PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/razirava.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/razirava.rc APPEND PROPERTY OBJECT_DEPENDS ${RAZIRAVA_ICO})

set(RAZIRAVA_INSTALL_DIR .)
