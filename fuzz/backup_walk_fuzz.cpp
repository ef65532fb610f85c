// The backup walk of ADSUtils over an arbitrary backup byte sequence: after
// every call the record keeps its invariants, the names and sizes reported
// are those the sequence holds, in order, a false result always carries a
// reason, and the walk ends within a bounded number of steps.
//
// Input: one byte for the most bytes a read gives (0: no limit), one byte
// for the read or seek that fails (0: none), then the backup stream.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "streams/ADSUtils.h"
#include "tests/support/fake_kernel32.h"

namespace {

struct Reported {
    std::u16string name;
    std::int64_t size;
    bool operator==(const Reported&) const = default;
};

// The name the walk must report for a name's bytes: UTF-16 units up to
// the first NUL; an odd last byte is the low half of a unit.
std::u16string NameOf(std::string_view bytes)
{
    std::u16string name;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const auto unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0)
            break;
        name += unit;
    }
    return name;
}

// What the walk reports for the sequence when nothing fails in between,
// and whether it then ends at a clean end (ERROR_HANDLE_EOF).
std::vector<Reported> Expected(const std::vector<testsupport::BackupRecord>& records, bool& cleanEnd)
{
    std::vector<Reported> expected;
    cleanEnd = true;
    for (const auto& record : records) {
        if (!record.nameComplete) {
            cleanEnd = false;
            break;
        }
        if (record.id == BACKUP_DATA)
            expected.push_back({u"::$DATA", record.size});
        else if (record.id == BACKUP_ALTERNATE_DATA)
            expected.push_back({NameOf(record.name), record.size});
        if (!record.dataComplete) {
            cleanEnd = false;
            break;
        }
    }
    return expected;
}

void CheckRecord(const ads::TFindStreamData& data)
{
    if (!data.NameBuf) {
        FUZZ_CHECK(data.NameBufSize == 0);
        return;
    }
    // NameBufSize + 2 bytes belong to the buffer; the last two stay NUL.
    const auto* bytes = reinterpret_cast<const volatile unsigned char*>(data.NameBuf);
    unsigned sum = 0;
    for (std::size_t i = 0; i < data.NameBufSize + std::size_t{2}; ++i)
        sum += bytes[i];
    (void)sum;
    FUZZ_CHECK(bytes[data.NameBufSize] == 0 && bytes[data.NameBufSize + 1] == 0);
}

void CheckClosed(const ads::TFindStreamData& data)
{
    FUZZ_CHECK(data.NameBuf == nullptr);
    FUZZ_CHECK(data.NameBufSize == 0);
    FUZZ_CHECK(data.Handle == INVALID_HANDLE_VALUE);
}

bool Step(bool first, ads::TFindStreamData& data)
{
    SetLastError(ERROR_SUCCESS);
    const bool found = first ? ads::AdsFindFirst(u"served", data) : ads::AdsFindNext(data);
    CheckRecord(data);
    if (!found)
        FUZZ_CHECK(GetLastError() != ERROR_SUCCESS);
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const DWORD readCap = data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    testsupport::FakeKernel32 served;
    served.ServeBackupStream(testsupport::BackupScript::FromBytes(stream));
    served.CapReads(readCap);
    served.FailCall(data[1], ERROR_IO_DEVICE);
    ads::ForceBackupRead = true;
    ads::TFindStreamData record;
    CheckClosed(record);

    // Every reported stream takes a head of 20 bytes: no more can come.
    const std::size_t mostSteps = stream.size() / 20 + 1;
    std::vector<Reported> reported;
    bool found = Step(true, record);
    while (found) {
        reported.push_back({record.Name, record.Size});
        FUZZ_CHECK(reported.size() <= mostSteps);
        found = Step(false, record);
    }
    const DWORD endError = GetLastError();

    FUZZ_CHECK(ads::AdsFindClose(record));
    CheckClosed(record);
    FUZZ_CHECK(ads::AdsFindClose(record));
    CheckClosed(record);
    FUZZ_CHECK(served.opens() == 1 && served.closes() == 1);
    FUZZ_CHECK(served.aborts().size() == 1);
    FUZZ_CHECK(!served.contextMixedUp() && !served.handleMixedUp());

    bool cleanEnd = false;
    const auto expected = Expected(testsupport::SplitBackupRecords(stream), cleanEnd);
    FUZZ_CHECK(reported.size() <= expected.size());
    FUZZ_CHECK(std::equal(reported.begin(), reported.end(), expected.begin()));
    if (readCap == 0 && !served.injectedFailure()) {
        FUZZ_CHECK(reported == expected);
        FUZZ_CHECK((endError == ERROR_HANDLE_EOF) == cleanEnd);
    }
    return 0;
}
