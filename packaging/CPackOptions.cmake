# Read by cpack. Without dpkg-shlibdeps CPack still makes the package, just
# without its library dependencies: refuse instead.
if(CPACK_GENERATOR STREQUAL "DEB")
    cmake_policy(PUSH)
    # Look for it the way CPack does: only an executable file counts.
    cmake_policy(SET CMP0109 NEW)
    find_program(ORVIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
    cmake_policy(POP)
    if(NOT ORVIX_DPKG_SHLIBDEPS)
        message(FATAL_ERROR "dpkg-shlibdeps not found: apt-get install dpkg-dev")
    endif()
endif()
