#include "app/adsf.h"

#include "app/adsf_form.h"
#include "app/testdata.h"
#include "dialogs/savef.h"
#include "dialogs/saveprogf.h"
#include "platform/hidden_streams.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/syserror.h"
#include "platform/shell.h"
#include "shared/dropped_files.h"
#include "shared/shown_text.h"

namespace app {

namespace {

// A row: the name, with what cannot be seen in it written visibly, and the size.
std::u16string RowText(const std::u16string& name, std::int64_t size)
{
    const std::u16string shownName = name.empty() ? u"n/a" : u"<" + shared::ShownText(name) + u">";
    return u"name=" + shownName + u", size=" + platform::Decimal(size);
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

} // namespace

TADSForm::TADSForm(forms::TForm* owner)
    : forms::TForm(ADSFormDefinition, owner),
      TrgLB(Control<forms::TLabel>(u"TrgLB")),
      ADSLBox(Control<forms::TListBox>(u"ADSLBox")),
      UseAPICBox(Control<forms::TCheckBox>(u"UseAPICBox")),
      MakeBtn(Control<forms::TButton>(u"MakeBtn")),
      StsBar(Control<forms::TStatusBar>(u"StsBar"))
{
    ADSLBox.OnDblClick = [this](forms::TControl* sender) { ADSLBoxDblClick(sender); };
    ADSLBox.OnKeyDown = [this](forms::TControl* sender, WORD& key) { ADSLBoxKeyDown(sender, key); };
    MakeBtn.OnClick = [this](forms::TControl* sender) { MakeBtnClick(sender); };
    FormCreate();
}

TADSForm::~TADSForm() { FormDestroy(); }

void TADSForm::FormCreate()
{
    const bool streamApiCanExist = ads::FindStreamApiCanExist();
    UseAPICBox.SetEnabled(streamApiCanExist);
    UseAPICBox.SetChecked(UseAPICBox.Enabled());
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

// The label shows what was dropped; the listing reads its path. A location
// without a path lists nothing, and the status says why.
void TADSForm::ListStreams(const shared::TDroppedFile& dropped, ads::TFindStreamData& enumeration)
{
    FTarget = dropped.Path;
    TrgLB.SetCaption(shared::ShownText(dropped.Shown));
    ADSLBox.Clear();
    FStreamNames->clear();
    if (dropped.Path.empty()) {
        ShowNoPath(dropped.NoPathReason);
        return;
    }
    ads::ForceBackupRead = !UseAPICBox.Checked();
    if (!ads::AdsFindFirst(FTarget, enumeration)) {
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
    ADSLBox.AddItem(RowText(name, size));
    FStreamNames->push_back(name);
    FStreamSizes.resize(row + 1);
    FStreamSizes[row] = size;
}

// ERROR_HANDLE_EOF is the normal end: no (further) data stream. A volume
// that hides its named streams is told of after the "ok!", the names it
// gives shown as the rows show them.
void TADSForm::ShowEnumerationEnd(DWORD lastError)
{
    if (lastError == ERROR_HANDLE_EOF) {
        StsBar.SetSimpleText(u"ok!" + shared::ShownText(platform::HiddenStreamsNote(FTarget)));
        return;
    }
    StsBar.SetSimpleText(u"err(" + platform::Decimal(lastError) + u"):" + runtime::SysErrorMessage(lastError));
}

// A dropped location with no local path: why, and what to do.
void TADSForm::ShowNoPath(const std::u16string& reason)
{
    StsBar.SetSimpleText(u"not listed: " + shared::ShownText(reason));
}

// Saves the selected alternate stream to a file the user chooses, copying
// as many bytes as the listing showed. The main stream is not saved. The
// row's name, size and target are copied first: nothing that happens while
// the dialogs are open changes what is copied.
void TADSForm::ADSLBoxDblClick(forms::TControl*)
{
    if (ADSLBox.Count() == 0)
        return;
    const int row = ADSLBox.ItemIndex();
    if (row < 0 || static_cast<std::size_t>(row) >= FStreamNames->size())
        return;
    const std::u16string name = (*FStreamNames)[static_cast<std::size_t>(row)];
    if (name.empty() || name == u"::$DATA")
        return;
    const std::int64_t size = FStreamSizes[static_cast<std::size_t>(row)];
    const std::u16string target = FTarget;
    std::u16string destination;
    if (!dialogs::ShowSaveForm(this, FileNamePart(target) + name, destination))
        return;
    dialogs::ShowSaveProgForm(this, target + name, destination, size);
}

// Enter on a row does what a double-click does.
void TADSForm::ADSLBoxKeyDown(forms::TControl* Sender, WORD& Key)
{
    if (Key != VK_RETURN)
        return;
    Key = 0;
    ADSLBoxDblClick(Sender);
}

// Writes the test file and folder into the current directory and says so
// in the status bar. A stream that cannot be created shows its error there
// and gets the default report.
void TADSForm::MakeBtnClick(forms::TControl*)
{
    try {
        WriteTestDataSet();
    } catch (const std::exception& error) {
        StsBar.SetSimpleText(u"err: " + runtime::ReportText(error));
        throw;
    }
    StsBar.SetSimpleText(u"ok! – test data written: " + std::u16string(TestFileName) + u", " +
                         std::u16string(TestFolderName));
}

} // namespace app
