#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTest>

#include "dialogs/savef.h"
#include "tests/support/modal.h"
#include "tests/support/test_volume.h"

namespace fs = std::filesystem;
using dialogs::TSaveForm;
using testsupport::ScratchDir;

namespace {

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Runs Execute on a fresh form; `drive` acts on the form while it is modal
// and must close it.
struct Outcome {
    bool Saved = false;
    std::u16string Path = u"untouched";
};

Outcome ExecuteWith(const std::u16string& displayName, std::function<void(TSaveForm&)> drive)
{
    TSaveForm form(nullptr);
    testsupport::WhenModal([&form, drive](QWidget*) { drive(form); });
    Outcome outcome;
    outcome.Saved = form.Execute(displayName, outcome.Path);
    return outcome;
}

TEST(SaveFormTest, ProposesANameInTheCurrentFolderAndSavesTheJoinedPath)
{
    QString shownName, proposed, folder;
    const Outcome outcome = ExecuteWith(u"velmora.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        shownName = form.ADSNameLB->text();
        proposed = form.NameEd->text();
        folder = form.FolderEd->text();
        form.FolderEd->setText("/some/folder");
        form.NameEd->setText("chosen name.bin");
        QTest::mouseClick(form.SaveBtn, Qt::LeftButton);
    });

    EXPECT_EQ(shownName, "velmora.txt:ZZZ:$DATA");
    EXPECT_EQ(proposed, "velmora.txt.ZZZ");
    EXPECT_EQ(folder, QDir::currentPath());
    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.Path, u"/some/folder" + std::u16string(1, platform::PathDelim) + u"chosen name.bin");
}

// A root folder keeps its own delimiter; the path is passed on as joined.
TEST(SaveFormTest, RootFolderGivesTwoDelimitersInARow)
{
    const Outcome outcome = ExecuteWith(u"x:s:$DATA", [](TSaveForm& form) {
        form.FolderEd->setText(QString(QChar(platform::PathDelim)));
        QTest::mouseClick(form.SaveBtn, Qt::LeftButton);
    });
    EXPECT_EQ(outcome.Path, std::u16string(2, platform::PathDelim) + u"x.s");
}

struct CloseCase {
    const char* Name;
    std::function<void(TSaveForm&)> Close;
};

class SaveFormCloseTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(SaveFormCloseTest, ReturnsFalseLeavesThePathAndCreatesNothing)
{
    ScratchDir dir(testsupport::PlainTestParent());
    const Outcome outcome = ExecuteWith(u"velmora.txt:ZZZ:$DATA", [&](TSaveForm& form) {
        form.FolderEd->setText(Q(dir.path()));
        GetParam().Close(form);
    });

    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(outcome.Path, u"untouched");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveFormCloseTest,
    ::testing::Values(CloseCase{"CancelButton", [](TSaveForm& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); }},
                      CloseCase{"CloseBox", [](TSaveForm& f) { f.close(); }}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

struct KeyCase {
    const char* Name;
    QString Typed;
    bool Kept;
};

class SaveFormKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SaveFormKeyTest, TypedCharactersAFileNameMayNotHoldAreDiscarded)
{
    QString text;
    ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
        form.NameEd->setText("ab");
        QTest::sendKeyEvent(QTest::Click, form.NameEd, Qt::Key_unknown, GetParam().Typed, Qt::NoModifier);
        text = form.NameEd->text();
        form.close();
    });
    EXPECT_EQ(text, GetParam().Kept ? "ab" + GetParam().Typed : "ab");
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveFormKeyTest,
                         ::testing::Values(KeyCase{"Asterisk", "*", false}, KeyCase{"Question", "?", false},
                                           KeyCase{"Colon", ":", false}, KeyCase{"Bar", "|", false},
                                           KeyCase{"Quote", "\"", false}, KeyCase{"Backslash", "\\", false},
                                           KeyCase{"Letter", "q", true}, KeyCase{"Digit", "7", true},
                                           KeyCase{"Space", " ", true}, KeyCase{"Dot", ".", true},
                                           KeyCase{"Cjk", QString::fromUtf8("雲"), true}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(SaveFormTest, BackspaceAndTypedTextPass)
{
    QString text;
    ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
        form.NameEd->clear();
        form.NameEd->setFocus();
        QTest::keyClicks(form.NameEd, "ab*c?d 1.x");
        QTest::keyClick(form.NameEd, Qt::Key_Backspace);
        text = form.NameEd->text();
        form.close();
    });
    EXPECT_EQ(text, "abcd 1.");
}

TEST(SaveFormTest, TabOrderRunsFromNameToCancel)
{
    TSaveForm form(nullptr);
    std::vector<QString> order;
    QWidget* widget = form.NameEd;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.push_back(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != form.NameEd);
    EXPECT_EQ(order, (std::vector<QString>{"NameEd", "FolderEd", "FolderBtn", "SaveBtn", "CancelBtn"}));
}

// The folder button opens "Save Folder" at the typed folder; a picked
// folder replaces the text, a cancelled browse leaves it.
class SaveFormFolderTest : public ::testing::Test {
protected:
    QString BrowseFrom(const fs::path& start, std::function<void(QFileDialog*)> end)
    {
        QString after;
        ExecuteWith(u"a:b:$DATA", [&](TSaveForm& form) {
            form.FolderEd->setText(Q(start));
            testsupport::WhenModal(
                [&, end](QWidget* modal) {
                    auto* dialog = qobject_cast<QFileDialog*>(modal);
                    ASSERT_NE(dialog, nullptr);
                    title = dialog->windowTitle();
                    shown = dialog->directory().absolutePath();
                    end(dialog);
                },
                &form);
            QTest::mouseClick(form.FolderBtn, Qt::LeftButton);
            after = form.FolderEd->text();
            form.close();
        });
        return after;
    }

    ScratchDir dir{testsupport::PlainTestParent()};
    QString title, shown;
};

TEST_F(SaveFormFolderTest, PickedFolderReplacesTheText)
{
    fs::create_directory(dir.path() / "sub");
    const QString after = BrowseFrom(dir.path(), [](QFileDialog* dialog) {
        dialog->selectFile("sub");
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(title, "Save Folder");
    EXPECT_EQ(shown, Q(dir.path()));
    EXPECT_EQ(after, Q(dir.path() / "sub"));
}

TEST_F(SaveFormFolderTest, CancelledBrowseLeavesTheText)
{
    const QString after = BrowseFrom(dir.path(), [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(shown, Q(dir.path()));
    EXPECT_EQ(after, Q(dir.path()));
}

} // namespace
