# The macOS program: an application bundle with its identifier, version and
# icon. The tile pictures go into Contents/MacOS/images, beside the
# executable, where the program looks for them on every platform.
set(RAZIRAVA_ICNS ${PROJECT_SOURCE_DIR}/packaging/macos/razirava.icns)
target_sources(razirava PRIVATE ${RAZIRAVA_ICNS})
set_source_files_properties(${RAZIRAVA_ICNS} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
set_target_properties(razirava PROPERTIES
    MACOSX_BUNDLE ON
    OUTPUT_NAME RAZirava
    MACOSX_BUNDLE_BUNDLE_NAME RAZirava
    MACOSX_BUNDLE_GUI_IDENTIFIER com.harrowmere.RAZirava
    MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
    MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_LONG_VERSION_STRING ${PROJECT_VERSION}
    MACOSX_BUNDLE_ICON_FILE razirava.icns
    MACOSX_BUNDLE_COPYRIGHT "Harrowmere")

set(RAZIRAVA_INSTALL_DIR RAZirava.app/Contents/MacOS)
