// The main window: the dropped target, the list of its data streams with
// their sizes, the choice of strategy, the test data button and the status.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "shared/dropped_files.h"
#include "streams/ADSUtils.h"

namespace app {

using TStringList = std::vector<std::u16string>;

class TADSForm : public forms::TForm {
public:
    explicit TADSForm(forms::TForm* owner = nullptr);
    ~TADSForm() override;

    // Row for row with ADSLBox: each stream's name as the enumeration
    // reported it, and its size.
    const TStringList& StreamNames() const { return *FStreamNames; }
    const std::vector<std::int64_t>& StreamSizes() const { return FStreamSizes; }

protected:
    void WndProc(forms::TMessage& message) override;

private:
    void FormCreate();
    void FormDestroy();
    void WMDropFiles(forms::TMessage& message);
    void ADSLBoxDblClick(forms::TControl* Sender);
    void ADSLBoxKeyDown(forms::TControl* Sender, WORD& Key);
    void MakeBtnClick(forms::TControl* Sender);

    void ListStreams(const shared::TDroppedFile& dropped, ads::TFindStreamData& enumeration);
    void AddStreamRow(std::size_t row, const std::u16string& name, std::int64_t size);
    void ShowEnumerationEnd(DWORD lastError);
    void ShowNoPath(const std::u16string& reason);

    forms::TLabel& TrgLB;
    forms::TListBox& ADSLBox;
    forms::TCheckBox& UseAPICBox;
    forms::TButton& MakeBtn;
    forms::TStatusBar& StsBar;

    // The target's path, listed and saved; TrgLB shows what was dropped (the
    // path, or the location it was handed over as) with what cannot be seen
    // in it written visibly. Empty after a location without a path.
    std::u16string FTarget;
    std::unique_ptr<TStringList> FStreamNames;
    std::vector<std::int64_t> FStreamSizes;
};

} // namespace app
