#include "tests/faults/window_user.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/adsf.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"

namespace faults {

namespace {

class User {
public:
    User(QString folder, UserRun& run) : folder_(std::move(folder)), run_(run) { clock_.start(); }

    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* save = dynamic_cast<dialogs::TSaveForm*>(modal)) {
            save->FolderEd->setText(folder_);
            save->SaveBtn->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            run_.report = box->text();
            box->accept();
        } else if (auto* progress = dynamic_cast<dialogs::TSaveProgForm*>(modal)) {
            if (progress->CancelBtn->text() == QStringLiteral("&Ok")) {
                run_.buttonAtClose = progress->CancelBtn->text();
                progress->CancelBtn->click();
                return;
            }
            if (!run_.report.isEmpty()) {
                run_.buttonAtClose = progress->CancelBtn->text();
                progress->close();
                return;
            }
        }
        if (clock_.elapsed() > 60000) {
            run_.timedOut = true;
            if (modal)
                modal->close();
            return;
        }
        QTimer::singleShot(5, &context_, [this] { Poll(); });
    }

private:
    QObject context_; // a poll still pending when the user goes is dropped
    QString folder_;
    UserRun& run_;
    QElapsedTimer clock_;
};

} // namespace

UserRun SaveRowThroughWindow(app::TADSForm& form, int row, const std::filesystem::path& folder)
{
    UserRun run;
    User user(QString::fromStdString(folder.string()), run);
    QTimer::singleShot(0, [&user] { user.Poll(); }); // runs within the double-click's modal loops
    const QPoint at = form.ADSLBox->visualItemRect(form.ADSLBox->item(row)).center();
    QTest::mouseClick(form.ADSLBox->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form.ADSLBox->viewport(), Qt::LeftButton, {}, at);
    return run;
}

} // namespace faults
