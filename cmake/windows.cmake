# Windows packaging: the Qt and MinGW runtime beside the program, everything
# stripped, the test programs run through Wine when cross-built, and an NSIS
# installer (cpack -G NSIS) that puts it all in one folder under Program Files
# with a Start-menu shortcut and an uninstaller.

# Debian has no windeployqt; these are what the program imports (listed with
# objdump -p) and the two plugins it loads. Everything else it imports is a
# Windows system DLL.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT qt_core_dll)
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(qt_bin_dir ${qt_core_dll} DIRECTORY)
get_filename_component(qt_prefix ${qt_bin_dir} DIRECTORY)
set(qt_plugin_dir ${qt_prefix}/plugins)
foreach(module Core Gui Widgets Network)
    install(FILES ${qt_bin_dir}/Qt6${module}.dll DESTINATION .)
endforeach()
install(FILES ${qt_plugin_dir}/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${qt_plugin_dir}/styles/qwindowsvistastyle.dll DESTINATION styles)

# The compiler's own runtime, found where the compiler finds its libraries.
if(MINGW)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
            find_file(dll_path ${dll} PATHS /usr/${CMAKE_LIBRARY_ARCHITECTURE}/lib
                /usr/x86_64-w64-mingw32/lib NO_CACHE REQUIRED)
        endif()
        install(FILES ${dll_path} DESTINATION .)
        unset(dll_path)
    endforeach()

    # Debian's libstdc++-6.dll alone carries 20 MB of symbols.
    find_program(RAZIRAVA_STRIP NAMES ${CMAKE_STRIP} x86_64-w64-mingw32-strip REQUIRED)
    install(CODE "
        file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
        foreach(binary IN LISTS binaries)
            execute_process(COMMAND \"${RAZIRAVA_STRIP}\" --strip-unneeded \"\${binary}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    ")
endif()

# Cross-built test programs run through Wine. The runner finds the DLLs in
# the toolchain, hands Qt's settings over the way Wine passes them on, and
# prints the QtTest log, which Wine otherwise sends to the debug channel.
if(CMAKE_CROSSCOMPILING AND BUILD_TESTING)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
        OUTPUT_VARIABLE compiler_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(compiler_runtime_dir ${compiler_runtime} DIRECTORY)
    set(RAZIRAVA_WINE_DLL_DIRS ${qt_bin_dir} ${compiler_runtime_dir} /usr/x86_64-w64-mingw32/lib)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/wine_test.sh.in
        ${PROJECT_BINARY_DIR}/wine_test.sh @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    get_property(test_targets DIRECTORY tests PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS test_targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine_test.sh)
        endif()
    endforeach()
endif()

set(CPACK_GENERATOR NSIS)
# The installer picks the folder; the Linux packages' /usr has no place here.
unset(CPACK_PACKAGING_INSTALL_PREFIX)
set(CPACK_PACKAGE_INSTALL_DIRECTORY RAZirava)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY RAZirava)
set(CPACK_PACKAGE_EXECUTABLES razirava RAZirava)
set(CPACK_PACKAGE_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/razirava.ico)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME razirava.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/razirava.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/packaging/windows/razirava.ico)
set(CPACK_NSIS_DISPLAY_NAME RAZirava)
set(CPACK_NSIS_PACKAGE_NAME "RAZirava ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# A 64-bit installer stub: the program is 64-bit only, and so is a 64-bit-only Wine.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_FILE_NAME razirava-${PROJECT_VERSION}-win64)
