// Runs one whole enumeration the way its callers do and keeps what it
// reported, for comparing with what a test expects.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace streamstest {

struct Stream {
    std::u16string name;
    std::int64_t size;
    bool operator==(const Stream&) const = default;
};

inline void PrintTo(const Stream& s, std::ostream* os)
{
    *os << "{\"" << platform::ToUtf8(s.name) << "\", " << s.size << "}";
}

struct Listing {
    bool found = false;              // AdsFindFirst's result
    std::vector<Stream> streams;     // every stream reported
    DWORD lastError = 0;             // last error after the final false
    bool usedFindStreamApi = false;
    bool closed = false;             // AdsFindClose's result
};

inline Listing ListStreams(const std::u16string& path)
{
    Listing out;
    ads::TFindStreamData data;
    out.found = ads::AdsFindFirst(path, data);
    out.usedFindStreamApi = data.UseFindStreamAPI;
    for (bool more = out.found; more; more = ads::AdsFindNext(data))
        out.streams.push_back({data.Name, data.Size});
    out.lastError = ads::Kernel32().GetLastError();
    out.closed = ads::AdsFindClose(data);
    return out;
}

} // namespace streamstest
