# The uninstall target's script (see install_folders.cmake). MANIFEST is
# CMake's install_manifest.txt, FOLDERS the folders that install made.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing "
        "(nothing was installed from this build folder, or it was uninstalled already)")
endif()

file(STRINGS "${MANIFEST}" files)
set(made)
if(EXISTS "${FOLDERS}")
    file(STRINGS "${FOLDERS}" made)
    list(POP_FRONT made)
endif()

set(left)
foreach(file IN LISTS files)
    # if(EXISTS) follows links; a link whose target went first still counts.
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
            list(APPEND left "${file}")
        endif()
    endif()
endforeach()
if(left)
    string(REPLACE ";" "\n  " left "${left}")
    message(FATAL_ERROR "Could not remove (run the uninstall as the user who installed):\n  ${left}")
endif()

# The folders the install made, deepest first, each if nothing is left in it.
list(SORT made ORDER DESCENDING)
foreach(folder IN LISTS made)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
        file(GLOB entries LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
        if(NOT entries)
            message(STATUS "Removing empty folder ${folder}")
            file(REMOVE_RECURSE "${folder}")
        endif()
    endif()
endforeach()

file(REMOVE "${MANIFEST}" "${FOLDERS}")
