/*
 * Returns the version and executable folder that the build passes in as macros; compiling fails
 * without either.
 */
#include "app/BuildInfo.h"

#ifndef QN_VERSION
#error "QN_VERSION comes from the top CMakeLists.txt"
#endif
#ifndef QN_INSTALL_BINDIR
#error "QN_INSTALL_BINDIR comes from the top CMakeLists.txt"
#endif

QString BuildInfo::version()
{
    return QStringLiteral(QN_VERSION);
}

QString BuildInfo::installBinFolder()
{
    return QStringLiteral(QN_INSTALL_BINDIR);
}
