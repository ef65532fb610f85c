// Pictures of the real windows for the README: run in a folder of an NTFS
// volume (scripts/screenshots.sh does it), it presses "Make test datafile",
// drops velmora.txt on the main window, double-clicks its stream ZZZ and
// saves each window, as drawn by the toolkit, into the folder it is given.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "app/adsf.h"
#include "app/identity.h"
#include "platform/forms/application.h"
#include "streams/ADSUtils.h"
#include "tests/support/drop.h"
#include "tests/support/modal.h"

namespace {

bool Save(QWidget& window, const QString& path)
{
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER (run inside a folder of an NTFS volume)\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    ads::BindStreamFunctions();
    forms::TApplication application(argc, argv);
    app::SetApplicationIdentity();
    app::TADSForm form;
    form.show();

    bool ok = true;
    QTimer::singleShot(0, &form, [&] {
        form.MakeBtn->click();
        const std::u16string file = QDir::current().absoluteFilePath("velmora.txt").toStdU16String();
        ok = testsupport::DropFiles(form, {file}) && Save(form, out + "/main-window.png");
        const auto rows = form.ADSLBox->findItems(":ZZZ:$DATA", Qt::MatchContains);
        if (!ok || rows.isEmpty()) {
            ok = false;
            application.quit();
            return;
        }
        testsupport::WhenModal([&](QWidget* dialog) {
            ok = Save(*dialog, out + "/save-dialog.png");
            dialog->close();
            QTimer::singleShot(0, &application, &QCoreApplication::quit);
        });
        QTimer::singleShot(15000, &application, [&] {
            std::fprintf(stderr, "the save dialog did not come up\n");
            ok = false;
            application.quit();
        });
        form.ADSLBox->setCurrentItem(rows.first());
        emit form.ADSLBox->itemDoubleClicked(rows.first());
    });
    application.exec();
    ads::ReleaseStreamFunctions();
    return ok ? 0 : 1;
}
