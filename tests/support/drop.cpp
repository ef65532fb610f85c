/*
 * Sends a window a drag-enter event and then a drop at its centre, both carrying the same file
 * URLs, and stops at the first refusal.
 */
#include "tests/support/drop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace testsupport {

bool DropFiles(QWidget& window, const std::vector<std::u16string>& paths)
{
    if (!window.acceptDrops())
        return false;
    // Both events hold just a pointer to this object, so it must outlive the two synchronous
    // sends.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdU16String(path)));
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

} // namespace testsupport
