# Run by cmake --install: writes the desktop entry for the prefix in use.
set(_bindir "${ORVIX_BINDIR}")
if(NOT IS_ABSOLUTE "${_bindir}")
    set(_bindir "${CMAKE_INSTALL_PREFIX}/${_bindir}")
endif()
set(ORVIX_LAUNCHER "${_bindir}/orvix-dazu-launch")
# A quoted Exec argument escapes \ " ` $ with a backslash; the key file then
# doubles every backslash once more.
string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" _exec "${ORVIX_LAUNCHER}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
set(ORVIX_LAUNCHER_EXEC "\"${_exec}\"")
configure_file("${ORVIX_DESKTOP_IN}" "${ORVIX_DESKTOP_OUT}" @ONLY)
