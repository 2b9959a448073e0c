# The build configuration of the Debian package, sourced by tools/package.sh
# and by tools/build.sh for build/, which is configured the same way so that
# the test command packages the very build it tested instead of compiling
# everything once more:
#   RelWithDebInfo (-O2 -g, as Debian builds; CPack strips the executables),
#   installed under /usr,
#   Debian's compiler and linker flags with every hardening feature on
#   (fortified functions, stack protector, read-only relocations bound at
#   start-up). Debugging names keep their real paths, so that a debugger of
#   build/ finds the sources.
# Sets package_cmake_arguments.
package_flags() {
  DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" \
    dpkg-buildflags --get "$1"
}
package_cmake_arguments=(
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_INSTALL_PREFIX=/usr
  "-DCMAKE_CXX_FLAGS=$(package_flags CPPFLAGS) $(package_flags CXXFLAGS)"
  "-DCMAKE_EXE_LINKER_FLAGS=$(package_flags LDFLAGS)"
  "-DCMAKE_SHARED_LINKER_FLAGS=$(package_flags LDFLAGS)"
)
