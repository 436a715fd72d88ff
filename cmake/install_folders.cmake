# An uninstall that undoes exactly what an install did: every file and link in
# the install manifest, and every folder the install had to make that is left
# empty, but no folder that was there before (/usr/local/share, say).
#
# CMake's manifest lists files only, so before the first file is copied each
# install notes which folders it is about to make: the folders of every
# install destination in this build (read from the install scripts CMake
# generated, so a new install() rule anywhere is covered without a change
# here) that do not exist yet. The note, install_folders.txt beside
# install_manifest.txt, keeps what earlier installs to the same place made.
#
#   sudo cmake --install build
#   sudo cmake --build build --target uninstall
#
# Included before any other install rule, so that this one runs first.
install(CODE "
    set(RAZIRAVA_BINARY_DIR \"${PROJECT_BINARY_DIR}\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/install_folders_record.cmake\")
")

add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND}
        -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
        -DFOLDERS=${PROJECT_BINARY_DIR}/install_folders.txt
        -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
    COMMENT "Removing what the last install from this build folder installed"
    VERBATIM)
