# macOS packaging: a disk image holding the application bundle
# (cpack -G DragNDrop), with Qt's frameworks and plugins copied into the
# bundle by macdeployqt through Qt's deployment script at install time.
qt_generate_deploy_app_script(TARGET razirava FILENAME_VARIABLE deploy_script)
install(SCRIPT ${deploy_script})

set(CPACK_GENERATOR DragNDrop)
set(CPACK_DMG_VOLUME_NAME RAZirava)
set(CPACK_PACKAGE_FILE_NAME razirava-${PROJECT_VERSION}-macos)
