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
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png")));
}

} // namespace app
