#include "app/adsf.h"

#include <QListWidget>

#include "app/item_height.h"
#include "app/testdata.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/forms/syserror.h"
#include "platform/hidden_streams.h"
#include "platform/shell.h"
#include "shared/dropped_files.h"

namespace app {

namespace {

constexpr int ItemHeight = 14;

QString Text(const std::u16string& text) { return QString::fromStdU16String(text); }

std::u16string RowText(const std::u16string& name, std::int64_t size)
{
    const std::u16string shownName = name.empty() ? u"n/a" : u"<" + name + u">";
    return u"name=" + shownName + u", size=" + QString::number(size).toStdU16String();
}

// Ends an enumeration however the listing ends, also when an exception passes.
class EnumerationCloser {
public:
    explicit EnumerationCloser(ads::TFindStreamData& enumeration) : enumeration_(enumeration) {}
    ~EnumerationCloser() { ads::AdsFindClose(enumeration_); }
    EnumerationCloser(const EnumerationCloser&) = delete;
    EnumerationCloser& operator=(const EnumerationCloser&) = delete;

private:
    ads::TFindStreamData& enumeration_;
};

// The part of `path` after its last path delimiter or drive colon; empty
// for a drive root.
std::u16string FileNamePart(const std::u16string& path)
{
    const auto cut = path.find_last_of(platform::FileNameDelims);
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// The selected row, or -1 when none is selected.
int SelectedRow(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.front());
}

} // namespace

TADSForm::TADSForm(QWidget* owner) : forms::TForm(owner)
{
    setupUi(this);
    SetItemHeight(ADSLBox, ItemHeight);
    UseFixedDialogFrame();
    OnEvent(ADSLBox, &QListWidget::itemDoubleClicked, &TADSForm::ADSLBoxDblClick);
    OnEvent(MakeBtn, &QPushButton::clicked, &TADSForm::MakeBtnClick);
    FormCreate();
}

TADSForm::~TADSForm() { FormDestroy(); }

void TADSForm::FormCreate()
{
    const bool streamApiCanExist = ads::FindStreamApiCanExist();
    UseAPICBox->setEnabled(streamApiCanExist);
    UseAPICBox->setChecked(UseAPICBox->isEnabled());
    DragAcceptFiles(Handle(), TRUE);
    FStreamNames = std::make_unique<TStringList>();
}

void TADSForm::FormDestroy() { FStreamNames.reset(); }

void TADSForm::WndProc(forms::TMessage& message)
{
    if (message.Msg == WM_DROPFILES)
        WMDropFiles(message);
    else
        forms::TForm::WndProc(message);
}

// The first dropped item becomes the target; its streams are listed.
void TADSForm::WMDropFiles(forms::TMessage& message)
{
    ads::TFindStreamData enumeration;
    const auto dropped = shared::GetDroppedFiles(message);
    if (!dropped || dropped->empty())
        return;
    const EnumerationCloser closer(enumeration);
    ListStreams(dropped->front(), enumeration);
}

void TADSForm::ListStreams(const std::u16string& target, ads::TFindStreamData& enumeration)
{
    TrgLB->setText(Text(target));
    ADSLBox->clear();
    FStreamNames->clear();
    ads::ForceBackupRead = !UseAPICBox->isChecked();
    if (!ads::AdsFindFirst(target, enumeration)) {
        ShowEnumerationEnd(GetLastError());
        return;
    }
    std::size_t row = 0;
    do {
        AddStreamRow(row++, enumeration.Name, enumeration.Size);
    } while (ads::AdsFindNext(enumeration));
    // The walk's end tells whether every stream was listed.
    ShowEnumerationEnd(GetLastError());
}

void TADSForm::AddStreamRow(std::size_t row, const std::u16string& name, std::int64_t size)
{
    ADSLBox->addItem(Text(RowText(name, size)));
    FStreamNames->push_back(name);
    FStreamSizes.resize(row + 1);
    FStreamSizes[row] = size;
}

// ERROR_HANDLE_EOF is the normal end: no (further) data stream. A volume
// that hides its named streams is told of after the "ok!".
void TADSForm::ShowEnumerationEnd(DWORD lastError)
{
    if (lastError == ERROR_HANDLE_EOF) {
        const std::u16string note = platform::HiddenStreamsNote(TrgLB->text().toStdU16String());
        StsBar->showMessage(QStringLiteral("ok!") + Text(note));
        return;
    }
    StsBar->showMessage(QStringLiteral("err(%1):").arg(lastError) + Text(forms::SysErrorMessage(lastError)));
}

// Saves the selected alternate stream to a file the user chooses, copying
// as many bytes as the listing showed. The main stream is not saved.
void TADSForm::ADSLBoxDblClick(QObject*)
{
    if (ADSLBox->count() == 0)
        return;
    const int row = SelectedRow(*ADSLBox);
    if (row < 0 || static_cast<std::size_t>(row) >= FStreamNames->size())
        return;
    const std::u16string& name = (*FStreamNames)[static_cast<std::size_t>(row)];
    if (name.empty() || name == u"::$DATA")
        return;
    const std::u16string target = TrgLB->text().toStdU16String();
    std::u16string destination;
    if (!dialogs::ShowSaveForm(this, FileNamePart(target) + name, destination))
        return;
    dialogs::ShowSaveProgForm(this, target + name, destination, FStreamSizes[static_cast<std::size_t>(row)]);
}

// Writes the test file and folder into the current directory; a stream
// that cannot be created gets the default report.
void TADSForm::MakeBtnClick(QObject*) { WriteTestDataSet(); }

} // namespace app
