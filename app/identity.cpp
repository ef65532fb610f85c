#include "app/identity.h"

#include <QApplication>
#include <QIcon>

// The icon lives in this library's resources, which a static link
// registers only when asked (from outside any namespace).
static void RegisterResources() { Q_INIT_RESOURCE(velmora); }

namespace app {

void SetApplicationIdentity()
{
    RegisterResources();
    QApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QApplication::setApplicationVersion(QString::fromLatin1(ApplicationVersion));
    // A title bar needs no more than 64 pixels; a larger image only slows
    // the start, as it is decoded here.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora-64.png")));
}

} // namespace app
