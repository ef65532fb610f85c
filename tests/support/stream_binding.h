// The find-stream functions bound as the program binds them at start-up,
// for as long as the object lives; the kernel32 table is put back as the
// system's afterwards.
#pragma once

#include "streams/ADSUtils.h"
#include "streams/Kernel32.h"

namespace testsupport {

class StreamFunctionsBound {
public:
    StreamFunctionsBound() { ads::BindStreamFunctions(); }
    ~StreamFunctionsBound()
    {
        ads::ReleaseStreamFunctions();
        ads::Kernel32() = ads::SystemKernel32();
    }
    StreamFunctionsBound(const StreamFunctionsBound&) = delete;
    StreamFunctionsBound& operator=(const StreamFunctionsBound&) = delete;
};

} // namespace testsupport
