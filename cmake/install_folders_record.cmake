# Runs at the start of every install (see install_folders.cmake): writes
# install_folders.txt, the folders this install is about to make, one a line,
# after a first line naming where it installs. RAZIRAVA_BINARY_DIR is the
# build folder; CMAKE_INSTALL_PREFIX and DESTDIR are the install's own.

set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(note "${RAZIRAVA_BINARY_DIR}/install_folders.txt")

# Every destination of every install rule: CMake writes each as
# file(INSTALL DESTINATION "..." ...) into the install scripts.
file(GLOB_RECURSE scripts "${RAZIRAVA_BINARY_DIR}/cmake_install.cmake")
set(made)
foreach(script IN LISTS scripts)
    file(STRINGS "${script}" lines REGEX "file\\(INSTALL DESTINATION \"")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "file\\(INSTALL DESTINATION \"([^\"]*)\"")
            continue()
        endif()
        string(CONFIGURE "${CMAKE_MATCH_1}" destination)
        set(folder "$ENV{DESTDIR}${destination}")
        # The destination and each folder above it that does not exist yet.
        while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
            list(APPEND made "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
endforeach()

# An install over an earlier one to the same place keeps what that one made,
# which now exists and so is not seen as made here.
if(EXISTS "${note}")
    file(STRINGS "${note}" earlier)
    list(POP_FRONT earlier earlier_root)
    if(earlier_root STREQUAL root AND EXISTS "${RAZIRAVA_BINARY_DIR}/install_manifest.txt")
        list(APPEND made ${earlier})
    endif()
endif()
list(REMOVE_DUPLICATES made)
list(SORT made)
string(REPLACE ";" "\n" made "${made}")
file(WRITE "${note}" "${root}\n${made}\n")
